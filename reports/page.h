// The page frame every report section shares.
#pragma once

#include <cstring>

#include "platform/output.h"

namespace vorn {

struct ReportContext;

enum SectionTitle { kTitleGlobals = 0, kTitleSummary = 1, kTitleFunctions = 2, kTitleSourceFiles = 3 };

void print_page_header(ReportContext& ctx, int line_width);
// fill, line_width - 1 times, and a line end.
void print_rule(ReportContext& ctx, int line_width, char fill);
// The same through the output's puts: any width, and where the buffer
// lacks the room.
void print_rule_long(Output& out, int line_width, char fill);

// The rules of the verbose section, five to a function, made in place:
// fixed copies of 32 bytes where the buffer has room.
inline void print_rule(Output& out, int line_width, char fill) {
  constexpr int kInPlaceMax = 256;
  if (line_width > 1 && line_width <= kInPlaceMax) {
    const std::size_t n = static_cast<std::size_t>(line_width - 1);
    if (char* p = out.room(n + 32)) {
      char fills[32];
      std::memset(fills, fill, sizeof fills);
      for (std::size_t i = 0; i < n; i += 32) std::memcpy(p + i, fills, 32);
      p[n] = '\n';
      out.commit(n + 1);
      return;
    }
  }
  print_rule_long(out, line_width, fill);
}
// Page header, the centred title, a rule of '='.
void print_section_title(ReportContext& ctx, int title, int line_width);
// "\f\n", which ends every section.
void print_section_end(ReportContext& ctx);

}  // namespace vorn
