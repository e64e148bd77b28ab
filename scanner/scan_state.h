// Scanner state that lives for the whole run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scanner/decl_state.h"
#include "scanner/scan_settings.h"

namespace vorn {

constexpr int kTypeTableSize = 200;

struct ScanState {
  ScanSettings settings;
  DeclState decl;
  // Type names by index: 20 built in, then typedef names and tags.
  std::vector<std::string> type_table;
  int type_count = 0;
  // Window procedure names, in order of capture, duplicates kept.
  std::vector<std::string> proc_list;
  int include_depth = 0;

  ScanState();
};

// The type name printed for an index; an index without entry is "unknown".
std::string_view type_name(const ScanState& scan, int index);

}  // namespace vorn
