#include "symbols/ref_list.h"

#include <new>

namespace vorn {

namespace {

// n bytes, at most ref_code::kMaxBytes, in moves of a fixed size: a call
// of memcpy would cost more.
void copy_code(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    to[0] = from[0];
    if (n > 1) to[1] = from[1];
    if (n > 2) to[2] = from[2];
  }
}

// The same for up to 32 bytes.
void copy_codes(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else {
    copy_code(to, from, n);
  }
}

}  // namespace

void RefList::push_to_block(Ref r, RefPool& pool) {
  const Ref first = one();
  uint8_t codes[3 * ref_code::kMaxBytes];
  uint8_t* end = ref_code::put(codes, Ref{0, 0}, first);
  Ref prev = first;
  if (used_ != kInPlace) {
    prev = ref_code::pair_second(first, used_);
    end = ref_code::put(end, first, prev);
  }
  end = ref_code::put(end, prev, r);
  const uint32_t size = static_cast<uint32_t>(end - codes);
  uint32_t cls = 0;
  while (kRefBlockSizes.bytes[cls] < size + kTrailer) ++cls;
  uint8_t* b = pool.take(cls);
  copy_codes(b, codes, size);
  std::memcpy(b + size, &r, sizeof r);
  set_block(b, cls);
  used_ = size;
}

void RefList::push_tight(Ref r, RefPool& pool) {
  uint8_t* b = block();
  uint8_t code[ref_code::kMaxBytes];
  const uint32_t n = static_cast<uint32_t>(ref_code::put(code, last(), r) - code);
  const uint64_t need = used_ + n + kTrailer;
  if (need > kRefBlockSizes.bytes[cls()]) b = grow(need, pool);
  copy_code(b + used_, code, n);
  used_ += n;
  set_last(r);
}

void RefList::push_anew(Ref r, RefPool& pool) {
  give(block(), cls(), pool);
  std::memcpy(bytes_, &r, sizeof r);
  used_ = kInPlace;
}

uint8_t* RefList::grow(uint64_t need, RefPool& pool) {
  uint8_t* old = block();
  const uint32_t old_cls = cls();
  uint32_t cls = old_cls + 1u;
  while (kRefBlockSizes.bytes[cls] < need) ++cls;
  // The count of code bytes is 31 bits wide (the values above mark lists
  // held in place): a block that could hold more is refused as memory the
  // run cannot have, so that no count ever wraps into another meaning.
  if (kRefBlockSizes.bytes[cls] - kTrailer >= ref_code::kPair) throw std::bad_alloc();
  uint8_t* b = take(cls, pool);
  std::memcpy(b, old, used_ + kTrailer);
  give(old, old_cls, pool);
  set_block(b, cls);
  return b;
}

}  // namespace vorn
