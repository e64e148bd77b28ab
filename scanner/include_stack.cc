#include "scanner/include_stack.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/text_buffer.h"
#include "scanner/applying_sink.h"
#include "scanner/include_follow.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_record.h"
#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "symbols/symbol_store.h"

namespace vorn {

namespace {

// One file on the stack: scanned from its text, or applied from a record
// until a header leaves another state than the record assumed.
struct ScanFrame {
  std::optional<FileScan> scan;
  ReplayCursor replay;            // replay.record is null once the file is scanned
  TextBuffer text;                // a header's text as the run read it
  int includer_module = -1;       // for a header: its includer's module
  bool after_include = false;     // a header it included is through
};

// A header's scan points into its frame's text; the frames move when the
// stack grows, and only a move keeps that text where it is.
static_assert(std::is_nothrow_move_constructible_v<ScanFrame>,
              "a frame must move, not be copied, when the stack grows");

class IncludeStack {
 public:
  // A scan into a record (no applying sink) never stops at a header: its
  // include lines are recorded.
  explicit IncludeStack(Scanner& scanner)
      : sc_(scanner),
        apply_(scanner.sink.applying()),
        hints_size_(apply_ != nullptr ? apply_->targets().symbols.record_hints.size() : 0) {}
  // Also when a scan ends in an exception: the records' hints go.
  ~IncludeStack() {
    if (apply_ != nullptr) apply_->targets().symbols.record_hints.resize(hints_size_);
  }
  IncludeStack(const IncludeStack&) = delete;
  IncludeStack& operator=(const IncludeStack&) = delete;

  void push_text(std::string_view text) { frames_.emplace_back().scan.emplace(text); }
  void push_record(const ScanRecord& record) {
    begin_replay(apply_->targets().symbols, frames_.emplace_back().replay, record);
  }

  void run() {
    while (!frames_.empty()) {
      if (!advance(frames_.back())) {
        push_header();
        continue;
      }
      ScanFrame& done = frames_.back();
      if (done.replay.record != nullptr) end_replay(apply_->targets().symbols, done.replay);
      const int includer_module = done.includer_module;
      frames_.pop_back();
      if (frames_.empty()) break;
      apply_->end_header(includer_module);
      frames_.back().after_include = true;
    }
  }

 private:
  // Takes the file on top as far as it goes: true when it is through, false
  // at a header to scan first.
  bool advance(ScanFrame& f) {
    const bool resume = f.after_include;
    f.after_include = false;
    if (f.replay.record != nullptr) {
      if (!resume || replay_holds_after_include(*apply_, f.replay)) {
        ReplayStop stop = replay_events(*apply_, f.replay);
        if (stop != ReplayStop::diverged) return stop == ReplayStop::end;
      }
      // The rest of the file is scanned from where the scan ahead met the
      // include line, in the state the run has now.
      f.scan.emplace(f.replay.record->includes[f.replay.next_include - 1].scan);
      end_replay(apply_->targets().symbols, f.replay);
      f.replay.record = nullptr;
      return resume_scan_after_include(sc_, *f.scan);
    }
    if (resume) return resume_scan_after_include(sc_, *f.scan);
    return scan_lines(sc_, *f.scan);
  }

  void push_header() {
    HeaderStart& next = sc_.scan.header;
    next.pending = false;
    ScanFrame& f = frames_.emplace_back();
    f.includer_module = next.includer_module;
    if (next.record != nullptr) {
      begin_replay(apply_->targets().symbols, f.replay, *next.record);
    } else if (next.ahead_text != nullptr) {
      f.scan.emplace(std::string_view(next.ahead_text->data(), next.ahead_text->size()));
    } else {
      f.text = std::move(next.own_text);
      f.scan.emplace(std::string_view(f.text.data(), f.text.size()));
    }
  }

  Scanner& sc_;
  ApplyingSink* apply_;
  std::size_t hints_size_;
  std::vector<ScanFrame> frames_;
};

}  // namespace

void scan_file(Scanner& scanner, std::string_view text) {
  IncludeStack stack(scanner);
  stack.push_text(text);
  stack.run();
}

void replay_scan(Scanner& scanner, const ScanRecord& record) {
  IncludeStack stack(scanner);
  stack.push_record(record);
  stack.run();
}

}  // namespace vorn
