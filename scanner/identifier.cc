/*
 * Puts type names in both the table and the word cache; window procedures go to the sink.
 */
#include "scanner/identifier.h"

#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"

namespace vorn {

void add_type_name(Scanner& ctx, std::string_view name) {
  ScanState& s = ctx.scan;
  // A full table drops the name from both.
  if (s.type_count() >= kTypeTableSize) return;
  s.type_table.emplace_back(name);
  insert_word(ctx.words, name);
}

void add_window_proc(Scanner& ctx, std::string_view name) { ctx.sink.window_proc(name); }

}  // namespace vorn
