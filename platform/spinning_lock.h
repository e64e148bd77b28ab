// A mutex taken by trying it a while before sleeping on it, for a lock that
// others hold only briefly: a thread put to sleep on a lock waits for a
// wake, a system call that is slow on a virtual machine.
#pragma once

#include <mutex>

namespace vorn {

// A pause between two tries of a spin: the other core runs on meanwhile.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

constexpr int kLockTries = 1 << 10;

// Tries a few microseconds' worth, then sleeps as lock() does.
inline void lock_spinning(std::mutex& m) {
  for (int i = 0; i < kLockTries; ++i) {
    if (m.try_lock()) return;
    cpu_relax();
  }
  m.lock();
}

// The same tries, without the sleep: false, and the lock not held, where
// none succeeds.
inline bool try_lock_spinning(std::mutex& m) {
  for (int i = 0; i < kLockTries; ++i) {
    if (m.try_lock()) return true;
    cpu_relax();
  }
  return false;
}

}  // namespace vorn
