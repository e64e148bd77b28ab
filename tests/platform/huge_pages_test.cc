// The mapped memory of the big tables where the address space is short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/huge_pages.h"

namespace {

// A sanitizer reserves its shadow memory up front, past any limit here.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The bytes of address space this process holds, from /proc without an
// allocation.
long mapped_bytes() {
  char buf[128] = {};
  int fd = ::open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return -1;
  return std::strtol(buf, nullptr, 10) * ::sysconf(_SC_PAGESIZE);
}

// Under a limit that holds a block but not the extra huge page its
// alignment is found in, the block is still had, unaligned: a run near its
// limit must not stop for want of a hint's alignment.
TEST(HugePages, TableMemoryUnderALimitWithNoRoomToAlignIt) {
  if (kSanitized) GTEST_SKIP() << "address space limits do not hold a sanitized program";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const long held = mapped_bytes();
    if (held < 0) ::_exit(2);
    const rlim_t limit = static_cast<rlim_t>(held) + vorn::kHugePageBytes + vorn::kHugePageBytes / 2;
    const rlimit lim{limit, limit};
    if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(3);
    void* p = vorn::map_table_memory(vorn::kHugePageBytes);
    if (p == nullptr) ::_exit(1);
    std::memset(p, 1, vorn::kHugePageBytes);
    vorn::unmap_table_memory(p, vorn::kHugePageBytes);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no memory; 2, 3: the limit could not be set";
}

}  // namespace
