// Reserved word learning: offering found names for res_word.txt.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

struct RunContext;

// Offers every function, then every global, and appends the accepted ones
// to the word file at path; shown is its name in the message when it does
// not open.
void learn_words(RunContext& ctx, const std::string& path, std::string_view shown);

// The word file, open for appending.
struct LearnStream {
  int fd = -1;
  // The file ends without a line end: the first accepted name starts one.
  bool needs_line_end = false;
  std::string line;  // the line being appended
};

// Asks about one name; 'a' appends it, 'q' ends the program.
void offer_word(RunContext& ctx, std::string_view name, LearnStream& stream);

}  // namespace vorn
