/*
 * Carries out the scanner's findings on the run's symbol store, work file, module table and report
 * as they arrive. The live entry points reduce a finding to a name hint and declaration facts,
 * then share the apply functions with replayed records. With a stage set, global declarations go
 * to it in order, and work that depends on them settles first. An include only prepares the scan
 * state's header; the caller scans it and then calls end_header.
 */
#include "scanner/applying_sink.h"

#include <string>

#include "platform/dir_search.h"
#include "platform/error_output.h"
#include "platform/output.h"
#include "scanner/global_stage.h"
#include "scanner/include_follow.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_record.h"
#include "scanner/scan_state.h"
#include "scanner/ahead_policy.h"
#include "scanner/word_cache.h"
#include "symbols/module_table.h"
#include "symbols/symbol_store.h"
#include "symbols/work_file.h"

namespace vorn {

// cur_module_ is bound to the module table's own field, so the inline paths see each change of
// module that follow_include and end_header make.
ApplyingSink::ApplyingSink(const ApplyTargets& targets, ScanState& scan, const ScanOptions& options)
    : t_(targets), scan_(scan), options_(options), cur_module_(targets.modules.cur_module) {}

void ApplyingSink::settle() {
  if (stage_ != nullptr) stage_->settle();
}

void ApplyingSink::symbol(SymbolKind kind, const FileScan& fs, const DeclState& d) {
  apply_symbol(kind, ident_hint(fs), fs.line_no, fs.brace_depth, decl_facts(d));
}

void ApplyingSink::global(const FileScan& fs, const DeclState& d) {
  apply_global(ident_hint(fs), fs.line_no, decl_facts(d));
}

void ApplyingSink::apply_symbol(SymbolKind kind, const NameHint& name, int line, int depth, const DeclFacts& d) {
  // Only a use that can get as far as the globals waits for the stage; other symbols are recorded
  // without the cost of settling.
  if (stage_ != nullptr && kind == SymbolKind::use &&
      use_reaches_globals(t_.symbols, d, name.text, hash_of(&name, name.text), depth))
    stage_->settle();
  record_symbol(t_.symbols, d, t_.modules.cur_module, name.text, line, depth, kind, &name);
}

void ApplyingSink::apply_global(const NameHint& name, int line, const DeclFacts& d) {
  // The stage keeps the global tree: it takes the declaration in its turn.
  if (stage_ != nullptr) {
    // The current module goes along because an include may change it before the stage reaches this
    // declaration.
    stage_->hand_global(name, line, d, t_.modules.cur_module);
    return;
  }
  note_variable(t_.symbols, d, t_.modules.cur_module, t_.symbols.global_tree, name.text, line, NoteMode::add, &name);
}

void ApplyingSink::apply_callee(const NameHint& name, int line, const DeclFacts& d) {
  record_callee(t_.symbols, d, t_.modules.cur_module, name.text, line, &name);
}

void ApplyingSink::apply_global_use(const NameHint& name, int line, const DeclFacts& d, AheadUse use,
                                    int32_t& slot_type) {
  settle();
  record_global_use(t_.symbols, d, t_.modules.cur_module, name.text, line, use, slot_type, &name);
}

void ApplyingSink::apply_prepared_close(const PreparedRecords& in, std::size_t i, const int32_t* types) {
  settle();
  close_prepared_function(t_.symbols, t_.work_file, in, i, types);
}

void ApplyingSink::close_body() {
  settle();
  close_function(t_.symbols, t_.work_file);
}

void ApplyingSink::window_proc(std::string_view name) { scan_.proc_list.emplace_back(name); }

void ApplyingSink::follow_include(std::string_view rest, const HeaderAhead* ahead) {
  IncludeTarget target;
  bool followed = include_target(options_, rest, target);
  if (target.name.empty()) return;
  ModuleTable& m = t_.modules;
  Output& out = t_.out;
  // Scanned already in this run, as a header or as a source file: by its
  // name, or with --modern by the path it opens at (below).
  const bool modern = options_.modern;
  // The name tested is the one add_module enters below, so a repeated include ends here with no
  // report line.
  if (!modern && has_module(m, target.base)) return;
  if (!followed) return;

  HeaderStart& next = scan_.header;
  next.own_text.clear();
  std::string own_path;
  bool opened;
  if (ahead != nullptr) {
    opened = ahead->opened;
  } else if (modern) {
    const HeaderFound found =
        read_header_once(t_.search_paths, source_dir_, target.name, m.paths_read, next.own_text, own_path);
    if (found == HeaderFound::read_before) return;
    opened = found == HeaderFound::read;
  } else {
    opened = read_header(t_.search_paths, source_dir_, target.name, next.own_text, own_path);
  }
  if (!opened) {
    // The depth has not been raised yet, hence the plus one: an include met at depth 2 is listed
    // at 3, as an opened header would be. It gets module 0, having no entry of its own.
    m.listing.push_back(
        ListedFile{ListedFile::Kind::unopened, 0, scan_.include_depth + 1, std::string(target.name), {}});
    out.put("* * * Unable to open: ");
    out.put(target.name);
    out.put('\n');
    return;
  }
  // --modern: two headers of one name in two directories are two files,
  // and the summary shows the path each was found at.
  std::string found;
  if (modern) {
    found = plain_path(ahead != nullptr ? ahead->path : own_path);
    // The insert both tests and marks the path, so a header reached under a second spelling that
    // gives the same path is dropped before it is reported.
    if (!m.paths_read.insert(found).second) return;
  }
  // Tested before the depth is raised: a header met at kMaxIncludeDepth - 1 is still followed, and
  // one met inside it is not.
  if (scan_.include_depth >= kMaxIncludeDepth) {
    // After the report so far, as every message.
    out.flush();
    t_.err.put("\n\aERROR: Headers nested too deep; not followed: " + std::string(target.name) + "\n");
    t_.missing_input = true;
    return;
  }

  ++scan_.include_depth;
  out.put_blanks(2 * static_cast<std::size_t>(scan_.include_depth));
  out.put("Header: ");
  out.put(modern ? std::string_view(found) : target.name);
  out.put('\n');

  next.pending = true;
  // Saved before cur_module is overwritten, for end_header to restore.
  next.includer_module = m.cur_module;
  // The entry exists before the scan, so the header is not followed again
  // from inside itself.
  m.cur_module = add_module(m, std::string(target.base));
  m.listing.push_back(ListedFile{ListedFile::Kind::header, m.cur_module, scan_.include_depth, std::string(target.name),
                                 ahead != nullptr ? ahead->path : own_path});
  next.record = nullptr;
  next.ahead_text = nullptr;
  // A record serves only if the run is in the state it started from. Otherwise the header is
  // scanned again from the text already read, which is pointed to and not copied, so ahead must
  // outlive that scan. Without ahead, the text is in own_text.
  if (ahead != nullptr && ahead->record != nullptr && record_applies(ahead->record->start, scan_.decl)) {
    ++t_.ahead_counts.headers;
    next.record = ahead->record;
  } else if (ahead != nullptr) {
    next.ahead_text = &ahead->text;
  }
}

void ApplyingSink::end_header(int includer_module) {
  // Undoes the module and depth changes of follow_include, so it must run once for each header
  // left pending, innermost first.
  t_.modules.cur_module = includer_module;
  --scan_.include_depth;
}

}  // namespace vorn
