// The global tree's part of the records the run applies, on a thread of its
// own: the declarations of globals, the uses of globals in the bodies
// prepared ahead, and the detail records of those bodies, which carry the
// globals' types. The run hands it the events in their order and goes on
// with the rest (modules, the function tree, the bodies' own names), so the
// two halves of each file are applied at once.
//
// What only one of the two may do in order with the other (a use outside a
// body prepared ahead, which reads the global tree; a body closed by the
// run, which writes the work file) waits until the stage is through with
// all it was handed (settle).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "platform/worker_thread.h"
#include "symbols/symbol_store.h"

namespace vorn {

struct ScanRecord;
class WorkFile;

class GlobalStage {
 public:
  GlobalStage(SymbolStore& store, WorkFile& work_file) : store_(store), work_file_(work_file) {}
  ~GlobalStage() { stop(); }
  GlobalStage(const GlobalStage&) = delete;
  GlobalStage& operator=(const GlobalStage&) = delete;

  // Starts the thread; false where the system gives none, and the run
  // applies everything itself.
  bool start();
  // Ends the thread once it has applied all it was handed.
  void stop();
  bool running() const { return running_; }

  // The run's side. A body prepared ahead closes in the piece being
  // gathered: its function, or null where none was open.
  void note_close(FuncNode* f) { closes_.push_back(f); }
  // One piece of a record's events, [from, to), applied in module, with
  // the closes noted since the last piece. The record's names are kept at
  // hints_base of the stage's hints, as the run's cursor keeps them in its
  // own; fresh: the record's first piece. The record must stay until the
  // stage has settled.
  void hand(const ScanRecord& record, std::size_t from, std::size_t to, int module, std::size_t hints_base,
            bool fresh);
  // A global declared where the run scans a file itself (a header no
  // worker scanned ahead, the rest of a file whose record stopped holding):
  // applied by the stage in its turn, after what was handed before, where
  // the run would otherwise wait for the stage to go through all of that
  // first. Gathered into pieces of their own.
  void hand_global(const NameHint& name, int line, const DeclFacts& d, int module);
  // The pieces handed so far, and applied so far: a record handed is read
  // no more once applied reaches the count handed after it.
  uint32_t handed() const { return handed_; }
  uint32_t applied() const { return done_.load(std::memory_order_acquire); }
  // Waits until all handed is applied. A failure there (no memory) is
  // thrown here, on the run's thread.
  void settle() {
    hand_globals();
    settle_to(handed_);
  }
  // The same, until the count of pieces applied reaches count (at most the
  // count handed).
  void settle_to(uint32_t count) {
    if (static_cast<int32_t>(done_.load(std::memory_order_acquire) - count) < 0) wait_done(count);
    if (failed_) throw std::bad_alloc();
  }

 private:
  // A global of hand_global: its text is the lasting copy's, or else at
  // [at, at + size) of the piece's own text.
  struct Global {
    NameHints* hints;
    Name lasting;
    uint64_t hash;
    uint32_t at, size;
    int line, module;
    DeclFacts decl;
  };
  struct Piece {
    enum class Kind : uint8_t { record, globals, last };
    Kind kind = Kind::record;
    const ScanRecord* record = nullptr;
    std::size_t from = 0, to = 0, hints_base = 0;
    int module = 0;
    bool fresh = false;
    std::vector<FuncNode*> closes;
    std::vector<Global> globals;
    std::string text;
  };
  // Enough pieces in flight that the run seldom waits for room.
  static constexpr uint32_t kPieces = 64;
  // The globals of hand_global go once this many are gathered, and before
  // anything else is handed or waited for: the stage then goes through
  // them while the run scans on.
  static constexpr std::size_t kPieceGlobals = 32;

  Piece& next_piece();
  void publish();
  // Until done_ reaches count.
  void wait_done(uint32_t count);
  void serve();
  void apply(const Piece& piece);
  void apply_globals(const Piece& piece);
  // The globals gathered, as a piece.
  void hand_globals() {
    if (!globals_.empty()) hand_gathered();
  }
  void hand_gathered();

  SymbolStore& store_;
  WorkFile& work_file_;
  WorkerThread thread_;
  bool running_ = false;
  // The counts each side writes on lines of their own, apart from the
  // pieces: the other side reads them all the time.
  alignas(64) Piece pieces_[kPieces];
  std::vector<FuncNode*> closes_;       // the run's, for the next piece
  std::vector<Global> globals_;         // the same, of hand_global
  std::string globals_text_;
  uint32_t handed_ = 0;                 // the run's count of pieces handed
  alignas(64) std::atomic<uint32_t> published_{0};  // the same, as the stage reads it
  alignas(64) std::atomic<uint32_t> done_{0};       // pieces applied
  // Each side spins a little before it sleeps: most waits are short.
  std::mutex mutex_;
  std::condition_variable wake_stage_, wake_run_;
  std::atomic<bool> stage_sleeps_{false}, run_sleeps_{false};
  alignas(64) bool failed_ = false;  // written by the stage before done_ counts the piece
  // The stage's own: where the names of the records sit in the global tree,
  // and the types of the globals of the body being applied.
  std::vector<NameHints> hints_;
  std::vector<int32_t> types_;
};

}  // namespace vorn
