// The source file specifications of a run: those of the command line, then
// the lines of the --files-from lists, in the order given.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// Turns the text of a list into specifications in place: each line becomes
// a NUL-ended text (a CR before its LF dropped, spaces kept) and is added to
// specs; empty lines are skipped. A NUL byte in the text refuses the whole
// list: the message names its line, and specs is left as it was.
std::string split_list(std::vector<char>& text, std::vector<const char*>& specs);

class FileSpecs {
 public:
  FileSpecs(char** first, char** last) : specs_(first, last) {}
  FileSpecs(const FileSpecs&) = delete;
  FileSpecs& operator=(const FileSpecs&) = delete;

  // Reads the list at path ("-": standard input) and adds its lines.
  // Returns an empty string, or the message that says why it cannot be read.
  std::string add_list(const std::string& path);

  const char* const* begin() const { return specs_.data(); }
  const char* const* end() const { return specs_.data() + specs_.size(); }

 private:
  std::vector<const char*> specs_;
  // The lists' text, which specs_ points into; a vector's storage does not
  // move when the vector holding it grows.
  std::vector<std::vector<char>> lists_;
};

}  // namespace vorn
