#include "reports/report_context.h"
#include "reports/line_number.h"
#include "reports/sections.h"

namespace vorn {

void print_reference_list(ReportContext& ctx, const RefList& refs, int line_width, int start_column) {
  print_reference_list(ctx.out, ctx.modules, refs, line_width, start_column);
}

void print_reference_list(Output& out, const ModuleTable& modules, const RefList& refs, int line_width,
                          int start_column) {
  // No module index is negative, so the first group always gets its label.
  int remembered = -1;
  int column = start_column;
  for (const Ref& r : refs) {
    if (r.module != remembered) {
      remembered = r.module;
      out.put("\n        {");
      out.put_left(modules.module_table[static_cast<std::size_t>(r.module)], 12);
      out.put("}  ");
      column = 25;
    }
    // The counter is one past the line's length once this number is out.
    const int width = line_number_width(r.line);
    column += width;
    if (column > line_width) {
      out.put('\n');
      out.put_blanks(24);
      column = 25 + width;
    }
    // Most numbers take six columns, written in place.
    if (r.line >= 0 && r.line < 100000)
      out.put_short_left6(static_cast<unsigned>(r.line));
    else
      out.put_int_left(r.line, static_cast<std::size_t>(width));
  }
}

}  // namespace vorn
