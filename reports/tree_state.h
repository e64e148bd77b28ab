// State of the call tree walk, shared by all roots of a run.
#pragma once

#include <string>
#include <vector>

namespace vorn {

constexpr int kTreePathMax = 40;
constexpr int kTreeLevels = 100;

struct TreeState {
  int tree_depth = 0;
  int tree_bar_flags[kTreeLevels] = {};
  std::vector<const std::string*> tree_path;  // names of the functions being listed
  int tree_line_done = 0;
};

}  // namespace vorn
