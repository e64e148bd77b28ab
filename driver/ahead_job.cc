#include "driver/ahead_job.h"

#include "driver/ahead_window.h"
#include "platform/text_file.h"
#include "scanner/include_follow.h"
#include "scanner/include_stack.h"

namespace vorn {

namespace {

// A worker's cached word answers are dropped beyond this many names.
constexpr std::size_t kWorkerCacheLimit = std::size_t{1} << 12;
constexpr std::size_t kWorkerCacheRelease = std::size_t{1} << 16;
// A spare job keeps buffers up to this size.
constexpr std::size_t kSpareBuffer = std::size_t{1} << 13;

template <class Buffer>
void trim(Buffer& b) {
  if (b.capacity() * sizeof b[0] > kSpareBuffer)
    Buffer().swap(b);
  else
    b.clear();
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

void reset_job(AheadJob& job) {
  job.read = job.opened = job.scanned = job.done = false;
  job.file.close();
  trim(job.text);
  ScanRecord& r = job.record;
  trim(r.events);
  trim(r.name_list);
  trim(r.names);
  trim(r.name_slots);
  r.includes.clear();
  trim(r.prepared.text);
  trim(r.prepared.holes);
  trim(r.prepared.records);
  trim(r.run_events);
  trim(r.stage_events);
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
  // Headers are searched from the specification's directory first.
  const AheadScan ahead{ctx.search_paths, job.item.dir, ctx.header_hints, job.order, job.passes++, ctx.prep,
                        ctx.for_stage};
  r.start = start;
  ctx.scan.decl = start;
  RecordingSink sink(r, ctx.options, ctx.words, ctx.scan, ahead);
  Scanner scanner{ctx.options, ctx.words, ctx.scan, sink};
  scan_file(scanner, std::string_view(job.text.data(), job.text.size()));
  r.end = ctx.scan.decl;
  sink.finish();
  job.scanned = true;
  // Its table is kept: it fills up again with the next files. One that
  // grew for a large file (a generated table of definitions, names by the
  // hundred thousand) gives back its memory.
  if (ctx.words.cache.size() > kWorkerCacheRelease)
    ctx.words.cache.release();
  else if (ctx.words.cache.size() > kWorkerCacheLimit)
    ctx.words.cache.clear(4 * kWorkerCacheLimit);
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
