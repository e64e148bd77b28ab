// The buffer a file's text is read into.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vorn {

// Makes the elements a vector grows by without a value: a buffer about to be
// read into need not be filled with zeros first, which for the texts of a
// run was a memset of every byte read.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  UnfilledAllocator() noexcept = default;
  template <class U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// resize() leaves the new bytes as they were; resize(n, c) still fills.
using TextBuffer = std::vector<char, UnfilledAllocator<char>>;

}  // namespace vorn
