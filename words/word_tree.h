// The reserved word tree.
//
// Words are kept as an unbalanced binary search tree in the order they were
// inserted, with a trailing-'*' wildcard active on the stored side only. A
// lookup follows one path, so which identifiers a wildcard covers depends on
// the insertion order. That tree is represented exactly, but without its
// depth: every search of it ends either in a node that matches or at an empty
// link, and the texts whose search ends at one place form one interval of the
// word order. We keep the intervals that end in a match, in a sorted map;
// inserting a word turns the part of its gap that it matches into a new
// matched interval. Lookups and insertions cost O(log n) whatever the order
// of the word file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>


namespace vorn {

struct WordTree {
  struct Upper {
    std::string key;
    bool infinite = false;
  };
  // Start of each matched interval (inclusive) -> its end (exclusive), as
  // order keys (see word_tree.cc).
  std::map<std::string, Upper, std::less<>> matched;
  // The same starts in one sorted array, each with its first eight bytes
  // as a number, for the lookups of the scanner: a search there touches
  // a few cache lines and compares numbers, where the map's compares
  // strings node by node. Made again once insertions have changed the
  // map; a copy of the tree makes its own.
  // The starts and ends are copies side by side, not pointers into the
  // map's nodes, which lie all over memory.
  struct Flat {
    std::vector<uint64_t> heads;
    std::vector<std::string> starts;
    std::vector<Upper> uppers;
    // by_byte[b]: the first start whose first byte is b or more, so that a
    // search looks only among the starts with the key's first byte.
    uint32_t by_byte[257] = {};
    uint64_t generation = ~uint64_t{0};
    // Lookups the map answered since the array went stale.
    std::size_t map_lookups = 0;
    Flat() = default;
    Flat(const Flat&) {}
    Flat& operator=(const Flat&) {
      heads.clear();
      starts.clear();
      uppers.clear();
      generation = ~uint64_t{0};
      map_lookups = 0;
      return *this;
    }
  };
  Flat flat;
  // A test that most texts the scanner asks about are no word's, made as
  // words are inserted: a text can match a word without '*' only if its
  // bit for its length and first two and last two bytes is set, and a
  // prefix before a '*' only if the text begins with the prefix's first
  // bytes (up to four) and their bit is set. A text that passes is looked
  // up as before.
  struct Sieve {
    uint64_t exact[512] = {};
    uint64_t prefixes[64] = {};
    unsigned prefix_lengths = 0;  // bit n-1: some prefix's head has n bytes
    bool any = false;             // a bare '*' matches every text
  };
  Sieve sieve;
  // Counts insertions, so that cached negative answers can tell they are stale.
  uint64_t generation = 0;
  std::size_t word_count = 0;
};

// 0 when stored matches word; otherwise the signed difference of the first
// differing characters (as signed 8-bit values). A '*' in stored matches the
// rest of word, its end included; a '*' in word is an ordinary character.
int compare_word(std::string_view word, std::string_view stored);

// True when a stored word matches word. When none does and insert is true,
// word is stored where its search ended.
bool check_word(WordTree& tree, std::string_view word, bool insert);

}  // namespace vorn
