// What the identifier step adds to the scan state: type names and window
// procedures. The step itself is in scanner/identifier_step.h.
#pragma once

#include <string_view>

namespace vorn {

struct Scanner;
struct FileScan;
struct WordAnswer;

void add_type_name(Scanner& ctx, std::string_view name);
void add_window_proc(Scanner& ctx, std::string_view name);

}  // namespace vorn
