#include "reports/ordered_chunks.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/run_context.h"

namespace vorn {

namespace {

struct Chunk {
  std::string text;
  bool done = false;
  bool failed = false;  // left to the run's own thread
};

}  // namespace

void print_in_chunks(RunContext& ctx, std::size_t count, std::size_t chunk, const ChunkPrinter& print) {
  const std::size_t chunks = chunk == 0 ? 0 : (count + chunk - 1) / chunk;
  const int workers = ctx.threads - 1;
  if (workers < 1 || chunks < 2) {
    print(0, count, ctx.out, ctx.work_file);
    return;
  }
  ctx.work_file.finish_writing();
  // Chunks in the making or made and not yet written: a ring of slots.
  // Chunks differ in cost; with four per worker the others go on while
  // the writer waits for a slow one.
  const std::size_t window = 4 * static_cast<std::size_t>(workers);
  std::vector<Chunk> ring(window);
  std::mutex mutex;
  std::condition_variable claimable, finished;
  std::size_t next_claim = 0;
  std::size_t next_write = 0;
  bool stopping = false;

  auto work = [&] {
    WorkFile reader;
    // A chunk reads each of its records once: a few blocks do.
    reader.read_from(ctx.work_file, 16);
    for (;;) {
      std::size_t i;
      {
        std::unique_lock<std::mutex> lock(mutex);
        claimable.wait(lock, [&] { return stopping || next_claim >= chunks || next_claim < next_write + window; });
        if (stopping || next_claim >= chunks) return;
        i = next_claim++;
      }
      Chunk made;
      try {
        Output out(-1, std::size_t{1} << 16);
        print(i * chunk, std::min(count, (i + 1) * chunk), out, reader);
        made.text = out.take_text();
      } catch (...) {
        made.text.clear();
        made.failed = true;
      }
      made.done = true;
      {
        std::lock_guard<std::mutex> lock(mutex);
        ring[i % window] = std::move(made);
      }
      finished.notify_all();
    }
  };

  std::vector<std::thread> threads;
  struct Joiner {
    std::vector<std::thread>& threads;
    std::mutex& mutex;
    bool& stopping;
    std::condition_variable& claimable;
    ~Joiner() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
      }
      claimable.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } joiner{threads, mutex, stopping, claimable};
  for (int t = 0; t < workers; ++t) threads.emplace_back(work);

  for (std::size_t w = 0; w < chunks; ++w) {
    Chunk c;
    {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&] { return ring[w % window].done; });
      c = std::move(ring[w % window]);
      ring[w % window] = Chunk();
      ++next_write;
    }
    claimable.notify_all();
    if (c.failed)
      print(w * chunk, std::min(count, (w + 1) * chunk), ctx.out, ctx.work_file);
    else
      ctx.out.put(c.text);
  }
}

}  // namespace vorn
