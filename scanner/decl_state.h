// The declaration state: what kind of text the scanner is reading.
#pragma once

#include "symbols/builtin_types.h"
#include "symbols/symbol_store.h"

namespace vorn {

// Never reset as a whole: not between files, lines or around a header.
// The fields the store reads (DeclFacts) come first, in its order, so that
// the copy made at every name is a few words moved whole.
struct DeclState {
  int cur_type = 0;
  int member_len = 0;
  bool seen_assign = false;
  bool seen_brace = false;
  bool seen_bracket = false;
  bool scope_op = false;
  bool typedef_pending = false;
  bool tag_pending = false;
  int tag_type = 0;
  bool in_header = false;
  bool in_directive = false;
  bool in_parens = false;

  bool operator==(const DeclState&) const = default;
};

// What the symbol store reads of the state at a name.
inline DeclFacts decl_facts(const DeclState& d) {
  DeclFacts f;
  f.cur_type = d.cur_type;
  f.member_len = d.member_len;
  f.seen_assign = d.seen_assign;
  f.seen_brace = d.seen_brace;
  f.seen_bracket = d.seen_bracket;
  f.scope_op = d.scope_op;
  return f;
}

// What a character of code does to the state; none for most characters,
// and most steps end at another one.
enum class DeclStep : unsigned char {
  none,
  semicolon,
  newline,
  assign,
  open_brace,
  close_brace,
  open_bracket,
  close_bracket,
  open_paren,
  close_paren,
  comma,
};

struct DeclStepTable {
  DeclStep of[256] = {};
  constexpr DeclStepTable() {
    of[static_cast<unsigned char>(';')] = DeclStep::semicolon;
    of[static_cast<unsigned char>('\n')] = DeclStep::newline;
    of[static_cast<unsigned char>('=')] = DeclStep::assign;
    of[static_cast<unsigned char>('{')] = DeclStep::open_brace;
    of[static_cast<unsigned char>('}')] = DeclStep::close_brace;
    of[static_cast<unsigned char>('[')] = DeclStep::open_bracket;
    of[static_cast<unsigned char>(']')] = DeclStep::close_bracket;
    of[static_cast<unsigned char>('(')] = DeclStep::open_paren;
    of[static_cast<unsigned char>(')')] = DeclStep::close_paren;
    of[static_cast<unsigned char>(',')] = DeclStep::comma;
  }
};
inline constexpr DeclStepTable kDeclSteps{};

inline DeclStep decl_step(char ch) { return kDeclSteps.of[static_cast<unsigned char>(ch)]; }

// Applies the step of a character other than none: one branch on the
// step, then only the tests it needs.
inline void apply_decl_step(DeclState& d, DeclStep step) {
  switch (step) {
    case DeclStep::semicolon:
      d.cur_type = 0;
      if (d.seen_brace == 0 && (d.typedef_pending == 1 || d.tag_type != 0)) {
        d.typedef_pending = 0;
        d.tag_type = 0;
      } else {
        d.seen_assign = 0;
      }
      return;
    case DeclStep::newline:
      if (d.cur_type == kTypeDefine) d.cur_type = 0;
      return;
    case DeclStep::assign:
      if (d.cur_type != 0) d.seen_assign = 1;
      return;
    case DeclStep::open_brace:
      if (d.cur_type != 0) d.seen_brace = 1;
      return;
    case DeclStep::close_brace:
      d.seen_brace = 0;
      return;
    case DeclStep::open_bracket:
      if (d.cur_type != 0) d.seen_bracket = 1;
      return;
    case DeclStep::close_bracket:
      d.seen_bracket = 0;
      return;
    case DeclStep::open_paren:
      d.in_parens = 1;
      return;
    case DeclStep::close_paren:
      d.in_parens = 0;
      if (d.in_header == 1) {
        d.cur_type = 0;
        d.in_header = 0;
      }
      return;
    case DeclStep::comma:
      d.seen_assign = 0;
      return;
    case DeclStep::none:
      return;
  }
}

// Applies one character of code to the state.
inline void update_declaration_state(DeclState& d, char ch) {
  const DeclStep step = decl_step(ch);
  if (step != DeclStep::none) apply_decl_step(d, step);
}

}  // namespace vorn
