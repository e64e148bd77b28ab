// Lists of references, held as byte codes of the step from each reference
// to the next, and the pool their small blocks come from.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vorn {

// One occurrence of a name: a line in a module.
struct Ref {
  int32_t line;
  int32_t module;
};

// The block sizes of the lists, in bytes: four more each time up to 32
// (most lists end in the smallest blocks), then a quarter more up to the
// pool's largest, then half as much again, so that the few long lists are
// copied rarely. The last ones are beyond any list a 32-bit count of bytes
// holds.
struct RefBlockSizes {
  static constexpr uint32_t kClasses = 64;
  static constexpr uint32_t kPooled = 24;  // the first kPooled come from the pool
  uint64_t bytes[kClasses] = {};
  constexpr RefBlockSizes() {
    uint64_t b = 16;
    for (uint32_t c = 0; c < kClasses; ++c) {
      bytes[c] = b;
      b += b < 32 ? 4 : c + 1 < kPooled ? (b / 4 + 7) / 8 * 8 : b / 2;
    }
  }
};
inline constexpr RefBlockSizes kRefBlockSizes;
static_assert(kRefBlockSizes.bytes[RefBlockSizes::kClasses - 1] > (uint64_t{1} << 33));
static_assert(RefBlockSizes::kClasses <= 256);  // a class is a byte

// The blocks of the lists that grew past one reference, up to the pool's
// largest size. The run grows such a block for most names it meets again;
// taken from malloc, every one of those growths met the workers in the
// allocator's lock. A block given back waits in its class for the next list
// that grows to that size; all are freed with the pool.
class RefPool {
 public:
  RefPool() = default;
  RefPool(const RefPool&) = delete;
  RefPool& operator=(const RefPool&) = delete;

  uint8_t* take(uint32_t cls) {
    if (uint8_t* f = free_[cls]) {
      std::memcpy(&free_[cls], f, sizeof(uint8_t*));
      return f;
    }
    const std::size_t n = kRefBlockSizes.bytes[cls];
    if (chunks_.empty() || used_ + n > kChunkBytes) {
      // Not zeroed: a list writes every byte of its block before reading it.
      chunks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kChunkBytes));
      used_ = 0;
    }
    uint8_t* block = chunks_.back().get() + used_;
    used_ += n;
    return block;
  }

  // A block given back holds the next one of its class in its first bytes.
  void give(uint8_t* block, uint32_t cls) {
    std::memcpy(block, &free_[cls], sizeof(uint8_t*));
    free_[cls] = block;
  }

 private:
  static_assert(sizeof(uint8_t*) <= 16);
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
  static_assert(kRefBlockSizes.bytes[RefBlockSizes::kPooled - 1] <= kChunkBytes / 8);

  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  std::size_t used_ = 0;
  uint8_t* free_[RefBlockSizes::kPooled] = {};
};

// The code of a reference, from the one before it (the first from line 0
// of module 0): in the same module at the same line or below, the lines
// between, times two; elsewhere, the step of the module (zigzag) times two
// plus one, then the line as an unsigned number. Each number is a varint,
// seven bits a byte, low first: most steps take one or two bytes.
namespace ref_code {

inline constexpr std::size_t kMaxBytes = 10;

inline uint8_t* put_varint(uint8_t* p, uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<uint8_t>(v);
  return p;
}

inline const uint8_t* get_varint(const uint8_t* p, uint64_t& v) {
  uint64_t x = *p++;
  if (x >= 0x80) {
    x &= 0x7f;
    unsigned shift = 7;
    uint64_t b;
    do {
      b = *p++;
      x |= (b & 0x7f) << shift;
      shift += 7;
    } while (b >= 0x80);
  }
  v = x;
  return p;
}

inline uint32_t varint_size(uint64_t v) { return 1 + static_cast<uint32_t>(std::bit_width(v | 1) - 1) / 7; }

inline uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }

// The bytes of the code of r after prev.
inline uint32_t size(Ref prev, Ref r) {
  if (r.module == prev.module && r.line >= prev.line)
    return varint_size(static_cast<uint64_t>(static_cast<int64_t>(r.line) - prev.line) << 1);
  return varint_size(zigzag(static_cast<int64_t>(r.module) - prev.module) << 1 | 1) +
         varint_size(static_cast<uint32_t>(r.line));
}

// Writes the code of r after prev at p; returns its end.
inline uint8_t* put(uint8_t* p, Ref prev, Ref r) {
  if (r.module == prev.module && r.line >= prev.line)
    return put_varint(p, static_cast<uint64_t>(static_cast<int64_t>(r.line) - prev.line) << 1);
  p = put_varint(p, zigzag(static_cast<int64_t>(r.module) - prev.module) << 1 | 1);
  return put_varint(p, static_cast<uint32_t>(r.line));
}

// Reads the code at p of the reference after cur, into cur; returns its end.
inline const uint8_t* get(const uint8_t* p, Ref& cur) {
  // Most are a step of a few lines in one byte.
  if ((*p & 0x81) == 0) {
    cur.line = static_cast<int32_t>(static_cast<uint32_t>(cur.line) + (*p >> 1));
    return p + 1;
  }
  uint64_t v;
  p = get_varint(p, v);
  if ((v & 1) == 0) {
    cur.line = static_cast<int32_t>(static_cast<uint32_t>(cur.line) + static_cast<uint32_t>(v >> 1));
    return p;
  }
  const uint64_t z = v >> 1;
  const uint64_t step = (z >> 1) ^ (~(z & 1) + 1);
  cur.module = static_cast<int32_t>(static_cast<uint32_t>(cur.module) + static_cast<uint32_t>(step));
  p = get_varint(p, v);
  cur.line = static_cast<int32_t>(static_cast<uint32_t>(v));
  return p;
}

// The second of two references held in place of a block, as 31 bits
// beside the first: in the same module at the same line or below, the lines
// between (bit 30 clear); elsewhere, the step of the module (zigzag) and
// the line, when they are small enough. The top bit tells it from a count
// of bytes.
inline constexpr uint32_t kPair = 0x80000000u;
inline constexpr int kPairLineBits = 17;
inline constexpr int kPairModuleBits = 30 - kPairLineBits;
inline constexpr uint32_t kPairOther = 1u << 30;

// The step, or 0 when second is not near enough.
inline uint32_t pair_step(Ref first, Ref second) {
  if (second.module == first.module && second.line >= first.line) {
    const uint64_t d = static_cast<uint64_t>(static_cast<int64_t>(second.line) - first.line);
    return d < kPairOther ? kPair | static_cast<uint32_t>(d) : 0;
  }
  const uint64_t z = zigzag(static_cast<int64_t>(second.module) - first.module);
  if (z >= (uint64_t{1} << kPairModuleBits) || static_cast<uint32_t>(second.line) >= (1u << kPairLineBits))
    return 0;
  const uint32_t step = kPair | kPairOther | static_cast<uint32_t>(z) << kPairLineBits | static_cast<uint32_t>(second.line);
  return step != ~0u ? step : 0;  // that value marks a list of one
}

inline Ref pair_second(Ref first, uint32_t step) {
  if ((step & kPairOther) == 0)
    return Ref{static_cast<int32_t>(static_cast<uint32_t>(first.line) + (step & (kPairOther - 1))), first.module};
  const uint32_t z = (step >> kPairLineBits) & ((1u << kPairModuleBits) - 1);
  const uint32_t module_step = (z >> 1) ^ (~(z & 1) + 1);
  return Ref{static_cast<int32_t>(step & ((1u << kPairLineBits) - 1)),
             static_cast<int32_t>(static_cast<uint32_t>(first.module) + module_step)};
}

}  // namespace ref_code

// The end of a list, for the loops over it.
struct RefListEnd {};

// Reads a list's references oldest first.
class RefReader {
 public:
  RefReader() = default;
  // Codes, at least one.
  RefReader(const uint8_t* p, const uint8_t* end) : end_(end), left_(1) { p_ = ref_code::get(p, cur_); }
  explicit RefReader(Ref one) : cur_(one), left_(1) {}
  RefReader(Ref first, Ref second) : cur_(first), second_(second), left_(2) {}

  const Ref& operator*() const { return cur_; }
  const Ref* operator->() const { return &cur_; }
  RefReader& operator++() {
    if (p_ != end_) {
      p_ = ref_code::get(p_, cur_);
    } else if (left_ == 2) {
      cur_ = second_;
      left_ = 1;
    } else {
      left_ = 0;
    }
    return *this;
  }
  friend bool operator==(const RefReader& r, RefListEnd) { return r.left_ == 0; }

 private:
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
  Ref cur_{0, 0};
  Ref second_{0, 0};
  int left_ = 0;  // references held here, the current one included, once the codes are read
};

// References, oldest first. Most names are met once or twice: a list of one
// keeps its reference in place of the block pointer and takes no block, and
// so does a list of two whose second is near the first (ref_code::pair_step).
// A longer one has a block: the codes of every reference, then the newest
// reference whole (for the test of a repeated line and the next step), so
// that a reference added touches the block at one place only; the block's
// size class rides in the top byte of its address. A small block belongs to the pool of the store that
// holds the list, and lives as long as it; a larger one is the list's own.
// Twelve bytes with no alignment above four, so that a record holding a
// name, a number and a list takes 32.
class RefList {
 public:
  RefList() = default;
  RefList(const RefList&) = delete;
  RefList& operator=(const RefList&) = delete;
  RefList(RefList&& o) noexcept : used_(o.used_) {
    std::memcpy(bytes_, o.bytes_, sizeof bytes_);
    o.forget();
  }
  RefList& operator=(RefList&& o) noexcept {
    if (this != &o) {
      release();
      std::memcpy(bytes_, o.bytes_, sizeof bytes_);
      used_ = o.used_;
      o.forget();
    }
    return *this;
  }
  ~RefList() { release(); }

  bool empty() const { return used_ == 0; }
  // Counted by reading the list.
  std::size_t size() const {
    std::size_t n = 0;
    for (RefReader r = begin(); !(r == end()); ++r) ++n;
    return n;
  }
  RefReader begin() const {
    if (in_block()) {
      const uint8_t* codes = block();
      return RefReader(codes, codes + used_);
    }
    if (used_ == kInPlace) return RefReader(one());
    if (used_ == 0) return RefReader();
    return RefReader(one(), ref_code::pair_second(one(), used_));
  }
  RefListEnd end() const { return {}; }
  // Calls f with every reference, oldest first: the reports' loop, with no
  // reader's state to test between the steps.
  template <class F>
  void for_each(F&& f) const {
    if (in_block()) {
      const uint8_t* p = block();
      const uint8_t* const end = p + used_;
      Ref cur{0, 0};
      do {
        p = ref_code::get(p, cur);
        f(cur);
      } while (p != end);
    } else if (used_ == kInPlace) {
      f(one());
    } else if (used_ != 0) {
      const Ref first = one();
      f(first);
      f(ref_code::pair_second(first, used_));
    }
  }
  Ref front() const { return *begin(); }
  Ref back() const {
    if (in_block()) return last();
    if (used_ == kInPlace) return one();
    return ref_code::pair_second(one(), used_);
  }
  // The memory back() and the next push_back read first, for a prefetch;
  // null when the list holds no block.
  const void* tail() const { return in_block() ? block() + used_ : nullptr; }

  // pool: the one of the store that holds the list, always the same.
  void push_back(Ref r, RefPool& pool) {
    if (in_block()) {
      // Most references go to a list with a block and take one or two
      // bytes of it.
      // The code goes where the newest is kept, and the newest after it.
      uint8_t* b = block();
      uint8_t* at = b + used_;
      const uint64_t room = kRefBlockSizes.bytes[cls()] - kTrailer - used_;
      Ref prev;
      std::memcpy(&prev, at, sizeof prev);
      if (r.module == prev.module && r.line >= prev.line) {
        const uint64_t v = static_cast<uint64_t>(static_cast<int64_t>(r.line) - prev.line) << 1;
        if (v < 0x80 && room >= 1) {
          at[0] = static_cast<uint8_t>(v);
          used_ += 1;
          std::memcpy(at + 1, &r, sizeof r);
          return;
        }
        if (v < 0x4000 && room >= 2) {
          at[0] = static_cast<uint8_t>(v | 0x80);
          at[1] = static_cast<uint8_t>(v >> 7);
          used_ += 2;
          std::memcpy(at + 2, &r, sizeof r);
          return;
        }
      }
      if (room >= ref_code::kMaxBytes) {
        uint8_t* const end = ref_code::put(at, prev, r);
        used_ = static_cast<uint32_t>(end - b);
        std::memcpy(end, &r, sizeof r);
        return;
      }
      push_tight(r, pool);
    } else if (used_ == 0) {
      if (block() == nullptr) {
        std::memcpy(bytes_, &r, sizeof r);
        used_ = kInPlace;
      } else {
        push_anew(r, pool);
      }
    } else if (const uint32_t step = used_ == kInPlace ? ref_code::pair_step(one(), r) : 0; step != 0) {
      used_ = step;
    } else {
      push_to_block(r, pool);
    }
  }
  // The block, if any, goes back to the pool with the next reference.
  void clear() {
    if (!in_block()) set_block(nullptr, 0);
    used_ = 0;
  }

 private:
  // used_ when the one reference is held in place of the block pointer;
  // from ref_code::kPair below it, a list of two held in place.
  static constexpr uint32_t kInPlace = ~uint32_t{0};

  bool in_block() const { return used_ - 1 < ref_code::kPair - 1; }
  // The newest reference, after the codes.
  static constexpr uint32_t kTrailer = sizeof(Ref);
  // The size class, above the bits of any user-space address.
  static constexpr int kClassShift = 56;
  static_assert(sizeof(uint8_t*) == sizeof(uint64_t));

  Ref one() const {
    Ref r;
    std::memcpy(&r, bytes_, sizeof r);
    return r;
  }
  uint64_t word() const {
    uint64_t w;
    std::memcpy(&w, bytes_, sizeof w);
    return w;
  }
  uint8_t* block() const {
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(word() & ((uint64_t{1} << kClassShift) - 1)));
  }
  uint32_t cls() const { return static_cast<uint32_t>(word() >> kClassShift); }
  void set_block(uint8_t* b, uint32_t cls) {
    const uint64_t w = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(b)) | uint64_t{cls} << kClassShift;
    std::memcpy(bytes_, &w, sizeof w);
  }
  Ref last() const {
    Ref r;
    std::memcpy(&r, block() + used_, sizeof r);
    return r;
  }
  void set_last(Ref r) { std::memcpy(block() + used_, &r, sizeof r); }

  static uint8_t* take(uint32_t cls, RefPool& pool) {
    return cls < RefBlockSizes::kPooled ? pool.take(cls) : new uint8_t[kRefBlockSizes.bytes[cls]];
  }
  static void give(uint8_t* b, uint32_t cls, RefPool& pool) {
    if (cls < RefBlockSizes::kPooled)
      pool.give(b, cls);
    else
      delete[] b;
  }

  // The one that takes a block: the second, or the third.
  void push_to_block(Ref r, RefPool& pool);
  // One in a block with little room left, which may have to grow.
  void push_tight(Ref r, RefPool& pool);
  // The first of an emptied list, whose block goes back.
  void push_anew(Ref r, RefPool& pool);
  // A block of the next class that holds need bytes, the list moved into it.
  uint8_t* grow(uint64_t need, RefPool& pool);
  void forget() {
    set_block(nullptr, 0);
    used_ = 0;
  }
  // A pooled block stays with its pool.
  void release() {
    if (used_ < ref_code::kPair) {
      uint8_t* b = block();
      if (b != nullptr && cls() >= RefBlockSizes::kPooled) delete[] b;
    }
    forget();
  }

  unsigned char bytes_[sizeof(uint8_t*)] = {};  // the block's address, or the one reference
  uint32_t used_ = 0;                           // bytes of codes in the block, or as kInPlace says
};
static_assert(sizeof(RefList) == 12 && alignof(RefList) == 4);

}  // namespace vorn
