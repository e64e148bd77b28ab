#include "words/word_tree.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace vorn {

// Order keys. The tree compares characters as signed 8-bit values, the end of
// a word counting as 0. Flipping the top bit of every byte turns that into
// unsigned byte order, with the end of a word as 0x80. So the key of a text
// is its flipped bytes followed by 0x80, and std::string comparison of keys is
// the tree's order. The texts a stored word matches are one interval of keys:
// those that begin with its flipped prefix (before the '*'), or, without a
// '*', its own key alone.
namespace {

constexpr std::size_t kShortKey = 64;

// The top bit of a byte, and of each of eight at once.
constexpr unsigned char kFlip = 0x80;
constexpr uint64_t kFlipEight = kFlip * 0x0101010101010101ull;

char flipped(char c) { return static_cast<char>(static_cast<unsigned char>(c) ^ kFlip); }

void append_flipped(std::string& out, std::string_view text) {
  for (char c : text) out.push_back(flipped(c));
}

std::string text_key(std::string_view text) {
  std::string key;
  key.reserve(text.size() + 1);
  append_flipped(key, text);
  key.push_back(flipped('\0'));
  return key;
}

// The smallest key above every key that begins with prefix.
WordTree::Upper prefix_end(std::string prefix) {
  while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
  if (prefix.empty()) return {std::string(), true};
  prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
  return {prefix, false};
}

bool below(std::string_view key, const WordTree::Upper& upper) { return upper.infinite || key < upper.key; }

// Whether a matched interval holds key.
bool matched(const WordTree& tree, std::string_view key,
             std::map<std::string, WordTree::Upper, std::less<>>::const_iterator next) {
  return next != tree.matched.begin() && below(key, std::prev(next)->second);
}

// The first eight bytes of a key, big-endian, zero-padded: numbers that
// differ order their keys as the keys do.
uint64_t key_head(std::string_view key) {
  uint64_t h = 0;
  for (std::size_t i = 0; i < 8; ++i)
    h = (h << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return h;
}

void make_flat(WordTree& tree) {
  WordTree::Flat& f = tree.flat;
  f.heads.clear();
  f.starts.clear();
  f.uppers.clear();
  f.heads.reserve(tree.matched.size());
  f.starts.reserve(tree.matched.size());
  f.uppers.reserve(tree.matched.size());
  for (const auto& e : tree.matched) {
    f.heads.push_back(key_head(e.first));
    f.starts.push_back(e.first);
    f.uppers.push_back(e.second);
  }
  std::size_t i = 0;
  for (unsigned b = 0; b < 256; ++b) {
    while (i < f.heads.size() && (f.heads[i] >> 56) < b) ++i;
    f.by_byte[b] = static_cast<uint32_t>(i);
  }
  f.by_byte[256] = static_cast<uint32_t>(f.heads.size());
  f.generation = tree.generation;
  f.map_lookups = 0;
}

// Whether a matched interval holds key, found by a binary search of the
// flat array for the first start above it; head is key_head(key).
bool matched_flat(WordTree& tree, std::string_view key, uint64_t head) {
  if (tree.flat.generation != tree.generation) {
    // While words keep coming (a run that learns type names file after
    // file), the map answers; the array is made again only once as many
    // lookups as it has starts have gone to the map since the last change,
    // so that making it costs at most what the map's lookups cost.
    if (++tree.flat.map_lookups <= tree.matched.size())
      return matched(tree, key, tree.matched.upper_bound(key));
    make_flat(tree);
  }
  const WordTree::Flat& f = tree.flat;
  // The starts with a smaller first byte are below key, those with a
  // bigger one above: the first start above key is among those with its
  // first byte, or the one after them.
  const std::size_t b = static_cast<std::size_t>(head >> 56);
  std::size_t lo = f.by_byte[b], n = f.by_byte[b + 1] - lo;
  while (n > 0) {
    const std::size_t half = n / 2;
    const std::size_t mid = lo + half;
    const bool above = f.heads[mid] != head ? f.heads[mid] > head : std::string_view(f.starts[mid]) > key;
    if (above) {
      n = half;
    } else {
      lo = mid + 1;
      n -= half + 1;
    }
  }
  return lo != 0 && below(key, f.uppers[lo - 1]);
}

}  // namespace

int compare_word(std::string_view word, std::string_view stored) {
  for (std::size_t i = 0;; ++i) {
    char s = i < stored.size() ? stored[i] : '\0';
    char w = i < word.size() ? word[i] : '\0';
    if (s == '*') return 0;
    if (s == w) {
      if (s == '\0') return 0;
      continue;
    }
    return static_cast<signed char>(w) - static_cast<signed char>(s);
  }
}

bool check_word(WordTree& tree, std::string_view word, bool insert) {
  if (!insert && word.size() < kShortKey) {
    // The scanner asks for every new identifier: a short key is made on the
    // stack, not on the heap, eight bytes a step, with zeros behind it for
    // its head.
    char buf[kShortKey + 8] = {};
    std::size_t i = 0;
    for (; i + 8 <= word.size(); i += 8) {
      uint64_t v;
      std::memcpy(&v, word.data() + i, 8);
      v ^= kFlipEight;
      std::memcpy(buf + i, &v, 8);
    }
    for (; i < word.size(); ++i) buf[i] = flipped(word[i]);
    buf[word.size()] = flipped('\0');
    const std::string_view key(buf, word.size() + 1);
    uint64_t head;
    std::memcpy(&head, buf, 8);
    if constexpr (std::endian::native == std::endian::little) head = __builtin_bswap64(head);
    return matched_flat(tree, key, head);
  }
  std::string key = text_key(word);
  auto next = tree.matched.upper_bound(key);
  if (matched(tree, key, next)) return true;
  if (!insert) return false;

  // The gap between the neighbouring matched intervals is the place where the
  // search ended; the new node matches the part of it that its class covers.
  std::string lo;
  WordTree::Upper hi;
  std::size_t star = word.find('*');
  if (star == std::string_view::npos) {
    lo = key;
    hi = prefix_end(key);
  } else {
    append_flipped(lo, word.substr(0, star));
    hi = prefix_end(lo);
  }
  if (next != tree.matched.begin()) {
    const WordTree::Upper& gap_lo = std::prev(next)->second;
    if (lo < gap_lo.key) lo = gap_lo.key;
  }
  if (next != tree.matched.end() && below(next->first, hi)) hi = {next->first, false};
  tree.matched.emplace_hint(next, std::move(lo), std::move(hi));
  ++tree.generation;
  ++tree.word_count;
  return false;
}

}  // namespace vorn
