// When the work of scanning ahead is used: the rules of the speculation, as
// pure functions, in one place. A scan ahead assumes the declaration state
// a file starts in; its record is applied only where the run meets that
// state, and otherwise the file (or the rest of it) is scanned again.
#pragma once

#include <cstdint>

#include "scanner/decl_state.h"
#include "scanner/scan_state.h"

namespace vorn {

// Files are scanned ahead once the type table is full: from then on no word
// is added, and what a file's scan does depends on nothing but its text,
// the state it starts in and the options. It takes a thread besides the run.
inline bool scan_ahead_possible(int type_count, int workers) {
  return workers > 0 && type_count >= kTypeTableSize;
}

// A record made from the state start applies where the run is in state now.
inline bool record_applies(const DeclState& start, const DeclState& now) { return start == now; }

// Once the header of an include line met in state at_line is through, in
// state after: whether the rest of the record still holds. A header that
// was scanned leaves the directive state cleared; the rest of the include
// line reads no name, so that state is not read again before the next line
// sets it, unless the line is continued.
inline bool holds_after_header(const DeclState& at_line, DeclState after, bool line_continued) {
  if (!line_continued) after.in_directive = at_line.in_directive;
  return after == at_line;
}

// Whether the file scanned second began in another state than the scan of
// the file before it left; a file not scanned assumed nothing.
inline bool starts_apart(bool first_scanned, const DeclState& first_end, bool second_scanned,
                         const DeclState& second_start) {
  return first_scanned && second_scanned && !(first_end == second_start);
}

// What a worker scans again once it is through with a file, while the run
// has not reached it: the file itself, from the state the one before left,
// if that one is through and they start apart; else the file after it,
// from the state this one leaves, if that one is through and apart.
enum class ScanAgain : uint8_t { none, this_file, next_file };
inline ScanAgain scan_again(bool before_through, bool apart_from_before, bool after_through, bool after_apart) {
  if (before_through && apart_from_before) return ScanAgain::this_file;
  if (after_through && after_apart) return ScanAgain::next_file;
  return ScanAgain::none;
}

}  // namespace vorn
