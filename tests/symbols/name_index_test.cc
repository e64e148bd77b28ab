// The ordered walk of a tree: ascending unsigned byte order, whether the
// tree is sorted on one thread or in parts merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "symbols/name_index.h"

namespace {

struct Entry {
  vorn::Name name;
};

TEST(NameIndex, InOrderIsByteOrderOnAnyNumberOfThreads) {
  // Names sharing their first eight bytes, prefixes of one another, bytes
  // above 0x7f and zero bytes: every way two sort keys can tie or mislead.
  std::vector<std::string> names;
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 70000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::string n = (i % 3 == 0) ? "common_prefix_" : "";
    for (int k = static_cast<int>(x % 11); k >= 0; --k) n += static_cast<char>("aZ_\x80\xff\x01" "09"[(x >> (3 * k)) % 8]);
    if (i % 97 == 0) n += '\0';
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::string> shuffled = names;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + static_cast<long>(shuffled.size() / 3), shuffled.end());

  for (int threads : {1, 2, 3, 8}) {
    vorn::NamedTree<Entry> tree;
    for (const std::string& n : shuffled) tree.insert(n);
    const std::vector<Entry*>& walk = tree.in_order(threads);
    ASSERT_EQ(walk.size(), names.size()) << threads;
    bool same = true;
    for (std::size_t i = 0; i < walk.size(); ++i) same = same && walk[i]->name.view() == names[i];
    EXPECT_TRUE(same) << "threads " << threads;
  }
}

}  // namespace
