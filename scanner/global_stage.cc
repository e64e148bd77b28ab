#include "scanner/global_stage.h"

#include <algorithm>
#include <new>

#include "platform/malloc_arenas.h"
#include "platform/spinning_lock.h"
#include "scanner/replay_prefetch.h"
#include "scanner/scan_record.h"
#include "symbols/work_file.h"

namespace vorn {

namespace {

// A wait spins this many rounds (a few milliseconds) before it sleeps: a
// file's two halves take about as long, so the one that is through first
// seldom waits long, and a side asleep costs the other a wake, a system
// call that is slow on a virtual machine.
constexpr int kSpins = 1 << 16;

constexpr std::size_t kArenaReserve = std::size_t{56} << 20;

}  // namespace

bool GlobalStage::start() {
  if (running_) return true;
  running_ = thread_.start([this] { serve(); });
  return running_;
}

void GlobalStage::stop() {
  if (!running_) return;
  hand_globals();
  next_piece().kind = Piece::Kind::last;
  publish();
  thread_.join();
  running_ = false;
}

GlobalStage::Piece& GlobalStage::next_piece() {
  // All pieces in flight: room comes as the oldest is applied.
  if (handed_ - done_.load(std::memory_order_acquire) >= kPieces) wait_done(handed_ - kPieces + 1);
  return pieces_[handed_ % kPieces];
}

void GlobalStage::publish() {
  published_.store(++handed_, std::memory_order_seq_cst);
  if (stage_sleeps_.load(std::memory_order_seq_cst)) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_stage_.notify_one();
  }
}

void GlobalStage::hand(const ScanRecord& record, std::size_t from, std::size_t to, int module, std::size_t hints_base,
                       bool fresh) {
  hand_globals();
  Piece& p = next_piece();
  p.kind = Piece::Kind::record;
  p.record = &record;
  p.from = from;
  p.to = to;
  p.module = module;
  p.hints_base = hints_base;
  p.fresh = fresh;
  // The piece's list is given the noted closes, and its old room is kept
  // for the next.
  p.closes.swap(closes_);
  closes_.clear();
  publish();
}

void GlobalStage::hand_global(const NameHint& name, int line, const DeclFacts& d, int module) {
  Global g{name.hints, name.lasting, name.hash, 0, 0, line, module, d};
  // The scanner's text of the name is gone by the time the stage reads it.
  if (g.lasting.empty() || g.lasting.view() != name.text) {
    g.lasting = Name();
    g.at = static_cast<uint32_t>(globals_text_.size());
    g.size = static_cast<uint32_t>(name.text.size());
    globals_text_.append(name.text);
  }
  globals_.push_back(g);
  if (globals_.size() >= kPieceGlobals) hand_gathered();
}

void GlobalStage::hand_gathered() {
  Piece& p = next_piece();
  p.kind = Piece::Kind::globals;
  // As with the closes, the piece's old room is kept for the next.
  p.globals.swap(globals_);
  globals_.clear();
  p.text.swap(globals_text_);
  globals_text_.clear();
  publish();
}

void GlobalStage::wait_done(uint32_t count) {
  const auto reached = [&] { return static_cast<int32_t>(done_.load(std::memory_order_seq_cst) - count) >= 0; };
  for (int spin = 0; spin < kSpins; ++spin) {
    if (reached()) return;
    cpu_relax();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  run_sleeps_.store(true, std::memory_order_seq_cst);
  while (!reached()) wake_run_.wait(lock);
  run_sleeps_.store(false, std::memory_order_relaxed);
}

void GlobalStage::serve() {
  // The stage's reference lists and names take some 50 MB on a whole tree,
  // 64 KB at a time, while the workers fault pages in all the time.
  reserve_arena(kArenaReserve);
  uint32_t next = 0;
  for (;;) {
    if (published_.load(std::memory_order_acquire) == next) {
      int spin = 0;
      while (spin < kSpins && published_.load(std::memory_order_acquire) == next) {
        cpu_relax();
        ++spin;
      }
      if (spin == kSpins) {
        std::unique_lock<std::mutex> lock(mutex_);
        stage_sleeps_.store(true, std::memory_order_seq_cst);
        while (published_.load(std::memory_order_seq_cst) == next) wake_stage_.wait(lock);
        stage_sleeps_.store(false, std::memory_order_relaxed);
      }
    }
    const Piece& p = pieces_[next % kPieces];
    const bool last = p.kind == Piece::Kind::last;
    // After a failure the rest is passed over: the run throws at its next
    // settle and applies nothing more.
    if (!last && !failed_) {
      try {
        if (p.kind == Piece::Kind::globals)
          apply_globals(p);
        else
          apply(p);
      } catch (const std::exception&) {
        failed_ = true;
      }
    }
    done_.store(++next, std::memory_order_seq_cst);
    if (run_sleeps_.load(std::memory_order_seq_cst)) {
      std::lock_guard<std::mutex> lock(mutex_);
      wake_run_.notify_one();
    }
    if (last) return;
  }
}

void GlobalStage::apply_globals(const Piece& p) {
  for (const Global& g : p.globals) {
    const std::string_view text =
        g.lasting.empty() ? std::string_view(p.text).substr(g.at, g.size) : g.lasting.view();
    const NameHint name{text, g.hash, g.hints, g.lasting};
    note_variable(store_, g.decl, g.module, store_.global_tree, text, g.line, NoteMode::add, &name);
  }
}

void GlobalStage::apply(const Piece& p) {
  const ScanRecord& r = *p.record;
  if (p.fresh) {
    // Zeroed: nothing of this record's names is known yet.
    hints_.resize(p.hints_base);
    hints_.resize(p.hints_base + r.name_list.size());
  }
  NameHints* hints = hints_.data() + p.hints_base;
  std::size_t close = 0;
  // The stage's own events of the piece, where the record has them apart.
  const bool by_index = r.run_indexed;
  const uint32_t* order = by_index ? r.stage_events.data() : nullptr;
  const std::size_t count = by_index ? r.stage_events.size() : p.to;
  std::size_t k = by_index ? static_cast<std::size_t>(std::lower_bound(order, order + count, p.from) - order) : p.from;
  PrefetchWindow window(r, BigTrees::global, order, count, k);
  for (; k < count; ++k) {
    const std::size_t i = by_index ? order[k] : k;
    if (i >= p.to) break;
    window.ahead(store_, hints, k);
    const ScanRecord::Event& e = r.events[i];
    if (e.op == ScanRecord::kGlobal) {
      const NameHint name{r.name_of(e), r.hash_of(e), &hints[e.name], Name()};
      note_variable(store_, e.decl, p.module, store_.global_tree, name.text, e.line, NoteMode::add, &name);
    } else if (e.op == ScanRecord::kSymbol && e.ahead == ScanRecord::kGlobalUse) {
      const NameHint name{r.name_of(e), r.hash_of(e), &hints[e.name], Name()};
      record_global_use(store_, e.decl, p.module, name.text, e.line, e.use, types_[e.slot], &name);
    } else if (e.op == ScanRecord::kSymbol && e.ahead == ScanRecord::kBodyStart) {
      types_.assign(r.prepared.records[e.slot].slots, 0);
    } else if (e.op == ScanRecord::kClose && e.ahead == ScanRecord::kBodyEnd) {
      if (FuncNode* f = p.closes[close++])
        write_prepared_record(work_file_, *f, r.prepared, e.slot, types_.data());
    }
  }
}

}  // namespace vorn
