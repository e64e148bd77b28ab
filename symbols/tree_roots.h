// Where the call tree starts, for every writer of it: main, or in windows
// mode WinMain and the window procedures; every function besides when those
// are missing.
#pragma once

#include <string>
#include <vector>

#include "symbols/symbol_store.h"

namespace vorn {

struct TreeRoots {
  std::vector<const FuncNode*> named;  // in the order they are printed
  bool no_main = false;        // not windows mode, and no main defined
  bool procs_missing = false;  // windows mode, and a window procedure (or all) not defined
  // Every function is then a root too, after the named ones.
  bool all() const { return no_main || procs_missing; }
};

// Only functions with a line of origin count. The table must not be empty.
TreeRoots choose_tree_roots(const FuncTable& functions, bool windows,
                            const std::vector<std::string>& window_procs);

}  // namespace vorn
