// A file scanned ahead on another thread, kept as what the scan would have
// done to the shared state, in order, so that the run can apply it later.
//
// A scan ahead is only possible once the type table is full: from then on no
// word is added, and what a file's scan does depends on nothing but its text,
// the declaration state it starts in and the options. What it does to the
// symbol store, the work file and the report is recorded here instead. A
// header it would follow is not read; the point is recorded with a copy of
// the scan, so that the run can go on from there itself should the header
// leave the declaration state changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/body_prep.h"
#include "scanner/decl_state.h"
#include "scanner/include_follow.h"
#include "scanner/line_scanner.h"
#include "scanner/scanner.h"
#include "symbols/symbol_store.h"
#include "symbols/work_file.h"

namespace vorn {

class ApplyingSink;
class HeaderHints;

struct ScanRecord {
  enum Op : uint8_t {
    kSymbol,      // record_symbol
    kGlobal,      // note_variable on the global tree, mode add
    kClose,       // close_function
    kWindowProc,  // add_window_proc
    kInclude,     // follow_include; includes[include_index] holds the rest
  };
  // A function body whose detail record a worker made ahead (prepared)
  // spares the run all but what only it can do: the global tree, the
  // callees' entries, the types of the body's globals.
  enum Ahead : uint8_t {
    kPlain,          // applied as it stands
    kBodyStart,      // the definition opening a body prepared: slot is its record
    kLocalUse,       // a name of the body's own: nothing left to do, the event is dropped
    kGlobalUse,      // a global, taken as use says; slot is the global's place
    kCallee,         // a call: the callee's entry only
    kBodyEnd,        // the close: slot is the record
  };
  struct Event {
    uint32_t name;  // index in name_list (kSymbol, kGlobal, kWindowProc)
    int32_t line;
    int32_t depth;
    DeclFacts decl;  // the declaration state as the symbol store reads it
    Op op;
    SymbolKind kind;
    Ahead ahead;
    AheadUse use;
    uint32_t slot;
  };
  struct IncludePoint {
    std::string rest;  // the text after the directive's keyword
    DeclState decl;    // the state the directive was met in
    FileScan scan;     // the scan just after it met the directive
    std::unique_ptr<HeaderAhead> header;  // the header it names, read ahead
  };

  // Each name of the record once, in the order first met: the run keeps
  // where it found each one in its trees for the name's later events.
  struct NameEntry {
    uint32_t at;  // in names
    uint32_t len;
    uint64_t hash;
  };

  std::vector<Event> events;
  std::vector<NameEntry> name_list;
  std::string names;
  // Hashed: index in name_list plus one, 0 empty. Left empty by the join of
  // a text's parts, made again by the next intern; find finds nothing
  // meanwhile.
  std::vector<uint32_t> name_slots;
  std::vector<IncludePoint> includes;
  PreparedRecords prepared;  // the bodies made ahead, in order
  // Where a stage applies the global tree's events, the others, which the
  // run applies itself: their places in events (made with the bodies).
  std::vector<uint32_t> run_events;
  // And those the stage applies: the global tree's, and the starts and
  // closes of the bodies prepared ahead.
  std::vector<uint32_t> stage_events;
  bool run_indexed = false;
  DeclState start;  // the state the scan assumed at the top of the file
  DeclState end;    // the state it left at the end

  void clear();
  std::string_view name_of(const Event& e) const {
    const NameEntry& n = name_list[e.name];
    return std::string_view(names.data() + n.at, n.len);
  }
  uint64_t hash_of(const Event& e) const { return name_list[e.name].hash; }
  std::string_view name_text(uint32_t name) const {
    const NameEntry& n = name_list[name];
    return std::string_view(names.data() + n.at, n.len);
  }
  void add_symbol(Op op, SymbolKind kind, std::string_view name, uint64_t hash, int line, int depth,
                  const DeclState& d) {
    add_symbol(op, kind, intern(name, hash), line, depth, d);
  }
  // The same for the name at that index in name_list.
  void add_symbol(Op op, SymbolKind kind, uint32_t name, int line, int depth, const DeclState& d);
  void add_close();
  void add_window_proc(std::string_view name);
  // The include line met in state d, fs as it was then.
  IncludePoint& add_include(std::string_view rest, const DeclState& d, const FileScan& fs);
  // The name's index in name_list, entered there when new.
  uint32_t intern(std::string_view name, uint64_t hash);
  // Room in the name table for n names in all: made again, from name_list,
  // where it has less.
  void reserve_names(std::size_t n);
  static constexpr uint32_t kNoName = ~uint32_t{0};
  // The same, or kNoName when it is not there.
  uint32_t find(std::string_view name, uint64_t hash) const;
};

// What a worker's scan ahead reads besides the scanner's own state: where
// headers are searched, and which of them it may take on.
struct AheadScan {
  const std::vector<std::string>& search_paths;
  std::string_view source_dir;          // stands for slot 0: the file's own directory
  HeaderHints* header_hints = nullptr;  // null: a header is recorded, not read
  uint64_t order = 0;                   // the file's place in the run's order
  uint32_t pass = 0;                    // the file's scans before this one
  // Where the bodies are prepared, one at a time: a header's scan uses it
  // too, the including body being given up at the include line. Kept from
  // file to file, its tables keep their room.
  BodyPrep& prep;
  bool for_stage = true;  // its records may be applied with a global stage
};

// The sink of a scan ahead: what the scan finds goes into a record, and a
// header an include line names is read and scanned ahead into a record of
// its own, from the state of the line.
//
// As it records, it makes the detail records of the whole function bodies
// (those with no header, prototype or other definition between their
// definition and their close), and marks their events. The uses of a body's own names are kept aside until its close,
// when nothing is left of them for the run: they never reach the record.
class RecordingSink final : public ScanSink {
 public:
  RecordingSink(ScanRecord& record, const ScanOptions& options, WordState& words, ScanState& scan,
                const AheadScan& ahead)
      : record_(record), prep_(ahead.prep), options_(options), words_(words), scan_(scan), ahead_(ahead) {}
  // A scan cut short leaves the preparation empty for the next.
  ~RecordingSink() override {
    if (body_start_ != kNoBody) prep_.begin();
  }
  RecordingSink(const RecordingSink&) = delete;
  RecordingSink& operator=(const RecordingSink&) = delete;

  void symbol(SymbolKind kind, const FileScan& fs, const DeclState& d) override;
  void global(const FileScan& fs, const DeclState& d) override;
  void close_body() override;
  void window_proc(std::string_view name) override { record_.add_window_proc(name); }
  void include(std::string_view rest, const FileScan& fs) override;

  // Once the scan is through: a body left open is given up, and with
  // ahead.for_stage the events a global stage applies and those the run
  // does are listed apart.
  void finish();
  // The same for the scan of a part of a text, but for the lists, made
  // once the parts are joined.
  void finish_part();
  // Whether the events since a definition are a body still being made.
  bool body_open() const { return body_start_ != kNoBody; }

 private:
  // The body open is not whole after all: its events go to the run as
  // they stand, its own uses back in their places.
  void drop_body();

  static constexpr std::size_t kNoBody = ~std::size_t{0};
  struct Held {
    ScanRecord::Event event;
    std::size_t before;  // the record's events ahead of it
  };

  // The record's index of the identifier fs holds: most identifiers come
  // again and again, and their cached word answer, which stays where it is
  // during a scan, finds the index without a search of the record's names.
  uint32_t name_of(const FileScan& fs);

  struct Seen {
    const WordAnswer* word = nullptr;
    uint64_t hash = 0;
    uint32_t index = 0;
  };
  static constexpr std::size_t kSeen = 256;

  ScanRecord& record_;
  Seen seen_[kSeen];
  BodyPrep& prep_;                    // the body being prepared
  std::size_t body_start_ = kNoBody;  // its definition's place in the events
  std::vector<Held> held_;            // its own uses, oldest first
  // What the scan reads, for the scan of a header ahead.
  ScanOptions options_;
  WordState& words_;
  ScanState& scan_;
  const AheadScan& ahead_;
};

// With for_stage, the events a global stage applies and those the run does,
// listed apart; without, none.
void list_stage_events(ScanRecord& record, bool for_stage);

// Where the application of a record to the run stands.
struct ReplayCursor {
  const ScanRecord* record = nullptr;
  std::size_t next_event = 0;
  std::size_t next_include = 0;  // past the include point last met
  std::size_t hints_base = 0;    // the record's names' hints in record_hints
  bool handed = false;           // a piece of the record went to the global stage
  std::size_t next_run = 0;      // with a stage: the next of the record's run_events
};

enum class ReplayStop : uint8_t {
  end,       // every event applied; the state is the record's end state
  header,    // a header to scan first, left in ctx.scan.header
  diverged,  // a header left another state than the scan ahead assumed
};

void begin_replay(SymbolStore& store, ReplayCursor& c, const ScanRecord& record);
void end_replay(SymbolStore& store, const ReplayCursor& c);

// Applies the record's events from the cursor on, as the scan itself would
// have; the file's module entry is current. At diverged, the rest of the
// file is to be scanned from the last include point's scan.
ReplayStop replay_events(ApplyingSink& sink, ReplayCursor& c);

// Once the header of the last include point is through: whether the rest
// of the record holds (else the rest of the file is scanned).
bool replay_holds_after_include(ApplyingSink& sink, const ReplayCursor& c);

}  // namespace vorn
