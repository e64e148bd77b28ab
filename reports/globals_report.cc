#include "driver/run_context.h"
#include "reports/page.h"
#include "reports/sections.h"

namespace vorn {

void print_global_variables(RunContext& ctx, int line_width) {
  Output& out = ctx.out;
  print_section_title(ctx, kTitleGlobals, line_width);
  for (const var_node* v : ctx.symbols.global_tree.in_order()) {
    std::string_view type = type_name(ctx.scan, v->type);
    out.put("     ");
    out.put(v->name);
    out.put(" [");
    out.put(type);
    out.put("]     ");
    print_reference_list(ctx, v->refs, line_width, static_cast<int>(v->name.size() + type.size() + 13));
    out.put('\n');
  }
  print_rule(ctx, line_width, '-');
  print_section_end(ctx);
}

}  // namespace vorn
