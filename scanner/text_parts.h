// A large text scanned in parts, each part from the state a file starts in,
// and their records joined into the record a scan of the whole text makes,
// but that a name met in two parts is listed twice.
//
// The generated tables of definitions, a third of a kernel tree's text, are
// `#define` lines and comments from top to bottom: at nearly every line
// start the scanner is in the state it starts a file in. A part's scan
// assumes that state at its first line; the cut is proved once the part
// before is through, by the state that part left there. Where it differs,
// the part before goes on over the lines of the next, and the next part's
// scan is not used: the record is always the whole scan's.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "scanner/decl_state.h"
#include "scanner/scan_record.h"

namespace vorn {

struct ScanState;
struct WordState;

// What the scan of one part uses: a thread's words and scanner state, and
// where its headers are searched and its bodies prepared (ahead.prep). They
// stay the part's until the join, one part each: a part the next one's
// proof fails goes on with them.
struct PartTools {
  ScanOptions options;
  WordState& words;
  ScanState& scan;
  AheadScan ahead;
};

// Up to parts - 1 line starts that cut the text into parts of near equal
// size, increasing: each where a line begins with '#' and the line before
// ends in no backslash. None for a text with a NUL, whose lines are read
// apart. A cut in a comment or a declaration costs a scan again, no more.
std::vector<std::size_t> find_cuts(std::string_view text, std::size_t parts);

class PartedScan {
 public:
  // The text (which outlives this, and has no NUL) cut at cuts, each part
  // to be scanned from start; the first part's record is first, the
  // others' their own.
  PartedScan(std::string_view text, const std::vector<std::size_t>& cuts, const DeclState& start, ScanRecord& first);
  ~PartedScan();
  PartedScan(const PartedScan&) = delete;
  PartedScan& operator=(const PartedScan&) = delete;

  std::size_t parts() const { return parts_.size(); }
  // Scans part i with tools, each part on its own tools; any thread.
  void scan(std::size_t i, const PartTools& tools);
  // Once every part is scanned, on one thread: proves the cuts in order,
  // goes on over a part whose cut fails, and joins the records into the
  // first part's, which ends as the record of the whole scan (its events
  // listed for a stage as the tools' ahead.for_stage says). The number of
  // cuts that held.
  std::size_t join();

 private:
  struct Part;
  bool holds(const Part& before, const Part& after) const;
  void resume(Part& p, std::size_t stop);

  std::string_view text_;
  DeclState start_;
  std::vector<std::unique_ptr<Part>> parts_;
};

}  // namespace vorn
