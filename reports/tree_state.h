// State of the call tree walk, shared by all roots of a run.
#pragma once

#include <string>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "symbols/name_index.h"

namespace vorn {

constexpr int kTreePathMax = 40;
constexpr int kTreeLevels = 100;

struct TreeState {
  int tree_depth = 0;
  int path_length = 0;  // the functions being listed
  bool tree_line_done = false;
  // The bar flags of levels 1, 2, ... kept as they print ("| " while the
  // level has a later sibling to come, two blanks otherwise), so that a
  // line's bars go out in one piece; then blanks enough to be copied in
  // pieces of a fixed size.
  static constexpr std::size_t kBarPad = 48;
  std::string tree_bar_flags = std::string(2 * kTreeLevels + kBarPad, ' ');

  // Asked for by the tree options: levels listed below a root (0: no
  // limit), and whether a function is listed at its first place only; then
  // the functions whose callees were listed so far.
  long depth_limit = 0;
  bool once = false;
  std::unordered_set<const struct FuncNode*> listed;
};

}  // namespace vorn
