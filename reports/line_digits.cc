#include "reports/line_digits.h"

#include <mutex>

namespace vorn {

alignas(64) uint64_t LineDigits::table_[LineDigits::kMax];
std::atomic<unsigned> LineDigits::made_{0};

namespace {
std::mutex making;
}  // namespace

void LineDigits::make_to(unsigned line) {
  {
    std::lock_guard<std::mutex> lock(making);
    unsigned made = made_.load(std::memory_order_relaxed);
    if (line >= made) {
      unsigned to = (line / kBlock + 1) * kBlock;
      if (to > kMax) to = kMax;
      // Each entry is its number's tenth with one digit more: the tenth's
      // digits, then the last over the first blank.
      for (unsigned v = made; v < to; ++v) {
        char text[8];
        unsigned digits = 0;
        if (v < 10) {
          std::memset(text, ' ', sizeof text);
        } else {
          const unsigned tenth = v / 10;
          std::memcpy(text, &table_[tenth], 8);
          digits = tenth < 10 ? 1 : tenth < 100 ? 2 : tenth < 1000 ? 3 : 4;
        }
        text[digits] = static_cast<char>('0' + v % 10);
        std::memcpy(&table_[v], text, 8);
      }
      made_.store(to, std::memory_order_release);
    }
  }
  limit_ = made_.load(std::memory_order_acquire);
}

}  // namespace vorn
