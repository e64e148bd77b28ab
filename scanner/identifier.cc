#include "scanner/identifier.h"

#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"

namespace vorn {

void lookup_type_keyword(Scanner& ctx, WordAnswer& word) {
  ScanState& s = ctx.scan;
  DeclState& d = s.decl;
  if (word.type_index == WordAnswer::kTypeNotLooked) {
    // A reserved word never becomes a type name later, so this stays true.
    word.type_index = -1;
    for (int i = 1; i < s.type_count(); ++i) {
      if (s.type_table[static_cast<std::size_t>(i)] == word.name) {
        word.type_index = static_cast<int16_t>(i);
        break;
      }
    }
  }
  int i = word.type_index;
  if (i < 0) return;
  // Inside parentheses with no declaration under way (a cast, sizeof) the
  // keyword starts nothing.
  if (d.in_parens == 0 || d.cur_type != 0 || d.in_header == 1) d.cur_type = i;
  if (d.cur_type == kTypeTypedef)
    d.typedef_pending = 1;
  else if (d.cur_type == kTypeStruct || d.cur_type == kTypeClass)
    d.tag_pending = 1;
}

void add_type_name(Scanner& ctx, std::string_view name) {
  ScanState& s = ctx.scan;
  if (s.type_count() >= kTypeTableSize) return;
  s.type_table.emplace_back(name);
  insert_word(ctx.words, name);
}

void add_window_proc(Scanner& ctx, std::string_view name) { ctx.sink.window_proc(name); }

}  // namespace vorn
