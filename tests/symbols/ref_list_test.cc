// Reference lists growing through the pool's size classes and past them:
// blocks given back are handed out again, and no list loses or mixes up
// another's references.
#include <gtest/gtest.h>

#include <vector>

#include "symbols/ref_list.h"

namespace {

using vorn::Ref;
using vorn::RefList;
using vorn::RefPool;

bool holds(const RefList& list, int module, int count) {
  if (list.size() != static_cast<std::size_t>(count)) return false;
  for (int i = 0; i < count; ++i)
    if (list[static_cast<std::size_t>(i)].line != i || list[static_cast<std::size_t>(i)].module != module) return false;
  return true;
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

  // A list moved away leaves an empty one that grows anew.
  RefList moved = std::move(lists[39]);
  EXPECT_TRUE(holds(moved, -39, 7));
  EXPECT_TRUE(lists[39].empty());
  lists[39].push_back(Ref{0, 5}, pool);
  lists[39].push_back(Ref{1, 5}, pool);
  EXPECT_TRUE(holds(lists[39], 5, 2));
  EXPECT_TRUE(holds(moved, -39, 7));
}

}  // namespace
