#include "driver/run_context.h"
#include "symbols/symbol_store.h"

namespace vorn {

namespace {

// A reference is left out when the newest one is on the same line of the
// same module.
bool repeats(const std::vector<Ref>& refs, int line, int module) {
  return !refs.empty() && refs.back().line == line && refs.back().module == module;
}

void record_definition(RunContext& ctx, std::string_view name, int line) {
  SymbolStore& s = ctx.symbols;
  func_node* f = find_function(ctx, name, true);
  s.cur_func = f;
  // What a body that never closed left behind belongs to no record.
  s.param_tree.clear();
  f->clear_details();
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
    FuncDetails& details = caller->open_details();
    uint64_t h = hash_name(name);
    if (details.callees.find(name, h) == nullptr) {
      details.callees.insert(name, h);
      details.calls.push_back(call_node{std::string(name), module});
    }
  }
  func_node* callee = find_function(ctx, name, true);
  if (!repeats(callee->users, line, module)) callee->users.push_back(Ref{line, module});
  if (callee->origin == -1) callee->origin = 0;
}

void record_use(RunContext& ctx, std::string_view name, int line, int depth) {
  SymbolStore& s = ctx.symbols;
  DeclState& d = ctx.scan.decl;
  if (s.cur_func == nullptr) return;
  FuncDetails& details = s.cur_func->open_details();
  if (depth == 0 && d.seen_bracket == 0) {
    // A name of the header: a parameter, listed among the locals as well.
    note_variable(ctx, s.param_tree, name, line, NoteMode::add);
    note_variable(ctx, details.locals, name, line, NoteMode::add);
    return;
  }
  if (d.seen_assign == 0 && d.seen_brace == 0 && d.seen_bracket == 0 && d.cur_type != 0) {
    note_variable(ctx, details.locals, name, line, NoteMode::add);
    return;
  }
  const int saved_type = d.cur_type;
  d.cur_type = 0;
  // A member access is looked up by its leading name.
  std::string_view key = d.member_len == 0 ? name : name.substr(0, static_cast<std::size_t>(d.member_len));
  if (note_variable(ctx, details.locals, key, line, NoteMode::find) == 1 && d.scope_op == 0) {
    note_variable(ctx, details.locals, key, line, NoteMode::restore_type);
    note_variable(ctx, details.locals, name, line, NoteMode::add);
  } else {
    note_variable(ctx, s.global_tree, key, line, NoteMode::restore_type);
    note_variable(ctx, s.global_tree, name, line, NoteMode::add);
    s.global_use = 1;
    note_variable(ctx, details.globals, name, line, NoteMode::add);
    s.global_use = 0;
  }
  d.cur_type = saved_type;
}

}  // namespace

int note_variable(RunContext& ctx, VarTree& tree, std::string_view name, int line, NoteMode mode) {
  uint64_t h = hash_name(name);
  var_node* v = tree.find(name, h);
  DeclState& d = ctx.scan.decl;
  if (v == nullptr) {
    if (mode == NoteMode::add) new_var_node(ctx, tree, name, h, line);
    return 0;
  }
  if (mode == NoteMode::add) {
    const int module = ctx.modules.cur_module;
    if (!repeats(v->refs, line, module)) {
      v->refs.push_back(Ref{line, module});
      if (d.seen_assign == 0 && d.seen_bracket == 0 && d.cur_type != 0) {
        if (v->type == 0 || d.member_len != 0) v->type = d.cur_type;
      }
    }
  } else if (mode == NoteMode::restore_type) {
    d.cur_type = v->type;
  }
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
