#include "driver/ahead_job.h"

#include <atomic>
#include <new>

#include "driver/ahead_window.h"
#include "driver/part_crew.h"
#include "platform/text_file.h"
#include "scanner/include_follow.h"
#include "scanner/include_stack.h"
#include "scanner/text_parts.h"

namespace vorn {

namespace {

// A worker's cached word answers are dropped beyond this many names.
constexpr std::size_t kWorkerCacheLimit = std::size_t{1} << 12;
constexpr std::size_t kWorkerCacheRelease = std::size_t{1} << 16;
// A spare job keeps buffers up to this size.
constexpr std::size_t kSpareBuffer = std::size_t{1} << 13;

// A worker's room holds buffers up to this size each, and this much in
// all: the files that need them are the few generated tables of
// definitions, mostly one after the other in the list.
constexpr std::size_t kRoomBuffer = std::size_t{8} << 20;
constexpr std::size_t kRoomBytes = std::size_t{8} << 20;
// A file takes a buffer from the room only where it is not much larger than
// its text (the record's buffers come to less than the text each): the
// budget counts what a record holds, small files included.
constexpr std::size_t kRoomPerText = 2;
// A room no file took from in this many scans is freed: a large file does
// not keep its room for the rest of the run.
constexpr uint32_t kRoomIdleScans = 16;

template <class Buffer>
std::size_t capacity_bytes(const Buffer& b) {
  return b.capacity() * sizeof b[0];
}

template <class Buffer>
void trim(Buffer& b) {
  if (capacity_bytes(b) > kSpareBuffer)
    Buffer().swap(b);
  else
    b.clear();
}

// The room's buffers, one by one beside the record's, as f(record's, room's).
template <class F>
void each_buffer(ScanRecord& r, ScanRecord& room, F f) {
  f(r.events, room.events);
  f(r.name_list, room.name_list);
  f(r.names, room.names);
  f(r.name_slots, room.name_slots);
  f(r.prepared.text, room.prepared.text);
  f(r.prepared.holes, room.prepared.holes);
  f(r.prepared.records, room.prepared.records);
  f(r.run_events, room.run_events);
  f(r.stage_events, room.stage_events);
}

std::size_t room_bytes(ScanRecord& room) {
  std::size_t n = 0;
  each_buffer(room, room, [&n](auto& b, auto&) { n += capacity_bytes(b); });
  return n;
}

// A large buffer of a record given back goes to the room where it is larger
// than the one there and the room stays within its cap; whatever is left
// in the record is trimmed.
void keep_in_room(ScanRecord& r, ScanRecord& room) {
  std::size_t held = room_bytes(room);
  each_buffer(r, room, [&held](auto& b, auto& kept) {
    const std::size_t bytes = capacity_bytes(b);
    const std::size_t there = capacity_bytes(kept);
    if (bytes > kSpareBuffer && bytes <= kRoomBuffer && bytes > there && held - there + bytes <= kRoomBytes) {
      b.clear();
      b.swap(kept);
      held = held - there + bytes;
    }
    trim(b);
  });
}

// A record about to be made for a text of that size takes the room's
// larger buffers that suit it, empty; the room keeps the record's small ones
// until it is given back. False if it took none.
bool take_room(ScanRecord& r, ScanRecord& room, std::size_t text) {
  bool took = false;
  each_buffer(r, room, [&took, text](auto& b, auto& kept) {
    if (kept.capacity() <= b.capacity() || capacity_bytes(kept) > kRoomPerText * text) return;
    b.swap(kept);
    b.clear();
    kept.clear();
    took = true;
  });
  return took;
}

// A file this large is scanned in parts where helpers are free, each part
// this large at least: a part's scan costs a helper's wake and the join of
// its record, next to nothing beside a millisecond's scan.
constexpr std::size_t kPartedFrom = std::size_t{2} << 20;
constexpr std::size_t kPartBytes = std::size_t{1} << 20;

// Its table is kept: it fills up again with the next files. One that grew
// for a large file (a generated table of definitions, names by the hundred
// thousand) gives back its memory.
void trim_cache(WordState& words) {
  if (words.cache.size() > kWorkerCacheRelease)
    words.cache.release();
  else if (words.cache.size() > kWorkerCacheLimit)
    words.cache.clear(4 * kWorkerCacheLimit);
}

// The helpers of a file, back to the crew however the scan ends.
class HelpersBack {
 public:
  HelpersBack(PartCrew& crew, std::vector<std::unique_ptr<PartHelper>>& helpers) : crew_(crew), helpers_(helpers) {}
  ~HelpersBack() { crew_.give(helpers_); }
  HelpersBack(const HelpersBack&) = delete;
  HelpersBack& operator=(const HelpersBack&) = delete;

 private:
  PartCrew& crew_;
  std::vector<std::unique_ptr<PartHelper>>& helpers_;
};

// The scan of a large text in parts, the worker's and its helpers', into
// the job's record; false where it is not cut (no helper free, no cut
// found), the record untouched.
bool scan_in_parts(AheadWorker& ctx, AheadJob& job, const DeclState& start, const AheadScan& ahead) {
  const std::string_view text(job.text.data(), job.text.size());
  if (ctx.crew == nullptr || text.size() < kPartedFrom) return false;
  std::vector<std::unique_ptr<PartHelper>> helpers = ctx.crew->take(text.size() / kPartBytes - 1, ctx.words, ctx.scan);
  HelpersBack back(*ctx.crew, helpers);
  if (helpers.empty()) return false;
  const std::vector<std::size_t> cuts = find_cuts(text, helpers.size() + 1);
  if (cuts.empty()) return false;
  PartedScan parted(text, cuts, start, job.record);
  std::vector<PartTools> tools;
  tools.reserve(parted.parts());
  tools.push_back(PartTools{ctx.options, ctx.words, ctx.scan, ahead});
  for (std::size_t i = 1; i < parted.parts(); ++i) {
    PartHelper& h = *helpers[i - 1];
    tools.push_back(PartTools{ctx.options, h.words, h.scan,
                              AheadScan{ahead.search_paths, ahead.source_dir, ahead.header_hints, ahead.order,
                                        ahead.pass, h.prep, ahead.for_stage}});
  }
  // Any thread scans any part, each with the part's tools: a helper that
  // gets no thread leaves its part to the others.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> short_of_memory{false};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < parted.parts();) {
      try {
        parted.scan(i, tools[i]);
      } catch (const std::bad_alloc&) {
        short_of_memory = true;
      }
    }
  };
  for (std::size_t i = 1; i < parted.parts(); ++i)
    if (!helpers[i - 1]->thread.start(work)) break;
  work();
  for (auto& h : helpers) h->thread.join();
  if (short_of_memory) throw std::bad_alloc();
  parted.join();
  // A helper's names are those of large tables, seldom met again.
  for (auto& h : helpers) h->words.cache.release();
  return true;
}

// What a record holds in memory. Headers read ahead nest at most
// kAheadHeaderDepth deep, and so does this.
std::size_t record_bytes(const ScanRecord& r) {
  std::size_t n = bytes_of(r.events) + bytes_of(r.name_list) + r.names.capacity() + bytes_of(r.name_slots) +
                  bytes_of(r.includes) + r.prepared.text.capacity() + bytes_of(r.prepared.holes) +
                  bytes_of(r.prepared.records) + bytes_of(r.run_events) + bytes_of(r.stage_events);
  for (const ScanRecord::IncludePoint& at : r.includes) {
    n += at.rest.capacity() + at.scan.line_buf.capacity() + at.scan.ident_buf.capacity();
    if (at.header == nullptr) continue;
    n += sizeof(HeaderAhead) + bytes_of(at.header->text);
    if (at.header->record != nullptr) n += sizeof(ScanRecord) + record_bytes(*at.header->record);
  }
  return n;
}

}  // namespace

void reset_job(AheadJob& job, ScanRecord* room) {
  job.read = job.opened = job.scanned = job.done = false;
  job.file.close();
  trim(job.text);
  ScanRecord& r = job.record;
  if (room != nullptr) {
    keep_in_room(r, *room);
  } else {
    each_buffer(r, r, [](auto& b, auto&) { trim(b); });
  }
  r.includes.clear();
  r.run_indexed = false;
  r.start = DeclState{};
  r.end = DeclState{};
  job.passes = 0;
  job.held = 0;
  job.passed = false;
  job.big = 0;
}

void scan_text(AheadWorker& ctx, AheadJob& job, const DeclState& start) {
  ScanRecord& r = job.record;
  r.clear();
  if (take_room(r, ctx.room, job.text.size())) {
    ctx.room_idle = 0;
  } else if (++ctx.room_idle > kRoomIdleScans) {
    ctx.room = ScanRecord();
    ctx.room_idle = 0;
  }
  // A file too large for the budget is a generated table, whose record
  // would otherwise grow through each size from a megabyte on, each one
  // mapped afresh and copied: its buffers start near what such tables
  // need. Room not written to is never faulted in.
  const std::size_t text = job.text.size();
  if (text > kAheadBigFile) {
    r.events.reserve(text / 3 / sizeof(ScanRecord::Event));
    r.name_list.reserve(text / 6 / sizeof(ScanRecord::NameEntry));
    r.names.reserve(text / 2);
  }
  // Headers are searched from the specification's directory first.
  const AheadScan ahead{ctx.search_paths, job.item.dir, ctx.header_hints, job.order, job.passes++, ctx.prep,
                        ctx.for_stage};
  if (!scan_in_parts(ctx, job, start, ahead)) {
    r.start = start;
    ctx.scan.decl = start;
    RecordingSink sink(r, ctx.options, ctx.words, ctx.scan, ahead);
    Scanner scanner{ctx.options, ctx.words, ctx.scan, sink};
    scan_file(scanner, std::string_view(job.text.data(), job.text.size()));
    r.end = ctx.scan.decl;
    sink.finish();
  }
  job.scanned = true;
  trim_cache(ctx.words);
}

bool locate_job(AheadWorker& ctx, AheadJob& job, std::size_t& size) {
  // Located before (the run looked at its size and left it): as it was.
  if (job.file.is_open()) {
    size = job.file.size();
    return true;
  }
  if (!job.item.resolved) {
    // A name given alone is mostly in the specification's own directory,
    // the first place a search looks: opened there, it needs no search
    // (a look-up of its name) before the open. Where it does not open, the
    // search decides, as it would have.
    std::string path = job.item.dir + job.item.name;
    if (job.file.open(path)) {
      job.item.path = std::move(path);
      job.item.found = true;
      job.item.resolved = true;
    } else {
      SourceFeed::resolve(job.item, ctx.search_paths);
    }
  }
  if (!job.item.found || (!job.file.is_open() && !job.file.open(job.item.path))) return false;
  if (job.file.size() > kAheadFileLimit) {
    job.file.close();
    return false;
  }
  size = job.file.size();
  return true;
}

void scan_job(AheadWorker& ctx, AheadJob& job) {
  job.read = true;
  if (job.file.is_open()) {
    job.file.read(job.text);
    job.opened = true;
  } else {
    job.opened = read_text_file(job.item.path, job.text);
  }
  if (!job.opened) return;
  // Most files begin in the state the one before them left, and that is
  // mostly the state nothing has touched.
  scan_text(ctx, job, DeclState{});
}

std::size_t bytes_of(const AheadJob& job) { return bytes_of(job.text) + record_bytes(job.record); }

void drop_job(AheadJob& job) {
  job.read = job.opened = job.scanned = false;
  job.file.close();
  TextBuffer().swap(job.text);
  job.record = ScanRecord();
}

}  // namespace vorn
