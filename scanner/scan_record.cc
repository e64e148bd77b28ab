#include "scanner/scan_record.h"

#include <algorithm>

#include "scanner/applying_sink.h"
#include "scanner/body_prep_take.h"
#include "scanner/global_stage.h"
#include "scanner/header_hints.h"
#include "scanner/identifier.h"
#include "scanner/include_follow.h"
#include "scanner/include_stack.h"
#include "scanner/replay_prefetch.h"
#include "scanner/scan_state.h"
#include "scanner/ahead_policy.h"
#include "symbols/module_table.h"
#include "symbols/work_file.h"

namespace vorn {

void ScanRecord::clear() {
  events.clear();
  name_list.clear();
  names.clear();
  std::fill(name_slots.begin(), name_slots.end(), 0u);
  includes.clear();
  prepared.clear();
  run_events.clear();
  stage_events.clear();
  run_indexed = false;
  start = DeclState{};
  end = DeclState{};
}

namespace {

// The name table made again with that many slots (a power of two).
void rehash_names(ScanRecord& r, std::size_t slots) {
  r.name_slots.assign(slots, 0u);
  const std::size_t mask = slots - 1;
  for (std::size_t n = 0; n < r.name_list.size(); ++n) {
    std::size_t i = static_cast<std::size_t>(r.name_list[n].hash) & mask;
    while (r.name_slots[i] != 0) i = (i + 1) & mask;
    r.name_slots[i] = static_cast<uint32_t>(n + 1);
  }
}

}  // namespace

void ScanRecord::reserve_names(std::size_t n) {
  std::size_t slots = name_slots.empty() ? 64 : name_slots.size();
  while ((n + 1) * 2 > slots) slots *= 2;
  if (slots != name_slots.size()) rehash_names(*this, slots);
}

uint32_t ScanRecord::intern(std::string_view name, uint64_t hash) {
  if ((name_list.size() + 1) * 2 > name_slots.size()) reserve_names(name_list.size() + 1);
  const std::size_t mask = name_slots.size() - 1;
  std::size_t i = static_cast<std::size_t>(hash) & mask;
  for (; name_slots[i] != 0; i = (i + 1) & mask) {
    const NameEntry& n = name_list[name_slots[i] - 1];
    if (n.hash == hash && same_text(std::string_view(names.data() + n.at, n.len), name)) return name_slots[i] - 1;
  }
  name_list.push_back(NameEntry{static_cast<uint32_t>(names.size()), static_cast<uint32_t>(name.size()), hash});
  names.append(name);
  name_slots[i] = static_cast<uint32_t>(name_list.size());
  return name_slots[i] - 1;
}

uint32_t ScanRecord::find(std::string_view name, uint64_t hash) const {
  if (name_slots.empty()) return kNoName;
  const std::size_t mask = name_slots.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask; name_slots[i] != 0; i = (i + 1) & mask) {
    const NameEntry& n = name_list[name_slots[i] - 1];
    if (n.hash == hash && same_text(std::string_view(names.data() + n.at, n.len), name)) return name_slots[i] - 1;
  }
  return kNoName;
}

void ScanRecord::add_symbol(Op op, SymbolKind kind, uint32_t name, int line, int depth, const DeclState& d) {
  // Filled where it lies: an event made aside and copied in is read back
  // whole from the narrow stores that made it, which stalls.
  Event& e = events.emplace_back();
  e.name = name;
  e.line = line;
  e.depth = depth;
  e.decl = decl_facts(d);
  e.op = op;
  e.kind = kind;
}

void ScanRecord::add_close() { events.emplace_back().op = kClose; }

void ScanRecord::add_window_proc(std::string_view name) {
  const uint32_t at = intern(name, hash_name(name));
  Event& e = events.emplace_back();
  e.name = at;
  e.op = kWindowProc;
}

namespace {

// Headers nested deeper than this are left to the run.
constexpr int kAheadHeaderDepth = 16;
constexpr std::size_t kAheadHeaderLimit = std::size_t{4} << 20;

// The header as the run would scan it, from the state of its include line:
// the outer scan goes on in that state, as if the header were not followed.
void scan_header_ahead(const ScanOptions& options, WordState& words, ScanState& scan, const AheadScan& ahead,
                       ScanRecord::IncludePoint& at) {
  if (ahead.header_hints == nullptr || scan.include_depth >= kAheadHeaderDepth) return;
  IncludeTarget target;
  if (!include_target(options, at.rest, target) || !ahead.header_hints->take(target.base, ahead.order, ahead.pass))
    return;
  auto header = std::make_unique<HeaderAhead>();
  header->opened = read_header(ahead.search_paths, ahead.source_dir, target.name, header->text, header->path);
  if (header->opened && header->text.size() <= kAheadHeaderLimit) {
    header->record = new ScanRecord();
    header->record->start = at.decl;
    scan.decl = at.decl;
    RecordingSink sink(*header->record, options, words, scan, ahead);
    Scanner scanner{options, words, scan, sink};
    ++scan.include_depth;
    // Nested as deep as kAheadHeaderDepth at most: the headers it names are
    // recorded, not followed.
    scan_file(scanner, std::string_view(header->text.data(), header->text.size()));
    --scan.include_depth;
    header->record->end = scan.decl;
    sink.finish();
    scan.decl = at.decl;
  }
  at.header = std::move(header);
}

}  // namespace

ScanRecord::IncludePoint& ScanRecord::add_include(std::string_view rest, const DeclState& d, const FileScan& fs) {
  events.emplace_back().op = kInclude;
  includes.push_back(IncludePoint{std::string(rest), d, fs, nullptr});
  return includes.back();
}

uint32_t RecordingSink::name_of(const FileScan& fs) {
  Seen& s = seen_[(reinterpret_cast<uintptr_t>(fs.ident_word) >> 5) % kSeen];
  if (s.word == fs.ident_word && s.hash == fs.ident_hash && fs.ident_word != nullptr) return s.index;
  s = Seen{fs.ident_word, fs.ident_hash, record_.intern(fs.ident_buf, fs.ident_hash)};
  return s.index;
}

void RecordingSink::symbol(SymbolKind kind, const FileScan& fs, const DeclState& d) {
  const uint32_t name = name_of(fs);
  if (body_start_ == kNoBody || kind == SymbolKind::definition || kind == SymbolKind::prototype) {
    record_.add_symbol(ScanRecord::kSymbol, kind, name, fs.line_no, fs.brace_depth, d);
    if (kind == SymbolKind::definition) {
      if (body_start_ != kNoBody) drop_body();
      // A definition begins with nothing collected, whatever came before.
      body_start_ = record_.events.size() - 1;
      record_.events.back().ahead = ScanRecord::kBodyStart;
    } else if (kind == SymbolKind::prototype && body_start_ != kNoBody) {
      drop_body();
    }
    return;
  }
  // Taken into the body first, so that the event is written once, where it
  // belongs: what the body did with a name of its own will be in its detail
  // record, and the run, which has nothing to do for it, need not read it.
  const DeclFacts facts = decl_facts(d);
  const BodyPrep::Note note = prep_.take(record_, kind, name, fs.line_no, fs.brace_depth, facts);
  ScanRecord::Event* e;
  if (note.ahead == ScanRecord::kLocalUse) {
    Held& h = held_.emplace_back();
    h.before = record_.events.size();
    e = &h.event;
  } else {
    e = &record_.events.emplace_back();
  }
  e->name = name;
  e->line = fs.line_no;
  e->depth = fs.brace_depth;
  e->decl = facts;
  e->op = ScanRecord::kSymbol;
  e->kind = kind;
  e->ahead = static_cast<ScanRecord::Ahead>(note.ahead);
  e->use = note.use;
  e->slot = note.slot;
}

void RecordingSink::drop_body() {
  std::vector<ScanRecord::Event>& events = record_.events;
  if (!held_.empty()) {
    // Merged back from the end: each held use goes before the event that
    // was recorded next after it.
    std::size_t from = events.size();
    std::size_t to = from + held_.size();
    events.resize(to);
    for (std::size_t h = held_.size(); h-- > 0;) {
      while (from > held_[h].before) events[--to] = events[--from];
      events[--to] = held_[h].event;
    }
    held_.clear();
  }
  for (std::size_t j = body_start_; j < events.size(); ++j) events[j].ahead = ScanRecord::kPlain;
  body_start_ = kNoBody;
  prep_.begin();
}

void RecordingSink::global(const FileScan& fs, const DeclState& d) {
  record_.add_symbol(ScanRecord::kGlobal, SymbolKind::use, name_of(fs), fs.line_no, fs.brace_depth, d);
}

void RecordingSink::close_body() {
  record_.add_close();
  if (body_start_ == kNoBody) return;
  const uint32_t index = prep_.finish(record_);
  record_.events[body_start_].slot = index;
  ScanRecord::Event& e = record_.events.back();
  e.ahead = ScanRecord::kBodyEnd;
  e.slot = index;
  body_start_ = kNoBody;
  held_.clear();
}

void RecordingSink::include(std::string_view rest, const FileScan& fs) {
  // The header may define or close functions of its own.
  if (body_start_ != kNoBody) drop_body();
  scan_header_ahead(options_, words_, scan_, ahead_, record_.add_include(rest, scan_.decl, fs));
}

void RecordingSink::finish() {
  finish_part();
  list_stage_events(record_, ahead_.for_stage);
}

void RecordingSink::finish_part() {
  if (body_start_ != kNoBody) drop_body();
}

void list_stage_events(ScanRecord& record, bool for_stage) {
  // With a global stage each side goes through its own events only;
  // without one, the run goes through them all.
  record.run_events.clear();
  record.stage_events.clear();
  record.run_indexed = false;
  if (!for_stage) return;
  const std::vector<ScanRecord::Event>& events = record.events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const ScanRecord::Event& e = events[i];
    const bool staged = staged_event(e);
    if (!staged) record.run_events.push_back(static_cast<uint32_t>(i));
    if (staged || e.ahead == ScanRecord::kBodyStart || e.ahead == ScanRecord::kBodyEnd)
      record.stage_events.push_back(static_cast<uint32_t>(i));
  }
  record.run_indexed = true;
}

void begin_replay(SymbolStore& store, ReplayCursor& c, const ScanRecord& record) {
  // Where each name of the record sits in the big trees, kept for its later
  // events; a header's record applied from inside this one stacks its own
  // above these.
  std::vector<NameHints>& hints = store.record_hints;
  c = ReplayCursor{.record = &record, .hints_base = hints.size()};
  hints.resize(c.hints_base + record.name_list.size());
}

void end_replay(SymbolStore& store, const ReplayCursor& c) { store.record_hints.resize(c.hints_base); }

bool replay_holds_after_include(ApplyingSink& sink, const ReplayCursor& c) {
  const ScanRecord::IncludePoint& at = c.record->includes[c.next_include - 1];
  if (holds_after_header(at.decl, sink.scan().decl, at.scan.continued != 0)) return true;
  // The rest of the file meets another state than the scan ahead did.
  ++sink.targets().ahead_counts.resumed;
  return false;
}

namespace {

// The events of the cursor's record not yet handed to the global stage,
// from `from` on. The module holds for the whole call of replay_events: an
// include line that changes it ends the call.
class StagedEvents {
 public:
  StagedEvents(GlobalStage* stage, ReplayCursor& c, int module)
      : stage_(stage), c_(c), module_(module), from_(c.next_event) {}
  ~StagedEvents() { hand(c_.next_event); }
  StagedEvents(const StagedEvents&) = delete;
  StagedEvents& operator=(const StagedEvents&) = delete;

  bool on() const { return stage_ != nullptr; }
  GlobalStage& stage() { return *stage_; }
  // The events before to. Where the record lists the stage's events apart
  // and none lies among them, no piece goes: the run, which hands one at
  // each use that reaches the global tree, would otherwise wait for the
  // stage to go through pieces with nothing in them.
  void hand(std::size_t to) {
    if (stage_ == nullptr || to == from_) return;
    const ScanRecord& r = *c_.record;
    if (r.run_indexed) {
      const auto next = std::lower_bound(r.stage_events.begin(), r.stage_events.end(), from_);
      if (next == r.stage_events.end() || *next >= to) {
        from_ = to;
        return;
      }
    }
    stage_->hand(r, from_, to, module_, c_.hints_base, !c_.handed);
    c_.handed = true;
    from_ = to;
  }
  // A piece every so many events before the current one, so that the
  // stage need not wait for the end of a long record.
  void hand_some() {
    if (c_.next_event - 1 - from_ >= kPieceEvents) hand(c_.next_event - 1);
  }

 private:
  static constexpr std::size_t kPieceEvents = 256;
  GlobalStage* stage_;
  ReplayCursor& c_;
  int module_;
  std::size_t from_;
};

}  // namespace

ReplayStop replay_events(ApplyingSink& sink, ReplayCursor& c) {
  const ScanRecord& record = *c.record;
  const ApplyTargets& t = sink.targets();
  DeclState& d = sink.scan().decl;
  SymbolStore& store = t.symbols;
  std::vector<NameHints>& hints = store.record_hints;
  const std::size_t base = c.hints_base;
  StagedEvents staged(sink.stage(), c, t.modules.cur_module);
  // With a stage, the run goes through the events it applies itself, in
  // order, where the record has them apart.
  const bool by_index = staged.on() && record.run_indexed;
  const uint32_t* order = by_index ? record.run_events.data() : nullptr;
  const std::size_t count = by_index ? record.run_events.size() : record.events.size();
  std::size_t& next = by_index ? c.next_run : c.next_event;
  const BigTrees trees = staged.on() ? BigTrees::func : BigTrees::both;
  PrefetchWindow window(record, trees, order, count, next);
  while (next < count) {
    window.ahead(store, hints.data() + base, next);
    const std::size_t at = by_index ? order[next] : next;
    ++next;
    c.next_event = at + 1;
    const ScanRecord::Event& e = record.events[at];
    if (staged.on()) {
      // What the stage does, and what waits until it has done all before:
      // a use that reaches the global tree in a body the run applies whole,
      // a body the run closes. A close noted goes with the next piece.
      staged.hand_some();
      if (staged_event(e)) continue;
      if (e.op == ScanRecord::kClose && e.ahead == ScanRecord::kBodyEnd) {
        staged.stage().note_close(store.cur_func);
        if (store.cur_func != nullptr) release_details(store, *store.cur_func);
        continue;
      }
      if ((e.op == ScanRecord::kSymbol && e.ahead == ScanRecord::kPlain && e.kind == SymbolKind::use &&
           use_reaches_globals(store, e.decl, record.name_of(e), record.hash_of(e), e.depth)) ||
          e.op == ScanRecord::kClose) {
        staged.hand(c.next_event - 1);
        staged.stage().settle();
      }
    }
    switch (e.op) {
      case ScanRecord::kSymbol:
      case ScanRecord::kGlobal: {
        const NameHint name{record.name_of(e), record.hash_of(e), &hints[base + e.name], Name()};
        switch (e.ahead) {
          case ScanRecord::kGlobalUse:
            sink.apply_global_use(name, e.line, e.decl, e.use, store.ahead_types[e.slot]);
            break;
          case ScanRecord::kCallee:
            sink.apply_callee(name, e.line, e.decl);
            break;
          default:
            if (e.op == ScanRecord::kSymbol)
              sink.apply_symbol(e.kind, name, e.line, e.depth, e.decl);
            else
              sink.apply_global(name, e.line, e.decl);
            if (e.ahead == ScanRecord::kBodyStart) {
              ++t.ahead_counts.bodies;
              if (!staged.on()) store.ahead_types.assign(record.prepared.records[e.slot].slots, 0);
            }
            break;
        }
        break;
      }
      case ScanRecord::kClose:
        if (e.ahead == ScanRecord::kBodyEnd)
          sink.apply_prepared_close(record.prepared, e.slot, store.ahead_types.data());
        else
          sink.close_body();
        break;
      case ScanRecord::kWindowProc:
        sink.window_proc(record.name_of(e));
        break;
      case ScanRecord::kInclude: {
        const ScanRecord::IncludePoint& at = record.includes[c.next_include++];
        d = at.decl;
        sink.follow_include(at.rest, at.header.get());
        if (sink.scan().header.pending) return ReplayStop::header;
        if (!replay_holds_after_include(sink, c)) return ReplayStop::diverged;
        break;
      }
    }
  }
  // The stage is handed the events after the last of the run's.
  c.next_event = record.events.size();
  d = record.end;
  return ReplayStop::end;
}

}  // namespace vorn
