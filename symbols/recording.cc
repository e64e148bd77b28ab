#include "driver/run_context.h"
#include "symbols/symbol_store.h"

namespace vorn {

namespace {

// A reference is left out when the newest one is on the same line of the
// same module.
bool repeats(const RefList& refs, int line, int module) {
  return !refs.empty() && refs.back().line == line && refs.back().module == module;
}

void record_definition(RunContext& ctx, std::string_view name, int line) {
  SymbolStore& s = ctx.symbols;
  func_node* f = find_function(ctx, name, true);
  s.cur_func = f;
  // What a body that never closed left behind belongs to no record.
  s.param_tree.clear();
  release_details(s, *f);
  f->origin = line;
  f->module = ctx.modules.cur_module;
}

void record_prototype(RunContext& ctx, std::string_view name, int line) {
  func_node* f = find_function(ctx, name, true);
  ctx.symbols.cur_func = f;
  // Only the line is compared here, not the module.
  if (f->users.empty() || f->users.back().line != line) f->users.push_back(Ref{line, ctx.modules.cur_module});
  if (f->origin == 0) f->origin = -1;
}

void record_call(RunContext& ctx, std::string_view name, int line) {
  func_node* caller = ctx.symbols.cur_func;
  const int module = ctx.modules.cur_module;
  if (caller != nullptr) {
    FuncDetails& details = open_details(ctx.symbols, *caller);
    uint64_t h = ctx.symbols.hash_of(name);
    if (details.callees.find(name, h) == nullptr) {
      details.callees.insert(name, h);
      details.calls.push_back(call_node{std::string(name), module});
    }
  }
  func_node* callee = find_function(ctx, name, true);
  if (!repeats(callee->users, line, module)) callee->users.push_back(Ref{line, module});
  if (callee->origin == -1) callee->origin = 0;
}

// The node of name in tree, or null; the global tree answers from the hints
// when it can.
var_node* locate(RunContext& ctx, VarTree& tree, std::string_view name, uint64_t h) {
  SymbolStore& s = ctx.symbols;
  if (&tree == &s.global_tree && s.is_hinted(name)) {
    if (s.hints->global == 0) {
      std::size_t i = tree.find_index(name, h);
      if (i == VarTree::kAbsent) return nullptr;
      s.hints->global = static_cast<uint32_t>(i + 1);
    }
    return &tree.at(s.hints->global - 1);
  }
  return tree.find(name, h);
}

// The mode add of note_variable, on the node its search found (v, or null).
void add_reference(RunContext& ctx, VarTree& tree, var_node* v, std::string_view name, uint64_t h, int line) {
  SymbolStore& s = ctx.symbols;
  DeclState& d = ctx.scan.decl;
  if (v == nullptr) {
    v = new_var_node(ctx, tree, name, h, line);
    if (&tree == &s.global_tree && s.is_hinted(name)) s.hints->global = static_cast<uint32_t>(tree.size());
    return;
  }
  const int module = ctx.modules.cur_module;
  if (repeats(v->refs, line, module)) return;
  v->refs.push_back(Ref{line, module});
  if (d.seen_assign == 0 && d.seen_bracket == 0 && d.cur_type != 0) {
    if (v->type == 0 || d.member_len != 0) v->type = d.cur_type;
  }
}

void record_use(RunContext& ctx, std::string_view name, int line, int depth) {
  SymbolStore& s = ctx.symbols;
  DeclState& d = ctx.scan.decl;
  if (s.cur_func == nullptr) return;
  FuncDetails& details = open_details(s, *s.cur_func);
  const uint64_t h = s.hash_of(name);
  if (depth == 0 && d.seen_bracket == 0) {
    // A name of the header: a parameter, listed among the locals as well.
    add_reference(ctx, s.param_tree, s.param_tree.find(name, h), name, h, line);
    add_reference(ctx, details.locals, details.locals.find(name, h), name, h, line);
    return;
  }
  if (d.seen_assign == 0 && d.seen_brace == 0 && d.seen_bracket == 0 && d.cur_type != 0) {
    add_reference(ctx, details.locals, details.locals.find(name, h), name, h, line);
    return;
  }
  const int saved_type = d.cur_type;
  d.cur_type = 0;
  // A member access is looked up by its leading name; what is entered is
  // always the whole name.
  const bool whole = d.member_len == 0;
  std::string_view key = whole ? name : name.substr(0, static_cast<std::size_t>(d.member_len));
  const uint64_t hk = whole ? h : hash_name(key);
  var_node* local = details.locals.find(key, hk);
  if (local != nullptr && d.scope_op == 0) {
    d.cur_type = local->type;
    add_reference(ctx, details.locals, whole ? local : details.locals.find(name, h), name, h, line);
  } else {
    var_node* global = locate(ctx, s.global_tree, key, hk);
    if (global != nullptr) d.cur_type = global->type;
    add_reference(ctx, s.global_tree, whole ? global : locate(ctx, s.global_tree, name, h), name, h, line);
    s.global_use = 1;
    add_reference(ctx, details.globals, details.globals.find(name, h), name, h, line);
    s.global_use = 0;
  }
  d.cur_type = saved_type;
}

}  // namespace

int note_variable(RunContext& ctx, VarTree& tree, std::string_view name, int line, NoteMode mode) {
  const uint64_t h = ctx.symbols.hash_of(name);
  var_node* v = locate(ctx, tree, name, h);
  if (mode == NoteMode::add) add_reference(ctx, tree, v, name, h, line);
  if (v == nullptr) return 0;
  if (mode == NoteMode::restore_type) ctx.scan.decl.cur_type = v->type;
  return 1;
}

void record_symbol(RunContext& ctx, std::string_view name, int line, int depth, SymbolKind kind) {
  switch (kind) {
    case SymbolKind::definition: record_definition(ctx, name, line); break;
    case SymbolKind::prototype: record_prototype(ctx, name, line); break;
    case SymbolKind::call: record_call(ctx, name, line); break;
    default: record_use(ctx, name, line, depth); break;
  }
}

}  // namespace vorn
