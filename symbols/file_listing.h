// The files a run read, in the order of the source file summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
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

// The lines, kept only once keep() is called: the site shows them, the
// report has printed them already (on the whole kernel tree they would hold
// 10 MB for nothing).
class FileListing {
 public:
  FileListing() = default;
  FileListing(std::initializer_list<ListedFile> files) : kept_(true), files_(files) {}

  void keep() { kept_ = true; }
  void push_back(ListedFile f) {
    if (kept_) files_.push_back(std::move(f));
  }

  std::size_t size() const { return files_.size(); }
  const ListedFile& operator[](std::size_t i) const { return files_[i]; }
  std::vector<ListedFile>::const_iterator begin() const { return files_.begin(); }
  std::vector<ListedFile>::const_iterator end() const { return files_.end(); }

 private:
  bool kept_ = false;
  std::vector<ListedFile> files_;
};

}  // namespace vorn
