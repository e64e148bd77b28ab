// A scan over the scanner's own state alone, with a sink that writes what
// the scanner finds as lines of text: no store, no work file, no report.
//
// Lines:
//   definition|prototype|call|use NAME LINE depth=D type=T
//   global NAME LINE type=T
//   close | window NAME | include REST
#pragma once

#include <string>
#include <string_view>

#include "scanner/include_stack.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"
#include "words/word_file.h"

namespace vorn_test {

// The type keywords and a few statement words, as a word file lists them.
inline constexpr std::string_view kBaseWords =
    "int\nchar\nlong\nenum\nfloat\ndouble\nFILE\ndefine\nstruct\ntypedef\nvoid\n"
    "unsigned\nextern\nshort\nunion\nclass\ninclude\npragma\nerror\n"
    "if\nelse\nwhile\nfor\nreturn\nsizeof\nstatic\n";

class EventSink final : public vorn::ScanSink {
 public:
  void symbol(vorn::SymbolKind kind, const vorn::FileScan& fs, const vorn::DeclState& d) override {
    static constexpr const char* kKinds[] = {"definition", "call", "prototype", "use"};
    text += kKinds[static_cast<int>(kind)];
    text += ' ' + std::string(fs.ident_buf.view()) + ' ' + std::to_string(fs.line_no) +
            " depth=" + std::to_string(fs.brace_depth) + " type=" + std::to_string(d.cur_type) + '\n';
  }
  void global(const vorn::FileScan& fs, const vorn::DeclState& d) override {
    text += "global " + std::string(fs.ident_buf.view()) + ' ' + std::to_string(fs.line_no) +
            " type=" + std::to_string(d.cur_type) + '\n';
  }
  void close_body() override { text += "close\n"; }
  void window_proc(std::string_view name) override {
    text += "window ";
    text += name;
    text += '\n';
  }
  void include(std::string_view rest, const vorn::FileScan&) override {
    text += "include";
    text += rest.substr(0, rest.find('\n'));
    text += '\n';
  }

  std::string text;
};

struct EventScan {
  vorn::ScanOptions options;
  vorn::WordState words;
  vorn::ScanState scan;
  EventSink sink;

  explicit EventScan(std::string_view extra_words = {}) {
    vorn::insert_words(words.word_tree, kBaseWords);
    vorn::insert_words(words.word_tree, extra_words);
  }
  // The events of text scanned as one file.
  std::string run(std::string_view text) {
    sink.text.clear();
    vorn::Scanner scanner{options, words, scan, sink};
    vorn::scan_file(scanner, text);
    return sink.text;
  }
};

}  // namespace vorn_test
