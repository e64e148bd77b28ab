#include "driver/run_context.h"
#include "reports/page.h"
#include "reports/sections.h"

namespace vorn {

void print_function_summary(RunContext& ctx, int line_width) {
  Output& out = ctx.out;
  print_section_title(ctx, kTitleSummary, line_width);
  out.put("    Module       :   Origin   :  Function\n");
  print_rule(ctx, line_width, '-');
  for (const func_node* f : ctx.symbols.func_tree.in_order()) {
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
  print_rule(ctx, line_width, '-');
  print_section_end(ctx);
}

}  // namespace vorn
