// The room a line number takes in a reference line.
#pragma once

namespace vorn {

// Six columns ("%-6d") for a number of up to five digits; a longer one gets
// its digits and one blank, so that neighbours never run together. The
// column counters of the reference lines advance by this width.
inline int line_number_width(long long line) {
  if (line >= 0 && line < 100000) return 6;
  unsigned long long u = line < 0 ? 0ull - static_cast<unsigned long long>(line) : static_cast<unsigned long long>(line);
  int width = line < 0 ? 2 : 1;  // the sign, and the blank after the digits
  do {
    ++width;
    u /= 10;
  } while (u != 0);
  return width < 6 ? 6 : width;
}

}  // namespace vorn
