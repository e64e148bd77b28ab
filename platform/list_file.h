// Reading a list file (a file of names, one a line) whole.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// Reads the file at path, or standard input when path is "-", into data
// as it is (no line end is changed). Returns an empty string, or why the
// file cannot be read: a directory, a device other than standard input, a
// file that does not open or a read that fails.
std::string read_list_file(const std::string& path, std::vector<char>& data);

}  // namespace vorn
