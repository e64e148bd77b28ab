#include "driver/run.h"

#include <ctime>
#include <string>
#include <vector>

#include "driver/fatal.h"
#include "driver/run_context.h"
#include "platform/dir_search.h"
#include "platform/local_time.h"
#include "platform/text_file.h"
#include "reports/page.h"
#include "reports/sections.h"
#include "scanner/line_scanner.h"
#include "words/learning.h"
#include "words/word_file.h"

namespace vorn {

void search_and_scan(RunContext& ctx, const char* pattern, int& module_number, int& module_opened) {
  PathParts parts = split_path(pattern);
  ctx.search_paths[0] = parts.dir;

  // The first slot whose search finds anything is the only one used.
  std::vector<std::string> found;
  std::size_t slot = 0;
  for (; slot < ctx.search_paths.size(); ++slot) {
    found = find_files(ctx.search_paths[slot] + parts.name);
    if (!found.empty()) break;
  }
  if (found.empty()) {
    write_error(ctx, std::string("\n\aERROR: Can't find: ") + pattern + "\n");
    ctx.missing_input = true;
    return;
  }

  std::vector<char> text;
  for (const std::string& name : found) {
    ctx.modules.cur_module_name = name;
    if (!read_text_file(ctx.search_paths[slot] + name, text)) {
      write_error(ctx, "\n\aERROR: Can't open: " + name + "\n");
      ctx.missing_input = true;
      continue;
    }
    ++module_number;
    ctx.out.put("Module ");
    ctx.out.put_int(module_number);
    ctx.out.put(": ");
    ctx.out.put(name);
    ctx.out.put('\n');
    module_opened = 1;
    ctx.modules.cur_module = add_module(ctx.modules, name);
    scan_file(ctx, std::string_view(text.data(), text.size()));
  }
}

int run(RunContext& ctx, int argc, char** argv) {
  if (argc < 2) {
    print_usage(ctx.out);
    return finish_run(ctx, 0);
  }
  if (!ctx.work_file.open()) {
    write_error(ctx, "\n\aERROR: Can't open temporary output file...terminating...\n");
    return finish_run(ctx, 1);
  }
  ctx.modules.module_count = 0;
  ctx.modules.module_capacity = 0;
  add_module(ctx.modules, "[unknown]");

  int module_number = 0;
  int module_opened = 0;
  ctx.options.arg_index = 1;
  parse_options(ctx, argc, argv);

  load_word_file(ctx, "", "res_word.txt");
  if (ctx.options.opt_windows == 1) load_word_file(ctx, "", "win_res.txt");

  ctx.date_string = make_date_string(std::time(nullptr));
  const int width = ctx.options.line_width;
  print_section_title(ctx, kTitleSourceFiles, width);

  for (int i = ctx.options.arg_index; i < argc; ++i) search_and_scan(ctx, argv[i], module_number, module_opened);
  ctx.out.put("\f\n");

  if (module_opened == 1) {
    if (ctx.options.learn_mode == 1) {
      learn_words(ctx);
    } else {
      if (ctx.options.full_report == 1) {
        print_global_variables(ctx, width);
        print_function_summary(ctx, width);
        print_verbose_functions(ctx, width);
      } else if (ctx.options.summary_report == 1) {
        print_function_summary(ctx, width);
      }
      if (ctx.options.tree_report == 1) print_call_tree(ctx, width);
    }
  }
  return finish_run(ctx, 0);
}

}  // namespace vorn
