// The threads the report's sections share: a task runs once on each thread
// asked, wait() returns only once all are through, and the threads end
// where memory runs short only between tasks.
#include "reports/chunk_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

TEST(ChunkWorkers, TaskRunsOnceOnEachThreadAskedAndWaitWaitsForAll) {
  vorn::ChunkWorkers workers(4);
  ASSERT_EQ(workers.size(), 4u);
  for (std::size_t asked : {1u, 3u, 4u, 9u}) {
    std::atomic<int> runs{0};
    const std::function<void()> task = [&] { ++runs; };
    const std::size_t started = workers.start(task, asked);
    EXPECT_EQ(started, std::min<std::size_t>(asked, 4));
    workers.wait();
    EXPECT_EQ(runs.load(), static_cast<int>(started)) << asked;
  }
}

TEST(ChunkWorkers, StopsOnlyBetweenTasks) {
  vorn::ChunkWorkers workers(2);
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  const std::function<void()> task = [&] {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return release; });
  };
  ASSERT_EQ(workers.start(task, 2), 2u);
  EXPECT_FALSE(workers.stop_if_idle());  // a task runs: its section stops its workers first
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  workers.wait();
  EXPECT_TRUE(workers.stop_if_idle());
  EXPECT_EQ(workers.size(), 0u);
  const std::function<void()> none = [] { FAIL() << "no thread is left to run it"; };
  EXPECT_EQ(workers.start(none, 2), 0u);
  workers.wait();
  EXPECT_FALSE(workers.stop_if_idle());
}

}  // namespace
