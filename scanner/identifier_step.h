// The identifier step: reading a name and what it starts.
#pragma once

#include <string_view>

#include "platform/byte_set.h"
#include "scanner/char_class.h"
#include "scanner/char_runs.h"
#include "scanner/function_detect.h"
#include "scanner/identifier.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"

namespace vorn {

namespace identifier_step {

// The characters a member operator after a name starts with: ".", "->",
// ")." and ")->".
inline constexpr ByteSet kChainMark{".-)"};

// Copies the identifier chain at the cursor into ident_buf, or skips a
// number tail. Returns 1 for a reserved word or a number tail, else 0; the
// answer for a word is left in *answer (null for a number tail). Inlined
// into its one caller: the step of every name pays no call.
[[gnu::always_inline]] inline int read_identifier(Scanner& ctx, FileScan& fs, WordAnswer** answer) {
  DeclState& d = ctx.scan.decl;
  const char* b = fs.line_buf.c_str();
  std::size_t c = fs.cursor;
  *answer = nullptr;
  // The line's copy has a NUL before its first character: the one before
  // a name at the start is read from there (taken back from the cursor's
  // address, not reached by an offset that wraps).
  if (is_digit((b + c)[-1])) {
    // The letters of 0x1F, 10L or 1e5.
    while (is_alnum(b[c])) ++c;
    fs.cursor = c;
    return 1;
  }
  // The chain is a view of the line until a ')' is left out of it; from
  // there on it is built apart.
  const std::size_t first = c;
  c = static_cast<std::size_t>(skip_ident_chars(b + c) - b);
  std::string* built = nullptr;
  std::size_t length = c - first;  // of the chain so far
  // Most names end at no member operator: one load tells.
  while (kChainMark(b[c])) {
    // Member operators join the chain; the ')' of ")." and ")->" is left out.
    std::size_t op = 0;
    std::size_t skip = 0;
    if (b[c] == '.') {
      op = 1;
    } else if (b[c] == '-' && b[c + 1] == '>') {
      op = 2;
    } else if (b[c] == ')' && b[c + 1] == '.') {
      op = 1;
      skip = 1;
    } else if (b[c] == ')' && b[c + 1] == '-' && b[c + 2] == '>') {
      op = 2;
      skip = 1;
    }
    if (op == 0) break;
    if (d.member_len == 0) d.member_len = static_cast<int>(length);
    if (skip != 0 && built == nullptr) {
      built = &fs.ident_buf.storage();
      built->assign(b + first, length);
    }
    c += skip;
    if (built != nullptr) built->append(b + c, op);
    length += op;
    c += op;
    // The name after the operator.
    const std::size_t start = c;
    c = static_cast<std::size_t>(skip_ident_chars(b + c) - b);
    length += c - start;
    if (built != nullptr) built->append(b + start, c - start);
  }
  fs.cursor = c;
  WordAnswer* a;
  if (built != nullptr) {
    fs.ident_buf.set_owned();
    fs.ident_hash = hash_name(fs.ident_buf);
    a = &lookup_word(ctx.words, fs.ident_buf, fs.ident_hash);
  } else {
    // A view of the line, whose buffer has room behind its text.
    fs.ident_buf.set_view(std::string_view(b + first, length));
    fs.ident_hash = hash_name_padded(fs.ident_buf);
    a = &lookup_word_padded(ctx.words, fs.ident_buf, fs.ident_hash);
  }
  *answer = a;
  return a->reserved ? 1 : 0;
}

// --modern: after the word extern, whether "C" (or "C++") and then '{'
// follow on the line, or the '{' opens the next one.
inline bool opens_extern_c(const FileScan& fs) {
  const LineText& b = fs.line_buf;
  std::size_t i = fs.cursor;
  while (i < b.size() && is_blank(b[i])) ++i;
  std::string_view rest = std::string_view(b).substr(i);
  if (rest.substr(0, 3) == "\"C\"")
    i += 3;
  else if (rest.substr(0, 5) == "\"C++\"")
    i += 5;
  else
    return false;
  while (i < b.size() && is_blank(b[i])) ++i;
  if (i < b.size() && b[i] == '{') return true;
  if (i < b.size() && b[i] != '\n' && b[i] != '\r') return false;
  SourceStream::Line next = fs.stream.line_at(fs.stream.pos);
  const char* t = fs.stream.data + next.start;
  std::size_t j = 0;
  while (j < next.text_len && is_blank(t[j])) ++j;
  return fs.stream.pos < fs.stream.size && j < next.text_len && t[j] == '{';
}

// --modern: whether the name just read is the word of a directive: only
// blanks and the '#' stand before it on its line.
inline bool is_directive_word(const FileScan& fs) {
  const char* b = fs.line_buf.c_str();
  std::size_t i = fs.cursor - fs.ident_buf.size();
  while (i > 0 && is_blank(b[i - 1])) --i;
  if (i == 0 || b[i - 1] != '#') return false;
  --i;
  while (i > 0 && is_blank(b[i - 1])) --i;
  return i == 0;
}

// What a reserved word does as a type keyword, if it is one.
inline void lookup_type_keyword(Scanner& ctx, WordAnswer& word) {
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

}  // namespace identifier_step

// The identifier step, with the cursor on a letter or '_'. In this header,
// for the line scanner alone, so that the step of a name is inlined there.
// Modern: whether the scan reads by the --modern rules (fs.modern), known
// where the step is inlined, so that the classic step tests none of them.
template <bool Modern>
[[gnu::always_inline]] inline void handle_identifier(Scanner& ctx, FileScan& fs) {
  ScanState& s = ctx.scan;
  DeclState& d = s.decl;
  const ScanOptions& o = ctx.options;
  WordAnswer* word = nullptr;
  const int reserved = identifier_step::read_identifier(ctx, fs, &word);
  if (Modern && fs.ident_buf.size() == 6 && word != nullptr && fs.ident_buf == "extern" && identifier_step::opens_extern_c(fs))
    fs.extern_c_pending = true;
  if (reserved == 1) {
    d.tag_pending = 0;
    const int type_before = d.cur_type;
    if (word != nullptr) identifier_step::lookup_type_keyword(ctx, *word);
    if (Modern && (d.cur_type == kTypeInclude || d.cur_type == kTypePragma || d.cur_type == kTypeError) &&
        !identifier_step::is_directive_word(fs)) {
      // include, pragma and error are directives only right after the '#':
      // "goto error;" in a macro's body is no #error.
      d.cur_type = type_before;
      d.member_len = 0;
      d.scope_op = 0;
      return;
    }
    // The three directives that cut their line, tested at once first:
    // most reserved words are none of them.
    static_assert(kTypePragma == kTypeInclude + 1 && kTypeError == kTypeInclude + 2);
    if (static_cast<unsigned>(d.cur_type - kTypeInclude) <= 2) {
      if (d.cur_type == kTypeInclude) {
        d.cur_type = 0;
        if (o.opt_angle_includes == 1 || o.opt_quote_includes == 1) {
          std::string_view rest = std::string_view(fs.line_buf).substr(fs.cursor);
          ctx.sink.include(rest, fs);
          // The rest of the step waits for the header's scan.
          if (ctx.scan.header.pending) return;
        }
        fs.cut_line(fs.cursor + 1);
      } else if (d.cur_type == kTypePragma || d.in_directive == 1) {
        d.cur_type = 0;
        fs.cut_line(fs.cursor + 1);
      }
    }
    d.member_len = 0;
    d.scope_op = 0;
    return;
  }

  if (d.tag_type != 0 && d.seen_brace == 0) d.cur_type = d.tag_type;
  if ((d.typedef_pending == 1 || d.tag_pending == 1) && d.seen_brace == 0) {
    if (Modern && d.tag_pending == 0) {
      // A typedef's declarator has one name: the names after it (the
      // parameters of a function type) are no types, and no globals.
      if (!fs.typedef_named) add_type_name(ctx, fs.ident_buf);
      fs.typedef_named = true;
    } else {
      // Declarators after the tag's braces get its type, if it gets an entry.
      if (d.tag_pending == 1 && s.type_count() < kTypeTableSize) d.tag_type = s.type_count();
      add_type_name(ctx, fs.ident_buf);
    }
  } else if (d.cur_type != kTypeDefine || d.in_parens == 0) {
    fs.ident_word = word;
    detect_function<Modern>(ctx, fs);
    fs.ident_word = nullptr;
  }

  // Only -m sets wndproc_pending.
  if (o.opt_windows == 1) {
    if (fs.wndproc_pending == 1) {
      add_window_proc(ctx, fs.ident_buf);
      fs.wndproc_pending = 0;
    } else if (d.member_len != 0) {
      std::string_view id(fs.ident_buf);
      std::size_t member = static_cast<std::size_t>(d.member_len) + 1;
      if (member <= id.size() && id.substr(member) == "lpfnWndProc") fs.wndproc_pending = 1;
    }
  }
  d.tag_pending = 0;
  d.member_len = 0;
  d.scope_op = 0;
}

}  // namespace vorn
