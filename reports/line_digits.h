// Line numbers below 100000 as the reference lists print them ("%-6d"),
// eight bytes each, read from a table instead of formatted one by one.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

namespace vorn {

class LineDigits {
 public:
  static constexpr unsigned kMax = 100000;

  // The entries made so far; every one below limit() holds. Any thread.
  LineDigits() : limit_(made_.load(std::memory_order_acquire)) {}

  unsigned limit() const { return limit_; }
  // Writes line's six columns at p, and two more bytes of blanks beyond
  // them; line < limit().
  void put(char* p, unsigned line) const { std::memcpy(p, &table_[line], 8); }
  // Makes the table up to line (< kMax), and a block beyond.
  void make_to(unsigned line);

 private:
  // Made a block at a time, as far as the lines met go: most lists end far
  // below the table's end.
  static constexpr unsigned kBlock = 4096;
  alignas(64) static uint64_t table_[kMax];
  static std::atomic<unsigned> made_;
  unsigned limit_;
};

}  // namespace vorn
