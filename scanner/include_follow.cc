#include "scanner/include_follow.h"

#include <string>
#include <vector>

#include "driver/fatal.h"
#include "driver/run_context.h"
#include "platform/dir_search.h"
#include "platform/text_file.h"
#include "scanner/line_scanner.h"

namespace vorn {

void follow_include(RunContext& ctx, std::string_view rest) {
  std::size_t open = rest.find_first_of("<\"");
  if (open == std::string_view::npos) return;
  rest.remove_prefix(open + 1);
  // Either '>' or '"' closes the name, whichever opened it.
  std::size_t close = rest.find_first_of(">\"");
  std::string_view include_name = rest.substr(0, close);
  char closing = close == std::string_view::npos ? '\0' : rest[close];
  if (include_name.empty()) return;

  std::string_view base = base_name(include_name);
  ModuleTable& m = ctx.modules;
  // Scanned already in this run, as a header or as a source file.
  if (has_module(m, base)) return;

  const Options& o = ctx.options;
  if (!((closing == '"' && o.opt_quote_includes == 1) || (closing == '>' && o.opt_angle_includes == 1))) return;

  std::vector<char> text;
  bool opened = false;
  for (const std::string& prefix : ctx.search_paths) {
    if (read_text_file(prefix + std::string(include_name), text)) {
      opened = true;
      break;
    }
  }
  if (!opened) {
    ctx.out.put("* * * Unable to open: ");
    ctx.out.put(include_name);
    ctx.out.put('\n');
    return;
  }
  if (ctx.scan.include_depth >= kMaxIncludeDepth) {
    write_error(ctx, "\n\aERROR: Headers nested too deep; not followed: " + std::string(include_name) + "\n");
    ctx.missing_input = true;
    return;
  }

  ++ctx.scan.include_depth;
  ctx.out.put_blanks(2 * static_cast<std::size_t>(ctx.scan.include_depth));
  ctx.out.put("Header: ");
  ctx.out.put(include_name);
  ctx.out.put('\n');

  const int saved_module = m.cur_module;
  // The entry exists before the scan, so the header is not followed again
  // from inside itself.
  m.cur_module = add_module(m, std::string(base));
  scan_file(ctx, std::string_view(text.data(), text.size()));
  m.cur_module = saved_module;
  --ctx.scan.include_depth;
}

}  // namespace vorn
