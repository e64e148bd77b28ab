// A set of bytes made at compile time from the characters of a text, asked
// by one load: the character tests of the scanner's and the work file's
// inner loops.
#pragma once

#include <string_view>

namespace vorn {

struct ByteSet {
  bool is[256] = {};
  constexpr explicit ByteSet(std::string_view chars) {
    for (char c : chars) is[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool operator()(char c) const { return is[static_cast<unsigned char>(c)]; }
};

}  // namespace vorn
