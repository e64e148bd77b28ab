// Writes handed over go out on a thread of their own, in order, while the
// caller goes on: the report's writes overlap its formatting instead of
// following it (kernel/sched's full report: 5 ms of writes for 12 MB).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "platform/worker_thread.h"

namespace vorn {

// Where a block goes once its text is written.
class BlockReturn {
 public:
  // Called on the writing thread; must not fail.
  virtual void give(char* block) = 0;

 protected:
  ~BlockReturn() = default;
};

class WriteBehind {
 public:
  explicit WriteBehind(int fd) : fd_(fd) {}
  // Waits for the writes, and ends the thread.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // False where the system gives no thread.
  bool start();
  // Queues [data, data + size), which lies in block; once written, or
  // dropped after a write failed, block goes to owner. Waits while the
  // queue holds kQueueBytes or kItems already.
  void put(const char* data, std::size_t size, char* block, BlockReturn& owner);
  // Until every write queued is through; the error number of the first
  // that failed, 0 for none. After a failure the rest is dropped.
  int wait();

 private:
  static constexpr std::size_t kItems = 256;
  static constexpr std::size_t kQueueBytes = std::size_t{4} << 20;
  // Writes gathered into one system call at most.
  static constexpr std::size_t kGather = 64;
  struct Item {
    const char* data;
    std::size_t size;
    char* block;
    BlockReturn* owner;
  };

  void loop();
  // Writes items [0, n), gathered; sets error_ where one fails.
  void write_items(const Item* items, std::size_t n);

  int fd_;
  std::mutex mutex_;
  std::condition_variable work_, room_;
  Item items_[kItems];
  std::size_t head_ = 0;    // the oldest item queued
  std::size_t count_ = 0;   // items queued, those being written included
  std::size_t bytes_ = 0;   // in them
  bool stopping_ = false;
  int error_ = 0;
  WorkerThread thread_;
  bool started_ = false;
};

}  // namespace vorn
