// Reserved word learning: offering found names for the word file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class Output;

// Offers each name on out, in order, and appends the accepted ones to the
// word file at path. 'q' or the end of input ends the dialogue early, and
// well. False, with the message in *error, when the file does not open
// (shown is its name then) or a write to it fails.
bool learn_words(Output& out, const std::vector<std::string_view>& names, const std::string& path,
                 std::string_view shown, std::string* error);

// The word file, open for appending.
struct LearnStream {
  int fd = -1;
  // The line being appended, after a line end that goes out only where the
  // file ends without one.
  std::string line;
};

enum class OfferResult { next, quit, write_failed };

// Asks about one name; 'a' appends it, 'q' (or the end of input) quits and
// closes the stream.
OfferResult offer_word(Output& out, std::string_view name, LearnStream& stream);

}  // namespace vorn
