// Whole-file reading in text mode.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// Reads the file at path into data, with every CR directly before an LF
// dropped. Fails (false) when the path does not open for reading or names a
// directory or a device.
bool read_text_file(const std::string& path, std::vector<char>& data);

}  // namespace vorn
