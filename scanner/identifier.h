// Identifier classification: reading names, type keywords, type names.
#pragma once

#include <string_view>

namespace vorn {

struct Scanner;
struct FileScan;
struct WordAnswer;

void lookup_type_keyword(Scanner& ctx, WordAnswer& word);
void add_type_name(Scanner& ctx, std::string_view name);
void add_window_proc(Scanner& ctx, std::string_view name);

}  // namespace vorn
