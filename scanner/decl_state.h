// The declaration state: what kind of text the scanner is reading.
#pragma once

#include "platform/byte_set.h"
#include "symbols/builtin_types.h"
#include "symbols/symbol_store.h"

namespace vorn {

// Never reset as a whole: not between files, lines or around a header.
struct DeclState {
  int cur_type = 0;
  int member_len = 0;
  bool seen_assign = false;
  bool seen_brace = false;
  bool seen_bracket = false;
  bool typedef_pending = false;
  bool tag_pending = false;
  int tag_type = 0;
  bool in_header = false;
  bool in_directive = false;
  bool scope_op = false;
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

// The characters the state reacts to; most steps end at another one.
inline constexpr ByteSet kDeclChar{";\n={[()],}"};

// Applies one character of code to the state.
inline void update_declaration_state(DeclState& d, char ch) {
  if (!kDeclChar(ch)) return;
  if (d.cur_type != 0) {
    if (ch == ';' || (d.cur_type == kTypeDefine && ch == '\n'))
      d.cur_type = 0;
    else if (ch == '=')
      d.seen_assign = 1;
    else if (ch == '{')
      d.seen_brace = 1;
    else if (ch == '[')
      d.seen_bracket = 1;
  }
  if (ch == '(')
    d.in_parens = 1;
  else if (ch == ')')
    d.in_parens = 0;
  if (d.in_header == 1 && ch == ')') {
    d.cur_type = 0;
    d.in_header = 0;
  }
  if (ch == ';' && d.seen_brace == 0 && (d.typedef_pending == 1 || d.tag_type != 0)) {
    d.typedef_pending = 0;
    d.tag_type = 0;
  } else if (d.seen_assign == 1 && (ch == ',' || ch == ';')) {
    d.seen_assign = 0;
  } else if (ch == '}') {
    d.seen_brace = 0;
  } else if (ch == ']') {
    d.seen_bracket = 0;
  }
}

}  // namespace vorn
