// The digit writer every number of the report and the work file goes
// through: each digit count, both ends of the range, negative numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/output.h"

namespace {

std::string formatted(long long v) {
  char buf[24];
  return std::string(buf, vorn::Output::format_int(v, buf));
}

TEST(Output, FormatIntAsPrintfDoes) {
  std::vector<long long> values = {0, -1, std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()};
  // Every power of ten a long long holds, stopping before the step past 10^18 would overflow.
  for (long long p = 1;; p *= 10) {
    for (long long v : {p - 1, p, p + 1, 2 * p + 7, 9 * p}) values.insert(values.end(), {v, -v});
    if (p == 1000000000000000000ll) break;
  }
  for (long long v : values) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%lld", v);
    EXPECT_EQ(formatted(v), expected) << v;
  }
}

TEST(Output, IntegersPaddedOnTheRight) {
  vorn::Output out(-1, 64);
  for (int i = 0; i < 20; ++i) out.put_int_left(i * 4099 - 7, 6);
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    char b[32];
    std::snprintf(b, sizeof b, "%-6d", i * 4099 - 7);
    expected += b;
  }
  EXPECT_EQ(out.text(), expected);
}

// Short texts in their column, near the end of a small buffer too, where
// the two fixed-size copies have no room.
TEST(Output, ShortTextsPaddedOnTheRight) {
  vorn::Output out(-1, 64);
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const std::string digits = std::to_string(i * 7919 % 1000000);
    const std::size_t width = i % 3 == 0 ? 8 : 6;
    out.put_left_short(digits, width);
    char b[32];
    std::snprintf(b, sizeof b, "%-*s", static_cast<int>(width), digits.c_str());
    expected += b;
  }
  EXPECT_EQ(out.text(), expected);
}

}  // namespace
