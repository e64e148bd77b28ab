// Whole-file reading in text mode.
#pragma once

#include <cstddef>
#include <string>

#include "platform/text_buffer.h"

namespace vorn {

// Reads the file at path into data, with every CR directly before an LF
// dropped. Fails (false) when the path does not open for reading or names
// anything but a regular file (a directory, a device, a FIFO, a socket);
// opening never waits for a writer.
bool read_text_file(const std::string& path, TextBuffer& data);

// A file opened as read_text_file opens it, and its size then: what it will
// take to hold is known before it is read, with no look-up of its name
// besides the open.
class OpenText {
 public:
  OpenText() = default;
  ~OpenText() { close(); }
  OpenText(const OpenText&) = delete;
  OpenText& operator=(const OpenText&) = delete;

  // False where read_text_file would fail to open it.
  bool open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  std::size_t size() const { return size_; }
  // Reads it whole as read_text_file does, and closes it.
  void read(TextBuffer& data);
  void close();

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace vorn
