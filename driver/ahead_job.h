// One file scanned ahead of the run (a job) and what a worker holds to scan
// it: the job's buffers, kept for the next file where small, what they hold
// in memory, and the scan of the job's file into its record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/source_feed.h"
#include "platform/text_buffer.h"
#include "platform/text_file.h"
#include "scanner/decl_state.h"
#include "scanner/scan_record.h"
#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"
#include "symbols/symbol_store.h"

namespace vorn {

class HeaderHints;
class PartCrew;

struct AheadJob {
  SourceItem item;
  uint64_t order = 0;    // its place among the files pushed
  uint32_t passes = 0;   // scans of it made
  bool read = false;     // the worker tried to read the file
  bool opened = false;   // and it opened: text holds it
  bool scanned = false;  // record holds its scan
  std::size_t held = 0;  // bytes of text and record counted against the budget
  bool passed = false;   // took its turn for the budget (or needed none)
  std::size_t big = 0;   // bytes of its file held beyond the budget, as too large for it
  TextBuffer text;
  OpenText file;  // opened where a worker found the file, until it is read
  ScanRecord record;
  bool done = false;
};

// What a worker holds: what a scan reads (the options, the words, the
// scanner's state, where headers are searched); no store, no report, no
// work file, no module table.
struct AheadWorker {
  ScanOptions options;
  std::vector<std::string> search_paths;
  WordState words;
  ScanState scan;
  BodyPrep prep;  // for the bodies of its records
  // The large buffers of the records it gave back, for those it makes next
  // (see reset_job): a record that grows past a megabyte would otherwise
  // map fresh memory, and unmap it once through, each time.
  ScanRecord room;
  uint32_t room_idle = 0;  // scans since a record took from it
  HeaderHints* header_hints = nullptr;
  bool for_stage = true;  // the records may be applied with a global stage
  PartCrew* crew = nullptr;  // helpers for the parts of a large file; none: scanned whole
};

template <class T, class A>
std::size_t bytes_of(const std::vector<T, A>& v) {
  return v.capacity() * sizeof(T);
}
// What a job holds in memory: its text and its record.
std::size_t bytes_of(const AheadJob& job);

// Ready for another file, with what it holds in memory kept where small.
// With a room, the record's large buffers go there in place of smaller
// ones, up to a cap, and the rest are freed.
void reset_job(AheadJob& job, ScanRecord* room = nullptr);
// Gives back what a job holds: the run reads and scans its file itself.
void drop_job(AheadJob& job);

// The scan of the job's text, read, from the state start, into its record.
void scan_text(AheadWorker& worker, AheadJob& job, const DeclState& start);
// Whether the job's file is to be read ahead: found, and not too large;
// size is its length. It is left open for scan_job.
bool locate_job(AheadWorker& worker, AheadJob& job, std::size_t& size);
// Reads the job's file and scans it from the state nothing has touched.
void scan_job(AheadWorker& worker, AheadJob& job);

}  // namespace vorn
