// Buffered report writer on a file descriptor, or on a string for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

class Output {
 public:
  // fd < 0 collects everything in text() instead of writing it.
  explicit Output(int fd, std::size_t capacity = 1 << 18);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(char c) {
    if (len_ == cap_) drain();
    buf_[len_++] = c;
  }
  void put(std::string_view s);
  void put_blanks(std::size_t n) { put_repeated(' ', n); }
  void put_repeated(char c, std::size_t n);
  void put_int(long long v);
  // "%-Ns": pads on the right, never cuts.
  void put_left(std::string_view s, std::size_t width);
  // "%Ns": pads on the left, never cuts.
  void put_right(std::string_view s, std::size_t width);
  // "%-Nd"
  void put_int_left(long long v, std::size_t width);

  void flush();
  // Everything from now on is dropped, as after a write that failed.
  void set_failed(int error_number) {
    failed_ = true;
    errno_ = error_number;
  }
  bool failed() const { return failed_; }
  int error_number() const { return errno_; }
  // Everything written so far when collecting (fd < 0).
  const std::string& text();

 private:
  void drain();

  int fd_;
  char* buf_;
  std::size_t len_ = 0;
  std::size_t cap_;
  bool failed_ = false;
  int errno_ = 0;
  std::string collected_;
};

}  // namespace vorn
