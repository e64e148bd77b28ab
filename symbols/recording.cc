#include "symbols/symbol_store.h"

namespace vorn {

namespace {

// A reference is left out when the newest one is on the same line of the
// same module.
bool repeats(const RefList& refs, int line, int module) {
  return !refs.empty() && refs.back().line == line && refs.back().module == module;
}

// Where a name is recorded: the store, the declaration state as the store
// reads it (a copy: a use takes its type from the record it refers to, for
// the entries made for it), and the current module.
struct At {
  SymbolStore& s;
  DeclFacts d;
  int module;
  const NameHint* hint;
  AheadNote* ahead;  // a worker preparing a body ahead
};

void record_definition(At& at, std::string_view name, int line) {
  SymbolStore& s = at.s;
  FuncNode* f = find_or_make_function(s, at.d, at.module, name, at.hint);
  s.cur_func = f;
  // What a body that never closed left behind belongs to no record.
  s.param_tree.clear();
  release_details(s, *f);
  f->origin = line;
  f->module = at.module;
}

void record_prototype(At& at, std::string_view name, int line) {
  FuncNode* f = find_or_make_function(at.s, at.d, at.module, name, at.hint);
  at.s.cur_func = f;
  // Only the line is compared here, not the module.
  if (f->users.empty() || f->users.back().line != line) f->users.push_back(Ref{line, at.module}, at.s.ref_pool);
  if (f->origin == 0) f->origin = -1;
}

void record_callee_entry(At& at, std::string_view name, int line) {
  FuncNode* callee = find_or_make_function(at.s, at.d, at.module, name, at.hint);
  if (!repeats(callee->users, line, at.module)) callee->users.push_back(Ref{line, at.module}, at.s.ref_pool);
  if (callee->origin == -1) callee->origin = 0;
}

void record_call(At& at, std::string_view name, int line) {
  FuncNode* caller = at.s.cur_func;
  if (caller != nullptr) {
    FuncDetails& details = open_details(at.s, *caller);
    uint64_t h = hash_of(at.hint, name);
    if (details.callees.find(name, h) == nullptr) {
      // The entry's text lives in the callees' arena as long as the list.
      details.calls.push_back(CallNode{details.callees.insert(name, h)->name});
    }
  }
  // A body prepared ahead leaves the callee to the run.
  if (at.ahead == nullptr) record_callee_entry(at, name, line);
}

// The node of name in tree, or null; the global tree answers from the hints
// when it can.
[[gnu::always_inline]] inline VarNode* locate(const At& at, VarTable& tree, std::string_view name, uint64_t h) {
  if (&tree == &at.s.global_tree && hinted(at.hint, name)) {
    NameHints& hints = *at.hint->hints;
    if (hints.global == 0) {
      std::size_t i = tree.find_index(name, h);
      if (i == VarTable::kAbsent) return nullptr;
      hints.global = static_cast<uint32_t>(i + 1);
    }
    return &tree.at(hints.global - 1);
  }
  return tree.find(name, h);
}

// The first reference to a name in tree: its node.
[[gnu::noinline]] void add_first_reference(At& at, VarTable& tree, std::string_view name, uint64_t h, int line,
                                           bool global_use) {
  SymbolStore& s = at.s;
  new_var_node(s, at.d, at.module, tree, name, h, line, at.hint, global_use);
  if (&tree == &s.global_tree && hinted(at.hint, name)) at.hint->hints->global = static_cast<uint32_t>(tree.size());
}

// The mode add of note_variable, on the node its search found (v, or null);
// global_use: an entry of a function's list of globals. Inline at every
// use: most references go to a node there is, in a line or two.
[[gnu::always_inline]] inline void add_reference(At& at, VarTable& tree, VarNode* v, std::string_view name,
                                                 uint64_t h, int line, bool global_use = false) {
  if (v == nullptr) {
    add_first_reference(at, tree, name, h, line, global_use);
    return;
  }
  if (repeats(v->refs, line, at.module)) return;
  v->refs.push_back(Ref{line, at.module}, pool_of(at.s, tree));
  retype(v->type, at.d);
}

// A use is looked up by its leading name when it is a member access; what
// is entered is always the whole name.
struct UseKey {
  std::string_view key;
  uint64_t hash;
  bool whole;
};

UseKey use_key(const DeclFacts& d, std::string_view name, uint64_t h) {
  if (d.member_len == 0) return UseKey{name, h, true};
  std::string_view key = name.substr(0, static_cast<std::size_t>(d.member_len));
  return UseKey{key, hash_name(key), false};
}

// The global tree's part of a use of no name of the function's own: the
// use takes the type of the global its leading name is.
void reference_global(At& at, std::string_view name, uint64_t h, const UseKey& k, int line) {
  SymbolStore& s = at.s;
  VarNode* global = locate(at, s.global_tree, k.key, k.hash);
  if (global != nullptr) at.d.cur_type = global->type;
  add_reference(at, s.global_tree, k.whole ? global : locate(at, s.global_tree, name, h), name, h, line);
}

// A global use met by a worker preparing the body: the function's own entry
// for the name, whose type only the run can give. The entry's type holds
// its place among the types the run keeps for the body.
void note_global_ahead(At& at, VarTable& globals, std::string_view name, uint64_t h, int line) {
  AheadNote& note = *at.ahead;
  const int module = at.module;
  VarNode* v = globals.find(name, h);
  if (v == nullptr) {
    v = globals.insert(name, h);
    v->type = static_cast<int32_t>(globals.size() - 1);
    v->refs.push_back(Ref{line, module}, at.s.ref_pool);
    note = AheadNote{AheadUse::global_new, static_cast<uint32_t>(v->type)};
  } else if (repeats(v->refs, line, module)) {
    note = AheadNote{AheadUse::global_repeat, static_cast<uint32_t>(v->type)};
  } else {
    v->refs.push_back(Ref{line, module}, at.s.ref_pool);
    note = AheadNote{AheadUse::global_update, static_cast<uint32_t>(v->type)};
  }
}

// Whether a use looked up is the function's own: its leading name is one
// of the locals, and no scope operator is before it.
bool own_name(const DeclFacts& d, const VarNode* local) { return local != nullptr && d.scope_op == 0; }

void record_use(At& at, std::string_view name, int line, int depth) {
  SymbolStore& s = at.s;
  DeclFacts& d = at.d;
  if (s.cur_func == nullptr) return;
  FuncDetails& details = open_details(s, *s.cur_func);
  const uint64_t h = hash_of(at.hint, name);
  switch (use_place(d, depth)) {
    case UsePlace::header:
      add_reference(at, s.param_tree, s.param_tree.find(name, h), name, h, line);
      add_reference(at, details.locals, details.locals.find(name, h), name, h, line);
      return;
    case UsePlace::declared:
      add_reference(at, details.locals, details.locals.find(name, h), name, h, line);
      return;
    case UsePlace::looked_up:
      break;
  }
  d.cur_type = 0;
  const UseKey k = use_key(d, name, h);
  VarNode* local = details.locals.find(k.key, k.hash);
  if (own_name(d, local)) {
    d.cur_type = local->type;
    add_reference(at, details.locals, k.whole ? local : details.locals.find(name, h), name, h, line);
  } else if (at.ahead != nullptr) {
    note_global_ahead(at, details.globals, name, h, line);
  } else {
    reference_global(at, name, h, k, line);
    add_reference(at, details.globals, details.globals.find(name, h), name, h, line, true);
  }
}

}  // namespace

bool use_reaches_globals(const SymbolStore& s, const DeclFacts& d, std::string_view name, uint64_t h, int depth) {
  if (s.cur_func == nullptr || use_place(d, depth) != UsePlace::looked_up) return false;
  if (!s.cur_func->details) return true;
  const UseKey k = use_key(d, name, h);
  return !own_name(d, s.cur_func->details->locals.find(k.key, k.hash));
}

void record_global_use(SymbolStore& s, const DeclFacts& d, int module, std::string_view name, int line, AheadUse use,
                       int32_t& slot_type, const NameHint* hint) {
  At at{s, d, module, hint, nullptr};
  const uint64_t h = hash_of(hint, name);
  at.d.cur_type = 0;
  reference_global(at, name, h, use_key(at.d, name, h), line);
  if (use == AheadUse::global_new)
    slot_type = type_when_made(at.d, true);
  else if (use == AheadUse::global_update)
    retype(slot_type, at.d);
}

void record_callee(SymbolStore& s, const DeclFacts& d, int module, std::string_view name, int line,
                   const NameHint* hint) {
  At at{s, d, module, hint, nullptr};
  record_callee_entry(at, name, line);
}

int note_variable(SymbolStore& s, const DeclFacts& d, int module, VarTable& tree, std::string_view name, int line,
                  NoteMode mode, const NameHint* hint) {
  At at{s, d, module, hint, nullptr};
  const uint64_t h = hash_of(hint, name);
  VarNode* v = locate(at, tree, name, h);
  if (mode == NoteMode::add) add_reference(at, tree, v, name, h, line);
  return v == nullptr ? 0 : 1;
}

void record_use_of(SymbolStore& s, const DeclFacts& d, int module, int line, int depth, const NameHint& hint) {
  At at{s, d, module, &hint, nullptr};
  record_use(at, hint.text, line, depth);
}

void record_symbol(SymbolStore& s, const DeclFacts& d, int module, std::string_view name, int line, int depth,
                   SymbolKind kind, const NameHint* hint, AheadNote* ahead) {
  At at{s, d, module, hint, ahead};
  switch (kind) {
    case SymbolKind::definition: record_definition(at, name, line); break;
    case SymbolKind::prototype: record_prototype(at, name, line); break;
    case SymbolKind::call: record_call(at, name, line); break;
    default: record_use(at, name, line, depth); break;
  }
}

}  // namespace vorn
