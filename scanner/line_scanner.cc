#include "scanner/line_scanner.h"

#include <cstring>

#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"
#include "platform/byte_set.h"
#include "scanner/char_class.h"
#include "scanner/char_runs.h"
#include "scanner/conditionals.h"
#include "scanner/identifier_step.h"
#include "scanner/scan_record.h"
#include "symbols/work_file.h"

namespace vorn {

SourceStream::Line SourceStream::line_at(std::size_t p) const {
  const char* nl = static_cast<const char*>(std::memchr(data + p, '\n', size - p));
  std::size_t end = nl != nullptr ? static_cast<std::size_t>(nl - data) + 1 : size;
  // A NUL ends the text of its line; the rest of that line is not examined.
  std::size_t text_end = end;
  if (p <= first_nul) {
    if (first_nul < end) text_end = first_nul;
  } else {
    const char* nul = static_cast<const char*>(std::memchr(data + p, '\0', end - p));
    if (nul != nullptr) text_end = static_cast<std::size_t>(nul - data);
  }
  return Line{p, text_end - p, end};
}

FileScan::FileScan(std::string_view text) {
  stream.data = text.data();
  stream.size = text.size();
  const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
  stream.first_nul = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
  // Room for most lines and names, so that they do not grow step by step
  // in every file.
  line_buf.reserve(256);
  ident_buf.reserve(64);
}

void FileScan::set_line(const SourceStream::Line& line) {
  ident_buf.keep();
  line_buf.assign(stream.data + line.start, line.text_len);
  stream.pos = line.next;
  ++line_gen;
}

void FileScan::set_line_at(std::size_t p) { set_line(stream.line_at(p)); }

void FileScan::cut_line(std::size_t n) {
  if (n < line_buf.size()) {
    ident_buf.keep_before(line_buf.data() + n);
    line_buf.cut(n);
    ++line_gen;
  }
}

namespace {

// What a character of code does once an identifier step is over: braces and
// the declaration state. d is ctx.scan.decl as the scan loop holds it:
// read through ctx, it would be loaded again at every step.
inline void code_step(Scanner& ctx, FileScan& fs, DeclState& d, DeclStep step) {
  // The braces are among the characters the declaration state reacts to;
  // most steps end at none of them.
  if (step == DeclStep::none) return;
  if (step == DeclStep::open_brace) {
    ++fs.brace_depth;
  } else if (step == DeclStep::close_brace) {
    --fs.brace_depth;
    if (fs.brace_depth == 0 && fs.in_function == 1) {
      ctx.sink.close_body();
      fs.in_function = 0;
    }
  }
  if (fs.continued == 0) apply_decl_step(d, step);
}

inline void code_character(Scanner& ctx, FileScan& fs, DeclState& d, char ch) { code_step(ctx, fs, d, decl_step(ch)); }

// Moves to the next step's character; false at the end of the line.
inline bool next_step(FileScan& fs) {
  const char* b = fs.line_buf.c_str();
  if (b[fs.cursor] == '\0') return false;
  ++fs.cursor;
  return b[fs.cursor] != '\0';
}

// The characters whose steps do nothing where the classic rules stand:
// in a block comment, in a literal or in code.
inline const bool* classic_noop(const FileScan& fs) {
  return fs.in_comment == 1 ? kNoop.comment : fs.quote_char != 0 ? kNoop.literal : kNoop.code;
}

// The characters whose steps do more than a name's or code's: directive
// marks, comments, literals, escapes and "::".
inline constexpr ByteSet kMarkChar{"#/*\"'\\:"};

// What the classic scan does at a character, in one load: the step of a
// mark, of a name, or the declaration step (none for most characters); the
// end of the line has one of its own, so that a run stops there. No
// character is two of them. In code (code), a '*' is no mark: its step
// does nothing there, and the characters with no step at all are those
// kNoop.code passes, so that the run of them gives the step it stops at.
struct ClassicSteps {
  static constexpr uint8_t kDecl = 0x0F;  // the DeclStep
  static constexpr uint8_t kEnd = 0x10;
  static constexpr uint8_t kMark = 0x40;
  static constexpr uint8_t kName = 0x80;
  uint8_t of[256] = {};
  uint8_t code[256] = {};
  constexpr ClassicSteps() {
    for (int c = 0; c < 256; ++c) {
      of[c] = static_cast<uint8_t>(kDeclSteps.of[c]);
      if (kMarkChar.is[c]) of[c] |= kMark;
      if (kCharClass.bits[c] & (kLetter | kUnderscore)) of[c] |= kName;
      code[c] = c == '*' ? 0 : of[c];
    }
    of[0] = code[0] = kEnd;
  }
};
inline constexpr ClassicSteps kClassicSteps{};

constexpr bool code_steps_match_noops() {
  for (int c = 0; c < 256; ++c)
    if ((kClassicSteps.code[c] == 0) != kNoop.code[c]) return false;
  return true;
}
static_assert(code_steps_match_noops(), "kNoop.code passes exactly the characters of code with no step");
static_assert(static_cast<int>(DeclStep::comma) <= ClassicSteps::kDecl);


// The step of such a character at c, which may change the table of
// characters passed (noop) and, for an escape in a literal, the cursor.
// "//" cuts the line there.
inline void step_on_mark(Scanner& ctx, FileScan& fs, const bool*& noop, std::size_t& c) {
  DeclState& d = ctx.scan.decl;
  const char* b = fs.line_buf.c_str();
  const char ch = b[c];
  if (ch == '#') {
    // Wherever it stands, in a literal or a comment too.
    d.in_directive = 1;
  } else if (ch == '/' && b[c + 1] == '/') {
    // Cuts the line even inside a literal or a block comment.
    fs.cut_line(c);
    return;
  } else if (ch == '/' && b[c + 1] == '*') {
    fs.in_comment = 1;
    noop = kNoop.comment;
  } else if (fs.in_comment == 1) {
    if ((ch == '*' && b[c + 1] == '/') || (ch == '"' && fs.quote_char == '"')) {
      fs.in_comment = 0;
      noop = classic_noop(fs);
    }
  }
  if (fs.in_comment == 1) return;
  if (ch == '"' || ch == '\'') {
    toggle_quote(ch, fs.quote_char);
    noop = classic_noop(fs);
  }
  if (ch == '\\') {
    if (fs.quote_char != 0)
      ++c;  // the escaped character goes with it
    else
      fs.continued = 1;
  }
  if (fs.quote_char == 0) {
    if (ch == ':' && b[c + 1] == ':' && fs.in_function == 1) d.scope_op = 1;
    code_character(ctx, fs, d, ch);
  }
}

// The character steps from the cursor on, line after line (next: from the
// start of the next line): true at the end of the text, false at an include
// line whose header is to be scanned first. The line and the cursor are
// held here, and read again from fs only after an identifier step, which
// may move or cut the line.
bool scan_classic(Scanner& ctx, FileScan& fs, bool next) {
  DeclState& d = ctx.scan.decl;
  // Chosen again only by the steps that open or close a comment or a
  // literal.
  const bool* noop = classic_noop(fs);
  for (;; next = true) {
    if (next) {
      if (fs.stream.pos >= fs.stream.stop) return true;
      // A line after a continued one keeps its directive state.
      if (fs.continued == 0)
        d.in_directive = 0;
      else
        fs.continued = 0;
      ++fs.line_no;
      if (!fs.next_line()) return true;
      fs.cursor = 0;
    }
    const char* b = fs.line_buf.c_str();
    std::size_t c = fs.cursor;
    for (;;) {
      // Runs of characters whose steps would do nothing are passed in one
      // go (blanks among them); the long ones of comments and literals a
      // block at a time.
      uint8_t step;
      if (noop == kNoop.code) {
        while ((step = kClassicSteps.code[static_cast<unsigned char>(b[c])]) == 0) ++c;
      } else {
        if (noop == kNoop.comment)
          c = static_cast<std::size_t>(skip_comment_noops(b + c) - b);
        else
          c = static_cast<std::size_t>(skip_literal_noops(b + c) - b);
        step = kClassicSteps.of[static_cast<unsigned char>(b[c])];
      }

      if (step & ClassicSteps::kMark) {
        // A "//" cuts the line at c, where its NUL now stands.
        step_on_mark(ctx, fs, noop, c);
      } else if (noop == kNoop.code) {
        // Code outside comments and literals: a name, or a character the
        // braces and the declaration state may react to.
        if (step & ClassicSteps::kName) {
          fs.cursor = c;
          handle_identifier<false>(ctx, fs);
          // An include line whose header is to be scanned ends the scan
          // here; the include stack resumes it once the header is through.
          if (ctx.scan.header.pending) return false;
          // The character that ends the identifier is this step's
          // character: its declaration step only, even for a mark.
          b = fs.line_buf.c_str();
          c = fs.cursor;
          step = kClassicSteps.code[static_cast<unsigned char>(b[c])];
        }
        code_step(ctx, fs, d, static_cast<DeclStep>(step & ClassicSteps::kDecl));
      }
      // The next step's character; none at the end of the line.
      if (b[c] == '\0') break;
      ++c;
      if (b[c] == '\0') break;
    }
  }
}

// --modern: what a character of code does once an identifier step is
// over. Besides the classic work: an extern "C" block's braces and those
// of directive lines are no depth, and the parentheses and the ends of
// declarators are counted for typedefs.
inline void code_character_modern(Scanner& ctx, FileScan& fs, char ch) {
  if ((ch == '{' || ch == '}') && ctx.scan.decl.in_directive == 1) {
    // A macro's braces are the text it stands for, not blocks of the file.
    ch = ' ';
  } else if (ch == '{') {
    if (fs.extern_c_pending) {
      fs.extern_c_pending = false;
      fs.extern_c_depths.push_back(fs.brace_depth);
      ch = ' ';  // the declaration state does not see it either
    }
  } else if (ch == '}') {
    if (!fs.extern_c_depths.empty() && fs.extern_c_depths.back() == fs.brace_depth) {
      fs.extern_c_depths.pop_back();
      ch = ' ';
    }
  } else if (ch == '(') {
    ++fs.paren_level;
  } else if (ch == ')') {
    if (fs.paren_level > 0) --fs.paren_level;
  } else if (ch == ';') {
    fs.paren_level = 0;
    fs.typedef_named = false;
    fs.extern_c_pending = false;
  } else if (ch == ',' && fs.paren_level == 0) {
    fs.typedef_named = false;
  }
  code_character(ctx, fs, ctx.scan.decl, ch);
}

// --modern: the character steps as a compiler's lexer sees the text. "//"
// and "/*" open comments only in code, a block comment ends only at "*/",
// '#' marks a directive only in code, and the character that ends an
// identifier is a step of its own.
void scan_steps_modern(Scanner& ctx, FileScan& fs) {
  DeclState& d = ctx.scan.decl;
  do {
  again:
    const char* b = fs.line_buf.c_str();
    std::size_t c = fs.cursor;
    const bool* noop = fs.in_comment == 1 ? kNoop.modern_comment
                       : fs.quote_char != 0 ? kNoop.modern_literal
                                            : kNoop.code;
    while (noop[static_cast<unsigned char>(b[c])]) ++c;
    fs.cursor = c;
    char ch = b[c];
    if (ch == '\0') return;

    if (fs.in_comment == 1) {
      if (ch == '*' && b[c + 1] == '/') {
        fs.in_comment = 0;
        ++fs.cursor;  // the '/' goes with it
      }
      continue;
    }
    if (fs.quote_char != 0) {
      if (ch == '\\') {
        if (b[c + 1] != '\0') ++fs.cursor;  // the escaped character goes with it
      } else if (ch == fs.quote_char) {
        fs.quote_char = 0;
      }
      continue;
    }
    if (ch == '/' && b[c + 1] == '/') {
      // A backslash at its end carries the comment on to the next line.
      if (ends_with_backslash(fs.line_buf)) {
        fs.comment_continues = true;
        fs.continued = 1;
      }
      fs.cut_line(c);
      return;
    }
    if (ch == '/' && b[c + 1] == '*') {
      fs.in_comment = 1;
      ++fs.cursor;  // so that "/*/" does not close it
      continue;
    }
    if (ch == '"' || ch == '\'') {
      fs.quote_char = ch;
      continue;
    }
    if (ch == '#') {
      d.in_directive = 1;
    } else if (ch == '\\') {
      fs.continued = 1;
    } else if (ch == ':' && b[c + 1] == ':' && fs.in_function == 1) {
      d.scope_op = 1;
    } else if (is_ident_start(ch)) {
      const uint64_t gen = fs.line_gen;
      handle_identifier<true>(ctx, fs);
      // An include line whose header is to be scanned ends the step here.
      if (ctx.scan.header.pending) return;
      b = fs.line_buf.c_str();
      ch = b[fs.cursor];
      // The character after the name is the next step's, unless the line
      // was cut right behind it (include, pragma, error), or the step read
      // nothing (the '_' after a digit).
      const bool moved = fs.line_gen != gen || fs.cursor > c;
      if (moved && ch != '\0' && b[fs.cursor + 1] != '\0') goto again;
    }
    code_character_modern(ctx, fs, ch);
  } while (next_step(fs));
}

// --modern: what the start of a line decides before its steps: the rest
// of a continued "//" comment, a conditional directive, a line inside an
// #if 0 branch. Returns whether the line is passed over.
bool begin_line_modern(FileScan& fs) {
  if (fs.comment_continues) {
    fs.comment_continues = ends_with_backslash(fs.line_buf);
    if (fs.comment_continues) fs.continued = 1;
    return true;
  }
  if (fs.in_comment == 1 || fs.quote_char != 0) return false;
  const char* b = fs.line_buf.c_str();
  std::size_t i = 0;
  while (is_blank(b[i])) ++i;
  if (b[i] != '#') return fs.conditionals.skipping();
  return take_conditional(fs.conditionals, std::string_view(fs.line_buf).substr(i + 1), fs.brace_depth);
}

// --modern: the end of a line's steps. A backslash at its end joins the
// next line to it wherever it stands, in a comment too, and a directive
// goes on while a comment in it is open; without a backslash a literal left
// open ends with its line.
inline void end_line_modern(FileScan& fs, const DeclState& d) {
  if (ends_with_backslash(fs.line_buf) || (fs.in_comment == 1 && d.in_directive == 1))
    fs.continued = 1;
  else if (fs.quote_char != 0)
    fs.quote_char = 0;
}

}  // namespace

bool scan_lines(Scanner& ctx, FileScan& fs) {
  DeclState& d = ctx.scan.decl;
  fs.modern = ctx.options.modern;
  if (!fs.modern) return scan_classic(ctx, fs, true);
  for (;;) {
    if (fs.stream.pos >= fs.stream.stop) return true;
    // A line after a continued one keeps its directive state.
    if (fs.continued == 0)
      d.in_directive = 0;
    else
      fs.continued = 0;
    ++fs.line_no;
    if (!fs.next_line()) break;
    fs.cursor = 0;
    if (begin_line_modern(fs)) continue;
    scan_steps_modern(ctx, fs);
    if (ctx.scan.header.pending) return false;
    end_line_modern(fs, ctx.scan.decl);
  }
  return true;
}

bool resume_scan_after_include(Scanner& ctx, FileScan& fs) {
  // The end of the include branch of the identifier step, then the rest of
  // that step and of the file.
  DeclState& d = ctx.scan.decl;
  fs.cut_line(fs.cursor + 1);
  d.member_len = 0;
  d.scope_op = 0;
  if (ctx.options.modern) {
    code_character_modern(ctx, fs, fs.line_buf.c_str()[fs.cursor]);
    if (next_step(fs)) {
      scan_steps_modern(ctx, fs);
      if (ctx.scan.header.pending) return false;
    }
    end_line_modern(fs, ctx.scan.decl);
    return scan_lines(ctx, fs);
  }
  code_character(ctx, fs, d, fs.line_buf.c_str()[fs.cursor]);
  return scan_classic(ctx, fs, !next_step(fs));
}

}  // namespace vorn
