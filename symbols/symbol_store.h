// Symbol records and the trees that hold them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/builtin_types.h"
#include "symbols/name_index.h"
#include "symbols/ref_list.h"

namespace vorn {

// What the store reads of the scanner's declaration state at a name; the
// rest of that state is the scanner's own.
struct DeclFacts {
  int32_t cur_type = 0;
  int32_t member_len = 0;
  bool seen_assign = false;
  bool seen_brace = false;
  bool seen_bracket = false;
  bool scope_op = false;
};

// A variable, constant, parameter or other non-function name.
struct VarNode {
  Name name;         // for a member access, the whole chain, such as p->next
  int32_t type = 0;  // index into the type table
  RefList refs;      // oldest first; the newest is refs.back(); never empty

  // Made ready for another name, keeping the storage.
  void recycle() {
    type = 0;
    refs.clear();
  }
};

using VarTable = NameTable<VarNode>;

// One callee of the function whose body is being scanned.
struct CallNode {
  Name name;  // the text of its entry in callees
};

struct CalleeName {
  Name name;
  void recycle() {}
};

// What a function collects between its definition and its closing brace.
struct FuncDetails {
  std::vector<CallNode> calls;    // in order of first call, each name once
  NameTable<CalleeName> callees;  // the names in calls, for the test of a repeated call
  VarTable locals;                // parameters and local names
  VarTable globals;               // global names used

  void clear() {
    calls.clear();
    callees.clear();
    locals.clear();
    globals.clear();
  }
};

struct FuncNode {
  Name name;
  int32_t type = 1;                      // return type, fixed when the record is made
  RefList users;                         // calls and prototypes, oldest first
  int32_t module = 0;                    // module of the definition, or of the first occurrence
  int32_t origin = 0;                    // line of the definition; 0 not defined; -1 only prototyped
  int64_t record_pos = -1;               // position of the detail record in the work file
  std::unique_ptr<FuncDetails> details;  // made on first use (open_details)
};

using FuncTable = NameTable<FuncNode>;

// Where an identifier already sits in the two big trees, so that its later
// occurrences cost no search. A node once found stays right: records are
// never removed from those trees.
struct NameHints {
  uint32_t global = 0;  // index in global_tree plus one; 0 when not known
  uint32_t func = 0;    // the same in func_tree
};

// How a worker preparing a function body ahead took a use (AheadNote), and
// so what of it the run still has to do: nothing for a name of the
// function's own; for a global, the global tree and the type of the
// function's entry for it, which was made new, left as it was (a repeated
// line) or given one more line.
enum class AheadUse : uint8_t { local, global_new, global_repeat, global_update };

struct AheadNote {
  AheadUse use = AheadUse::local;
  uint32_t slot = 0;  // the global's place among the body's types
};

struct SymbolStore {
  RefPool ref_pool;     // the blocks of every reference list below but the global tree's
  RefPool global_refs;  // the global tree's: its part of a record may be applied on a thread of its own
  FuncTable func_tree;
  VarTable global_tree;
  VarTable param_tree;
  FuncNode* cur_func = nullptr;
  // Collections given back by a closed function, for the next one.
  std::unique_ptr<FuncDetails> spare_details;
  // On the run: the types of the globals of the body prepared ahead that
  // is being applied, in the order the worker met them.
  std::vector<int32_t> ahead_types;
  // On the run: where the names of the records being applied sit in the
  // big trees, the record of a header above that of the file including it.
  std::vector<NameHints> record_hints;
};

// An identifier whose places in the big tables are cached with it (the
// scanner's word answer, a record's name): the view the caller passes as
// the name, its hash, its hints and a copy of its characters kept for the whole
// run (or none). It answers for that very view only, not for a part of it
// such as the leading name of a member access.
struct NameHint {
  std::string_view text;
  uint64_t hash = 0;
  NameHints* hints = nullptr;
  Name lasting;
};
inline bool hinted(const NameHint* h, std::string_view name) {
  return h != nullptr && name.data() == h->text.data() && name.size() == h->text.size();
}
inline uint64_t hash_of(const NameHint* h, std::string_view name) {
  return hinted(h, name) ? h->hash : hash_name(name);
}
inline Name lasting_text(const NameHint* h, std::string_view name) { return hinted(h, name) ? h->lasting : Name(); }

// The pool the reference lists of tree take their blocks from.
inline RefPool& pool_of(SymbolStore& s, const VarTable& tree) {
  return &tree == &s.global_tree ? s.global_refs : s.ref_pool;
}

// The collections of f, made (or taken from the spare) on first use.
// Inline: every name met in a body asks for them; they are made once.
FuncDetails& make_details(SymbolStore& store, FuncNode& f);
inline FuncDetails& open_details(SymbolStore& store, FuncNode& f) {
  return f.details ? *f.details : make_details(store, f);
}
// Empties and gives back the collections of f.
void release_details(SymbolStore& store, FuncNode& f);

enum class SymbolKind : uint8_t { definition = 0, call = 1, prototype = 2, use = 3 };
enum class NoteMode { find = 0, add = 1 };

// The constructors read the declaration state and the current module.
// global_use: an entry of a function's list of globals.
FuncNode* new_func_node(const DeclFacts& d, int module, FuncTable& tree, std::string_view name, uint64_t h,
                        const NameHint* hint);

// The type a new record takes from the declaration state; global_use: an
// entry of a function's list of globals.
inline int32_t type_when_made(const DeclFacts& d, bool global_use) {
  if ((d.seen_assign == 0 && d.seen_bracket == 0) || global_use)
    return (d.member_len != 0 && d.cur_type == 0) ? kTypeStruct : d.cur_type;
  return kTypeUnknown;
}

// Inline: the first reference to a name makes it, in its one caller.
inline VarNode* new_var_node(SymbolStore& s, const DeclFacts& d, int module, VarTable& tree, std::string_view name,
                             uint64_t h, int line, const NameHint* hint, bool global_use) {
  VarNode* v = &tree == &s.global_tree ? tree.insert_named(lasting_text(hint, name), name, h) : tree.insert(name, h);
  v->type = type_when_made(d, global_use);
  v->refs.push_back(Ref{line, module}, pool_of(s, tree));
  return v;
}
// What a later reference does to a record's type. Inline: every reference
// but a node's first comes here.
inline void retype(int32_t& type, const DeclFacts& d) {
  if (d.seen_assign == 0 && d.seen_bracket == 0 && d.cur_type != 0) {
    if (type == 0 || d.member_len != 0) type = d.cur_type;
  }
}

// The function of that name, or null.
FuncNode* find_function(SymbolStore& s, std::string_view name);
// The same, made when absent, with the type d gives and the module.
// Inline for a name whose place its hint knows, as most calls' are.
FuncNode* find_or_make_function_slow(SymbolStore& s, const DeclFacts& d, int module, std::string_view name,
                                     const NameHint* hint);
inline FuncNode* find_or_make_function(SymbolStore& s, const DeclFacts& d, int module, std::string_view name,
                                       const NameHint* hint = nullptr) {
  if (hinted(hint, name) && hint->hints->func != 0) return &s.func_tree.at(hint->hints->func - 1);
  return find_or_make_function_slow(s, d, module, name, hint);
}

// Where a use goes by the declaration state alone: a name of the header (a
// parameter), a local being declared, or a name looked up among the
// function's own first. A body prepared ahead goes by the same.
enum class UsePlace : uint8_t { header, declared, looked_up };

inline UsePlace use_place(const DeclFacts& d, int depth) {
  if (depth == 0 && d.seen_bracket == 0) return UsePlace::header;
  if (d.seen_assign == 0 && d.seen_brace == 0 && d.seen_bracket == 0 && d.cur_type != 0) return UsePlace::declared;
  return UsePlace::looked_up;
}

// A name met at line of module, as the declaration state d says it is.
// hint, when given, is the name's cached places (for the very view name).
// ahead is given for a body prepared ahead of the run, whose names belong to
// no module yet: a global use is noted there and not looked up, and a callee
// is not entered. The scan ahead prepares its bodies by the same rules in
// flat tables of its own (scanner/body_prep.h), checked against these.
void record_symbol(SymbolStore& s, const DeclFacts& d, int module, std::string_view name, int line, int depth,
                   SymbolKind kind, const NameHint* hint = nullptr, AheadNote* ahead = nullptr);

// record_symbol of a use whose name is hint's own text, met by the run:
// the call of every name that is no function, with no argument on the stack.
void record_use_of(SymbolStore& s, const DeclFacts& d, int module, int line, int depth, const NameHint& hint);

// Whether a use met now (name with hash h, at brace depth depth) would
// reach the global tree.
bool use_reaches_globals(const SymbolStore& s, const DeclFacts& d, std::string_view name, uint64_t h, int depth);

// What the run does of a use taken ahead as global (use): the global tree,
// and slot_type, the type of the function's entry for the name.
void record_global_use(SymbolStore& s, const DeclFacts& d, int module, std::string_view name, int line, AheadUse use,
                       int32_t& slot_type, const NameHint* hint = nullptr);
// What the run does of a call in a body prepared ahead: the callee's entry.
void record_callee(SymbolStore& s, const DeclFacts& d, int module, std::string_view name, int line,
                   const NameHint* hint = nullptr);

// 1 when the name was in the tree already, 0 when not; mode add enters it.
int note_variable(SymbolStore& s, const DeclFacts& d, int module, VarTable& tree, std::string_view name, int line,
                  NoteMode mode, const NameHint* hint = nullptr);

}  // namespace vorn
