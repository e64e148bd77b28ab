#include "driver/run_context.h"
#include "symbols/symbol_store.h"

namespace vorn {

func_node* new_func_node(RunContext& ctx, FuncTree& tree, std::string_view name, uint64_t h) {
  func_node* f = tree.insert_named(ctx.symbols.lasting_text(name), name, h);
  int cur_type = ctx.scan.decl.cur_type;
  f->type = cur_type != 0 ? cur_type : kTypeInt;
  f->module = ctx.modules.cur_module;
  return f;
}

int32_t type_when_made(const DeclState& d, bool global_use) {
  if ((d.seen_assign == 0 && d.seen_bracket == 0) || global_use)
    return (d.member_len != 0 && d.cur_type == 0) ? kTypeStruct : d.cur_type;
  return kTypeUnknown;
}

void retype(int32_t& type, const DeclState& d) {
  if (d.seen_assign == 0 && d.seen_bracket == 0 && d.cur_type != 0) {
    if (type == 0 || d.member_len != 0) type = d.cur_type;
  }
}

var_node* new_var_node(RunContext& ctx, VarTree& tree, std::string_view name, uint64_t h, int line) {
  const DeclState& d = ctx.scan.decl;
  var_node* v = &tree == &ctx.symbols.global_tree ? tree.insert_named(ctx.symbols.lasting_text(name), name, h)
                                                   : tree.insert(name, h);
  v->type = type_when_made(d, ctx.symbols.global_use == 1);
  v->refs.push_back(Ref{line, ctx.modules.cur_module}, ctx.symbols.ref_pool);
  return v;
}

FuncDetails& open_details(SymbolStore& store, func_node& f) {
  if (!f.details) {
    if (store.spare_details)
      f.details = std::move(store.spare_details);
    else
      f.details = std::make_unique<FuncDetails>();
  }
  return *f.details;
}

void release_details(SymbolStore& store, func_node& f) {
  if (!f.details) return;
  f.details->clear();
  if (!store.spare_details) store.spare_details = std::move(f.details);
  f.details.reset();
}

func_node* find_function(RunContext& ctx, std::string_view name, bool create) {
  SymbolStore& s = ctx.symbols;
  bool hinted = s.is_hinted(name);
  if (hinted && s.hints->func != 0) return &s.func_tree.at(s.hints->func - 1);
  uint64_t h = s.hash_of(name);
  std::size_t i = s.func_tree.find_index(name, h);
  func_node* f = nullptr;
  if (i != FuncTree::kAbsent) {
    f = &s.func_tree.at(i);
  } else if (create) {
    f = new_func_node(ctx, s.func_tree, name, h);
    i = s.func_tree.size() - 1;
  }
  if (hinted && f != nullptr) s.hints->func = static_cast<uint32_t>(i + 1);
  return f;
}

}  // namespace vorn
