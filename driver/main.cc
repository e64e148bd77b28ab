// Entry point: runs the driver on a thread with a large stack, since header
// nesting recurses once per level.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <malloc.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "driver/fatal.h"
#include "driver/run.h"
#include "driver/run_context.h"

namespace {

struct Job {
  int argc;
  char** argv;
  bool stdout_closed = false;
  int status = 0;
};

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

void run_job(Job& job) {
  vorn::RunContext* ctx = nullptr;
  try {
    ctx = new vorn::RunContext();
    if (job.stdout_closed) ctx->out.set_failed(EBADF);
  } catch (const std::bad_alloc&) {
    vorn::out_of_memory_at_start();
  }
  try {
    job.status = vorn::run(*ctx, job.argc, job.argv);
  } catch (const std::bad_alloc&) {
    vorn::out_of_memory(*ctx);
  }
  // The context is left to the end of the process, like the trees it holds.
}

void* thread_main(void* arg) {
  run_job(*static_cast<Job*>(arg));
  return nullptr;
}

constexpr std::size_t kStackSize = std::size_t{1} << 30;

}  // namespace

int main(int argc, char** argv) {
  // The workers that scan ahead free what they read on the run's thread;
  // with an arena each, glibc would keep each one's peak for good.
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) ::mallopt(M_ARENA_MAX, 2);
  Job job{argc, argv};
  job.stdout_closed = reserve_standard_streams();
  pthread_attr_t attr;
  pthread_t thread;
  bool started = false;
  if (pthread_attr_init(&attr) == 0) {
    if (pthread_attr_setstacksize(&attr, kStackSize) == 0 &&
        pthread_create(&thread, &attr, thread_main, &job) == 0)
      started = true;
    pthread_attr_destroy(&attr);
  }
  // Where no such thread can be had (a tight address space limit), the main
  // thread does the work with its own stack.
  if (started)
    pthread_join(thread, nullptr);
  else
    run_job(job);
  return job.status;
}
