#include "scanner/function_detect.h"

#include <cstring>

#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"
#include "scanner/char_class.h"
#include "scanner/line_scanner.h"
#include "scanner/parameter_lookahead.h"
#include "scanner/scan_record.h"

namespace vorn {

namespace {

constexpr std::size_t kNone = std::string::npos;

// Index of the first ')' at or after from in the current line, or kNone.
std::size_t rparen_in_line(FileScan& fs, std::size_t from) {
  auto& memo = fs.rparen_in_line;
  // An earlier search from before `from` that found its ')' at or after
  // `from` answers this one too.
  if (memo.gen == fs.line_gen && memo.from <= from && from <= memo.at) return memo.at;
  memo.gen = fs.line_gen;
  memo.from = from;
  memo.at = fs.line_buf.find(')', from);
  return memo.at;
}

// The first ')' in the lines after the current one: true with its line, its
// index there and its line number; false when the file ends first.
bool rparen_ahead(FileScan& fs, SourceStream::Line& line, std::size_t& index, int& line_no) {
  auto& memo = fs.rparen_ahead;
  const std::size_t from = fs.stream.pos;
  bool reuse = memo.valid && memo.from <= from && (!memo.found || from <= memo.line.start);
  if (!reuse) {
    memo.valid = true;
    memo.from = from;
    memo.found = false;
    int n = fs.line_no;
    for (std::size_t p = from; p < fs.stream.size;) {
      SourceStream::Line l = fs.stream.line_at(p);
      ++n;
      const char* hit = static_cast<const char*>(std::memchr(fs.stream.data + l.start, ')', l.text_len));
      if (hit != nullptr) {
        memo.found = true;
        memo.line = l;
        memo.rparen = static_cast<std::size_t>(hit - (fs.stream.data + l.start));
        memo.line_no = n;
        break;
      }
      p = l.next;
    }
  }
  if (!memo.found) return false;
  line = memo.line;
  index = memo.rparen;
  line_no = memo.line_no;
  return true;
}

void put_symbol(Scanner& ctx, FileScan& fs, SymbolKind kind) {
  if (ctx.applying != nullptr)
    ctx.applying->symbol_now(kind, fs, ctx.scan.decl);
  else
    ctx.sink.symbol(kind, fs, ctx.scan.decl);
}

// The scan goes on at a prototype's follower, on a later line maybe.
void go_to_follower(FileScan& fs, const ParameterEnd& end) {
  if (end.line_no != fs.line_no) {
    fs.set_line(end.line);
    fs.line_no = end.line_no;
  }
  fs.cursor = end.index;
}

// A name followed by '(' outside a function, read as today's C has it:
// only at depth 0, and what follows the list's own ')' decides. False when
// the name is not a function.
bool detect_modern(Scanner& ctx, FileScan& fs, std::size_t open) {
  DeclState& d = ctx.scan.decl;
  if (fs.brace_depth != 0) return false;
  ParameterEnd end = look_past_parameters(fs, open, fs.ident_buf);
  switch (end.kind) {
    case ParameterEnd::kDefinition:
      put_symbol(ctx, fs, SymbolKind::definition);
      fs.in_function = 1;
      d.in_header = 1;
      d.cur_type = 0;
      return true;
    case ParameterEnd::kPrototype:
      put_symbol(ctx, fs, SymbolKind::prototype);
      // The list is consumed and the scan goes on at the follower, unless
      // a directive stands in between: the conditionals must see it.
      if (!end.crossed_directive) go_to_follower(fs, end);
      return true;
    case ParameterEnd::kPassOver:
      if (end.close_in_line != std::string::npos) fs.cursor = end.close_in_line;
      return true;
    case ParameterEnd::kOther:
      break;
  }
  return false;
}

// --modern: what the name at the cursor is, from the text after it (p: the
// first character past the blanks). False when it is no function.
bool detect_name_modern(Scanner& ctx, FileScan& fs, std::size_t p) {
  DeclState& d = ctx.scan.decl;
  const std::string_view name = fs.ident_buf;
  const char* b = fs.line_buf.c_str();
  if (b[p] == '(') {
    if (d.in_directive != 1 && is_attribute_keyword(name)) {
      // Its list is stepped over, so that nothing in it is taken for a call
      // or a name.
      ParameterEnd end = look_past_parameters(fs, p, name);
      if (end.close_in_line != std::string::npos) fs.cursor = end.close_in_line;
      return true;
    }
    if (fs.in_function == 1) {
      put_symbol(ctx, fs, SymbolKind::call);
      return true;
    }
    if (d.in_directive != 1) return detect_modern(ctx, fs, p);
    // A function-like macro: its list ends at the ')' that pairs with the
    // '(', never at one in a literal or a comment.
    ParameterEnd end = find_list_end(fs, p);
    if (end.kind == ParameterEnd::kOther) return false;
    put_symbol(ctx, fs, SymbolKind::prototype);
    go_to_follower(fs, end);
    return true;
  }
  // The name may stand alone on its line, its list on the next.
  if (d.in_directive != 1 && fs.in_function == 0 &&
      (b[p] == '\n' || b[p] == '\r' || b[p] == '\0' || (b[p] == '/' && (b[p + 1] == '*' || b[p + 1] == '/'))))
    return detect_modern(ctx, fs, p);
  return false;
}

// A name that is no function: a use inside a body, else a global.
}  // namespace

void detect_function_at(Scanner& ctx, FileScan& fs, std::size_t p) {
  DeclState& d = ctx.scan.decl;
  const char* b = fs.line_buf.c_str();
  if (fs.modern) {
    if (!detect_name_modern(ctx, fs, p)) put_not_function(ctx, fs);
    return;
  }

  if (b[p] == '(') {
    if (fs.in_function == 1) {
      put_symbol(ctx, fs, SymbolKind::call);
      return;
    }
    // Parentheses are not paired: the first ')' decides, wherever it stands.
    const char* text = b;
    std::size_t text_len = fs.line_buf.size();
    SourceStream::Line ahead{};
    int ahead_line_no = fs.line_no;
    std::size_t q = rparen_in_line(fs, p);
    bool found = q != kNone;
    if (!found) {
      found = rparen_ahead(fs, ahead, q, ahead_line_no);
      if (found) {
        text = fs.stream.data + ahead.start;
        text_len = ahead.text_len;
      } else {
        // The lookahead read to the end: no later line gets scanned.
        fs.stream.pos = fs.stream.size;
      }
    }
    if (found) {
      ++q;
      while (q < text_len && is_blank(text[q])) ++q;
      char follower = q < text_len ? text[q] : '\0';
      if (follower == ',' || follower == ';' || d.in_directive == 1) {
        put_symbol(ctx, fs, SymbolKind::prototype);
        // The lines read ahead are consumed; the scan goes on in the line
        // that held the ')', from the character before the follower.
        if (ahead_line_no != fs.line_no) {
          fs.set_line(ahead);
          fs.line_no = ahead_line_no;
        }
        fs.cursor = q - 1;
        return;
      }
      if (follower == '\n' || follower == '/') {
        put_symbol(ctx, fs, SymbolKind::definition);
        fs.in_function = 1;
        d.in_header = 1;
        d.cur_type = 0;
        return;
      }
    }
  }
  put_not_function(ctx, fs);
}

}  // namespace vorn
