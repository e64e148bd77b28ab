// The ordered walk of a tree: ascending unsigned byte order, whether the
// tree is sorted on one thread or in buckets on several. A search after the
// index is dropped, and the padded search as the index changes. The hash
// and the test of equal texts read the text's bytes and nothing around
// them, in their padded forms too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/huge_pages.h"
#include "platform/page_filler.h"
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
    vorn::NameTable<Entry> tree;
    for (const std::string& n : shuffled) tree.insert(n);
    const std::vector<Entry*>& walk = tree.in_order(threads);
    ASSERT_EQ(walk.size(), names.size()) << threads;
    bool same = true;
    for (std::size_t i = 0; i < walk.size(); ++i) same = same && walk[i]->name.view() == names[i];
    EXPECT_TRUE(same) << "threads " << threads;
  }
}

// A tree whose index was dropped still answers, and builds the index again
// at the next insertion.
TEST(NameIndex, SearchesAndInsertionsAfterTheIndexIsDropped) {
  vorn::NameTable<Entry> tree;
  for (int i = 0; i < 1000; ++i) tree.insert("name" + std::to_string(i));
  tree.drop_index();
  EXPECT_EQ(tree.find_index("name417", vorn::hash_name("name417")), 417u);
  EXPECT_EQ(tree.find("absent"), nullptr);
  tree.insert("name1000");
  for (int i = 0; i <= 1000; ++i) {
    const std::string n = "name" + std::to_string(i);
    ASSERT_EQ(tree.find_index(n, vorn::hash_name(n)), static_cast<std::size_t>(i)) << n;
  }
  EXPECT_EQ(tree.find("absent"), nullptr);
  EXPECT_EQ(tree.in_order().size(), 1001u);
}

// Trees of every size around the ones where comparisons take over from
// insertions and buckets from comparisons, with names that tie in their
// first eight bytes (or in sixteen, or past every key the sort takes), differ
// only in their last byte, are prefixes of one another or go on in zeros.
TEST(NameIndex, InOrderAtTheSizesWhereTheSortChangesWay) {
  struct Case {
    const char* what;
    std::string (*name)(int i);
  };
  const Case cases[] = {
      {"distinct heads", [](int i) { return std::string(1, static_cast<char>('A' + i % 50)) + std::to_string(i); }},
      {"one head, long tails", [](int i) { return "same_head_" + std::to_string(i * 7919 % 1000003); }},
      {"last byte", [](int i) { return std::string(8, 'q') + std::string(1, static_cast<char>(i % 256)) +
                                        std::string(static_cast<std::size_t>(i / 256), 'z'); }},
      {"prefixes", [](int i) { return std::string(static_cast<std::size_t>(i + 1), 'p'); }},
      {"sixteen-byte head", [](int i) { return std::string("REG_BLOCK_FIELD_").append(std::to_string(i * 7919 % 1000003)); }},
      {"head past the keys", [](int i) { return std::string(40, 'h') + std::string(1, static_cast<char>(i % 7)) +
                                                 std::to_string(i); }},
      {"zero bytes past a head", [](int i) { return std::string(12, 'z') + std::string(static_cast<std::size_t>(i % 9), '\0') +
                                                     std::string(1, static_cast<char>(i / 9)); }},
      {"high bytes", [](int i) { return std::string(1, static_cast<char>(0xff - i % 3)) + std::to_string(i); }},
  };
  for (const Case& c : cases) {
    for (int n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 100, 300, 1000}) {
      std::vector<std::string> names;
      for (int i = 0; i < n; ++i) names.push_back(c.name(i));
      std::vector<std::string> sorted = names;
      std::sort(sorted.begin(), sorted.end());
      vorn::NameTable<Entry> tree;
      for (auto it = names.rbegin(); it != names.rend(); ++it) tree.insert(*it);
      std::vector<std::string> walk;
      for (const Entry* e : tree.in_order()) walk.emplace_back(e->name.view());
      EXPECT_EQ(walk, sorted) << c.what << ", " << n << " names";
    }
  }
}

// Trees big enough to be sorted in buckets, by keys of the names' first 24
// bytes, on one thread or two: names that tie in all of them, or in all but
// their zero bytes, which the keys cannot tell from the padding of a
// shorter name.
TEST(NameIndex, BigTreesInOrderWhereTheirNamesTieInTheKeys) {
  struct Case {
    const char* what;
    std::string (*name)(int i);
  };
  const Case cases[] = {
      {"sixteen-byte head", [](int i) { return std::string("REG_BLOCK_FIELD_").append(std::to_string(i * 7919 % 1000003)); }},
      {"head past the keys", [](int i) { return std::string(30, 'h') + std::to_string(i * 7919 % 1000003); }},
      {"zero bytes in the keys", [](int i) { return std::string(20, 'z') + std::string(static_cast<std::size_t>(i % 7), '\0') +
                                                     std::to_string(i); }},
      {"zero bytes as padding", [](int i) { return std::string("n").append(std::to_string(i / 3)).append(static_cast<std::size_t>(i % 3), '\0'); }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i) names.push_back(c.name(i));
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    for (int threads : {1, 2}) {
      vorn::NameTable<Entry> tree;
      for (auto it = names.rbegin(); it != names.rend(); ++it) tree.insert(*it);
      std::vector<std::string> walk;
      for (const Entry* e : tree.in_order(threads)) walk.emplace_back(e->name.view());
      EXPECT_TRUE(walk == sorted) << c.what << ", threads " << threads;
    }
  }
}

// Every length up to past two words, a text placed among other bytes and
// compared with copies that differ in one byte each, and its order words.
TEST(NameIndex, HashAndEqualityReadOnlyTheText) {
  for (std::size_t len = 0; len <= 20; ++len) {
    std::string text;
    for (std::size_t i = 0; i < len; ++i) text += static_cast<char>('a' + (i * 7) % 26);
    const std::string left = "\x01\x02\x03\x04\x05\x06\x07\x08" + text + "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8";
    const std::string right = "zzzzzzzz" + text + "ZZZZZZZZ";
    const std::string_view a(left.data() + 8, len), b(right.data() + 8, len);
    EXPECT_EQ(vorn::hash_name(a), vorn::hash_name(b)) << len;
    EXPECT_TRUE(vorn::same_text(a, b)) << len;
    // The padded forms may read the eight bytes behind the text, and must
    // not let them count.
    EXPECT_EQ(vorn::hash_name_padded(a), vorn::hash_name(a)) << len;
    EXPECT_TRUE(vorn::Name(b.data(), len).equals_padded(a.data(), len)) << len;
    // A Name's order words, read from the Name where its text is short,
    // are the text's; so after a long text is replaced by a short one.
    vorn::Name name(right.data(), right.size());
    name = vorn::Name(a.data(), len);
    for (std::size_t offset : {0, 8, 16, 24})
      EXPECT_EQ(name.order_word(offset), vorn::text_order_key(a, offset)) << len << " from " << offset;
    for (std::size_t i = 0; i < len; ++i) {
      std::string other = text;
      other[i] = static_cast<char>(other[i] ^ 0x20);
      EXPECT_FALSE(vorn::same_text(a, other)) << len << " at " << i;
      EXPECT_NE(vorn::hash_name(a), vorn::hash_name(other)) << len << " at " << i;
      EXPECT_FALSE(vorn::Name(other.data(), len).equals_padded(a.data(), len)) << len << " at " << i;
    }
  }
  EXPECT_FALSE(vorn::same_text("abc", "abcd"));
  EXPECT_FALSE(vorn::Name("abc", 3).equals_padded("abcd\0\0\0\0\0\0\0\0", 4));
}

// The padded search reads the index as it stands after each change of it:
// none yet, grown, emptied in place, given up by clear or release.
TEST(NameIndex, PaddedSearchFollowsTheIndex) {
  const auto padded = [](const std::string& n) { return n + std::string(8, '\0'); };
  vorn::NameTable<Entry> table;
  const std::string n1 = padded("n1");
  const std::string_view n1_view(n1.data(), 2);
  EXPECT_EQ(nullptr, table.find_padded(n1_view, vorn::hash_name("n1")));
  std::vector<std::string> names;
  // Appended, not concatenated: g++ 12 at -O3 warns of an overlap, wrongly,
  // on "n" + a string.
  for (int i = 0; i < 5000; ++i) names.push_back(std::string("n").append(std::to_string(i)));
  const auto fill_and_check = [&](const char* when) {
    for (const std::string& n : names) table.insert(n);
    for (const std::string& n : names) {
      const std::string p = padded(n);
      const Entry* e = table.find_padded(std::string_view(p.data(), n.size()), vorn::hash_name(n));
      ASSERT_NE(nullptr, e) << when << ' ' << n;
      EXPECT_EQ(n, e->name.view()) << when;
    }
    const std::string absent = padded("absent");
    EXPECT_EQ(nullptr, table.find_padded(std::string_view(absent.data(), 6), vorn::hash_name("absent"))) << when;
  };
  fill_and_check("grown from none");
  table.clear(1 << 20);  // kept, emptied slot by slot
  EXPECT_EQ(nullptr, table.find_padded(n1_view, vorn::hash_name("n1")));
  fill_and_check("after a clear that keeps the slots");
  table.clear(16);  // too many slots to keep
  EXPECT_EQ(nullptr, table.find_padded(n1_view, vorn::hash_name("n1")));
  fill_and_check("after a clear that gives them up");
  table.release();
  EXPECT_EQ(nullptr, table.find_padded(n1_view, vorn::hash_name("n1")));
  fill_and_check("after a release");
}

// A big table keeps its later records in blocks of its own rather than on
// the heap: every record made there is destroyed with the table, and every
// record and long name stays where it was as the table grows.
struct Counted {
  vorn::Name name;
  std::string payload;  // owns heap memory once long
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() { --alive; }
};

TEST(NameIndex, BigTableRecordsLiveInPlaceAndGoWithTheTable) {
  std::vector<std::string> names;
  for (int i = 0; i < 100000; ++i) names.push_back("a_name_longer_than_twelve_" + std::to_string(i));
  {
    vorn::NameTable<Counted> table;
    std::vector<const Counted*> at;
    for (const std::string& n : names) {
      Counted* c = table.insert(n);
      c->payload = n + n;
      at.push_back(c);
    }
    EXPECT_GE(Counted::alive, 100000);
    for (std::size_t i = 0; i < names.size(); i += 997) {
      ASSERT_EQ(at[i], table.find(names[i])) << names[i];
      EXPECT_EQ(names[i], at[i]->name.view());
      EXPECT_EQ(names[i] + names[i], at[i]->payload);
    }
  }
  EXPECT_EQ(0, Counted::alive);
}

// Past two million slots a table fills to five eighths before it grows:
// every name is still found across that step, and no other.
TEST(NameIndex, MillionsOfNamesAcrossTheDenserGrowth) {
  vorn::NameTable<Entry> table;
  const int n = 1400000;  // 2^21 slots hold 1.31 million at five eighths
  // Appended, not "n" + std::to_string(i): GCC 12 at -O3 warns falsely of
  // an overlapping copy in that operator+ (-Wrestrict), which stops a
  // build with -DVORN_WERROR=ON.
  const auto name = [](int i) {
    std::string s = "n";
    s += std::to_string(i);
    return s;
  };
  for (int i = 0; i < n; ++i) table.insert(name(i));
  for (int i = 0; i < n; i += 7) ASSERT_NE(nullptr, table.find(name(i))) << i;
  for (int i = n; i < n + 1000; ++i) ASSERT_EQ(nullptr, table.find(name(i))) << i;
  EXPECT_EQ(static_cast<std::size_t>(n), table.size());
}

// With a filler the bigger index is taken once it is resident, and the
// index there holds the names meanwhile: every name is found at every step,
// whether the filler has a thread, has none, or is kept busy with other
// memory so that the table waits for it.
TEST(NameIndex, NamesFoundWhileTheBiggerIndexIsMadeResident) {
  enum class Filler { none, idle, busy };
  for (Filler kind : {Filler::none, Filler::idle, Filler::busy}) {
    SCOPED_TRACE(static_cast<int>(kind));
    vorn::PageFiller filler;
    if (kind != Filler::none) {
      ASSERT_TRUE(filler.start());
    }
    const std::size_t busy_bytes = std::size_t{64} << 20;
    void* busy = nullptr;
    if (kind == Filler::busy) {
      busy = vorn::map_table_memory(busy_bytes);
      ASSERT_NE(nullptr, busy);
      filler.fill(busy, busy_bytes, nullptr);
    }
    vorn::NameTable<Entry> table;
    table.set_filler(&filler);
    const auto name = [](int i) {
      std::string s = "filled_";
      s += std::to_string(i);
      return s;
    };
    const int n = 600000;  // past the index of 2^18 slots, the first made resident
    for (int i = 0; i < n; ++i) {
      table.insert(name(i));
      if (i % 1009 == 0) {
        ASSERT_NE(nullptr, table.find(name(i / 2))) << i;
      }
    }
    filler.stop();
    table.set_filler(nullptr);
    for (int i = 0; i < n; i += 5) ASSERT_NE(nullptr, table.find(name(i))) << i;
    ASSERT_EQ(nullptr, table.find(name(n)));
    EXPECT_EQ(static_cast<std::size_t>(n), table.size());
    if (busy != nullptr) vorn::unmap_table_memory(busy, busy_bytes);
  }
}

}  // namespace
