// The budget of the files in flight: the oldest file is read whatever is
// held, the others in the run's order once they fit, and what the run is
// through with makes room again; a file waiting for room is let go when the
// workers stop.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

#include "driver/ahead_window.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A window of three jobs (or up to six), all claimed as by workers.
struct Window {
  vorn::AheadWindow w;
  vorn::AheadJob* job[6] = {};
  explicit Window(int jobs = 3) {
    w.open(1);
    for (int i = 0; i < jobs; ++i) w.push(vorn::SourceItem{});
    std::lock_guard<std::mutex> lock(w.mutex());
    for (int i = 0; i < jobs; ++i) job[i] = w.claim();
  }
};

// A job read within the budget whose record turned out to hold bytes.
void hold(vorn::AheadWindow& w, vorn::AheadJob& job, std::size_t bytes) {
  EXPECT_TRUE(w.reserve(job, kMiB));
  job.record.names.resize(bytes);
  w.settle(job);
}

TEST(AheadWindow, FilesWaitTheirTurnAndForRoomTheRunGivesBack) {
  Window t;
  EXPECT_TRUE(t.w.reserve(*t.job[0], 2 * vorn::kAheadBudget));  // the oldest, though it does not fit
  auto third = std::async(std::launch::async, [&] { return t.w.reserve(*t.job[2], kMiB); });
  EXPECT_EQ(third.wait_for(50ms), std::future_status::timeout);  // not its turn
  t.w.settle(*t.job[1]);  // not read: its turn passes
  EXPECT_EQ(third.wait_for(50ms), std::future_status::timeout);  // its turn, but no room
  t.w.pop(false);  // the run is through with the oldest: its room comes back
  ASSERT_EQ(third.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(third.get());
}

// The run's order counts only while room is short: with most of the budget
// free, a file is read without waiting for the turn of the one before.
TEST(AheadWindow, WithRoomToSpareAFileDoesNotWaitForTheTurnOfTheOneBefore) {
  {
    Window t;
    // Before the two older ones took their turn.
    auto early = std::async(std::launch::async, [&] { return t.w.reserve(*t.job[2], kMiB); });
    const bool let_in = early.wait_for(10s) == std::future_status::ready;
    if (!let_in) {
      std::lock_guard<std::mutex> lock(t.w.mutex());
      t.w.close();
    }
    EXPECT_TRUE(let_in);
  }
  Window t;
  hold(t.w, *t.job[0], vorn::kAheadBudget / 2);  // over half the budget
  auto third = std::async(std::launch::async, [&] { return t.w.reserve(*t.job[2], kMiB); });
  EXPECT_EQ(third.wait_for(50ms), std::future_status::timeout);  // the second's turn
  t.w.settle(*t.job[1]);
  ASSERT_EQ(third.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(third.get());
}

// The text of a job kept for the stage is freed by a worker, not by the
// run, and counts against the budget until it is.
TEST(AheadWindow, TheTextOfAJobKeptForTheStageCountsUntilAWorkerFreesIt) {
  Window t;
  EXPECT_TRUE(t.w.reserve(*t.job[0], kMiB));
  t.job[0]->text.resize(vorn::kAheadBudget + kMiB);
  t.w.settle(*t.job[0]);
  t.w.settle(*t.job[1]);
  t.w.pop(false, 1, 0);
  EXPECT_EQ(t.job[0]->text.capacity(), 0u);
  EXPECT_FALSE(t.w.within_budget());
  EXPECT_TRUE(t.w.reserve(*t.job[2], kMiB));  // the worker frees it, and there is room
  EXPECT_TRUE(t.w.within_budget());
}

// The stage that applies the global tree beside the run reads a record
// after the run is through with it: its job keeps its room until then.
TEST(AheadWindow, AJobKeptForTheGlobalStageHoldsItsRoomUntilTheStageIsThrough) {
  Window t;
  EXPECT_TRUE(t.w.reserve(*t.job[0], 2 * vorn::kAheadBudget));
  t.w.settle(*t.job[1]);
  auto third = std::async(std::launch::async, [&] { return t.w.reserve(*t.job[2], kMiB); });
  t.w.pop(false, 1, 0);  // the stage has one piece of it yet to apply
  EXPECT_EQ(third.wait_for(50ms), std::future_status::timeout);
  t.w.pop(false, 1, 1);  // by the next pop it has
  ASSERT_EQ(third.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(third.get());
}

// Files too large for the budget are read beside it, not in it: the files
// after them still find room. Several are read at once, while their texts
// fit beside the budget; the next such file waits until the run is through
// with one of them, even while the stage still reads that one's record.
TEST(AheadWindow, FilesTooLargeForTheBudgetAreHeldBesideItWhileTheyFit) {
  constexpr int kBig = static_cast<int>(vorn::kAheadBigBytes / vorn::kAheadFileLimit);
  static_assert(kBig >= 2 && kBig <= 4, "the window below has room for them");
  Window t(kBig + 2);
  EXPECT_TRUE(t.w.reserve(*t.job[0], kMiB));
  t.w.settle(*t.job[0]);
  for (int i = 1; i <= kBig; ++i) {
    EXPECT_TRUE(t.w.reserve(*t.job[i], vorn::kAheadFileLimit));  // not the oldest, yet let in at once
    t.job[i]->text.resize(vorn::kAheadFileLimit);
    t.w.settle(*t.job[i]);
  }
  EXPECT_TRUE(t.w.within_budget());
  auto next = std::async(std::launch::async, [&] { return t.w.reserve(*t.job[kBig + 1], 2 * vorn::kAheadBigFile); });
  EXPECT_EQ(next.wait_for(50ms), std::future_status::timeout);  // those before it fill the room beside
  t.w.pop(false);
  EXPECT_EQ(next.wait_for(50ms), std::future_status::timeout);
  t.w.pop(false, 1, 0);  // the first big one, kept for the stage, whose text goes
  const bool let_in = next.wait_for(10s) == std::future_status::ready;
  if (!let_in) {
    std::lock_guard<std::mutex> lock(t.w.mutex());
    t.w.close();
  }
  EXPECT_TRUE(let_in);
  EXPECT_EQ(next.get(), let_in);
}

// A job the run claimed and handed back is the next a worker claims, before
// any later one; until then the run may take it back.
TEST(AheadWindow, AJobHandedBackIsTheWorkersNextUnlessTheRunTakesItBack) {
  vorn::AheadWindow w;
  w.open(1);
  for (int i = 0; i < 3; ++i) w.push(vorn::SourceItem{});
  std::lock_guard<std::mutex> lock(w.mutex());
  vorn::AheadJob* first = w.claim_for_run();
  vorn::AheadJob* second = w.claim_for_run();
  w.hand_back(second);
  w.hand_back(first);
  EXPECT_FALSE(w.take_back(&w.at(2)));  // never handed back
  EXPECT_TRUE(w.take_back(first));
  EXPECT_FALSE(w.take_back(first));
  EXPECT_TRUE(w.unclaimed_for_run());  // the third, which no one claimed
  EXPECT_EQ(w.claim(), second);
  ASSERT_TRUE(w.unclaimed());
  EXPECT_EQ(w.claim(), &w.at(2));
  EXPECT_FALSE(w.unclaimed());
}

TEST(AheadWindow, NoFileLetInOnceTheWorkersStopOrMemoryRunsShort) {
  {
    Window t;
    EXPECT_TRUE(t.w.reserve(*t.job[0], 2 * vorn::kAheadBudget));
    auto second = std::async(std::launch::async, [&] { return t.w.reserve(*t.job[1], kMiB); });
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    {
      std::lock_guard<std::mutex> lock(t.w.mutex());
      t.w.close();
    }
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(second.get());
  }
  Window t;
  t.w.run_short();
  EXPECT_FALSE(t.w.reserve(*t.job[0], 1));
}

}  // namespace

// A large text the run is through with is kept, and lent to a later file
// it fits closely, once: not to one it would hold at twice its size.
TEST(AheadWindow, ALargeTextIsLentToALaterFileOfAboutItsSize) {
  Window t;
  EXPECT_TRUE(t.w.reserve(*t.job[0], 2 * kMiB));
  t.job[0]->text.resize(2 * kMiB);
  const char* buffer = t.job[0]->text.data();
  t.w.settle(*t.job[0]);
  t.w.pop(false);
  {
    std::unique_lock<std::mutex> lock(t.w.mutex());
    t.w.recycle(lock);
  }
  t.w.lend_text(*t.job[1], kMiB);
  EXPECT_LT(t.job[1]->text.capacity(), kMiB);
  t.w.lend_text(*t.job[1], 2 * kMiB - 4096);
  EXPECT_EQ(t.job[1]->text.data(), buffer);
  EXPECT_TRUE(t.job[1]->text.empty());
  t.w.lend_text(*t.job[2], 2 * kMiB - 4096);
  EXPECT_LT(t.job[2]->text.capacity(), kMiB);
}
