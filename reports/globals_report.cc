#include "reports/report_context.h"
#include "reports/ordered_chunks.h"
#include "reports/page.h"
#include "reports/sections.h"

namespace vorn {

void print_global_variables(ReportContext& ctx, int line_width) {
  print_section_title(ctx, kTitleGlobals, line_width);
  const std::vector<VarNode*>& globals = ctx.symbols.global_tree.in_order(ctx.threads);
  const GroupHeads heads(ctx.modules);
  print_in_chunks(ctx, globals.size(), 512, [&](std::size_t begin, std::size_t end, Output& out, WorkFile&) {
    for (std::size_t i = begin; i < end; ++i) {
      // In name order the records lie all over memory: each is asked for
      // a few entries ahead, then its references and long name.
      if (i + 8 < globals.size()) __builtin_prefetch(globals[i + 8]);
      if (i + 2 < globals.size()) {
        const VarNode* ahead = globals[i + 2];
        if (const void* t = ahead->refs.tail()) __builtin_prefetch(t);
        if (ahead->name.size() > Name::kInline) __builtin_prefetch(ahead->name.data());
      }
      const VarNode* v = globals[i];
      std::string_view type = type_name(ctx.scan, v->type);
      out.put_entry_head(v->name, type, "]     ");
      print_reference_list(out, heads, v->refs, line_width, static_cast<int>(v->name.size() + type.size() + 13));
      out.put('\n');
    }
  });
  print_rule(ctx, line_width, '-');
  print_section_end(ctx);
}

}  // namespace vorn
