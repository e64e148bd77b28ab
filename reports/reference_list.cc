#include <cstring>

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
  // Most of the list is written straight into room taken from the output
  // a batch at a time, counted there when the room runs low and at the end.
  constexpr std::size_t kBatch = 1024;
  constexpr std::size_t kStep = 96;  // more than one reference writes here
  char* base = nullptr;
  char* o = nullptr;
  char* limit = nullptr;
  auto hand_back = [&] {
    if (base != nullptr) out.commit(static_cast<std::size_t>(o - base));
    base = o = limit = nullptr;
  };
  auto has_room = [&]() -> bool {
    if (limit - o >= static_cast<std::ptrdiff_t>(kStep)) return true;
    hand_back();
    base = o = out.room(kBatch);
    if (o == nullptr) return false;
    limit = o + kBatch;
    return true;
  };
  refs.for_each([&](Ref r) __attribute__((always_inline)) {
    const std::size_t m = static_cast<std::size_t>(r.module);
    const unsigned line = static_cast<unsigned>(r.line);
    // Most references: a head of up to 32 bytes where the group changes,
    // six columns from the table.
    if (line < LineDigits::kMax && (r.module == remembered || at[m + 1] - at[m] <= GroupHeads::kPad) &&
        has_room()) {
      if (r.module != remembered) {
        remembered = r.module;
        std::memcpy(o, text + at[m], GroupHeads::kPad);
        o += at[m + 1] - at[m];
        column = 25;
      }
      column += 6;
      if (column > line_width) {
        *o = '\n';
        std::memcpy(o + 1, Output::kBlanks, 24);
        o += 25;
        column = 31;
      }
      if (line >= digits.limit()) digits.make_to(line);
      digits.put(o, line);
      o += 6;
      return;
    }
    hand_back();
    if (r.module != remembered) {
      remembered = r.module;
      out.put(std::string_view(text + at[m], at[m + 1] - at[m]));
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
    out.put_int_left(r.line, static_cast<std::size_t>(width));
  });
  hand_back();
}

}  // namespace vorn
