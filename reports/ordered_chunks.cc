#include "reports/ordered_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "reports/block_pool.h"
#include "reports/chunk_workers.h"
#include "reports/report_context.h"
#include "platform/memory_relief.h"
#include "platform/worker_thread.h"

namespace vorn {

namespace {

struct Piece {
  char* data;
  std::size_t size;
};

// A thread's output collects the chunk it formats here, block by block.
class ChunkSink final : public BlockSink {
 public:
  explicit ChunkSink(BlockPool& pool) : pool_(pool) {}
  ChunkSink(const ChunkSink&) = delete;
  ChunkSink& operator=(const ChunkSink&) = delete;
  ~ChunkSink() { drop(); }

  char* exchange(char* block, std::size_t len) override {
    if (block != nullptr && len == 0) return block;
    if (block != nullptr) {
      try {
        pieces_.push_back(Piece{block, len});
      } catch (const std::bad_alloc&) {
        pool_.give(block);
        throw;
      }
    }
    return pool_.take();
  }
  void give_back(char* block) override { pool_.give(block); }

  // The chunk's pieces, handed over; the sink starts again empty.
  std::vector<Piece> take() {
    std::vector<Piece> taken;
    taken.swap(pieces_);
    return taken;
  }
  // Where the chunk failed: its pieces go back.
  void drop() {
    for (const Piece& p : pieces_) pool_.give(p.data);
    pieces_.clear();
  }

 private:
  BlockPool& pool_;
  std::vector<Piece> pieces_;
};

struct Chunk {
  std::vector<Piece> pieces;
  std::size_t size = 0;  // bytes in the pieces
  bool done = false;
  bool failed = false;  // left to the run's own thread
};

// A chunk is guessed at this size until one has been made.
constexpr std::size_t kFirstGuess = std::size_t{1} << 16;

// Two lines: what a thread writes at every step is kept this far from what
// others write.
constexpr std::size_t kCacheLine = 128;

// From this many workers on, the writer only writes.
constexpr std::size_t kWriterOnlyFrom = 3;

}  // namespace

void print_in_chunks(ReportContext& ctx, std::size_t count, std::size_t chunk, const ChunkPrinter& print,
                     std::size_t reader_blocks) {
  const std::size_t chunks = chunk == 0 ? 0 : (count + chunk - 1) / chunk;
  const int workers = ctx.threads - 1;
  // Read through one mapping on one thread too: the sections read the
  // records in name order, all over the file, which 8 KB blocks read
  // again and again (kernel-core: 180 MB of reads for 24 MB of records).
  ctx.work_file.finish_writing();
  if (workers < 1 || chunks < 2) {
    print(0, count, ctx.out, ctx.work_file);
    return;
  }
  // Chunks in the making or made and not yet written: a ring of slots.
  // Chunks differ in cost; with sixteen per worker the others go on while
  // the writer waits for a slow one (with four, a few slow roots of the
  // call tree held the workers idle). What they hold is bounded besides by
  // kReportAheadBudget, whatever the number of workers: a chunk is taken
  // on only while the chunks made and the ones in the making (guessed at
  // the largest made so far) fit, or when it is the next to be written.
  const std::size_t window = 16 * static_cast<std::size_t>(workers);
  // The run's blocks, kept for all its sections, where it keeps threads
  // for them.
  std::unique_ptr<BlockPool> own_pool;
  if (ctx.chunk_workers == nullptr) own_pool = std::make_unique<BlockPool>();
  BlockPool& pool = own_pool ? *own_pool : ctx.chunk_workers->blocks();
  // Blocks of a pool of this section's own may still wait to be written
  // where the report writes behind: they are, before the pool goes.
  struct OwnPoolWritten {
    Output& out;
    bool own;
    ~OwnPoolWritten() {
      if (own) out.flush();
    }
  } own_pool_written{ctx.out, own_pool != nullptr};
  std::vector<Chunk> ring(window);
  // Whatever way this ends, the blocks of the chunks not written go back
  // to the pool, which frees them.
  struct RingBlocks {
    std::vector<Chunk>& ring;
    BlockPool& pool;
    ~RingBlocks() {
      for (Chunk& c : ring)
        for (const Piece& p : c.pieces) pool.give(p.data);
    }
  } ring_blocks{ring, pool};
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

  // Each thread formats into an output of its own, kept for all the chunks
  // it makes, that collects in blocks of the pool.
  // The output is written at every put: on lines of its own, apart from
  // what other threads write (kernel/sched's tree, 7 workers: 25-50 ms of
  // the workers' time for what one thread formats in 7).
  struct alignas(kCacheLine) OwnOutput {
    OwnOutput(BlockSink& sink, char* first, std::size_t block_size) : out(sink, first, block_size) {}
    Output out;
  };
  struct Former {
    std::unique_ptr<ChunkSink> sink;
    std::unique_ptr<OwnOutput> own;
    Output* out = nullptr;
  };
  // Chunk i, formatted apart; one that runs short of memory is left to
  // the writer.
  auto make = [&](std::size_t i, WorkFile& reader, Former& former) {
    Chunk made;
    try {
      if (!former.out) {
        former.sink = std::make_unique<ChunkSink>(pool);
        former.own = std::make_unique<OwnOutput>(*former.sink, pool.take(), BlockPool::kBlockSize);
        former.out = &former.own->out;
      }
      print(i * chunk, std::min(count, (i + 1) * chunk), *former.out, reader);
      former.out->flush();
      made.pieces = former.sink->take();
      for (const Piece& p : made.pieces) made.size += p.size;
    } catch (const std::bad_alloc&) {
      // What the output held of the chunk goes with it.
      former.own.reset();
      former.out = nullptr;
      if (former.sink) former.sink->drop();
      for (const Piece& p : made.pieces) pool.give(p.data);
      made.pieces = std::vector<Piece>();
      made.size = 0;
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
    held += made.size;
    largest = std::max(largest, made.size);
    if (failed) alone = true;
    ring[i % window] = std::move(made);
    return !failed;
  };

  auto work = [&] {
    std::unique_ptr<WorkFile> reader;
    Former former;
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
      const bool failed = !hand_in(i, make(i, *reader, former), wake_writer);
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
      held -= c.size;
      for (const Piece& p : c.pieces) pool.give(p.data);
      std::vector<Piece>().swap(c.pieces);
      c.size = 0;
      c.failed = true;
    }
    pool.release();
    return true;
  };
  MemoryRelief relief([](void* f) { return (*static_cast<decltype(relieve)*>(f))(); }, &relieve);

  // The writer does not wait idle: the chunk due, if no worker took it on,
  // it formats straight into the report (so every chunk, once the workers
  // stop); while a worker makes it, it makes the next one no worker took
  // on, as a worker would, where the workers are few. With more, writing
  // is what the others wait for: a chunk the writer took on would hold
  // back the ones made meanwhile (kernel/sched's tree, 7 workers: the
  // writer made 3 of 160 chunks, for 4-6 ms of the section's 10.5).
  const bool writer_makes = started < kWriterOnlyFrom;
  Former own_former;
  for (std::size_t w = 0; w < chunks; ++w) {
    Chunk c;
    bool own = false;
    bool wake_worker = false;
    for (;;) {
      std::size_t i;
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ring[w % window].done && next_claim > w &&
            (alone || !writer_makes || next_claim >= chunks || !may_claim())) {
          writer_waits = true;
          finished.wait(lock, [&] { return ring[w % window].done; });
          writer_waits = false;
        }
        wake_worker = idle > 0;
        if (ring[w % window].done) {
          c = std::move(ring[w % window]);
          ring[w % window] = Chunk();
          held -= c.size;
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
      if (!hand_in(i, make(i, ctx.work_file, own_former), unused)) claimable.notify_all();
    }
    // The room the chunk leaves may let a worker take on another.
    if (wake_worker) claimable.notify_one();
    if (own || c.failed) {
      print(w * chunk, std::min(count, (w + 1) * chunk), ctx.out, ctx.work_file);
    } else {
      // Written some pieces a call, with no room to allocate; the blocks
      // go back to the pool once written.
      std::string_view parts[32];
      std::size_t n = 0;
      for (const Piece& p : c.pieces) {
        parts[n++] = std::string_view(p.data, p.size);
        if (n == 32) {
          ctx.out.put_through(parts, n, pool);
          n = 0;
        }
      }
      ctx.out.put_through(parts, n, pool);
      c.pieces.clear();
    }
  }
}

}  // namespace vorn
