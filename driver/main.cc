// Entry point: the standard streams made safe, then the run.
#include <fcntl.h>
#include <unistd.h>

#include <malloc.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "driver/fatal.h"
#include "driver/run.h"
#include "driver/run_context.h"
#include "platform/malloc_arenas.h"

namespace {

// A standard stream that was closed gets /dev/null, so that no file opened
// later takes its number (the work file would receive the report). Returns
// true when standard output was closed.
bool reserve_standard_streams() {
  bool stdout_closed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) stdout_closed = true;
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  return stdout_closed;
}

}  // namespace

int main(int argc, char** argv) {
  // Blocks of a megabyte or more (file texts, mostly) are mapped on their
  // own and unmapped when freed, so that what the run holds at its peak is
  // what it uses, and not what the arenas kept of the files before.
  if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr) ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(vorn::kMappedApartBytes));
  // Every arena keeps 2 MB free at its top when it trims: the threads'
  // arenas would otherwise give back what a file's record freed and take
  // fresh zeroed pages for the next one. Only the first also grows by 2 MB
  // at least; the others grow by what is asked, so the busy threads
  // reserve room in theirs as they start (reserve_arena).
  if (std::getenv("MALLOC_TOP_PAD_") == nullptr) ::mallopt(M_TOP_PAD, 2 << 20);
  const bool stdout_closed = reserve_standard_streams();
  vorn::RunContext* ctx = nullptr;
  try {
    ctx = new vorn::RunContext();
    ctx->ends_process = true;
    if (stdout_closed) ctx->out.set_failed(EBADF);
  } catch (const std::bad_alloc&) {
    vorn::out_of_memory_at_start();
  }
  // The context is left to the end of the process, like the trees it holds.
  try {
    return vorn::run(*ctx, argc, argv);
  } catch (const std::bad_alloc&) {
    vorn::out_of_memory(*ctx);
  }
}
