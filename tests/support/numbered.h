// Names with a number in them, built by appending: g++ 12 at -O3 takes a
// literal put in front of a temporary string for an overlapping copy
// (-Wrestrict), so tests make such names here.
#pragma once

#include <string>
#include <string_view>

namespace vorn_test {

inline std::string numbered(std::string_view prefix, long long n, std::string_view suffix = {}) {
  std::string name(prefix);
  name += std::to_string(n);
  name += suffix;
  return name;
}

}  // namespace vorn_test
