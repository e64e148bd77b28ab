/*
 * Finds functions by name in the store's table, adding an entry when declaration facts are given,
 * and manages their details. A hint that covers the name keeps the entry's index, so later lookups
 * skip the search. One cleared set of details stays in the store for reuse.
 */
#include "symbols/symbol_store.h"

namespace vorn {

FuncNode* new_func_node(const DeclFacts& d, int module, FuncTable& tree, std::string_view name, uint64_t h,
                        const NameHint* hint) {
  FuncNode* f = tree.insert_named(lasting_text(hint, name), name, h);
  f->type = d.cur_type != 0 ? d.cur_type : kTypeInt;
  f->module = module;
  return f;
}

FuncDetails& make_details(SymbolStore& store, FuncNode& f) {
  if (store.spare_details)
    f.details = std::move(store.spare_details);
  else
    f.details = std::make_unique<FuncDetails>();
  return *f.details;
}

void release_details(SymbolStore& store, FuncNode& f) {
  if (!f.details) return;
  f.details->clear();
  // Already cleared, so make_details can hand it out as new; with a spare already held, the reset
  // frees this one.
  if (!store.spare_details) store.spare_details = std::move(f.details);
  f.details.reset();
}

namespace {

// The function of that name; made when absent and d is given.
FuncNode* find_function(SymbolStore& s, std::string_view name, const DeclFacts* d, int module, const NameHint* hint) {
  const bool known = hinted(hint, name);
  // The hint holds index + 1, so entry 0 is kept as 1 and 0 means not known.
  if (known && hint->hints->func != 0) return &s.func_tree.at(hint->hints->func - 1);
  uint64_t h = hash_of(hint, name);
  std::size_t i = s.func_tree.find_index(name, h);
  FuncNode* f = nullptr;
  if (i != FuncTable::kAbsent) {
    f = &s.func_tree.at(i);
  } else if (d != nullptr) {
    f = new_func_node(*d, module, s.func_tree, name, h, hint);
    i = s.func_tree.size() - 1;
  }
  // A miss is not kept, since the function may be added later.
  if (known && f != nullptr) hint->hints->func = static_cast<uint32_t>(i + 1);
  return f;
}

}  // namespace

FuncNode* find_function(SymbolStore& s, std::string_view name) { return find_function(s, name, nullptr, 0, nullptr); }

FuncNode* find_or_make_function_slow(SymbolStore& s, const DeclFacts& d, int module, std::string_view name,
                                     const NameHint* hint) {
  return find_function(s, name, &d, module, hint);
}

}  // namespace vorn
