/*
 * Opens and closes a section on ctx.out: print_section_title writes the header, the centred title
 * and a '=' rule in that order, and print_section_end finishes with a form feed.
 */
#include "reports/page.h"

#include <string_view>

#include "reports/report_context.h"

namespace vorn {

namespace {

// Letters one blank apart, words two.
constexpr std::string_view kSectionTitles[] = {
    "G L O B A L  V A R I A B L E S / C O N S T A N T S",
    "F U N C T I O N  S U M M A R Y",
    "F U N C T I O N S",
    "S O U R C E  F I L E  S U M M A R Y",
};

}  // namespace

void print_page_header(ReportContext& ctx, int line_width) {
  Output& out = ctx.out;
  // Only the wide format has a margin, to centre the header on wide paper.
  std::size_t margin = line_width == 131 ? 26 : 0;
  out.put('\n');
  out.put_blanks(margin + 7);
  out.put("Vorn C cross ref utility v3.1\n");
  out.put_blanks(margin + 22);
  out.put("Printed on: ");
  out.put(ctx.date_string);
  out.put('\n');
}

void print_rule_long(Output& out, int line_width, char fill) {
  // At width 0 an unguarded cast would turn -1 into a huge count.
  if (line_width > 1) out.put_repeated(fill, static_cast<std::size_t>(line_width - 1));
  out.put('\n');
}

void print_rule(ReportContext& ctx, int line_width, char fill) { print_rule(ctx.out, line_width, fill); }

void print_section_title(ReportContext& ctx, int title, int line_width) {
  print_page_header(ctx, line_width);
  std::string_view text = kSectionTitles[title];
  // Computed in int so that a title wider than the line gives a negative indent, which prints no
  // blanks, instead of wrapping. Title 2 has 17 characters: at width 131 it gets (131 - 17) / 2 =
  // 57.
  int indent = (line_width - static_cast<int>(text.size())) / 2;
  if (indent > 0) ctx.out.put_blanks(static_cast<std::size_t>(indent));
  ctx.out.put(text);
  ctx.out.put('\n');
  print_rule(ctx, line_width, '=');
}

void print_section_end(ReportContext& ctx) { ctx.out.put("\f\n"); }

}  // namespace vorn
