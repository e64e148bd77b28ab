// The cross-reference sections of the report.
#pragma once

#include <vector>

namespace vorn {

struct RunContext;
class RefList;
class Output;
struct ModuleTable;

void print_global_variables(RunContext& ctx, int line_width);
void print_function_summary(RunContext& ctx, int line_width);
void print_verbose_functions(RunContext& ctx, int line_width);
void print_call_tree(RunContext& ctx, int line_width);

// A non-empty reference list, oldest first, in module groups on new lines
// and wrapped at the line width; no line end after the last number.
void print_reference_list(RunContext& ctx, const RefList& refs, int line_width, int start_column);
void print_reference_list(Output& out, const ModuleTable& modules, const RefList& refs, int line_width,
                          int start_column);

}  // namespace vorn
