// A last resort before an allocation on the run's thread fails: helpers
// that hold memory for the run give it back, and the run goes on alone.
#pragma once

#include <new>

namespace vorn {

class MemoryRelief {
 public:
  // While this lives, an allocation that fails on the thread that made it
  // calls relieve(arg) once (unless held), then tries again; relieve says
  // whether it gave anything back. Reliefs nest: the latest is tried first,
  // then the ones it was made inside of. Failures on other threads, and any
  // after the last relief, throw std::bad_alloc as ever. Made and ended in
  // the order of a stack, on one thread; a relief may end itself from
  // within relieve, which then returns true.
  MemoryRelief(bool (*relieve)(void*), void* arg);
  ~MemoryRelief();
  MemoryRelief(const MemoryRelief&) = delete;
  MemoryRelief& operator=(const MemoryRelief&) = delete;

  // Held while the owner holds what relieve would wait for (a lock).
  void hold(bool held) { held_ = held; }

 private:
  static void on_failure();

  bool (*relieve_)(void*);
  void* arg_;
  std::new_handler previous_;
  MemoryRelief* outer_;
  bool held_ = false;
  bool used_ = false;
};

// Holds a relief for a scope (null: none).
class ReliefHold {
 public:
  explicit ReliefHold(MemoryRelief* relief) : relief_(relief) {
    if (relief_ != nullptr) relief_->hold(true);
  }
  ~ReliefHold() {
    if (relief_ != nullptr) relief_->hold(false);
  }
  ReliefHold(const ReliefHold&) = delete;
  ReliefHold& operator=(const ReliefHold&) = delete;

 private:
  MemoryRelief* relief_;
};

}  // namespace vorn
