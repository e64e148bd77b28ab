#include "words/learning.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "driver/fatal.h"
#include "driver/run_context.h"
#include "platform/console_key.h"

namespace vorn {

namespace {

bool ends_without_line_end(std::FILE* stream, const std::string& path) {
  struct stat st;
  if (::fstat(fileno(stream), &st) != 0 || st.st_size == 0) return false;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  bool open_line = std::fseek(in, -1, SEEK_END) == 0 && std::fgetc(in) != '\n';
  std::fclose(in);
  return open_line;
}

[[noreturn]] void write_failure(RunContext& ctx) {
  write_error(ctx, "\n\a* * * File write error.\n* * * Terminating...\n");
  end_program(ctx, 1);
}

}  // namespace

void offer_word(RunContext& ctx, std::string_view name, LearnStream& stream) {
  ctx.out.put('\n');
  ctx.out.put(name);
  ctx.out.put('?');
  ctx.out.flush();
  int key = read_console_key();
  if (key < 0) {
    // End of input acts as 'q'.
    std::fclose(stream.file);
    end_program(ctx, 0);
  }
  ctx.out.put(static_cast<char>(key));
  ctx.out.flush();
  key = std::tolower(key);
  if (key == 'q') {
    if (std::fclose(stream.file) != 0) write_failure(ctx);
    end_program(ctx, 0);
  }
  if (key == 'a') {
    if (stream.needs_line_end) {
      std::fputc('\n', stream.file);
      stream.needs_line_end = false;
    }
    std::fwrite(name.data(), 1, name.size(), stream.file);
    std::fputc('\n', stream.file);
    // Flushed at once, so that a failure shows at the name that caused it.
    if (std::fflush(stream.file) != 0 || std::ferror(stream.file)) write_failure(ctx);
  }
}

void learn_words(RunContext& ctx, const std::string& path, std::string_view shown) {
  LearnStream stream;
  stream.file = std::fopen(path.c_str(), "a");
  if (stream.file == nullptr) {
    write_error(ctx, "\n* * * Can't open " + std::string(shown) + "\n* * * Terminating...\n");
    end_program(ctx, 1);
  }
  stream.needs_line_end = ends_without_line_end(stream.file, path);
  ctx.out.put("\nTo add a word to the reserved word file, press 'a'.\n");
  ctx.out.put("To quit, press 'q'.\n");
  ctx.out.put("To skip the word, press any other key.\n\n");
  for (const func_node* f : ctx.symbols.func_tree.in_order()) offer_word(ctx, f->name, stream);
  for (const var_node* v : ctx.symbols.global_tree.in_order()) offer_word(ctx, v->name, stream);
  if (std::fclose(stream.file) != 0) write_failure(ctx);
}

}  // namespace vorn
