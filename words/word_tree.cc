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

constexpr uint64_t kSieveMix = 0x9E3779B97F4A7C15ull;
constexpr std::size_t kPrefixHead = 4;

inline unsigned byte_at(std::string_view word, std::size_t i) { return static_cast<unsigned char>(word[i]); }

// Fifteen bits of a text's length and end bytes.
inline unsigned exact_bit(std::string_view word) {
  uint64_t x = word.size();
  if (!word.empty()) {
    const std::size_t n = word.size();
    x |= static_cast<uint64_t>(byte_at(word, 0) | byte_at(word, n > 1) << 8 | byte_at(word, n - 1) << 16 |
                               byte_at(word, n > 1 ? n - 2 : 0) << 24)
         << 32;
  }
  return static_cast<unsigned>((x * kSieveMix) >> 49);
}

// The first four bytes of a text, fewer if it is shorter, as a number.
inline uint32_t text_head(std::string_view word) {
  uint32_t h = 0;
  if (word.size() >= kPrefixHead) {
    std::memcpy(&h, word.data(), kPrefixHead);
    if constexpr (std::endian::native == std::endian::big) h = __builtin_bswap32(h);
  } else {
    for (std::size_t i = 0; i < word.size(); ++i) h |= static_cast<uint32_t>(byte_at(word, i)) << (8 * i);
  }
  return h;
}

// Twelve bits of the first n bytes (one to four) of a text whose head is h.
inline unsigned prefix_bit(uint32_t h, std::size_t n) {
  const uint64_t bytes = n == kPrefixHead ? h : h & ((uint32_t{1} << (8 * n)) - 1);
  return static_cast<unsigned>((((bytes << 8) | n) * kSieveMix) >> 52);
}

inline bool bit_set(const uint64_t* bits, unsigned i) { return (bits[i >> 6] >> (i & 63)) & 1; }
inline void set_bit(uint64_t* bits, unsigned i) { bits[i >> 6] |= uint64_t{1} << (i & 63); }

// Whether no word can match word, by the sieve alone.
bool sieved_out(const WordTree::Sieve& s, std::string_view word) {
  if (s.any || bit_set(s.exact, exact_bit(word))) return false;
  if (s.prefix_lengths == 0) return true;
  const uint32_t head = text_head(word);
  for (unsigned lengths = s.prefix_lengths; lengths != 0; lengths &= lengths - 1) {
    const std::size_t n = static_cast<std::size_t>(std::countr_zero(lengths)) + 1;
    if (n <= word.size() && bit_set(s.prefixes, prefix_bit(head, n))) return false;
  }
  return true;
}

void sieve_word(WordTree::Sieve& s, std::string_view word, std::size_t star) {
  if (star == std::string_view::npos) {
    set_bit(s.exact, exact_bit(word));
  } else if (star == 0) {
    s.any = true;
  } else {
    const std::size_t n = star < kPrefixHead ? star : kPrefixHead;
    s.prefix_lengths |= 1u << (n - 1);
    set_bit(s.prefixes, prefix_bit(text_head(word), n));
  }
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

namespace {

// check_word without insertion for a text the sieve let through.
[[gnu::noinline]] bool look_up_word(WordTree& tree, std::string_view word) {
  if (word.size() < kShortKey) {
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
  const std::string key = text_key(word);
  return matched(tree, key, tree.matched.upper_bound(key));
}

// check_word with insertion.
[[gnu::noinline]] bool check_or_insert(WordTree& tree, std::string_view word) {
  std::string key = text_key(word);
  auto next = tree.matched.upper_bound(key);
  if (matched(tree, key, next)) return true;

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
  sieve_word(tree.sieve, word, star);
  ++tree.generation;
  ++tree.word_count;
  return false;
}

}  // namespace

// The scanner asks for every new identifier, and the sieve refuses most:
// the searches and insertions are out of line.
bool check_word(WordTree& tree, std::string_view word, bool insert) {
  if (insert) return check_or_insert(tree, word);
  return !sieved_out(tree.sieve, word) && look_up_word(tree, word);
}

}  // namespace vorn
