// Loading a word file into the reserved word tree.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

struct WordTree;

// Inserts every word of the text, one per line; a line that begins with '*'
// is a comment. A NUL ends the text of its line.
void insert_words(WordTree& tree, std::string_view text);

// Reads the file at path and inserts its words; false, with the "Can't
// find" message in *error, when it does not open.
bool load_word_file(WordTree& tree, const std::string& path, std::string* error);

}  // namespace vorn
