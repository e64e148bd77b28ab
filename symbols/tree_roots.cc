/*
 * Looks up the entry functions by name, keeps those that are defined and flags what is missing.
 */
#include "symbols/tree_roots.h"

namespace vorn {

namespace {

const FuncNode* defined(const FuncTable& functions, std::string_view name) {
  const FuncNode* f = functions.find(name);
  return f != nullptr && f->origin >= 1 ? f : nullptr;
}

}  // namespace

TreeRoots choose_tree_roots(const FuncTable& functions, bool windows,
                            const std::vector<std::string>& window_procs) {
  TreeRoots r;
  if (windows) {
    if (const FuncNode* f = defined(functions, "WinMain")) r.named.push_back(f);
    // An empty list counts as missing too, so all() is then true; an undefined WinMain alone sets
    // no flag.
    r.procs_missing = window_procs.empty();
    for (const std::string& proc : window_procs) {
      // One undefined procedure sets the flag, but those found stay in named.
      if (const FuncNode* f = defined(functions, proc))
        r.named.push_back(f);
      else
        r.procs_missing = true;
    }
  } else if (const FuncNode* f = defined(functions, "main")) {
    r.named.push_back(f);
  } else {
    r.no_main = true;
  }
  return r;
}

}  // namespace vorn
