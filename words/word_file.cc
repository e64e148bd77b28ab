#include "words/word_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "driver/fatal.h"
#include "driver/run_context.h"
#include "platform/text_file.h"
#include "words/word_tree.h"

namespace vorn {

void insert_words(WordTree& tree, std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const void* nul = std::memchr(line.data(), '\0', line.size());
    if (nul != nullptr) line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()));
    if (!line.empty() && line[0] == '*') continue;
    check_word(tree, line, true);
  }
}

void load_word_file(RunContext& ctx, std::string_view prefix, std::string_view name) {
  std::string path(prefix);
  path += name;
  std::vector<char> text;
  if (!read_text_file(path, text)) {
    std::string msg = "\n\aERROR: Can't find ";
    msg += name;
    msg += "\n* * * * Terminating...\n";
    write_error(ctx, msg);
    end_program(ctx, 1);
  }
  insert_words(ctx.words.word_tree, std::string_view(text.data(), text.size()));
}

}  // namespace vorn
