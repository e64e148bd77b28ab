// A worker's record buffers kept from one file to the next: a record made in
// a buffer some earlier file left in the worker's room is the record a fresh
// worker makes, and the room keeps only what suits it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "driver/ahead_job.h"

namespace {

std::string many_names(const std::string& prefix, int n) {
  std::string s;
  // A comment on each line, as most files have: the record comes to less
  // than the text, and the room's buffers suit the file.
  for (int i = 0; i < n; ++i)
    s += "int " + prefix + std::to_string(i) + "; /* one of the names of this long file, of " + prefix +
         ", with some words on what it is for and where it is used, as a comment says */\n";
  return s;
}

void scan(vorn::AheadWorker& w, vorn::AheadJob& job, const std::string& text) {
  job.text.assign(text.begin(), text.end());
  vorn::scan_text(w, job, vorn::DeclState{});
}

// The record's events and names, as text.
std::string shown(const vorn::ScanRecord& r) {
  std::string s;
  for (const vorn::ScanRecord::Event& e : r.events) {
    s += std::to_string(e.op) + " " + std::to_string(e.line) + " ";
    if (e.op != vorn::ScanRecord::kClose && e.op != vorn::ScanRecord::kInclude) s += r.name_of(e);
    s += "\n";
  }
  return s;
}

TEST(AheadJob, RecordMadeInKeptBuffersIsTheFreshOne) {
  vorn::AheadWorker w;
  vorn::AheadJob first;
  scan(w, first, many_names("first_", 8000));
  const std::size_t events = first.record.events.capacity();
  ASSERT_GT(events * sizeof(vorn::ScanRecord::Event), std::size_t{64} << 10);
  vorn::reset_job(first, &w.room);
  EXPECT_EQ(w.room.events.capacity(), events);
  EXPECT_LT(first.record.events.capacity(), events);

  // A small file leaves the room alone: the budget counts what a record holds.
  vorn::AheadJob small;
  scan(w, small, "int x;\n");
  EXPECT_LT(small.record.events.capacity(), events);
  EXPECT_EQ(w.room.events.capacity(), events);

  // A shorter large file takes the buffers, larger than it would grow them,, emptied of the first file's events.
  const std::string text = many_names("second_", 2500);
  vorn::AheadJob second;
  scan(w, second, text);
  EXPECT_EQ(second.record.events.capacity(), events);
  vorn::AheadWorker fresh;
  vorn::AheadJob alone;
  scan(fresh, alone, text);
  EXPECT_EQ(shown(second.record), shown(alone.record));
}

TEST(AheadJob, RoomKeepsNoBufferBeyondItsCap) {
  vorn::AheadWorker w;
  vorn::AheadJob job;
  job.record.names.reserve(std::size_t{64} << 20);
  job.record.events.reserve(std::size_t{1} << 16);
  vorn::reset_job(job, &w.room);
  EXPECT_LT(w.room.names.capacity(), std::size_t{1} << 20);
  EXPECT_LT(job.record.names.capacity(), std::size_t{1} << 20);
  EXPECT_EQ(w.room.events.capacity(), std::size_t{1} << 16);
}

}  // namespace
