// Line numbers in reference lists: six columns up to five digits, digits
// and one blank beyond, and the wrap counted with the width printed.
#include <gtest/gtest.h>

#include <string>

#include "symbols/module_table.h"
#include "platform/output.h"
#include "reports/line_number.h"
#include "reports/sections.h"
#include "symbols/ref_list.h"

namespace {

TEST(LineNumberWidth, SixColumnsOrDigitsAndOneBlank) {
  struct Case {
    long long line;
    int width;
  };
  const Case cases[] = {
      {0, 6}, {7, 6}, {99999, 6}, {100000, 7}, {999999, 7}, {1000000, 8}, {2147483647, 11},
      // Only a broken work file gives a negative number; the sign counts.
      {-9999, 6}, {-99999, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(c.width, vorn::line_number_width(c.line)) << c.line;
}

TEST(ReferenceList, SixDigitNumbersFillTheLineToItsEndThenWrap) {
  vorn::ModuleTable modules;
  modules.module_table = {"", "big.c", "b.c"};
  vorn::RefPool pool;
  vorn::RefList refs;
  // 25 + 2 * 6 + 6 * 7 is 79: the eighth number ends the line at the
  // width, the ninth wraps; a new group starts again at 25.
  const int lines[] = {99998, 99999, 100000, 100001, 100002, 100003, 100004, 100005, 100006};
  for (int line : lines) refs.push_back(vorn::Ref{line, 1}, pool);
  refs.push_back(vorn::Ref{123456, 2}, pool);
  refs.push_back(vorn::Ref{7, 2}, pool);
  vorn::Output out(-1);
  vorn::print_reference_list(out, modules, refs, 79, 0);
  EXPECT_EQ(
      "\n        {big.c       }  99998 99999 100000 100001 100002 100003 100004 100005 "
      "\n                        100006 "
      "\n        {b.c         }  123456 7     ",
      out.text());
}

// The six columns of the short numbers come from a table made a block at a
// time: numbers at the ends of its blocks, and ones that grow it; they wrap
// at the width. A group's head is copied whole, a long module name's too.
TEST(ReferenceList, ShortNumbersInSixColumnsAcrossTheTablesBlocks) {
  vorn::ModuleTable modules;
  modules.module_table = {"", "a.c", "a_module_name_past_the_copy.c"};
  vorn::RefPool pool;
  vorn::RefList refs;
  const int lines[] = {0, 9, 10, 99, 100, 4095, 4096, 8191, 8192, 10000, 12345, 99999};
  for (int line : lines) refs.push_back(vorn::Ref{line, 1}, pool);
  refs.push_back(vorn::Ref{3, 2}, pool);
  refs.push_back(vorn::Ref{4, 1}, pool);
  vorn::Output out(-1);
  vorn::print_reference_list(out, modules, refs, 79, 0);
  EXPECT_EQ(
      "\n        {a.c         }  0     9     10    99    100   4095  4096  8191  8192  "
      "\n                        10000 12345 99999 "
      "\n        {a_module_name_past_the_copy.c}  3     "
      "\n        {a.c         }  4     ",
      out.text());
}

}  // namespace
