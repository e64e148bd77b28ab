// Hashed lookup of records by name, with walks in ascending byte order.
//
// The trees of the program are looked up for every identifier scanned, so
// they are hash tables; the order of a binary search tree on the names is
// only needed by the reports, which sort once per walk. Nothing here recurses.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <new>
#include <vector>

#include "platform/huge_pages.h"
#include "platform/page_filler.h"
#include "platform/worker_thread.h"

namespace vorn {

// The low n bytes of a word, for n from 0 to 8: one load, where a shift
// would need a test for n = 8 (a shift by 64 is undefined).
inline constexpr uint64_t kLowBytes[9] = {0,
                                          0xFFull,
                                          0xFFFFull,
                                          0xFFFFFFull,
                                          0xFFFFFFFFull,
                                          0xFFFFFFFFFFull,
                                          0xFFFFFFFFFFFFull,
                                          0xFFFFFFFFFFFFFFull,
                                          ~uint64_t{0}};

// The last n bytes (n < 8) of a text, at p, as a little-endian number with
// zeros above: loaded in a few fixed-size pieces, never past the text's end
// nor, when the text is at least eight long (whole), before its start.
inline uint64_t tail_bytes(const char* p, std::size_t n, bool whole) {
  uint64_t v = 0;
  if (n == 0) return 0;
  if (whole) {
    std::memcpy(&v, p + n - 8, 8);
    return v >> (8 * (8 - n));
  }
  if (n >= 4) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    return lo | (static_cast<uint64_t>(hi) << (8 * (n - 4)));
  }
  const auto byte = [&](std::size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i); };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

// The eight bytes of a text from offset on, big-endian, zero-padded: a
// number that orders as those bytes do.
inline uint64_t text_order_key(std::string_view s, std::size_t offset = 0) {
  uint64_t v;
  if (s.size() >= offset + 8)
    std::memcpy(&v, s.data() + offset, 8);
  else if (s.size() > offset)
    v = tail_bytes(s.data() + offset, s.size() - offset, false);
  else
    v = 0;
  return __builtin_bswap64(v);
}

// The high and low halves of a * b, folded: one multiplication mixes every
// bit of both into every bit of the result.
inline uint64_t fold_multiply(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
#else
  uint64_t h = a * b;
  h ^= h >> 29;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 32);
#endif
}

// The hash of a text: its whole eight-byte blocks, then the rest (tail).
// Short: it stands before the first slot of every lookup.
inline uint64_t hash_blocks(const char*& p, std::size_t& n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n >= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    h = fold_multiply(h ^ v, 0xFF51AFD7ED558CCDull);
    p += 8;
    n -= 8;
  }
  return h;
}
inline uint64_t hash_tail(uint64_t h, uint64_t tail) { return fold_multiply(h ^ tail, 0xC4CEB9FE1A85EC53ull); }

inline uint64_t hash_name(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size();
  const uint64_t h = hash_blocks(p, n);
  return hash_tail(h, tail_bytes(p, n, s.size() >= 8));
}

// hash_name of a text followed by at least seven readable bytes (in a
// buffer with room behind it): the tail is one load, with no branch.
inline uint64_t hash_name_padded(std::string_view s) {
  if constexpr (std::endian::native != std::endian::little) return hash_name(s);
  const char* p = s.data();
  std::size_t n = s.size();
  const uint64_t h = hash_blocks(p, n);
  uint64_t v;
  std::memcpy(&v, p, 8);
  return hash_tail(h, v & kLowBytes[n]);
}

// Equal texts; most names are short, and a call of memcmp costs more than
// comparing them in place.
inline bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  std::size_t n = a.size();
  for (; n >= 8; n -= 8, p += 8, q += 8) {
    uint64_t x, y;
    std::memcpy(&x, p, 8);
    std::memcpy(&y, q, 8);
    if (x != y) return false;
  }
  const bool whole = a.size() >= 8;
  return tail_bytes(p, n, whole) == tail_bytes(q, n, whole);
}

// The name of a record: its text lives in the arena of the record's tree,
// which spares every record a string of its own and a heap block for every
// long name.
class Name {
 public:
  // A text this short is held in the Name itself, so that comparing it
  // touches no other memory.
  static constexpr std::size_t kInline = 12;

  Name() = default;
  // Short texts are copied; a longer one must outlive the Name.
  Name(const char* data, std::size_t size) : size_(static_cast<uint32_t>(size)) {
    if (size <= kInline)
      std::memcpy(bytes_, data, size);
    else
      std::memcpy(bytes_, &data, sizeof data);
  }

  // Whether the text is the n bytes at q, a text followed by at least
  // eight readable bytes: a short text is compared in two loads a side,
  // with no loop (the bytes of the Name behind a short text are zeros).
  bool equals_padded(const char* q, std::size_t n) const {
    if (size_ != n) return false;
    if (n > kInline) return same_text(view(), std::string_view(q, n));
    if constexpr (std::endian::native != std::endian::little) return same_text(view(), std::string_view(q, n));
    uint64_t a0, b0;
    std::memcpy(&a0, bytes_, 8);
    std::memcpy(&b0, q, 8);
    if (n <= 8) return ((a0 ^ b0) & kLowBytes[n]) == 0;
    uint32_t a1, b1;
    std::memcpy(&a1, bytes_ + 8, 4);
    std::memcpy(&b1, q + 8, 4);
    return a0 == b0 && ((a1 ^ b1) & kLowBytes[n - 8]) == 0;
  }

  // text_order_key of the text from offset on: a short text's first words
  // are read from the Name itself, with no test of its length, since its
  // bytes behind the text are zeros (the sorts key every record so).
  uint64_t order_word(std::size_t offset = 0) const {
    if constexpr (std::endian::native == std::endian::little) {
      if (size_ <= kInline && offset == 0) {
        uint64_t v;
        std::memcpy(&v, bytes_, 8);
        return __builtin_bswap64(v);
      }
      if (size_ <= kInline && offset == 8) {
        uint32_t v;
        std::memcpy(&v, bytes_ + 8, 4);
        return __builtin_bswap64(v);
      }
      if (size_ > kInline && size_ >= offset + 8) {
        uint64_t v;
        std::memcpy(&v, data() + offset, 8);
        return __builtin_bswap64(v);
      }
    }
    return text_order_key(view(), offset);
  }

  const char* data() const {
    if (size_ <= kInline) return bytes_;
    const char* p;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t i) const { return data()[i]; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(data(), size_); }
  std::string_view view() const { return std::string_view(data(), size_); }

  friend bool operator==(const Name& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Name& a, const Name& b) { return a.view() == b.view(); }
  friend bool operator<(const Name& a, const Name& b) { return a.view() < b.view(); }
  friend std::string operator+(const Name& a, std::string_view b) {
    std::string out(a.view());
    out += b;
    return out;
  }
  friend std::string operator+(std::string_view a, const Name& b) {
    std::string out(a);
    out += b.view();
    return out;
  }
  friend std::string operator+(const Name& a, const char* b) { return a + std::string_view(b); }
  friend std::string operator+(const char* a, const Name& b) { return std::string_view(a) + b; }
  friend std::string operator+(const Name& a, const std::string& b) { return a + std::string_view(b); }
  friend std::string operator+(const std::string& a, const Name& b) { return std::string_view(a) + b; }
  template <class Stream>
  friend Stream& operator<<(Stream& out, const Name& n) {
    out << n.view();
    return out;
  }

 private:
  char bytes_[kInline] = {};  // the text, or a pointer to it
  uint32_t size_ = 0;
};

// Texts copied into chunks, freed all at once.
class NameArena {
 public:
  // blocks: where the chunks past the first few come from; it outlives
  // this arena (the table's, shared with its records).
  explicit NameArena(TableBlocks& blocks) : blocks_(blocks) {}
  NameArena(const NameArena&) = delete;
  NameArena& operator=(const NameArena&) = delete;

  Name copy(std::string_view text) {
    if (text.size() <= Name::kInline) return Name(text.data(), text.size());
    if (text.size() > kChunk / 4) {
      // A long name gets a block of its own.
      big_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
      std::memcpy(big_.back().get(), text.data(), text.size());
      return Name(big_.back().get(), text.size());
    }
    if (chunks_.empty()) add_chunk();
    if (used_ + text.size() > kChunk) {
      ++cur_;
      if (cur_ == chunks_.size()) add_chunk();
      used_ = 0;
    }
    char* p = chunks_[cur_] + used_;
    std::memcpy(p, text.data(), text.size());
    used_ += text.size();
    return Name(p, text.size());
  }

  // Forgets every text, keeping the chunks for the next ones.
  void reset() {
    big_.clear();
    cur_ = 0;
    used_ = 0;
  }
  // Forgets every text and gives back the chunks (those of the blocks go
  // with them).
  void release() {
    reset();
    own_.clear();
    own_.shrink_to_fit();
    chunks_.clear();
    chunks_.shrink_to_fit();
    big_.shrink_to_fit();
  }

 private:
  static constexpr std::size_t kChunk = 16384;
  // The texts of a big table are compared at random, as its records are
  // read: past this many chunks they come from huge-page blocks.
  static constexpr std::size_t kBlocksFrom = 64;

  void add_chunk() {
    char* p = chunks_.size() >= kBlocksFrom ? static_cast<char*>(blocks_.take(kChunk)) : nullptr;
    chunks_.reserve(chunks_.size() + 1);
    if (p == nullptr) {
      own_.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
      p = own_.back().get();
    }
    chunks_.push_back(p);
  }

  TableBlocks& blocks_;
  std::vector<std::unique_ptr<char[]>> own_;  // the chunks not in blocks_
  std::vector<char*> chunks_;
  std::vector<std::unique_ptr<char[]>> big_;
  std::size_t cur_ = 0;
  std::size_t used_ = 0;
};

// Records of type Node (which has a Name `name`), each name once,
// in stable storage: a pointer to a record stays valid until clear().
// Records cleared away are kept and handed out again by later insertions,
// so a table that is filled and cleared over and over (the collections of
// one function body) stops allocating once it has seen its largest size.
// A Node with a member recycle() has it called instead of being made anew.
template <class Node>
class NameTable {
 public:
  Node* find(std::string_view name) const { return find(name, hash_name(name)); }

  Node* find(std::string_view name, uint64_t h) const {
    std::size_t i = find_index(name, h);
    return i == kAbsent ? nullptr : const_cast<Node*>(&at(i));
  }

  // find, for a name followed by at least eight readable bytes (the
  // scanner's view of its line): short names compare without a loop, and
  // a table with no index yet reads an empty slot, not a test. Not for a
  // table whose index was dropped.
  Node* find_padded(std::string_view name, uint64_t h) const {
    const std::size_t mask = index_mask_;
    const uint32_t tag = tag_of(h);
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot& s = index_[i];
      if (s.index == 0) return nullptr;
      if (s.tag == tag) {
        const Node& node = at(s.index - 1);
        if (node.name.equals_padded(name.data(), name.size())) return const_cast<Node*>(&node);
      }
    }
  }

  static constexpr std::size_t kAbsent = ~std::size_t{0};

  // The index of the record of that name (in order of insertion), or kAbsent.
  std::size_t find_index(std::string_view name, uint64_t h) const {
    if (slots_.empty()) return count_ == 0 ? kAbsent : find_unindexed(name);
    std::size_t mask = slots_.size() - 1;
    const uint32_t tag = tag_of(h);
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.index == 0) return kAbsent;
      if (s.tag == tag && same_text(at(s.index - 1).name, name)) return s.index - 1;
    }
  }

  const Node& at(std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  Node& at(std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }

  // For a lookup of hash h soon: its first slot asked for now.
  [[gnu::always_inline]] void prefetch_slot(uint64_t h) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[tag_of(h) & (slots_.size() - 1)]);
  }
  // The same a little later, once the slot is near: the record whose tag
  // matches first (most likely the name's) asked for.
  [[gnu::always_inline]] void prefetch_record(uint64_t h) const {
    if (slots_.empty()) return;
    const Slot& s = slots_[tag_of(h) & (slots_.size() - 1)];
    if (s.index != 0 && s.tag == tag_of(h)) __builtin_prefetch(&at(s.index - 1));
  }

  // The name must not be present yet.
  Node* insert(std::string_view name) { return insert(name, hash_name(name)); }

  Node* insert(std::string_view name, uint64_t h) { return insert_named(Name(), name, h); }

  // As insert, taking the text of a Name that outlives this table instead
  // of a copy (when shared is not empty).
  Node* insert_named(Name shared, std::string_view name, uint64_t h) {
    sorted_valid_ = false;
    if (too_full(count_ + 1, slots_.size())) grow();
    const bool reused = count_ < made_;
    if (!reused) {
      if (made_ % kChunk == 0) add_chunk();
      ++made_;
    }
    Node& node = at(count_);
    if (reused) {
      if constexpr (requires { node.recycle(); })
        node.recycle();
      else
        node = Node();
    }
    node.name = shared.empty() ? arena_.copy(name) : shared;
    place(count_, h);
    ++count_;
    return &node;
  }

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  // With a filler (null: none), the memory of a big table is made resident
  // ahead of its use: the next block of records and texts, and a bigger
  // index, which the table takes once it is resident, holding names in the
  // one it has meanwhile. The filler must outlive its use here, up to the
  // next call; to go, it is stopped first.
  void set_filler(PageFiller* filler) {
    if (filler == nullptr) take_pending();
    filler_ = filler;
    blocks_.set_filler(filler);
  }

  // Records in ascending unsigned byte order of their names. The order is
  // kept until the next insertion: the reports walk the same trees again.
  // A big tree is sorted on up to `threads` threads, by buckets of the
  // first two bytes; names are unique, so the order is the same however it
  // was reached.
  const std::vector<Node*>& in_order(int threads = 1) const {
    if (sorted_.size() == count_ && sorted_valid_) return sorted_;
    std::size_t parts = threads < 1 ? 1 : static_cast<std::size_t>(threads);
    while (parts > 1 && count_ / parts < kPartMin) --parts;
    if (count_ <= kInsertedRecords) {
      // The trees of most function bodies: sorted by insertion on the stack.
      Keyed few[kInsertedRecords];
      for (std::size_t i = 0; i < count_; ++i) {
        Node* n = const_cast<Node*>(&at(i));
        const Keyed k{order_key(n->name), n};
        std::size_t j = i;
        for (; j > 0 && key_less(k, few[j - 1]); --j) few[j] = few[j - 1];
        few[j] = k;
      }
      sorted_.resize(count_);
      for (std::size_t i = 0; i < count_; ++i) sorted_[i] = few[i].node;
    } else if (count_ >= kPartMin) {
      sort_in_buckets(parts);
    } else {
      // The small trees of a function body are walked once per body: their
      // scratch is kept for the next body.
      std::vector<Keyed>& keyed = scratch_;
      keyed.resize(count_);
      sort_part(keyed, 0, count_);
      sorted_.clear();
      sorted_.reserve(count_);
      for (const Keyed& k : keyed) sorted_.push_back(k.node);
      if (keyed.capacity() > kKeptScratch) std::vector<Keyed>().swap(keyed);
    }
    sorted_valid_ = true;
    return sorted_;
  }

  // Frees the hash index of a table no longer searched (the global tree
  // once the files are read, whose sort takes the room). A search after it
  // walks the records; an insertion builds the index again.
  void drop_index() {
    take_pending();
    std::vector<Slot, TableAllocator<Slot>>().swap(slots_);
    index_changed();
  }

  // Empties the table and gives back all it holds, where clear keeps the
  // records for the next names: a table that grew for one large input.
  void release() {
    take_pending();
    std::vector<Slot, TableAllocator<Slot>>().swap(slots_);
    index_changed();
    chunks_.clear();
    chunks_.shrink_to_fit();
    arena_.release();
    blocks_.release();
    std::vector<Node*>().swap(sorted_);
    std::vector<Keyed>().swap(scratch_);
    sorted_valid_ = false;
    made_ = 0;
    count_ = 0;
  }

  // A table of more than keep_slots slots (one large function's) is not
  // kept for the next filling; a smaller one is emptied slot by slot, at
  // the cost of what it held.
  void clear(std::size_t keep_slots = 4096) {
    take_pending();
    if (slots_.size() > keep_slots) {
      std::vector<Slot, TableAllocator<Slot>>().swap(slots_);
      index_changed();
    } else if (slots_.size() <= 64 * count_) {
      // Few slots for each record: filling them all costs less than finding
      // each record's by its name. As bytes, in blocks: an empty slot is all
      // zeros. A table never filled has no slots to fill, nor an address to
      // give memset.
      if (!slots_.empty()) std::memset(static_cast<void*>(slots_.data()), 0, slots_.size() * sizeof(Slot));
    } else {
      std::size_t mask = slots_.size() - 1;
      for (std::size_t n = 0; n < count_; ++n) {
        uint64_t h = hash_name(at(n).name);
        for (std::size_t i = tag_of(h) & mask; slots_[i].index != 0; i = (i + 1) & mask) slots_[i] = Slot{};
      }
    }
    count_ = 0;
    arena_.reset();
    sorted_valid_ = false;
  }

 private:
  // A slot holds the index of its record plus one (0: empty) and the high
  // half of its hash: its low bits are the slot's home, the others reject
  // almost every other name unread.
  struct Slot {
    uint32_t index = 0;
    uint32_t tag = 0;
  };

  static uint32_t tag_of(uint64_t h) { return static_cast<uint32_t>(h >> 32); }

  // The index as find_padded reads it: the slots, or one empty slot while
  // there are none. Made again wherever the slots change.
  static constexpr Slot kNoSlot{};
  void index_changed() {
    index_ = slots_.empty() ? &kNoSlot : slots_.data();
    index_mask_ = slots_.empty() ? 0 : slots_.size() - 1;
  }

  // Sorting goes by the first eight bytes first, held beside each record,
  // so that most comparisons touch neither record nor text. Keys that
  // differ order their names as the whole texts do (a shorter text is
  // padded with zeros, and is then a prefix of the other or decided before
  // its end); equal keys compare the texts.
  struct Keyed {
    uint64_t key;
    Node* node;
  };
  static bool key_less(const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.node->name < b.node->name;
  }
  // Below this many records a part is not worth a thread, and a tree is
  // sorted without buckets.
  static constexpr std::size_t kPartMin = std::size_t{1} << 14;
  static constexpr std::size_t kKeptScratch = std::size_t{1} << 12;
  static constexpr std::size_t kFewRecords = 16;
  // A tree of up to this many is sorted by insertion as its keys are made:
  // past 16 too, std::sort's partitions cost more than the moves (the
  // trees of function bodies, kernel-core: 6 700 of 17 to 47 names).
  static constexpr std::size_t kInsertedRecords = 32;

  void sort_part(std::vector<Keyed>& keyed, std::size_t lo, std::size_t hi) const {
    for (std::size_t i = lo; i < hi; ++i) {
      Node* n = const_cast<Node*>(&at(i));
      keyed[i] = Keyed{order_key(n->name), n};
    }
    if (hi - lo < kRadixMin) {
      std::sort(keyed.begin() + lo, keyed.begin() + hi, key_less);
      return;
    }
    std::vector<Keyed> spare(hi - lo);
    sort_keyed(keyed.data() + lo, spare.data(), hi - lo, 56);
  }

  // Below this many records comparisons sort faster than buckets.
  static constexpr std::size_t kRadixMin = 48;
  // Where the last key a bucket is sorted by may start in its names.
  static constexpr std::size_t kDeepestKey = 24;

  // Sorts a[0, n) by key, then by name: a radix sort of the keys from
  // their most significant byte on, each bucket by the next byte, down to
  // buckets small enough for comparisons. A big bucket whose keys are alike
  // in all eight bytes (macros of one family share long prefixes) is keyed
  // again by the names' next eight bytes, up to kDeepestKey; past that the
  // names decide. Each level takes one byte more, so the recursion is at
  // most kDeepestKey + 8 deep. offset is where the keys stand in the
  // names; spare is scratch for n records.
  static void sort_keyed(Keyed* a, Keyed* spare, std::size_t n, int shift, std::size_t offset = 0) {
    for (;;) {
      if (shift < 0 && n >= kRadixMin && offset < kDeepestKey) {
        offset += 8;
        for (std::size_t i = 0; i < n; ++i) a[i].key = order_key(a[i].node->name, offset);
        shift = 56;
      }
      if (n < kRadixMin || shift < 0) {
        std::sort(a, a + n, key_less);
        return;
      }
      std::size_t count[256] = {};
      for (std::size_t i = 0; i < n; ++i) ++count[(a[i].key >> shift) & 0xFF];
      // All in one bucket: the next byte decides, nothing moves.
      if (count[(a[0].key >> shift) & 0xFF] == n) {
        shift -= 8;
        continue;
      }
      std::size_t next[256];
      std::size_t at = 0;
      for (int b = 0; b < 256; ++b) {
        next[b] = at;
        at += count[b];
      }
      for (std::size_t i = 0; i < n; ++i) spare[next[(a[i].key >> shift) & 0xFF]++] = a[i];
      std::memcpy(static_cast<void*>(a), spare, n * sizeof(Keyed));
      at = 0;
      for (int b = 0; b < 256; ++b) {
        if (count[b] > 1) sort_keyed(a + at, spare + at, count[b], shift - 8, offset);
        at += count[b];
      }
      return;
    }
  }

  // A big tree's records are sorted by their first 24 bytes, read once in
  // the records' order: most names of a big tree share their first eight
  // bytes with another (kernel-core's globals: 170 000 of 243 000), and to
  // read the next ones as the sort needs them took a miss on the record and
  // one on its text for each. Names alike in all 24 are compared whole.
  static constexpr int kWideWords = 3;
  struct WideKeyed {
    uint64_t key[kWideWords];
    Node* node;
  };
  static WideKeyed wide_keyed(Node* n) {
    return WideKeyed{{order_key(n->name), order_key(n->name, 8), order_key(n->name, 16)}, n};
  }
  // a before b, their keys' words before word the same.
  static bool wide_less(const WideKeyed& a, const WideKeyed& b, int word) {
    for (; word < kWideWords; ++word)
      if (a.key[word] != b.key[word]) return a.key[word] < b.key[word];
    return a.node->name.view() < b.node->name.view();
  }
  static void sort_wide_few(WideKeyed* a, std::size_t n, int word) {
    if (n <= kFewRecords) {
      for (std::size_t i = 1; i < n; ++i) {
        const WideKeyed k = a[i];
        std::size_t j = i;
        for (; j > 0 && wide_less(k, a[j - 1], word); --j) a[j] = a[j - 1];
        a[j] = k;
      }
      return;
    }
    std::sort(a, a + n, [word](const WideKeyed& x, const WideKeyed& y) { return wide_less(x, y, word); });
  }
  // Below this many records comparisons sort wide keys faster than buckets.
  static constexpr std::size_t kWideRadixMin = 64;

  // Sorts a[0, n), whose keys are alike above bit shift + 8 of key word
  // `word` and in the words before it: a radix sort by the first byte in
  // which they differ (the bytes they all share are passed in one look),
  // each bucket by the next, down to buckets small enough for comparisons.
  // Each level takes one byte more: at most 24 deep. spare is scratch for
  // n records. in_spare: the records are in spare instead, and go to a
  // sorted. The levels take turns in the two arrays, each placing its
  // buckets in the other, so that no level copies its records back.
  static void sort_wide(WideKeyed* a, WideKeyed* spare, std::size_t n, int word, int shift, bool in_spare = false) {
    for (;;) {
      if (shift < 0) {
        ++word;
        shift = 56;
      }
      const WideKeyed* const from = in_spare ? spare : a;
      if (word == kWideWords || n < kWideRadixMin) {
        if (in_spare) std::memcpy(static_cast<void*>(a), spare, n * sizeof(WideKeyed));
        sort_wide_few(a, n, word);
        return;
      }
      const uint64_t first = from[0].key[word];
      uint64_t differ = 0;
      for (std::size_t i = 1; i < n; ++i) differ |= from[i].key[word] ^ first;
      if (shift < 56) differ &= (uint64_t{1} << (shift + 8)) - 1;
      if (differ == 0) {
        shift = -1;
        continue;
      }
      shift = (63 - __builtin_clzll(differ)) & ~7;
      std::size_t count[256] = {};
      for (std::size_t i = 0; i < n; ++i) ++count[(from[i].key[word] >> shift) & 0xFF];
      // The names' bytes span a small part of the 256 (letters, digits
      // and '_'): the walks over the buckets go from the first used to the
      // last.
      unsigned lo = 0, hi = 255;
      while (count[lo] == 0) ++lo;
      while (count[hi] == 0) --hi;
      std::size_t next[256];
      std::size_t at = 0;
      for (unsigned b = lo; b <= hi; ++b) {
        next[b] = at;
        at += count[b];
      }
      WideKeyed* const to = in_spare ? a : spare;
      for (std::size_t i = 0; i < n; ++i) to[next[(from[i].key[word] >> shift) & 0xFF]++] = from[i];
      at = 0;
      for (unsigned b = lo; b <= hi; ++b) {
        if (count[b] > 1)
          sort_wide(a + at, spare + at, count[b], word, shift - 8, !in_spare);
        else if (count[b] == 1 && !in_spare)
          a[at] = spare[at];
        at += count[b];
      }
      return;
    }
  }

  // job(0) .. job(n - 1), all but the first on threads of their own; what
  // finds no thread is done here.
  template <class Job>
  static void run_parts(std::size_t n, const Job& job) {
    // One part, the common case of the small trees: no thread, and no
    // allocation for none.
    if (n <= 1) {
      if (n == 1) job(0);
      return;
    }
    std::vector<std::unique_ptr<WorkerThread>> threads;
    std::size_t inline_from = 1;
    try {
      threads.reserve(n);
      for (std::size_t i = 1; i < n; ++i) {
        threads.push_back(std::make_unique<WorkerThread>());
        if (!threads.back()->start([&job, i] { job(i); })) {
          threads.pop_back();
          break;
        }
        inline_from = i + 1;
      }
    } catch (const std::bad_alloc&) {
    }
    job(0);
    for (std::size_t i = inline_from; i < n; ++i) job(i);
    for (auto& t : threads) t->join();
  }

  // Out of line, so that the search stays small enough to be inlined.
  [[gnu::noinline, gnu::cold]] std::size_t find_unindexed(std::string_view name) const {
    for (std::size_t i = 0; i < count_; ++i)
      if (same_text(at(i).name, name)) return i;
    return kAbsent;
  }

  // The sort of a big tree, in place of parts sorted and then merged, which
  // held two copies of the keyed records at once: the records are counted
  // by the first two bytes of their names, then placed straight from the
  // table into their bucket of one keyed array, and the buckets are sorted
  // on the threads, a share of them each. The keyed records are many
  // megabytes, read once: they are mapped apart, on huge pages where the
  // system gives them (kernel-core's globals: 10 ms of page faults on the
  // heap's pages). Up to kWideMost records are keyed wide; more take the
  // narrow keys, which hold the run's peak where the tree is that big (the
  // whole kernel tree's globals: 52 MB more at the peak, wide).
  static constexpr int kBucketBits = 16;
  static constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
  static constexpr std::size_t kWideMost = std::size_t{1} << 20;
  static constexpr std::size_t kSharesPerPart = 8;

  static void keyed_of(Node* n, Keyed& k) { k = Keyed{order_key(n->name), n}; }
  static void keyed_of(Node* n, WideKeyed& k) { k = wide_keyed(n); }
  static uint64_t head_of(const Keyed& k) { return k.key; }
  static uint64_t head_of(const WideKeyed& k) { return k.key[0]; }
  // A bucket: records whose first two bytes are alike.
  static void sort_bucket(Keyed* a, std::vector<Keyed>& spare, std::size_t n) {
    if (n < kRadixMin) {
      std::sort(a, a + n, key_less);
      return;
    }
    if (spare.size() < n) spare.resize(n);
    sort_keyed(a, spare.data(), n, 56 - kBucketBits);
  }
  static void sort_bucket(WideKeyed* a, std::vector<WideKeyed>& spare, std::size_t n) {
    if (spare.size() < n) spare.resize(n);
    sort_wide(a, spare.data(), n, 0, 56 - kBucketBits);
  }

  void sort_in_buckets(std::size_t parts) const {
    std::vector<Keyed>().swap(scratch_);
    if (count_ <= kWideMost)
      sort_in_buckets_as<WideKeyed>(parts);
    else
      sort_in_buckets_as<Keyed>(parts);
  }

  template <class K>
  void sort_in_buckets_as(std::size_t parts) const {
    std::vector<K, TableAllocator<K>> keyed(count_);
    // Part p of the records is [bound(p), bound(p + 1)).
    const auto bound = [&](std::size_t p) { return count_ * std::min(p, parts) / parts; };
    // next[p * kBuckets + b]: where part p puts its next record of bucket b.
    // A quarter of a megabyte a part (positions below four thousand
    // million: a record's index is 32 bits), mapped apart from eight parts
    // on: eight parts faulted in a thousand fresh pages, a third of the run
    // thread's.
    std::vector<uint32_t, TableAllocator<uint32_t>> next(parts * kBuckets);
    run_parts(parts, [&](std::size_t p) {
      uint32_t* count = next.data() + p * kBuckets;
      for (std::size_t i = bound(p); i < bound(p + 1); ++i) ++count[order_key(at(i).name) >> (64 - kBucketBits)];
    });
    std::vector<std::size_t> bucket_start(kBuckets + 1);
    std::size_t pos = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      bucket_start[b] = pos;
      for (std::size_t p = 0; p < parts; ++p) {
        const std::size_t n = next[p * kBuckets + b];
        next[p * kBuckets + b] = static_cast<uint32_t>(pos);
        pos += n;
      }
    }
    bucket_start[kBuckets] = pos;
    run_parts(parts, [&](std::size_t p) {
      uint32_t* place = next.data() + p * kBuckets;
      for (std::size_t i = bound(p); i < bound(p + 1); ++i) {
        K k;
        keyed_of(const_cast<Node*>(&at(i)), k);
        keyed[place[head_of(k) >> (64 - kBucketBits)]++] = k;
      }
    });
    std::vector<uint32_t, TableAllocator<uint32_t>>().swap(next);
    // Share q of the buckets is [first[q], first[q + 1]), about as many
    // records each; the threads take the shares in turn as they finish,
    // since records alike in long prefixes (a family of macros) cost a
    // share many times what others do.
    const std::size_t shares = parts == 1 ? 1 : parts * kSharesPerPart;
    std::vector<std::size_t> first(shares + 1, kBuckets);
    first[0] = 0;
    for (std::size_t b = 0, q = 1; b < kBuckets && q < shares; ++b)
      while (q < shares && bucket_start[b + 1] >= count_ * q / shares) first[q++] = b + 1;
    std::atomic<std::size_t> next_share{0};
    run_parts(parts, [&](std::size_t) {
      std::vector<K> spare;
      for (std::size_t q; (q = next_share.fetch_add(1, std::memory_order_relaxed)) < shares;) {
        for (std::size_t b = first[q]; b < first[q + 1]; ++b) {
          const std::size_t lo = bucket_start[b], n = bucket_start[b + 1] - lo;
          if (n > 1) sort_bucket(keyed.data() + lo, spare, n);
        }
      }
    });
    sorted_.clear();
    sorted_.shrink_to_fit();
    sorted_.reserve(count_);
    advise_huge_pages(sorted_.data(), count_ * sizeof(Node*));
    sorted_.resize(count_);
    run_parts(parts, [&](std::size_t p) {
      for (std::size_t i = bound(p); i < bound(p + 1); ++i) sorted_[i] = keyed[i].node;
    });
  }

  static uint64_t order_key(const Name& name, std::size_t offset = 0) { return name.order_word(offset); }

  void place(std::size_t n, uint64_t h) { place(Slot{static_cast<uint32_t>(n + 1), tag_of(h)}); }

  // A slot's home is the low bits of its tag, so that a bigger table
  // places the slots of a smaller one without their names.
  void place(const Slot& slot) {
    std::size_t mask = slots_.size() - 1;
    std::size_t i = slot.tag & mask;
    while (slots_[i].index != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }

  // Half full at most, but a table of millions of slots may be filled to
  // five eighths: a run on a whole tree meets a million names or so, just
  // past a power of two, and the probes that far are still short (about
  // three for a name not there), where doubling would leave three quarters
  // of 32 MB empty.
  static bool too_full(std::size_t count, std::size_t size) {
    return size < kDenseSlots ? count * 2 > size : count * 8 > size * 5;
  }
  static constexpr std::size_t kDenseSlots = std::size_t{1} << 21;

  void grow() {
    if (pending_.empty()) {
      std::size_t size = slots_.empty() ? 16 : slots_.size() * 2;
      // After drop_index every record is placed again from its name.
      const bool dropped = slots_.empty() && count_ != 0;
      while (too_full(count_ + 1, size)) size *= 2;
      if (filler_ == nullptr || dropped || size * sizeof(Slot) < kFilledFrom) {
        std::vector<Slot, TableAllocator<Slot>> old(size);
        old.swap(slots_);
        index_changed();
        if (dropped) {
          for (std::size_t n = 0; n < count_; ++n) place(n, hash_name(at(n).name));
          return;
        }
        place_all(old);
        return;
      }
      pending_done_ = std::make_unique<std::atomic<bool>>(false);
      std::vector<Slot, TableAllocator<Slot>>(size).swap(pending_);
      filler_->fill(pending_.data(), size * sizeof(Slot), pending_done_.get());
    }
    // Until the bigger index is resident, the one there takes names up to
    // three quarters full.
    if (!pending_done_->load(std::memory_order_acquire) && (count_ + 1) * 4 <= slots_.size() * 3) return;
    take_pending();
  }

  // An index made resident ahead is used from this many bytes on, the size
  // of one huge page: its first touch took the stage 12 ms on a virtual
  // machine. A smaller one comes from the heap, soon faulted in.
  static constexpr std::size_t kFilledFrom = kHugePageBytes;

  // The pending index, once resident, takes the place of the one there.
  void take_pending() {
    if (pending_.empty()) return;
    // The filler seldom keeps it long past the three quarters.
    while (!pending_done_->load(std::memory_order_acquire)) std::this_thread::yield();
    pending_.swap(slots_);
    index_changed();
    place_all(pending_);
    std::vector<Slot, TableAllocator<Slot>>().swap(pending_);
    pending_done_.reset();
  }

  // The slots of a smaller index placed in this one, in its order: the
  // writes go through the bigger one from its start to its end, not all
  // over it.
  void place_all(const std::vector<Slot, TableAllocator<Slot>>& old) {
    for (const Slot& slot : old)
      if (slot.index != 0) place(slot);
  }

  // Records live in chunks of kChunk: a record's address is one short,
  // well-cached table away from its index.
  static constexpr std::size_t kChunk = 256;

  // The chunks of a table past kBlocksFrom of them come from huge-page
  // blocks (blocks_): its records are read at random, all over many
  // megabytes. Those are destroyed here and freed with the blocks.
  static constexpr std::size_t kBlocksFrom = 64;
  struct ChunkDelete {
    bool in_blocks = false;
    void operator()(Node* p) const {
      if (in_blocks)
        std::destroy_n(p, kChunk);
      else
        delete[] p;
    }
  };
  using Chunk = std::unique_ptr<Node[], ChunkDelete>;
  static_assert(sizeof(Node) * kChunk % 64 == 0 && sizeof(Node) * kChunk <= kHugePageBytes);

  void add_chunk() {
    void* raw = chunks_.size() >= kBlocksFrom ? blocks_.take(sizeof(Node) * kChunk) : nullptr;
    if (raw != nullptr) {
      Node* p = static_cast<Node*>(raw);
      std::uninitialized_value_construct_n(p, kChunk);
      Chunk chunk(p, ChunkDelete{true});
      chunks_.push_back(std::move(chunk));
    } else {
      Chunk chunk(new Node[kChunk](), ChunkDelete{false});
      chunks_.push_back(std::move(chunk));
    }
  }

  // One set of blocks for the records and their texts, so that a big table
  // leaves one block part filled, not two; before both, which go first.
  TableBlocks blocks_;
  std::vector<Chunk> chunks_;
  NameArena arena_{blocks_};
  mutable std::vector<Node*> sorted_;
  mutable std::vector<Keyed> scratch_;
  mutable bool sorted_valid_ = false;
  std::size_t made_ = 0;            // records made; the first count_ are in use
  std::vector<Slot, TableAllocator<Slot>> slots_;
  const Slot* index_ = &kNoSlot;
  std::size_t index_mask_ = 0;
  std::size_t count_ = 0;
  PageFiller* filler_ = nullptr;
  // The bigger index being made resident, and whether it is.
  std::vector<Slot, TableAllocator<Slot>> pending_;
  std::unique_ptr<std::atomic<bool>> pending_done_;
};

}  // namespace vorn
