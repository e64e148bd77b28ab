// Lists of references and the pool their small blocks come from.
#pragma once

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

// The blocks of the lists that grew past one reference, up to a few hundred
// references, by size class. The run grows such a block for most names it
// meets again; taken from malloc, every one of those growths met the
// workers in the allocator's lock. A block given back waits in its class
// for the next list that grows to that size; all are freed with the pool.
class RefPool {
 public:
  static constexpr uint32_t kClasses = 10;
  // The capacity of each class: four, then half as much again each time.
  static constexpr uint32_t kCapacity[kClasses] = {4, 6, 9, 13, 19, 28, 42, 63, 94, 141};

  RefPool() = default;
  RefPool(const RefPool&) = delete;
  RefPool& operator=(const RefPool&) = delete;

  Ref* take(uint32_t cls) {
    if (Ref* f = free_[cls]) {
      std::memcpy(&free_[cls], static_cast<const void*>(f), sizeof(Ref*));
      return f;
    }
    const std::size_t n = kCapacity[cls];
    if (chunks_.empty() || used_ + n > kChunkRefs) {
      chunks_.push_back(std::make_unique<Ref[]>(kChunkRefs));
      used_ = 0;
    }
    Ref* block = chunks_.back().get() + used_;
    used_ += n;
    return block;
  }

  // A block given back holds the next one of its class in its first bytes.
  void give(Ref* block, uint32_t cls) {
    std::memcpy(static_cast<void*>(block), &free_[cls], sizeof(Ref*));
    free_[cls] = block;
  }

 private:
  static_assert(sizeof(Ref*) <= sizeof(Ref) * kCapacity[0]);
  static constexpr std::size_t kChunkRefs = 8192;

  std::vector<std::unique_ptr<Ref[]>> chunks_;
  std::size_t used_ = 0;
  Ref* free_[kClasses] = {};
};

// References, oldest first. Most names are met once or twice: a list of one
// keeps its reference in place of the pointer and takes no heap block. A
// small block belongs to the pool of the store that holds the list, and
// lives as long as it; a list longer than the pool's classes has a heap
// block of its own.
class RefList {
 public:
  RefList() = default;
  RefList(const RefList&) = delete;
  RefList& operator=(const RefList&) = delete;
  RefList(RefList&& o) noexcept : u_(o.u_), size_(o.size_), cap_(o.cap_) { o.size_ = o.cap_ = 0; }
  RefList& operator=(RefList&& o) noexcept {
    if (this != &o) {
      release();
      u_ = o.u_;
      size_ = o.size_;
      cap_ = o.cap_;
      o.size_ = o.cap_ = 0;
    }
    return *this;
  }
  ~RefList() { release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Ref* begin() const { return cap_ == 0 ? &u_.one : u_.many; }
  const Ref* end() const { return begin() + size_; }
  const Ref& front() const { return *begin(); }
  const Ref& back() const { return begin()[size_ - 1]; }
  const Ref& operator[](std::size_t i) const { return begin()[i]; }

  // pool: the one of the store that holds the list, always the same.
  void push_back(Ref r, RefPool& pool) {
    if (size_ == 0 && cap_ == 0) {
      u_.one = r;
      size_ = 1;
      return;
    }
    if (size_ == cap_ || cap_ == 0) grow(pool);
    u_.many[size_++] = r;
  }
  // Keeps the block, if any, for the next references.
  void clear() { size_ = 0; }

 private:
  static constexpr uint32_t kPooledCapacity = RefPool::kCapacity[RefPool::kClasses - 1];

  static uint32_t class_of(uint32_t cap) {
    uint32_t c = 0;
    while (RefPool::kCapacity[c] != cap) ++c;
    return c;
  }

  void grow(RefPool& pool) {
    const uint32_t cap = cap_ == 0 ? RefPool::kCapacity[0] : cap_ + cap_ / 2;
    Ref* block = cap <= kPooledCapacity ? pool.take(class_of(cap)) : new Ref[cap];
    const Ref* old = begin();
    for (uint32_t i = 0; i < size_; ++i) block[i] = old[i];
    if (cap_ != 0) {
      if (cap_ <= kPooledCapacity)
        pool.give(u_.many, class_of(cap_));
      else
        delete[] u_.many;
    }
    u_.many = block;
    cap_ = cap;
  }
  // A pooled block stays with its pool.
  void release() {
    if (cap_ > kPooledCapacity) delete[] u_.many;
    cap_ = 0;
  }

  union {
    Ref one;
    Ref* many;
  } u_{};
  uint32_t size_ = 0;
  uint32_t cap_ = 0;  // 0: the list is held in place
};

}  // namespace vorn
