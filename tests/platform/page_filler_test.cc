// Memory made resident ahead on the filler's thread.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/huge_pages.h"
#include "platform/page_filler.h"

namespace {

// Whether every page of [p, p + bytes) is resident.
bool resident(void* p, std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> pages((bytes + page - 1) / page);
  if (::mincore(p, bytes, pages.data()) != 0) return false;
  for (unsigned char v : pages)
    if ((v & 1) == 0) return false;
  return true;
}

// Requests of several sizes, a small one behind a big one, each with what
// its owner wrote before: all of each range is resident once its flag is
// set, and what was written stays.
TEST(PageFiller, EveryRangeResidentWithItsContentsKept) {
#ifndef MADV_POPULATE_WRITE
  GTEST_SKIP() << "no way to make pages resident here";
#endif
  const std::size_t sizes[] = {5 * vorn::kHugePageBytes, vorn::kHugePageBytes, 3 * vorn::kHugePageBytes / 2};
  vorn::PageFiller filler;
  ASSERT_TRUE(filler.start());
  std::vector<void*> blocks;
  std::atomic<bool> done[3] = {false, false, false};
  for (std::size_t i = 0; i < 3; ++i) {
    void* p = vorn::map_table_memory(sizes[i]);
    ASSERT_NE(nullptr, p);
    blocks.push_back(p);
    std::memset(static_cast<char*>(p) + sizes[i] - 64, 'a' + static_cast<int>(i), 64);
    filler.fill(p, sizes[i], &done[i]);
  }
  filler.stop();
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(done[i].load());
    EXPECT_TRUE(resident(blocks[i], sizes[i]));
    const char* tail = static_cast<const char*>(blocks[i]) + sizes[i] - 64;
    EXPECT_EQ(std::string(tail, 64), std::string(64, static_cast<char>('a' + i)));
    EXPECT_EQ(static_cast<const char*>(blocks[i])[0], '\0');
    vorn::unmap_table_memory(blocks[i], sizes[i]);
  }
}

}  // namespace
