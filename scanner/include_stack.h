// A module and the headers it includes, scanned one file at a time on an
// explicit stack: an include line whose header is to be scanned stops its
// file's scan, the header's scan goes on top, and once it is through the
// file below resumes after the include line. Nesting costs heap, not the C
// stack, so its bound (kMaxIncludeDepth) holds under any stack limit.
#pragma once

#include <string_view>

namespace vorn {

struct Scanner;
struct ScanRecord;

// Scans text as the file whose module entry is current, with the headers
// it includes.
void scan_file(Scanner& scanner, std::string_view text);

// Applies a record made by a scan ahead of the current file, with the
// headers it includes, to the scanner's sink (an ApplyingSink); where a
// header leaves the declaration state other than the scan ahead assumed,
// the rest of the file is scanned instead.
void replay_scan(Scanner& scanner, const ScanRecord& record);

}  // namespace vorn
