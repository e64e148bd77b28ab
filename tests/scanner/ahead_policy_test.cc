// The rules of the speculation: when a record made ahead applies, when the
// rest of a file holds after a header, which file a worker scans again.
#include "scanner/ahead_policy.h"

#include <gtest/gtest.h>

namespace {

using vorn::DeclState;
using vorn::ScanAgain;

DeclState in_type(int type) {
  DeclState d;
  d.cur_type = type;
  return d;
}

TEST(Speculation, ScanAheadStartsWithAFullTypeTableAndAWorker) {
  struct Case {
    int type_count;
    int workers;
    bool possible;
  } cases[] = {
      {vorn::kTypeTableSize, 1, true},     {vorn::kTypeTableSize, 7, true},
      {vorn::kTypeTableSize - 1, 7, false},  // a typedef could still add a word
      {vorn::kTypeTableSize, 0, false},     {0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vorn::scan_ahead_possible(c.type_count, c.workers), c.possible) << c.type_count << " " << c.workers;
}

TEST(Speculation, RecordAppliesOnlyInTheStateItAssumed) {
  DeclState directive;
  directive.in_directive = 1;
  struct Case {
    DeclState start, now;
    bool applies;
  } cases[] = {
      {DeclState{}, DeclState{}, true},
      {in_type(3), in_type(3), true},
      {DeclState{}, in_type(3), false},
      {DeclState{}, directive, false},  // every field counts at the top of a file
  };
  for (const Case& c : cases) EXPECT_EQ(vorn::record_applies(c.start, c.now), c.applies);
}

TEST(Speculation, RestOfAFileHoldsAfterAHeaderThatLeftTheStateAlone) {
  DeclState at_line = in_type(0);
  at_line.in_directive = 1;
  DeclState cleared = at_line;
  cleared.in_directive = 0;  // what a scanned header leaves
  DeclState typed = cleared;
  typed.cur_type = 5;
  struct Case {
    DeclState after;
    bool continued;
    bool holds;
  } cases[] = {
      {at_line, false, true},
      {cleared, false, true},   // the directive state is set again by the next line
      {cleared, true, false},   // unless the include line is continued
      {typed, false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(vorn::holds_after_header(at_line, c.after, c.continued), c.holds);
}

TEST(Speculation, StartsApartOnlyWhenBothWereScanned) {
  EXPECT_FALSE(vorn::starts_apart(true, in_type(1), true, in_type(1)));
  EXPECT_TRUE(vorn::starts_apart(true, in_type(1), true, in_type(2)));
  EXPECT_FALSE(vorn::starts_apart(false, in_type(1), true, in_type(2)));
  EXPECT_FALSE(vorn::starts_apart(true, in_type(1), false, in_type(2)));
}

TEST(Speculation, WorkerScansAgainTheFileBeforeItsNeighbourAfter) {
  struct Case {
    bool before_through, apart_from_before, after_through, after_apart;
    ScanAgain want;
  } cases[] = {
      {false, false, false, false, ScanAgain::none},
      {true, false, true, false, ScanAgain::none},
      {true, true, false, false, ScanAgain::this_file},
      {true, true, true, true, ScanAgain::this_file},  // this file first: the next one waits on it
      {false, true, true, true, ScanAgain::next_file},   // the file before is not through yet
      {true, false, true, true, ScanAgain::next_file},
      {false, false, false, true, ScanAgain::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vorn::scan_again(c.before_through, c.apart_from_before, c.after_through, c.after_apart), c.want)
        << c.before_through << c.apart_from_before << c.after_through << c.after_apart;
  }
}

}  // namespace
