// Function and declaration detection.
#pragma once

#include <cstddef>

#include "scanner/applying_sink.h"
#include "scanner/char_class.h"
#include "scanner/decl_state.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_state.h"
#include "scanner/scanner.h"

namespace vorn {

// A name that is no function: a use in a body, else a global.
inline void put_not_function(Scanner& ctx, FileScan& fs) {
  if (ctx.applying != nullptr) {
    if (fs.in_function == 1)
      ctx.applying->symbol_now(SymbolKind::use, fs, ctx.scan.decl);
    else
      ctx.applying->global_now(fs, ctx.scan.decl);
    return;
  }
  if (fs.in_function == 1)
    ctx.sink.symbol(SymbolKind::use, fs, ctx.scan.decl);
  else
    ctx.sink.global(fs, ctx.scan.decl);
}

// detect_function from p on, the first character after the name that the
// rules look at.
void detect_function_at(Scanner& ctx, FileScan& fs, std::size_t p);

// Decides what the name in ident_buf is, from the text after it, and records
// it. The cursor stands on the character that ends the name. Most names
// have no '(' after them: those are decided here, in the caller.
// Modern: fs.modern, known where this is inlined.
template <bool Modern>
inline void detect_function(Scanner& ctx, FileScan& fs) {
  const char* b = fs.line_buf.c_str();
  std::size_t p = fs.cursor;
  // On a preprocessor line the '(' must touch the name.
  if (ctx.scan.decl.in_directive != 1)
    while (is_blank(b[p])) ++p;
  if (!Modern && b[p] != '(') {
    put_not_function(ctx, fs);
    return;
  }
  detect_function_at(ctx, fs, p);
}

}  // namespace vorn
