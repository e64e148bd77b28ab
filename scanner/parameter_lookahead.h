// What follows a parameter list, read as the compiler would (--modern): the
// list's own ')' by pairing, then past blanks, line ends, comments,
// directive lines and attributes to the character that decides.
#pragma once

#include <cstddef>

#include "scanner/line_scanner.h"

namespace vorn {

// The lookahead gives up after this many lines: a definition's header and
// its attributes, or a K&R declaration list, are never that long.
constexpr int kMaxLookaheadLines = 256;
// Nor does it read more than this many bytes past the '(': on a long line
// of names and lists each name would otherwise read the rest of the line.
constexpr std::size_t kMaxLookaheadBytes = 4096;

struct ParameterEnd {
  enum Kind {
    kDefinition,  // '{' follows (maybe after a K&R declaration list)
    kPrototype,   // ';' or ',' follows
    kPassOver,    // a macro attribute: the next name decides
    kOther,       // anything else, or no closing ')'
  };
  Kind kind = kOther;
  // kPrototype: where the follower stands; line_no equal to the scan's
  // means the current line, else the stream line `line`.
  SourceStream::Line line{};
  std::size_t index = 0;
  int line_no = 0;
  bool crossed_directive = false;  // a directive line lies between the name and it
  // The index of the list's own ')' in fs.line_buf; npos when it stands on
  // a later line.
  std::size_t close_in_line = std::string::npos;
};

// Only the list's own ')' (a macro's parameters on a directive line, and
// its continuation lines): the result is kPrototype with the place of that
// ')', or kOther without one.
ParameterEnd find_list_end(const FileScan& fs, std::size_t open);

// Names that are attributes themselves: their list is passed over.
bool is_attribute_keyword(std::string_view name);

// open is the index in fs.line_buf of the '(' after the name, or of where
// blanks, line ends and comments before it begin; name is the name itself.
ParameterEnd look_past_parameters(const FileScan& fs, std::size_t open, std::string_view name);

}  // namespace vorn
