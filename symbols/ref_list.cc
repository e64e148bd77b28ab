#include "symbols/ref_list.h"

namespace vorn {

namespace {

// n bytes, at most ref_code::kMaxBytes, in stores of a fixed size.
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

}  // namespace

void RefList::push_second(Ref r, RefPool& pool) {
  const Ref first = one();
  uint8_t codes[2 * ref_code::kMaxBytes];
  uint8_t* end = ref_code::put(ref_code::put(codes, Ref{0, 0}, first), first, r);
  const uint32_t n = static_cast<uint32_t>(end - codes);
  uint32_t cls = 0;
  while (kRefBlockSizes.bytes[cls] < kHeader + n) ++cls;
  uint8_t* b = take(cls, pool);
  set_last(b, r);
  b[sizeof(Ref)] = static_cast<uint8_t>(cls);
  if (n > ref_code::kMaxBytes) {
    copy_code(b + kHeader, codes, ref_code::kMaxBytes);
    copy_code(b + kHeader + ref_code::kMaxBytes, codes + ref_code::kMaxBytes, n - ref_code::kMaxBytes);
  } else {
    copy_code(b + kHeader, codes, n);
  }
  set_block(b);
  used_ = n;
}

void RefList::push_tight(Ref r, RefPool& pool) {
  uint8_t* b = block();
  uint8_t code[ref_code::kMaxBytes];
  const uint32_t n = static_cast<uint32_t>(ref_code::put(code, last(b), r) - code);
  const uint64_t need = kHeader + used_ + n;
  if (need > kRefBlockSizes.bytes[b[sizeof(Ref)]]) b = grow(need, pool);
  copy_code(b + kHeader + used_, code, n);
  used_ += n;
  set_last(b, r);
}

void RefList::push_anew(Ref r, RefPool& pool) {
  give(block(), pool);
  std::memcpy(bytes_, &r, sizeof r);
  used_ = kInPlace;
}

uint8_t* RefList::grow(uint64_t need, RefPool& pool) {
  uint8_t* old = block();
  uint32_t cls = old[sizeof(Ref)] + 1u;
  while (kRefBlockSizes.bytes[cls] < need) ++cls;
  uint8_t* b = take(cls, pool);
  std::memcpy(b, old, kHeader + used_);
  b[sizeof(Ref)] = static_cast<uint8_t>(cls);
  give(old, pool);
  set_block(b);
  return b;
}

}  // namespace vorn
