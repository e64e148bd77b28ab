// State of the call tree walk, shared by all roots of a run.
#pragma once

#include <string>
#include <cstdint>
#include <vector>

#include "symbols/name_index.h"

namespace vorn {

constexpr int kTreePathMax = 40;
constexpr int kTreeLevels = 100;

struct TreeState {
  int tree_depth = 0;
  int tree_bar_flags[kTreeLevels] = {};
  std::vector<const Name*> tree_path;  // names of the functions being listed
  int tree_line_done = 0;
  // The bars of levels 1, 2, ... as printed ("| " or two blanks each), kept
  // in step with tree_bar_flags so that a line's bars go out in one piece.
  std::string bars = std::string(2 * kTreeLevels, ' ');

  // Callee entries already read, by their position in the work file.
  struct CalleeMemo {
    int64_t at = -1;
    int64_t end = 0;
    const struct func_node* callee = nullptr;
  };
  static constexpr std::size_t kCalleeMemo = 4096;
  std::vector<CalleeMemo> callee_memo = std::vector<CalleeMemo>(kCalleeMemo);
};

}  // namespace vorn
