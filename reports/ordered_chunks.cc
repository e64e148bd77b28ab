#include "reports/ordered_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "reports/chunk_workers.h"
#include "reports/report_context.h"
#include "platform/memory_relief.h"
#include "platform/worker_thread.h"

namespace vorn {

namespace {

struct Chunk {
  std::string text;
  bool done = false;
  bool failed = false;  // left to the run's own thread
};

// A chunk is guessed at this size until one has been made.
constexpr std::size_t kFirstGuess = std::size_t{1} << 16;

}  // namespace

void print_in_chunks(ReportContext& ctx, std::size_t count, std::size_t chunk, const ChunkPrinter& print,
                     std::size_t reader_blocks) {
  const std::size_t chunks = chunk == 0 ? 0 : (count + chunk - 1) / chunk;
  const int workers = ctx.threads - 1;
  if (workers < 1 || chunks < 2) {
    print(0, count, ctx.out, ctx.work_file);
    return;
  }
  ctx.work_file.finish_writing();
  // Chunks in the making or made and not yet written: a ring of slots.
  // Chunks differ in cost; with sixteen per worker the others go on while
  // the writer waits for a slow one (with four, a few slow roots of the
  // call tree held the workers idle). What they hold is bounded besides by
  // kReportAheadBudget, whatever the number of workers: a chunk is taken
  // on only while the chunks made and the ones in the making (guessed at
  // the largest made so far) fit, or when it is the next to be written.
  const std::size_t window = 16 * static_cast<std::size_t>(workers);
  std::vector<Chunk> ring(window);
  std::mutex mutex;
  std::condition_variable claimable, finished;
  std::size_t next_claim = 0;
  std::size_t next_write = 0;
  std::size_t held = 0;       // bytes of the chunks made and not yet written
  std::size_t in_making = 0;  // chunks taken on and not yet made
  std::size_t largest = 0;
  bool stopping = false;
  // Who waits: the workers for a chunk to take on, the writer for the chunk
  // due. Each wake is a system call: none is made for nobody.
  std::size_t idle = 0;
  bool writer_waits = false;
  // Set where a worker ran short of memory: the workers take on no more
  // chunks, and the run prints the rest itself.
  bool alone = false;

  auto may_claim = [&] {
    if (next_claim >= next_write + window) return false;
    if (next_claim == next_write) return true;
    const std::size_t guess = std::max(largest, kFirstGuess);
    return held + (in_making + 1) * guess <= kReportAheadBudget;
  };

  // Chunk i, formatted apart; one that runs short of memory is left to
  // the writer.
  // Each thread formats into an output of its own, kept for all the chunks
  // it makes: only the text of a chunk is new.
  auto make = [&](std::size_t i, WorkFile& reader, std::unique_ptr<Output>& out) {
    Chunk made;
    try {
      if (!out) out = std::make_unique<Output>(-1, std::size_t{1} << 16);
      print(i * chunk, std::min(count, (i + 1) * chunk), *out, reader);
      made.text = out->take_text();
    } catch (const std::bad_alloc&) {
      // What the output held of the chunk goes with it.
      out.reset();
      made.text = std::string();
      made.failed = true;
    }
    made.done = true;
    return made;
  };
  // Hands in a chunk made; false when it failed. wake_writer: the writer
  // waits for it.
  auto hand_in = [&](std::size_t i, Chunk made, bool& wake_writer) {
    const bool failed = made.failed;
    std::lock_guard<std::mutex> lock(mutex);
    wake_writer = writer_waits && i == next_write;
    --in_making;
    held += made.text.size();
    largest = std::max(largest, made.text.size());
    if (failed) alone = true;
    ring[i % window] = std::move(made);
    return !failed;
  };

  auto work = [&] {
    std::unique_ptr<WorkFile> reader;
    std::unique_ptr<Output> out;
    try {
      reader = std::make_unique<WorkFile>();
      reader->read_from(ctx.work_file, reader_blocks);
    } catch (const std::bad_alloc&) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        alone = true;
      }
      finished.notify_all();
      return;
    }
    for (;;) {
      std::size_t i;
      bool chain;
      {
        std::unique_lock<std::mutex> lock(mutex);
        ++idle;
        claimable.wait(lock, [&] { return stopping || alone || next_claim >= chunks || may_claim(); });
        --idle;
        if (stopping || alone || next_claim >= chunks) return;
        i = next_claim++;
        ++in_making;
        // One more may be taken on: the next idle worker is woken, and it
        // wakes the one after.
        chain = idle > 0 && next_claim < chunks && may_claim();
      }
      if (chain) claimable.notify_one();
      bool wake_writer = false;
      const bool failed = !hand_in(i, make(i, *reader, out), wake_writer);
      if (wake_writer || failed) finished.notify_all();
      if (failed) claimable.notify_all();
    }
  };

  // The workers: the run's, where it keeps them for all the sections, or
  // threads of this section's own.
  ChunkWorkers* const shared = ctx.chunk_workers;
  const std::function<void()> task = work;
  std::vector<std::unique_ptr<WorkerThread>> threads;
  auto wait_workers = [&] {
    if (shared != nullptr)
      shared->wait();
    else
      for (auto& t : threads) t->join();
  };
  struct Joiner {
    std::mutex& mutex;
    bool& stopping;
    std::condition_variable& claimable;
    const decltype(wait_workers)& wait;
    ~Joiner() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
      }
      claimable.notify_all();
      wait();
    }
  } joiner{mutex, stopping, claimable, wait_workers};
  // As many workers as the system gives threads for, and as the chunks
  // after the first can keep busy (the writer takes the first itself); with
  // none, the run prints every chunk itself below.
  const std::size_t wanted = std::min(static_cast<std::size_t>(workers), chunks - 1);
  std::size_t started = 0;
  if (shared != nullptr) {
    started = shared->start(task, wanted);
  } else {
    try {
      threads.reserve(wanted);
      for (std::size_t t = 0; t < wanted; ++t) {
        threads.push_back(std::make_unique<WorkerThread>());
        if (!threads.back()->start(task)) {
          threads.pop_back();
          break;
        }
      }
    } catch (const std::bad_alloc&) {
    }
    started = threads.size();
  }
  if (started == 0) {
    std::lock_guard<std::mutex> lock(mutex);
    alone = true;
  }
  // Where the run itself runs short of memory, the workers stop, what they
  // made goes, and the run prints the rest itself.
  auto relieve = [&]() -> bool {
    {
      std::lock_guard<std::mutex> lock(mutex);
      alone = true;
    }
    claimable.notify_all();
    wait_workers();
    for (Chunk& c : ring) {
      if (!c.done || c.failed) continue;
      held -= c.text.size();
      std::string().swap(c.text);
      c.failed = true;
    }
    return true;
  };
  MemoryRelief relief([](void* f) { return (*static_cast<decltype(relieve)*>(f))(); }, &relieve);

  // The writer does not wait idle: the chunk due, if no worker took it on,
  // it formats straight into the report (so every chunk, once the workers
  // stop); while a worker makes it, it makes the next one no worker took
  // on, as a worker would.
  std::unique_ptr<Output> own_out;
  for (std::size_t w = 0; w < chunks; ++w) {
    Chunk c;
    bool own = false;
    bool wake_worker = false;
    for (;;) {
      std::size_t i;
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ring[w % window].done && next_claim > w && (alone || next_claim >= chunks || !may_claim())) {
          writer_waits = true;
          finished.wait(lock, [&] { return ring[w % window].done; });
          writer_waits = false;
        }
        wake_worker = idle > 0;
        if (ring[w % window].done) {
          c = std::move(ring[w % window]);
          ring[w % window] = Chunk();
          held -= c.text.size();
          ++next_write;
          break;
        }
        if (next_claim <= w) {
          own = true;
          next_claim = w + 1;
          ++next_write;
          break;
        }
        i = next_claim++;
        ++in_making;
      }
      bool unused;
      if (!hand_in(i, make(i, ctx.work_file, own_out), unused)) claimable.notify_all();
    }
    // The room the chunk leaves may let a worker take on another.
    if (wake_worker) claimable.notify_one();
    if (own || c.failed)
      print(w * chunk, std::min(count, (w + 1) * chunk), ctx.out, ctx.work_file);
    else
      ctx.out.put(c.text);
  }
}

}  // namespace vorn
