#include "scanner/text_parts.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/malloc_arenas.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"

namespace vorn {

namespace {

constexpr std::size_t kNoStop = SourceStream::kNoStop;

// A part's own record starts near what a table of definitions needs, and
// at no less than the allocator maps apart (a page over its threshold): its
// buffers go back whole once joined, where those it grew through would stay
// behind in the helper's arena, free but resident. Room not written to is
// never faulted in.
constexpr std::size_t kMappedApart = kMappedApartBytes + 4096;

template <class Buffer>
void reserve_mapped(Buffer& b, std::size_t bytes) {
  b.reserve(std::max(bytes, kMappedApart) / sizeof b[0]);
}

// Whether the line that ends just before p (a line start) ends in a
// backslash.
bool continued_before(std::string_view text, std::size_t p) {
  std::size_t n = p;
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
  return n > 0 && text[n - 1] == '\\';
}

// The state the next line is scanned in, as far as a scan of a file in
// state start reads it at its first line: nothing open, nothing pending.
bool plain_line_state(const FileScan& f) {
  return f.continued == 0 && !f.in_comment && f.quote_char == 0 && !f.in_function && f.brace_depth == 0 &&
         !f.wndproc_pending && !f.comment_continues && !f.extern_c_pending && !f.typedef_named &&
         f.paren_level == 0 && f.extern_c_depths.empty() && f.conditionals.groups.empty() &&
         f.conditionals.untracked == 0 && f.conditionals.skipped_nesting == 0;
}

// The directive state is cleared before a line that continues none.
bool same_but_directive(DeclState a, const DeclState& b) {
  a.in_directive = b.in_directive;
  return a == b;
}

bool names_event(const ScanRecord::Event& e) {
  return e.op == ScanRecord::kSymbol || e.op == ScanRecord::kGlobal || e.op == ScanRecord::kWindowProc;
}

// The events, names, include points and bodies of from after those of
// into, as one scan would have recorded them on; but the names of from
// follow those of into as they stand, a name of both listed twice. A name's
// place in the list is only where the run keeps what it found of the name
// in its trees: the second place costs the run one more search of them,
// where looking each name up here (most of a table's are new) cost as much
// as the scan of the part.
void append_record(ScanRecord& into, ScanRecord& from) {
  const auto names = static_cast<uint32_t>(into.name_list.size());
  const auto text = static_cast<uint32_t>(into.names.size());
  into.names += from.names;
  into.name_list.reserve(into.name_list.size() + from.name_list.size());
  for (ScanRecord::NameEntry n : from.name_list) {
    n.at += text;
    into.name_list.push_back(n);
  }
  const auto bodies = static_cast<uint32_t>(into.prepared.records.size());
  into.events.reserve(into.events.size() + from.events.size());
  for (ScanRecord::Event e : from.events) {
    if (names_event(e)) e.name += names;
    if (e.ahead == ScanRecord::kBodyStart || e.ahead == ScanRecord::kBodyEnd) e.slot += bodies;
    into.events.push_back(e);
  }
  for (ScanRecord::IncludePoint& at : from.includes) into.includes.push_back(std::move(at));
  PreparedRecords& p = into.prepared;
  const auto body_text = static_cast<uint32_t>(p.text.size());
  const auto holes = static_cast<uint32_t>(p.holes.size());
  p.text += from.prepared.text;
  for (PreparedRecords::Hole h : from.prepared.holes) {
    h.at += body_text;
    p.holes.push_back(h);
  }
  for (PreparedRecords::Record r : from.prepared.records) {
    r.text_begin += body_text;
    r.text_end += body_text;
    r.hole_begin += holes;
    r.hole_end += holes;
    p.records.push_back(r);
  }
}

}  // namespace

std::vector<std::size_t> find_cuts(std::string_view text, std::size_t parts) {
  std::vector<std::size_t> cuts;
  if (parts < 2 || std::memchr(text.data(), '\0', text.size()) != nullptr) return cuts;
  std::size_t from = 0;
  for (std::size_t i = 1; i < parts; ++i) {
    // The line start at the target itself is the first one looked at.
    std::size_t p = std::max(from, text.size() / parts * i);
    if (p > 0) --p;
    for (;;) {
      const void* hit = std::memchr(text.data() + p, '\n', text.size() - p);
      if (hit == nullptr) return cuts;
      p = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) + 1;
      if (p < text.size() && text[p] == '#' && !continued_before(text, p)) break;
    }
    cuts.push_back(p);
    from = p + 1;
  }
  return cuts;
}

struct PartedScan::Part {
  std::size_t from = 0;
  std::size_t to = kNoStop;  // the next part's first line; none for the last
  int lines_before = 0;      // the line number of the line before from
  ScanRecord own;
  ScanRecord* record = &own;
  std::optional<PartTools> tools;
  std::optional<FileScan> fs;
  std::unique_ptr<RecordingSink> sink;
  std::optional<Scanner> scanner;
  int types = 0;  // the type names its tools knew at its start
  DeclState end;  // the state at its stop
};

PartedScan::PartedScan(std::string_view text, const std::vector<std::size_t>& cuts, const DeclState& start,
                       ScanRecord& first)
    : text_(text), start_(start) {
  std::size_t from = 0;
  int lines = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    auto& p = parts_.emplace_back(std::make_unique<Part>());
    p->from = from;
    p->lines_before = lines;
    if (i < cuts.size()) {
      p->to = cuts[i];
      lines += static_cast<int>(std::count(text.data() + from, text.data() + cuts[i], '\n'));
      from = cuts[i];
    }
  }
  parts_.front()->record = &first;
}

PartedScan::~PartedScan() = default;

void PartedScan::scan(std::size_t i, const PartTools& tools) {
  Part& p = *parts_[i];
  p.tools.emplace(tools);
  PartTools& t = *p.tools;
  if (p.record == &p.own) {
    const std::size_t len = (p.to == kNoStop ? text_.size() : p.to) - p.from;
    reserve_mapped(p.own.events, len / 3);
    reserve_mapped(p.own.name_list, len / 6);
    reserve_mapped(p.own.names, len / 2);
    reserve_mapped(p.own.name_slots, 0);
  }
  p.record->start = start_;
  t.scan.decl = start_;
  p.types = t.scan.type_count();
  // The text has no NUL (find_cuts cuts no text that has one): not
  // searched for one again, part after part.
  p.fs.emplace(std::string_view());
  p.fs->stream.data = text_.data();
  p.fs->stream.size = text_.size();
  p.fs->stream.first_nul = text_.size();
  p.fs->stream.pos = p.from;
  p.fs->stream.stop = p.to;
  p.fs->line_no = p.lines_before;
  p.sink = std::make_unique<RecordingSink>(*p.record, t.options, t.words, t.scan, t.ahead);
  p.scanner.emplace(Scanner{t.options, t.words, t.scan, *p.sink});
  scan_lines(*p.scanner, *p.fs);
  p.end = t.scan.decl;
}

bool PartedScan::holds(const Part& before, const Part& after) const {
  // A type name the part before added would have changed how the next one
  // scans, from the first use of it on.
  const FileScan& f = *before.fs;
  return f.stream.pos == after.from && f.line_no == after.lines_before && plain_line_state(f) &&
         !before.sink->body_open() && same_but_directive(before.end, start_) &&
         before.tools->scan.type_count() == before.types;
}

void PartedScan::resume(Part& p, std::size_t stop) {
  PartTools& t = *p.tools;
  t.scan.decl = p.end;
  p.fs->stream.stop = stop;
  scan_lines(*p.scanner, *p.fs);
  p.end = t.scan.decl;
}

std::size_t PartedScan::join() {
  // The parts whose records stand, in order: each the scan of its own
  // lines and of those of the parts after it whose cuts failed.
  std::vector<Part*> kept{parts_.front().get()};
  std::size_t held = 0;
  for (std::size_t i = 1; i < parts_.size(); ++i) {
    Part& next = *parts_[i];
    if (holds(*kept.back(), next)) {
      kept.push_back(&next);
      ++held;
      continue;
    }
    // The part before scans these lines itself, from the state it is in.
    resume(*kept.back(), next.to);
    next.sink.reset();
    next.own = ScanRecord();
  }
  ScanRecord& into = *parts_.front()->record;
  for (Part* p : kept) p->sink->finish_part();
  for (std::size_t k = 1; k < kept.size(); ++k) {
    append_record(into, *kept[k]->record);
    kept[k]->sink.reset();
    kept[k]->own = ScanRecord();
  }
  // Its table of names is made again should a name be looked up in it.
  if (kept.size() > 1) into.name_slots.clear();
  // Copies of a part's scan at its include lines go on to the end of the
  // text, should the run scan the rest of the file from one.
  for (ScanRecord::IncludePoint& at : into.includes) at.scan.stream.stop = kNoStop;
  into.end = kept.back()->end;
  list_stage_events(into, parts_.front()->tools->ahead.for_stage);
  return held;
}

}  // namespace vorn
