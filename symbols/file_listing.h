// The files a run read, in the order of the source file summary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// One line of the summary: a file named on the command line, a header it
// followed, or a header that did not open.
struct ListedFile {
  enum class Kind : uint8_t { module, header, unopened };
  Kind kind = Kind::module;
  int32_t module = 0;  // index in the module table; 0 for a header that did not open
  int32_t depth = 0;   // include depth: 0 for a file named on the command line
  std::string name;    // as the summary shows it
  std::string path;    // where the file was read; empty when it did not open
};

using FileListing = std::vector<ListedFile>;

}  // namespace vorn
