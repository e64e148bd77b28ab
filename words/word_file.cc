/*
 * Feeds a word file's lines to the tree in file order, which decides what each wildcard covers; a
 * failed read leaves the tree untouched.
 */
#include "words/word_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "words/word_tree.h"

namespace vorn {

void insert_words(WordTree& tree, std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // On a last line without '\n', npos + 1 would wrap to 0 and the loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const void* nul = std::memchr(line.data(), '\0', line.size());
    if (nul != nullptr) line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()));
    if (!line.empty() && line[0] == '*') continue;
    // An empty line goes in as the empty word; after "ab*", a line "abc" adds nothing.
    check_word(tree, line, true);
  }
}

bool load_word_file(WordTree& tree, const std::string& path, std::string* error) {
  TextBuffer text;
  if (!read_text_file(path, text)) {
    *error = "\n\aERROR: Can't find ";
    *error += path;
    *error += "\n* * * * Terminating...\n";
    return false;
  }
  insert_words(tree, std::string_view(text.data(), text.size()));
  return true;
}

}  // namespace vorn
