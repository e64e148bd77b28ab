// What a scan works on: the options it reads, the word answers, the
// scanner's own state, and the sink that takes what it finds. The scanner's
// functions take this and nothing wider.
#pragma once

#include <string_view>

#include "symbols/symbol_store.h"

namespace vorn {

struct WordState;
struct ScanState;
struct FileScan;
struct DeclState;
struct HeaderAhead;
class ApplyingSink;

// The options the scanner reads, as the option reader left them.
struct ScanOptions {
  bool opt_angle_includes = false;
  bool opt_quote_includes = true;
  bool opt_windows = false;
  // Comments, literals, definitions, conditionals and headers as today's C
  // has them (--modern); off, the classic rules.
  bool modern = false;
};

// What the scanner finds, in the order it finds it: applied to the run at
// once (ApplyingSink) or recorded for later (RecordingSink). The name of a
// symbol is the identifier of fs (ident_buf, ident_hash, ident_word).
class ScanSink {
 public:
  virtual ~ScanSink() = default;
  // A name a rule of function detection took for a definition, call,
  // prototype or use.
  virtual void symbol(SymbolKind kind, const FileScan& fs, const DeclState& d) = 0;
  // A name outside any body that is no function: a global.
  virtual void global(const FileScan& fs, const DeclState& d) = 0;
  // The brace that closes a function's body.
  virtual void close_body() = 0;
  virtual void window_proc(std::string_view name) = 0;
  // An include line; rest is the line from the character behind the
  // keyword on. A header to scan now is left in the scan state's header.
  virtual void include(std::string_view rest, const FileScan& fs) = 0;
  // The applying sink, for the include stack; null for a record.
  virtual ApplyingSink* applying() { return nullptr; }
};

struct Scanner {
  ScanOptions options;
  WordState& words;
  ScanState& scan;
  ScanSink& sink;
  // The same sink where it applies at once: the step of a name calls it
  // with no virtual call (put_not_function, put_symbol).
  ApplyingSink* applying = sink.applying();
};

}  // namespace vorn
