#include "reports/report_context.h"
#include "reports/line_digits.h"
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
  LineDigits digits;
  refs.for_each([&](Ref r) __attribute__((always_inline)) {
    if (r.module != remembered) {
      remembered = r.module;
      out.put("\n        {");
      out.put_left(modules.module_table[static_cast<std::size_t>(r.module)], 12);
      out.put("}  ");
      column = 25;
    }
    const unsigned line = static_cast<unsigned>(r.line);
    if (line < LineDigits::kMax) {
      // Most numbers: six columns from the table, in place.
      column += 6;
      if (column > line_width) {
        out.put('\n');
        out.put_blanks(24);
        column = 31;
      }
      if (line >= digits.limit()) digits.make_to(line);
      if (char* p = out.room(8)) {
        digits.put(p, line);
        out.commit(6);
        return;
      }
      out.put_int_left(r.line, 6);
      return;
    }
    // The counter is one past the line's length once this number is out.
    const int width = line_number_width(r.line);
    column += width;
    if (column > line_width) {
      out.put('\n');
      out.put_blanks(24);
      column = 25 + width;
    }
    out.put_int_left(r.line, static_cast<std::size_t>(width));
  });
}

}  // namespace vorn
