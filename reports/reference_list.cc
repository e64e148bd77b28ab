#include <cstring>

#include "reports/report_context.h"
#include "reports/line_digits.h"
#include "reports/line_number.h"
#include "reports/sections.h"

namespace vorn {

void print_reference_list(ReportContext& ctx, const RefList& refs, int line_width, int start_column) {
  print_reference_list(ctx.out, ctx.modules, refs, line_width, start_column);
}

GroupHeads::GroupHeads(const ModuleTable& modules) {
  const std::vector<std::string>& names = modules.module_table;
  at.reserve(names.size() + 1);
  for (const std::string& name : names) {
    at.push_back(static_cast<uint32_t>(text.size()));
    text.append("\n        {").append(name);
    if (name.size() < 12) text.append(12 - name.size(), ' ');
    text.append("}  ");
  }
  at.push_back(static_cast<uint32_t>(text.size()));
  text.append(kPad, ' ');
}

void print_reference_list(Output& out, const ModuleTable& modules, const RefList& refs, int line_width,
                          int start_column) {
  print_reference_list(out, GroupHeads(modules), refs, line_width, start_column);
}

void print_reference_list(Output& out, const GroupHeads& heads, const RefList& refs, int line_width,
                          int start_column) {
  // No module index is negative, so the first group always gets its label.
  int remembered = -1;
  int column = start_column;
  LineDigits digits;
  const char* const text = heads.text.data();
  const uint32_t* const at = heads.at.data();
  refs.for_each([&](Ref r) __attribute__((always_inline)) {
    if (r.module != remembered) {
      remembered = r.module;
      const std::size_t m = static_cast<std::size_t>(r.module);
      const std::size_t len = at[m + 1] - at[m];
      // Most heads, those of names up to 12 bytes, are 25 bytes.
      char* p = len <= GroupHeads::kPad ? out.room(GroupHeads::kPad) : nullptr;
      if (p != nullptr) {
        std::memcpy(p, text + at[m], GroupHeads::kPad);
        out.commit(len);
      } else {
        out.put(std::string_view(text + at[m], len));
      }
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
