// The scan's copy of a line: found by blocks up to its line end, or left to
// the caller where the end of the text comes first.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "scanner/line_text.h"

namespace {

TEST(LineText, CopyLineStopsAtTheLineEnd) {
  const std::string long_line = std::string(300, 'x') + "\nnext line, long enough to read ahead\n";
  struct Case {
    const char* what;
    std::string text;
    std::size_t want;  // 0: left to the caller
  } cases[] = {
      {"a short line", "int a;\nsome more text after it\n", 7},
      {"a line end in the second block", "abcdefghijklmnopqrst\nuvwxyz0123456789\n", 21},
      {"a line longer than the buffer", long_line, 301},
      {"too few bytes left for a block", "a;\nb;\n", 0},
      {"no line end in what is left", std::string(40, 'y'), 0},
  };
  for (const Case& c : cases) {
    vorn::LineText line;  // empty at first: the copy makes its room
    const std::size_t n = line.copy_line(c.text.data(), c.text.size());
    EXPECT_EQ(n, c.want) << c.what;
    if (n == 0) continue;
    EXPECT_EQ(std::string_view(line), std::string_view(c.text).substr(0, n)) << c.what;
    EXPECT_EQ(line.c_str()[n], '\0') << c.what;
    EXPECT_EQ(line.c_str()[-1], '\0') << c.what;  // the identifier step reads the character before a name
  }
}

TEST(LineText, CutCopyAndMove) {
  vorn::LineText line;
  EXPECT_STREQ(line.c_str(), "");
  line.assign("f(a, b); /* c */\n", 17);
  EXPECT_EQ(line.find(')', 0), 6u);
  EXPECT_EQ(line.find(')', 7), vorn::LineText::npos);
  line.cut(8);
  EXPECT_STREQ(line.c_str(), "f(a, b);");
  vorn::LineText copy = line;
  line.assign("g;\n", 3);
  EXPECT_STREQ(copy.c_str(), "f(a, b);");
  vorn::LineText moved = std::move(copy);
  EXPECT_EQ(moved.size(), 8u);
  EXPECT_STREQ(copy.c_str(), "");  // a moved text is left empty
  EXPECT_EQ(copy.size(), 0u);
  for (const vorn::LineText* t : {&line, &moved, &copy}) EXPECT_EQ(t->c_str()[-1], '\0');
}

}  // namespace
