// Entry point: runs the driver on a thread with a large stack, since header
// nesting recurses once per level.
#include <pthread.h>

#include <new>

#include "driver/fatal.h"
#include "driver/run.h"
#include "driver/run_context.h"

namespace {

struct Job {
  int argc;
  char** argv;
  int status = 0;
};

void run_job(Job& job) {
  vorn::RunContext* ctx = nullptr;
  try {
    ctx = new vorn::RunContext();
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
  Job job{argc, argv};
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
