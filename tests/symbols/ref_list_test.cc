// Reference lists growing through the pool's size classes and past them:
// blocks given back are handed out again, and no list loses or mixes up
// another's references; every step between references reads back as it
// was written.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "symbols/ref_list.h"

namespace {

using vorn::Ref;
using vorn::RefList;
using vorn::RefPool;

bool holds(const RefList& list, int module, int count) {
  if (list.size() != static_cast<std::size_t>(count)) return false;
  int i = 0;
  for (const Ref& r : list)
    if (r.line != i++ || r.module != module) return false;
  return i == count && list.back().line == count - 1 && list.back().module == module;
}

// Read by the reader; for_each must give the same references.
std::vector<Ref> read(const RefList& list) {
  std::vector<Ref> out;
  for (const Ref& r : list) out.push_back(r);
  std::vector<Ref> visited;
  list.for_each([&](Ref r) { visited.push_back(r); });
  bool same = visited.size() == out.size();
  for (std::size_t i = 0; same && i < out.size(); ++i)
    same = visited[i].line == out[i].line && visited[i].module == out[i].module;
  EXPECT_TRUE(same) << "for_each differs from the reader";
  return out;
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(RefList, EveryStepReadsBackAsWritten) {
  struct Case {
    const char* what;
    std::vector<Ref> refs;
  };
  const Case cases[] = {
      {"one", {{7, 3}}},
      {"lines growing in one module", {{1, 1}, {2, 1}, {130, 1}, {16513, 1}, {16513, 1}}},
      {"the same line again", {{5, 2}, {5, 2}, {5, 2}}},
      {"a line going down", {{40, 1}, {3, 1}, {2, 1}, {2, 1}}},
      {"the module changing either way", {{10, 1}, {10, 2}, {4, 1}, {9, 70000}, {9, 0}, {1, 69999}}},
      {"lines of six digits and more", {{99999, 4}, {100000, 4}, {1234567, 4}, {999999999, 5}, {123456, 5}}},
      {"module and line zero", {{0, 0}, {0, 0}, {1, 0}, {0, 0}}},
      {"negative numbers", {{-1, 1}, {-5, 1}, {3, -2}, {-7, -2}, {0, kMin}, {1, -1}}},
      {"the ends of the range", {{kMax, kMax}, {kMin, kMin}, {kMax, kMin}, {kMin, kMax}, {kMax, kMax}, {0, 0}}},
      // Two references are held in place when the second is near the first.
      {"two lines far apart in one module", {{5, 3}, {5 + (1 << 30) - 1, 3}}},
      {"two lines too far apart to hold in place", {{5, 3}, {5 + (1 << 30), 3}}},
      {"two in modules a step apart", {{100, 10}, {131071, 10 + 4095}}},
      {"two with the step that marks a list of one", {{100, 5000}, {131071, 5000 - 4096}}},
      {"two with a line too long to hold in place", {{100, 10}, {131072, 11}}},
      {"two with a module step too long", {{100, 10}, {1, 10 + 4096}}},
      {"two then a third", {{100, 10}, {7, 11}, {8, 11}}},
      {"two too far apart then a third", {{5, 3}, {5 + (1 << 30), 3}, {kMax, 3}}},
  };
  for (const Case& c : cases) {
    RefPool pool;
    RefList list;
    for (const Ref& r : c.refs) list.push_back(r, pool);
    const std::vector<Ref> got = read(list);
    ASSERT_EQ(got.size(), c.refs.size()) << c.what;
    EXPECT_EQ(list.size(), c.refs.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].line, c.refs[i].line) << c.what << " " << i;
      EXPECT_EQ(got[i].module, c.refs[i].module) << c.what << " " << i;
    }
    EXPECT_EQ(list.front().line, c.refs.front().line) << c.what;
    EXPECT_EQ(list.back().line, c.refs.back().line) << c.what;
    EXPECT_EQ(list.back().module, c.refs.back().module) << c.what;
  }
}

// Steps of every length, far past the pool's largest block: lines of up to
// ten digits, modules changing every few references.
TEST(RefList, LongListsOfMixedStepsReadBackWhole) {
  RefPool pool;
  RefList list;
  std::vector<Ref> want;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    const int32_t line = static_cast<int32_t>(x >> (x % 31));
    const int32_t module = (x & 7) == 0 ? static_cast<int32_t>(x % 90000) : (want.empty() ? 1 : want.back().module);
    want.push_back(Ref{line, module});
    list.push_back(want.back(), pool);
    ASSERT_EQ(list.back().line, line);
  }
  const std::vector<Ref> got = read(list);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].line, want[i].line) << i;
    ASSERT_EQ(got[i].module, want[i].module) << i;
  }
}

TEST(RefList, ListsGrowingSideBySideKeepTheirOwnReferences) {
  RefPool pool;
  // Started one after the other and grown in turns, so that a list enters
  // a size class while those before it leave it and give their blocks
  // back; the longest go past the largest class onto the heap.
  std::vector<RefList> lists(40);
  for (int line = 0; line < 600; ++line)
    for (int k = 0; k < 40; ++k)
      if (line >= k && line < k + 10 * (k + 1)) lists[static_cast<std::size_t>(k)].push_back(Ref{line - k, k}, pool);
  for (int k = 0; k < 40; ++k) EXPECT_TRUE(holds(lists[static_cast<std::size_t>(k)], k, 10 * (k + 1))) << k;

  // Blocks given back are handed out again, each to one list: the second
  // group takes in a row the blocks the first gave up when it grew.
  std::vector<RefList> first(30), second(30);
  for (int k = 0; k < 30; ++k)
    for (int line = 0; line < 5; ++line) first[static_cast<std::size_t>(k)].push_back(Ref{line, 100 + k}, pool);
  for (int line = 0; line < 3; ++line)
    for (int k = 0; k < 30; ++k) second[static_cast<std::size_t>(k)].push_back(Ref{line, 200 + k}, pool);
  for (int k = 0; k < 30; ++k) {
    EXPECT_TRUE(holds(first[static_cast<std::size_t>(k)], 100 + k, 5)) << k;
    EXPECT_TRUE(holds(second[static_cast<std::size_t>(k)], 200 + k, 3)) << k;
  }

  // Emptied lists keep their blocks and fill them again.
  for (RefList& l : lists) l.clear();
  for (int k = 0; k < 40; ++k)
    for (int line = 0; line < 7; ++line) lists[static_cast<std::size_t>(k)].push_back(Ref{line, -k}, pool);
  for (int k = 0; k < 40; ++k) EXPECT_TRUE(holds(lists[static_cast<std::size_t>(k)], -k, 7)) << k;

  // A list of one emptied takes a block only when it grows again.
  RefList single;
  single.push_back(Ref{9, 9}, pool);
  single.clear();
  EXPECT_TRUE(single.empty());
  EXPECT_EQ(single.size(), 0u);
  single.push_back(Ref{0, 1}, pool);
  single.push_back(Ref{1, 1}, pool);
  EXPECT_TRUE(holds(single, 1, 2));

  // A list moved away leaves an empty one that grows anew.
  RefList moved = std::move(lists[39]);
  EXPECT_TRUE(holds(moved, -39, 7));
  EXPECT_TRUE(lists[39].empty());
  lists[39].push_back(Ref{0, 5}, pool);
  lists[39].push_back(Ref{1, 5}, pool);
  EXPECT_TRUE(holds(lists[39], 5, 2));
  EXPECT_TRUE(holds(moved, -39, 7));
}

// tail() is the block a prefetch asks for: a list held in place has none,
// and its bytes there are references, no address.
TEST(RefList, TailIsTheBlockOnlyWhenThereIsOne) {
  RefPool pool;
  RefList list;
  EXPECT_EQ(list.tail(), nullptr);
  list.push_back(Ref{10, 2}, pool);
  EXPECT_EQ(list.tail(), nullptr) << "one";
  list.push_back(Ref{12, 2}, pool);
  EXPECT_EQ(list.tail(), nullptr) << "two held in place";
  list.push_back(Ref{13, 2}, pool);
  EXPECT_NE(list.tail(), nullptr) << "three in a block";
  list.clear();
  EXPECT_EQ(list.tail(), nullptr) << "emptied";
}

}  // namespace
