// A scan in a fresh run context, and compact views of what it recorded.
//
// Views:
//   globals()  "name:type@line,line ..." for every global, in name order
//   funcs()    "name:type:origin@user-line,... " for every function
//   record(f)  the raw bytes of f's detail record, "<none>" without one
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_output.h"
#include "platform/output.h"
#include "scanner/applying_sink.h"
#include "scanner/include_stack.h"
#include "scanner/line_scanner.h"
#include "scanner/word_cache.h"
#include "symbols/module_table.h"
#include "symbols/symbol_store.h"
#include "symbols/work_file.h"
#include "tests/support/scan_events.h"
#include "words/word_file.h"
#include "words/word_tree.h"

namespace vorn_test {

inline std::string line_list(const vorn::RefList& refs) {
  std::string s;
  for (const vorn::Ref& r : refs) {
    if (!s.empty()) s += ',';
    s += std::to_string(r.line);
  }
  return s;
}

// A list's references one by one, for the tests that pick some out.
inline std::vector<vorn::Ref> refs_of(const vorn::RefList& refs) {
  std::vector<vorn::Ref> out;
  for (const vorn::Ref& r : refs) out.push_back(r);
  return out;
}

inline std::string var_list(const vorn::VarTable& tree) {
  std::string s;
  for (const vorn::VarNode* v : tree.in_order()) {
    if (!s.empty()) s += ' ';
    s += v->name + ":" + std::to_string(v->type) + "@" + line_list(v->refs);
  }
  return s;
}

// What a scan and the store it fills need, and no more: no run context.
// Named as the run names them.
struct ScanParts {
  vorn::ScanOptions options;
  std::vector<std::string> search_paths{std::string(), std::string()};
  vorn::ModuleTable modules;
  vorn::WorkFile work_file;
  vorn::WordState words;
  vorn::ScanState scan;
  vorn::SymbolStore symbols;
  vorn::Output out{-1};
  vorn::ErrorOutput err{-1};
  bool missing_input = false;
  vorn::AheadCounts ahead_counts;
};

struct ScanFixture {
  ScanParts ctx;

  explicit ScanFixture(std::string_view words = kBaseWords, std::string_view extra_words = {}) {
    // The detail records stay in memory: the scan's tests make no file.
    EXPECT_TRUE(ctx.work_file.open_in_memory());
    vorn::add_module(ctx.modules, "[unknown]");
    ctx.modules.cur_module = vorn::add_module(ctx.modules, "t.c");
    vorn::insert_words(ctx.words.word_tree, words);
    vorn::insert_words(ctx.words.word_tree, extra_words);
  }

  // Scans text as the file now in cur_module.
  void scan(std::string_view text) {
    vorn::ApplyingSink apply(vorn::ApplyTargets{ctx.symbols, ctx.work_file, ctx.modules, ctx.out, ctx.err,
                                                ctx.missing_input, ctx.search_paths, ctx.ahead_counts},
                             ctx.scan, ctx.options);
    vorn::Scanner scanner{ctx.options, ctx.words, ctx.scan, apply};
    vorn::scan_file(scanner, text);
  }

  // Makes a new module current, as the driver does for the next file.
  int next_module(const std::string& name) {
    ctx.modules.cur_module = vorn::add_module(ctx.modules, name);
    return ctx.modules.cur_module;
  }

  vorn::VarNode* global(std::string_view name) { return ctx.symbols.global_tree.find(name); }
  vorn::FuncNode* func(std::string_view name) { return ctx.symbols.func_tree.find(name); }
  vorn::DeclState& decl() { return ctx.scan.decl; }

  std::string globals() { return var_list(ctx.symbols.global_tree); }

  std::string funcs() {
    std::string s;
    for (const vorn::FuncNode* f : ctx.symbols.func_tree.in_order()) {
      if (!s.empty()) s += ' ';
      s += f->name + ":" + std::to_string(f->type) + ":" + std::to_string(f->origin) + "@" + line_list(f->users);
    }
    return s;
  }

  // The bytes of f's detail record, delimited by the reading procedure.
  std::string record(const vorn::FuncNode* f) {
    if (f == nullptr) return "<no function>";
    if (f->record_pos < 0) return "<none>";
    vorn::WorkFile& w = ctx.work_file;
    w.seek(f->record_pos);
    std::string out;
    auto take_to_line_feed = [&] {
      for (int c = w.get(); c >= 0; c = w.get()) {
        out += static_cast<char>(c);
        if (c == '\n') return;
      }
    };
    take_to_line_feed();  // calls
    int c = w.get();      // parameters
    if (c < 0) return out;
    out += static_cast<char>(c);
    if (c != '\t' && c != '\n') take_to_line_feed();
    for (c = w.get(); c >= 0; c = w.get()) {  // locals and global uses
      out += static_cast<char>(c);
      if (c == '\n') break;
      if (c == ' ') take_to_line_feed();
    }
    return out;
  }
  std::string record(std::string_view name) { return record(func(name)); }
};

// One case of a scanner case table: a text, and what its scan records in
// the globals() and funcs() views.
struct ScanCase {
  const char* what;
  std::string text;
  const char* globals;
  const char* funcs;
};
inline void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.what; }

// Scans the case's text with s and checks both views.
inline void expect_scan(ScanFixture& s, const ScanCase& c) {
  s.scan(c.text);
  EXPECT_EQ(s.globals(), c.globals);
  EXPECT_EQ(s.funcs(), c.funcs);
}

}  // namespace vorn_test
