// Whole-file reading in text mode.
#pragma once

#include <string>

#include "platform/text_buffer.h"

namespace vorn {

// Reads the file at path into data, with every CR directly before an LF
// dropped. Fails (false) when the path does not open for reading or names
// anything but a regular file (a directory, a device, a FIFO, a socket);
// opening never waits for a writer.
bool read_text_file(const std::string& path, TextBuffer& data);

}  // namespace vorn
