// The page frame every report section shares.
#pragma once

namespace vorn {

struct ReportContext;
class Output;

enum SectionTitle { kTitleGlobals = 0, kTitleSummary = 1, kTitleFunctions = 2, kTitleSourceFiles = 3 };

void print_page_header(ReportContext& ctx, int line_width);
// fill, line_width - 1 times, and a line end.
void print_rule(ReportContext& ctx, int line_width, char fill);
void print_rule(Output& out, int line_width, char fill);
// Page header, the centred title, a rule of '='.
void print_section_title(ReportContext& ctx, int title, int line_width);
// "\f\n", which ends every section.
void print_section_end(ReportContext& ctx);

}  // namespace vorn
