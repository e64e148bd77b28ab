// Loading a word file into the reserved word tree.
#pragma once

#include <string_view>

namespace vorn {

struct RunContext;
struct WordTree;

// Inserts every word of the text, one per line; a line that begins with '*'
// is a comment. A NUL ends the text of its line.
void insert_words(WordTree& tree, std::string_view text);

// Reads prefix + name and inserts its words. A file that does not open ends
// the program with "Can't find".
void load_word_file(RunContext& ctx, std::string_view prefix, std::string_view name);

}  // namespace vorn
