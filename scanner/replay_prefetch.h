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
// The events are taken one after the other from next, or those order names
// (count of them); trees: those this thread applies, another's may change
// under it. The tree and the name of each event are read once, when it is
// kNameAhead events ahead, and kept for the prefetches nearer.
class PrefetchWindow {
 public:
  PrefetchWindow(const ScanRecord& record, BigTrees trees, const uint32_t* order, std::size_t count,
                 std::size_t next)
      : record_(record), trees_(trees), order_(order), count_(order == nullptr ? record.events.size() : count) {
    for (std::size_t i = next; i < next + kNameAhead && i < count_; ++i) note(i);
  }

  // Before the event at next is applied; next goes up by one from call to
  // call. hints: the record's names' hints.
  [[gnu::always_inline]] void ahead(const SymbolStore& store, const NameHints* hints, std::size_t next) {
    if (next + kEventAhead < count_) __builtin_prefetch(&event(next + kEventAhead));
    if (next + kNameAhead < count_) {
      const Noted& n = note(next + kNameAhead);
      if (n.tree != BigTree::none) {
        __builtin_prefetch(&record_.name_list[n.name]);
        __builtin_prefetch(&hints[n.name]);
      }
    }
    if (next + kFarAhead < count_) {
      const Noted& n = noted_[(next + kFarAhead) % kNoted];
      switch (n.tree) {
        case BigTree::global: prefetch_far(store.global_tree, hints[n.name].global, hash(n)); break;
        case BigTree::func: prefetch_far(store.func_tree, hints[n.name].func, hash(n)); break;
        case BigTree::none: break;
      }
    }
    if (next + kNearAhead < count_) {
      const Noted& n = noted_[(next + kNearAhead) % kNoted];
      switch (n.tree) {
        case BigTree::global: {
          const uint32_t h = hints[n.name].global;
          prefetch_near(store.global_tree, h != 0 ? &store.global_tree.at(h - 1).refs : nullptr, hash(n));
          break;
        }
        case BigTree::func: {
          const uint32_t h = hints[n.name].func;
          prefetch_near(store.func_tree, h != 0 ? &store.func_tree.at(h - 1).users : nullptr, hash(n));
          break;
        }
        case BigTree::none:
          break;
      }
    }
  }

 private:
  struct Noted {
    uint32_t name = 0;
    BigTree tree = BigTree::none;
  };
  // Holds the events from kNearAhead to kNameAhead ahead.
  static constexpr std::size_t kNoted = 16;
  static_assert(kNameAhead - kNearAhead < kNoted);

  const ScanRecord::Event& event(std::size_t i) const { return record_.events[order_ ? order_[i] : i]; }
  uint64_t hash(const Noted& n) const { return record_.name_list[n.name].hash; }
  [[gnu::always_inline]] const Noted& note(std::size_t i) {
    const ScanRecord::Event& e = event(i);
    Noted& n = noted_[i % kNoted];
    n.tree = in_trees(tree_of(e), trees_);
    n.name = e.name;
    return n;
  }

  const ScanRecord& record_;
  const BigTrees trees_;
  const uint32_t* const order_;
  const std::size_t count_;
  Noted noted_[kNoted];
};

}  // namespace vorn
