// The line scanner: comments, literals, braces, identifiers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/conditionals.h"
#include "scanner/ident_text.h"
#include "scanner/line_text.h"

namespace vorn {

struct Scanner;
struct WordAnswer;

// A file's text, read whole, handed out line by line.
struct SourceStream {
  const char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  // Where the first NUL stands (size when none): most texts have none,
  // and their lines are not searched for one.
  std::size_t first_nul = 0;
  // The scan of a part of the text stops before the line that begins at
  // or after this (the line state as the line before left it); none for a
  // whole text, whose end is size.
  static constexpr std::size_t kNoStop = ~std::size_t{0};
  std::size_t stop = kNoStop;

  struct Line {
    std::size_t start;
    std::size_t text_len;  // up to and including the line end, or to a NUL
    std::size_t next;      // start of the following line
  };
  Line line_at(std::size_t p) const;
  bool at_end() const { return pos >= size; }
};

// Per-file state of one scan; a nested header scan has its own.
struct FileScan {
  SourceStream stream;
  int line_no = 0;
  std::size_t cursor = 0;
  LineText line_buf;  // the current line with its line end; c_str() ends it
  IdentText ident_buf;
  uint64_t ident_hash = 0;  // of ident_buf, once read_identifier has looked it up
  WordAnswer* ident_word = nullptr;  // its cached answer, while function detection takes it
  char quote_char = 0;
  bool in_comment = false;
  bool continued = false;
  bool in_function = false;
  int brace_depth = 0;
  bool wndproc_pending = false;

  // What only --modern keeps.
  bool modern = false;
  bool comment_continues = false;  // a "//" comment ended its line with a backslash
  bool extern_c_pending = false;   // the next '{' opens an extern "C" block
  bool typedef_named = false;      // the declarator of the typedef under way has its name
  int paren_level = 0;             // parentheses open in code
  std::vector<int> extern_c_depths;  // the brace depth at each open extern "C" block
  ConditionalStack conditionals;

  // Function detection looks for the first ')' after many names; these
  // remember the last answers so that long lines and unclosed parentheses
  // are searched once, not once per name.
  uint64_t line_gen = 0;  // changes whenever line_buf changes
  struct {
    uint64_t gen = ~uint64_t{0};
    std::size_t from = 0;
    std::size_t at = 0;  // npos: none from `from` to the end of the line
  } rparen_in_line;
  struct {
    bool valid = false;
    bool found = false;
    std::size_t from = 0;  // stream position the search began at
    SourceStream::Line line{};  // the line holding the ')'
    std::size_t rparen = 0;     // its index in that line
    int line_no = 0;            // its line number
  } rparen_ahead;

  explicit FileScan(std::string_view text);
  bool next_line();
  void set_line(const SourceStream::Line& line);
  void set_line_at(std::size_t p);
  // Writes the terminator at index n.
  void cut_line(std::size_t n);
};

// Inline: the scan of every line begins with it.
inline bool FileScan::next_line() {
  if (stream.at_end()) return false;
  const std::size_t p = stream.pos;
  // The name last read stood on the line before: no step reads it again.
  ident_buf.set_view({});
  // The copy finds the line's end itself; a line with a NUL before its end
  // is read the long way.
  const std::size_t n = line_buf.copy_line(stream.data + p, stream.size - p);
  if (n == 0 || p + n > stream.first_nul) {
    set_line_at(p);
    return true;
  }
  stream.pos = p + n;
  ++line_gen;
  return true;
}

// Scans the lines of fs from its position on: true at the end of the file
// (or at its stream's stop), false at an include line whose header is to be
// scanned first (left in ctx.scan.header).
bool scan_lines(Scanner& ctx, FileScan& fs);

// Goes on with a scan whose identifier step has just followed an include
// directive (fs as it was then); returns as scan_lines does.
bool resume_scan_after_include(Scanner& ctx, FileScan& fs);

// Whether a backslash ends the text of a line (before its line end), so
// that the next line joins it.
inline bool ends_with_backslash(std::string_view line) {
  std::size_t n = line.size();
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  return n > 0 && line[n - 1] == '\\';
}

inline void toggle_quote(char ch, char& quote_char) {
  if (ch != '"' && ch != '\'') return;
  if (quote_char == ch)
    quote_char = 0;
  else if (quote_char == 0)
    quote_char = ch;
}

}  // namespace vorn
