#include "driver/run_context.h"
#include "symbols/symbol_store.h"

namespace vorn {

func_node* new_func_node(RunContext& ctx, FuncTree& tree, std::string_view name, uint64_t h) {
  func_node* f = tree.insert(name, h);
  int cur_type = ctx.scan.decl.cur_type;
  f->type = cur_type != 0 ? cur_type : kTypeInt;
  f->module = ctx.modules.cur_module;
  return f;
}

var_node* new_var_node(RunContext& ctx, VarTree& tree, std::string_view name, uint64_t h, int line) {
  const DeclState& d = ctx.scan.decl;
  var_node* v = tree.insert(name, h);
  if ((d.seen_assign == 0 && d.seen_bracket == 0) || ctx.symbols.global_use == 1)
    v->type = (d.member_len != 0 && d.cur_type == 0) ? kTypeStruct : d.cur_type;
  else
    v->type = kTypeUnknown;
  v->refs.push_back(Ref{line, ctx.modules.cur_module});
  return v;
}

func_node* find_function(RunContext& ctx, std::string_view name, bool create) {
  uint64_t h = hash_name(name);
  func_node* f = ctx.symbols.func_tree.find(name, h);
  if (f == nullptr && create) f = new_func_node(ctx, ctx.symbols.func_tree, name, h);
  return f;
}

}  // namespace vorn
