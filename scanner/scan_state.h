// Scanner state that lives for the whole run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_buffer.h"
#include "scanner/decl_state.h"

namespace vorn {

constexpr int kTypeTableSize = 200;

struct ScanRecord;

// A header the run is to scan next. The include line that names it stops
// the scan of its file there; the file goes on once the header is through.
struct HeaderStart {
  bool pending = false;
  int includer_module = 0;   // current again once the header is through
  const ScanRecord* record = nullptr;  // a scan ahead of it that holds, applied instead
  const TextBuffer* ahead_text = nullptr;  // else the header as a scan ahead read it,
  TextBuffer own_text;                     // or as the run read it
};

struct ScanState {
  DeclState decl;
  // Type names by index: 20 built in, then typedef names and tags.
  std::vector<std::string> type_table;
  int type_count() const { return static_cast<int>(type_table.size()); }
  // Window procedure names, in order of capture, duplicates kept.
  std::vector<std::string> proc_list;
  int include_depth = 0;
  HeaderStart header;

  ScanState();
};

// The type name printed for an index; an index without entry is "unknown".
// Inline: the reports print one for every entry.
inline std::string_view type_name(const ScanState& scan, int index) {
  if (index < 0 || index >= scan.type_count()) return "unknown";
  return scan.type_table[static_cast<std::size_t>(index)];
}

}  // namespace vorn
