// A pool runs each body on a thread of its own, and its join waits for all.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/worker_pool.h"

TEST(WorkerPool, RunsEveryBodyAndJoinWaitsForThem) {
  std::atomic<int> ran{0};
  vorn::WorkerPool pool;
  ASSERT_TRUE(pool.reserve(4));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(pool.add([&ran] { ran.fetch_add(1); }));
  EXPECT_EQ(pool.size(), 4);
  pool.join();
  EXPECT_EQ(ran.load(), 4);
  EXPECT_TRUE(pool.empty());
}
