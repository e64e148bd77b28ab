// The sink that applies what the scanner finds to the run at once: the
// symbol store, the work file, the module table and the report's list of
// files. Replaying a record made ahead is applying its events here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scanner/decl_state.h"
#include "scanner/line_scanner.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"
#include "symbols/symbol_store.h"

namespace vorn {

class GlobalStage;
class Output;
struct PreparedRecords;
class ErrorOutput;
class WorkFile;
struct ModuleTable;
struct SymbolStore;
struct ScanState;

// How the files scanned ahead were taken: their record applied, the file
// scanned again (its first state was not the one assumed), the rest of a
// file scanned again after a header that changed the state.
struct AheadCounts {
  int replayed = 0;
  int rescanned = 0;
  int resumed = 0;
  int headers = 0;    // headers whose scan ahead was applied
  int bodies = 0;     // function bodies applied from records made ahead
  int redone = 0;     // records applied that a worker made again from the state the file before left
  int fallbacks = 0;  // workers that gave up for want of memory, leaving their files to the run
  int by_run = 0;     // files the run scanned ahead while it waited for the oldest
  bool staged = false;  // the global tree's part of the records was applied on a thread of its own
};

// What the applying sink writes to besides the store: the report stream
// for the lines of the files read, the error output, and the flag a
// missing input sets.
struct ApplyTargets {
  SymbolStore& symbols;
  WorkFile& work_file;
  ModuleTable& modules;
  Output& out;
  ErrorOutput& err;
  bool& missing_input;
  const std::vector<std::string>& search_paths;  // slot 0 is the file's own directory
  AheadCounts& ahead_counts;
};

class ApplyingSink final : public ScanSink {
 public:
  ApplyingSink(const ApplyTargets& targets, ScanState& scan, const ScanOptions& options);

  void symbol(SymbolKind kind, const FileScan& fs, const DeclState& d) override;
  void global(const FileScan& fs, const DeclState& d) override;
  void close_body() override;
  void window_proc(std::string_view name) override;
  void include(std::string_view rest, const FileScan&) override { follow_include(rest, nullptr); }
  ApplyingSink* applying() override { return this; }
  // symbol and global inline in the scanner, where the step of every name
  // ends in one of them.
  void symbol_now(SymbolKind kind, const FileScan& fs, const DeclState& d);
  void global_now(const FileScan& fs, const DeclState& d);

  // The same findings as a record made ahead holds them: the name with its
  // cached places, the declaration facts at it. Replaying a record is
  // applying its events here.
  void apply_symbol(SymbolKind kind, const NameHint& name, int line, int depth, const DeclFacts& d);
  void apply_global(const NameHint& name, int line, const DeclFacts& d);
  // A call and a global use in a body prepared ahead: what only the run does
  // of them. slot_type is the type of the body's entry for the global.
  void apply_callee(const NameHint& name, int line, const DeclFacts& d);
  void apply_global_use(const NameHint& name, int line, const DeclFacts& d, AheadUse use, int32_t& slot_type);
  // The close of a body prepared ahead: record i of in, with the types of
  // the body's globals.
  void apply_prepared_close(const PreparedRecords& in, std::size_t i, const int32_t* types);

  // ahead, when given, is the header as a scan ahead found it. A header to
  // scan is left in the scan state's header, its module entry current: the
  // include stack scans it, then calls end_header.
  void follow_include(std::string_view rest, const HeaderAhead* ahead);
  // The header's scan is through: its includer's module is current again.
  void end_header(int includer_module);
  // The directory of the specification that named the next module: its
  // headers are looked for there first.
  void set_source_dir(const std::string& dir) { source_dir_ = dir; }

  const ApplyTargets& targets() const { return t_; }
  ScanState& scan() { return scan_; }

  // The thread that applies the global tree's part of records replayed
  // (running), or null: all is applied here.
  void set_stage(GlobalStage* stage) { stage_ = stage; }
  GlobalStage* stage() const { return stage_; }
  // What touches the global tree or the work file here waits until the
  // stage has applied all it was handed before.
  void settle();

 private:
  ApplyTargets t_;
  ScanState& scan_;
  ScanOptions options_;
  std::string source_dir_;
  GlobalStage* stage_ = nullptr;
  const int& cur_module_;  // the module table's
};

// The identifier of fs with its cached places: the store keeps where it
// found the name in the word's cached answer, for its later occurrences.
inline NameHint ident_hint(const FileScan& fs) {
  return NameHint{fs.ident_buf, fs.ident_hash, &fs.ident_word->hints, fs.ident_word->name};
}

// With a stage, the global tree is its own: the ways out of line deal with it.
inline void ApplyingSink::symbol_now(SymbolKind kind, const FileScan& fs, const DeclState& d) {
  if (stage_ != nullptr) {
    symbol(kind, fs, d);
    return;
  }
  const NameHint hint = ident_hint(fs);
  if (kind == SymbolKind::use)
    record_use_of(t_.symbols, decl_facts(d), cur_module_, fs.line_no, fs.brace_depth, hint);
  else
    record_symbol(t_.symbols, decl_facts(d), cur_module_, hint.text, fs.line_no, fs.brace_depth, kind, &hint);
}

inline void ApplyingSink::global_now(const FileScan& fs, const DeclState& d) {
  if (stage_ != nullptr) {
    global(fs, d);
    return;
  }
  const NameHint hint = ident_hint(fs);
  note_variable(t_.symbols, decl_facts(d), cur_module_, t_.symbols.global_tree, hint.text, fs.line_no, NoteMode::add,
                &hint);
}

}  // namespace vorn
