// Path splitting and wildcard directory search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct PathParts {
  std::string dir;   // up to and including the last '/', possibly empty
  std::string name;  // the rest, wildcards kept
};

PathParts split_path(std::string_view pattern);

// The last path component (everything after the last '/').
std::string_view base_name(std::string_view path);

// The path with "." components and "dir/.." pairs taken out, as written
// otherwise: two spellings of one file give one text (links are not read).
std::string plain_path(std::string_view path);

// '*' matches any run (the empty one included), '?' exactly one character;
// everything else matches itself, letter case counting. A name that begins
// with '.' matches only a pattern that begins with '.'.
bool wildcard_match(std::string_view pattern, std::string_view name);

// Regular files (links followed) matching the searched text: its directory is
// everything up to its last '/' (the current directory when there is none),
// its pattern the rest. Bare names, in ascending byte order.
std::vector<std::string> find_files(const std::string& searched);

}  // namespace vorn
