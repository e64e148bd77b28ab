#include "reports/report_context.h"
#include "reports/ordered_chunks.h"
#include "reports/page.h"
#include "reports/sections.h"

namespace vorn {

void print_function_summary(ReportContext& ctx, int line_width) {
  print_section_title(ctx, kTitleSummary, line_width);
  ctx.out.put("    Module       :   Origin   :  Function\n");
  print_rule(ctx, line_width, '-');
  const std::vector<FuncNode*>& funcs = ctx.symbols.func_tree.in_order();
  print_in_chunks(ctx, funcs.size(), 2048, [&](std::size_t begin, std::size_t end, Output& out, WorkFile&) {
    for (std::size_t i = begin; i < end; ++i) {
      // The records lie all over memory in name order: asked for ahead.
      if (i + 8 < funcs.size()) __builtin_prefetch(funcs[i + 8]);
      if (i + 2 < funcs.size() && funcs[i + 2]->name.size() > Name::kInline) __builtin_prefetch(funcs[i + 2]->name.data());
      const FuncNode* f = funcs[i];
      out.put('{');
      out.put_left(ctx.modules.module_table[static_cast<std::size_t>(f->module)], 12);
      if (f->origin >= 1) {
        out.put("}   :    ");
        out.put_int_left(f->origin, 5);
        out.put("   :   ");
      } else {
        out.put("}   :   [NONE]   :   ");
      }
      out.put(f->name);
      out.put("()  [");
      out.put(type_name(ctx.scan, f->type));
      out.put("]\n");
    }
  });
  print_rule(ctx, line_width, '-');
  print_section_end(ctx);
}

}  // namespace vorn
