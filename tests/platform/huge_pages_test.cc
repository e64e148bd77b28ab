// The mapped memory of the big tables where the address space is short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <cstring>

#include "platform/huge_pages.h"
#include "platform/memory_relief.h"
#include "tests/support/sanitized.h"

namespace {

using vorn_test::kSanitized;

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

// The exit status of body run in a child process, which sets its own
// limits and ends with ::_exit; -1 when it did not exit.
template <class Body>
int status_of_child(Body body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Under a limit that holds a block but not the extra huge page its
// alignment is found in, the block is still had, unaligned: a run near its
// limit must not stop for want of a hint's alignment.
TEST(HugePages, TableMemoryUnderALimitWithNoRoomToAlignIt) {
  if (kSanitized) GTEST_SKIP() << "address space limits do not hold a sanitized program";
  const int status = status_of_child([] {
    const long held = mapped_bytes();
    if (held < 0) ::_exit(2);
    const rlim_t limit = static_cast<rlim_t>(held) + vorn::kHugePageBytes + vorn::kHugePageBytes / 2;
    const rlimit lim{limit, limit};
    if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(3);
    void* p = vorn::map_table_memory(vorn::kHugePageBytes);
    if (p == nullptr) ::_exit(1);
    std::memset(p, 1, vorn::kHugePageBytes);
    vorn::unmap_table_memory(p, vorn::kHugePageBytes);
  });
  EXPECT_EQ(status, 0) << "1: no memory; 2, 3: the limit could not be set";
}

// A big table that finds no memory gives the run's reliefs their turn, as
// an allocation from the heap does, before the run gives up: here the
// relief raises the limit that stood in the way.
TEST(HugePages, TableThatFindsNoMemoryCallsTheReliefs) {
  if (kSanitized) GTEST_SKIP() << "address space limits do not hold a sanitized program";
  const int status = status_of_child([] {
    const long held = mapped_bytes();
    if (held < 0) ::_exit(2);
    const rlimit lim{static_cast<rlim_t>(held) + vorn::kHugePageBytes / 2, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(3);
    static bool relieved = false;
    vorn::MemoryRelief relief(
        [](void*) {
          const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
          relieved = ::setrlimit(RLIMIT_AS, &none) == 0;
          return relieved;
        },
        nullptr);
    try {
      const std::size_t n = vorn::kHugePageBytes / sizeof(uint64_t);
      uint64_t* p = vorn::TableAllocator<uint64_t>().allocate(n);
      p[n - 1] = 1;
      vorn::TableAllocator<uint64_t>().deallocate(p, n);
    } catch (const std::bad_alloc&) {
      ::_exit(1);
    }
    ::_exit(relieved ? 0 : 4);
  });
  EXPECT_EQ(status, 0) << "1: no memory; 2, 3: the limit could not be set; 4: no relief";
}

}  // namespace
