// Standard error, unbuffered, or a string that collects what would go there
// (for tests that run the program's parts in one process).
#pragma once

#include <string>
#include <string_view>

namespace vorn {

class ErrorOutput {
 public:
  // fd < 0 collects everything in text() instead of writing it.
  explicit ErrorOutput(int fd = 2) : fd_(fd) {}

  // On a descriptor, allocates nothing: the report of a failed allocation
  // goes through here.
  void put(std::string_view s);
  const std::string& text() const { return collected_; }

 private:
  int fd_;
  std::string collected_;
};

}  // namespace vorn
