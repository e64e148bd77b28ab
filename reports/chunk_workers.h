// The threads that format the chunks of the report's sections, started once
// for all the sections of a run: a section hands them its work and waits
// for them to be through with it, instead of starting and joining threads of
// its own (each start and join costs, and a new thread waits for its first
// turn on a core).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/worker_thread.h"
#include "reports/block_pool.h"

namespace vorn {

class ChunkWorkers {
 public:
  // Up to count threads, as many as the system gives, each started the
  // first time a task asks for it.
  explicit ChunkWorkers(int count) : most_(count < 0 ? 0 : static_cast<std::size_t>(count)) {}
  ~ChunkWorkers();
  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  // The threads a task may ask for.
  std::size_t size() const { return most_; }
  // The blocks the sections' chunks are formatted in.
  BlockPool& blocks() { return blocks_; }
  // Has up to n of the threads run task once each, and tells how many it
  // asked; task must last until wait() returns.
  std::size_t start(const std::function<void()>& task, std::size_t n);
  // Until every thread asked has been through the task.
  void wait();
  // Where memory runs short between tasks: the threads end, and give back
  // their stacks, and the blocks go; the sections then go on alone. False
  // while a task runs (its section's own relief stops its workers first).
  bool stop_if_idle();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable go_;
  std::condition_variable done_;
  const std::function<void()>* task_ = nullptr;
  std::size_t wanted_ = 0;   // threads still to take the task
  std::size_t running_ = 0;  // threads in it
  bool stopping_ = false;
  std::size_t most_;  // 0 once the threads were stopped, or none could be had
  std::vector<std::unique_ptr<WorkerThread>> threads_;
  BlockPool blocks_;
};

}  // namespace vorn
