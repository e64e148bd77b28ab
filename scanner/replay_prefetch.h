// Asking for the memory of the names a few events ahead, while a record
// is applied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scanner/scan_record.h"
#include "symbols/symbol_store.h"

namespace vorn {

// Events are applied one after the other, and most of them wait for
// memory no event before touched: a name's slot in a big tree, the record
// there, its newest reference. The record says which names come next, so
// those loads are asked for a few events ahead and overlap: first the
// record where the hints know it, else the tree's slot; then the record's
// newest reference, or the record the slot names.
inline constexpr std::size_t kFarAhead = 8;
inline constexpr std::size_t kNearAhead = 4;
// Farther still, what those prefetches read first: the event (written on
// another thread, often long before) and then its name's entry, with the
// hash and the hint.
inline constexpr std::size_t kEventAhead = 16;
inline constexpr std::size_t kNameAhead = 12;

enum class BigTree : uint8_t { none, global, func };

// The big tree an event looks its name up in first; none for a name looked
// up among a body's own names first, or by a part of it.
inline BigTree tree_of(const ScanRecord::Event& e) {
  if (e.op == ScanRecord::kGlobal) return BigTree::global;
  if (e.op != ScanRecord::kSymbol) return BigTree::none;
  if (e.ahead == ScanRecord::kGlobalUse) return e.decl.member_len == 0 ? BigTree::global : BigTree::none;
  if (e.ahead == ScanRecord::kCallee || e.kind != SymbolKind::use) return BigTree::func;
  return BigTree::none;
}

// The trees a thread applies: both, or its half where the global stage
// applies the global tree.
enum class BigTrees : uint8_t { both, global, func };

inline BigTree in_trees(BigTree tree, BigTrees trees) {
  if (trees == BigTrees::both || tree == BigTree::none) return tree;
  return (tree == BigTree::global) == (trees == BigTrees::global) ? tree : BigTree::none;
}

template <class Node>
[[gnu::always_inline]] inline void prefetch_far(const NameTable<Node>& tree, uint32_t hint, uint64_t hash) {
  if (hint != 0)
    __builtin_prefetch(&tree.at(hint - 1));
  else
    tree.prefetch_slot(hash);
}

// refs: the list of the record the hint names (null without a hint).
template <class Node>
[[gnu::always_inline]] inline void prefetch_near(const NameTable<Node>& tree, const RefList* refs, uint64_t hash) {
  if (refs == nullptr)
    tree.prefetch_record(hash);
  else if (const void* tail = refs->tail())
    __builtin_prefetch(tail);
}

// The events of the global tree, which a stage applies where there is one.
inline bool staged_event(const ScanRecord::Event& e) {
  return e.op == ScanRecord::kGlobal || e.ahead == ScanRecord::kGlobalUse;
}

// Always inlined, as are the helpers: GCC takes a function that does
// nothing but prefetch for one without effect, and drops its calls.
// trees: those this thread applies; another's may change under it. The
// events are taken in order, or those order names (count of them).
[[gnu::always_inline]] inline void prefetch_ahead(const SymbolStore& store, const ScanRecord& record,
                                                  const NameHints* hints, std::size_t next, BigTrees trees,
                                                  const uint32_t* order = nullptr, std::size_t count = 0) {
  const std::vector<ScanRecord::Event>& events = record.events;
  if (order == nullptr) count = events.size();
  const auto event = [&](std::size_t i) -> const ScanRecord::Event& { return events[order ? order[i] : i]; };
  if (next + kEventAhead < count) __builtin_prefetch(&event(next + kEventAhead));
  if (next + kNameAhead < count) {
    const ScanRecord::Event& e = event(next + kNameAhead);
    if (in_trees(tree_of(e), trees) != BigTree::none) {
      __builtin_prefetch(&record.name_list[e.name]);
      __builtin_prefetch(&hints[e.name]);
    }
  }
  if (next + kFarAhead < count) {
    const ScanRecord::Event& e = event(next + kFarAhead);
    switch (in_trees(tree_of(e), trees)) {
      case BigTree::global: prefetch_far(store.global_tree, hints[e.name].global, record.hash_of(e)); break;
      case BigTree::func: prefetch_far(store.func_tree, hints[e.name].func, record.hash_of(e)); break;
      case BigTree::none: break;
    }
  }
  if (next + kNearAhead < count) {
    const ScanRecord::Event& e = event(next + kNearAhead);
    switch (in_trees(tree_of(e), trees)) {
      case BigTree::global: {
        const uint32_t h = hints[e.name].global;
        prefetch_near(store.global_tree, h != 0 ? &store.global_tree.at(h - 1).refs : nullptr, record.hash_of(e));
        break;
      }
      case BigTree::func: {
        const uint32_t h = hints[e.name].func;
        prefetch_near(store.func_tree, h != 0 ? &store.func_tree.at(h - 1).users : nullptr, record.hash_of(e));
        break;
      }
      case BigTree::none:
        break;
    }
  }
}

}  // namespace vorn
