#include "scanner/include_stack.h"

#include <optional>
#include <utility>
#include <vector>

#include "driver/run_context.h"
#include "scanner/include_follow.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_record.h"

namespace vorn {

namespace {

// One file on the stack: scanned from its text, or applied from a record
// until a header leaves another state than the record assumed.
struct ScanFrame {
  std::optional<FileScan> scan;
  ReplayCursor replay;            // replay.record is null once the file is scanned
  std::vector<char> text;         // a header's text as the run read it
  int includer_module = -1;       // for a header: its includer's module
  bool after_include = false;     // a header it included is through
};

class IncludeStack {
 public:
  explicit IncludeStack(RunContext& ctx) : ctx_(ctx), hints_size_(ctx.symbols.record_hints.size()) {}
  // Also when a scan ends in an exception: the records' hints go.
  ~IncludeStack() { ctx_.symbols.record_hints.resize(hints_size_); }
  IncludeStack(const IncludeStack&) = delete;
  IncludeStack& operator=(const IncludeStack&) = delete;

  void push_text(std::string_view text) { frames_.emplace_back().scan.emplace(text); }
  void push_record(const ScanRecord& record) { begin_replay(ctx_, frames_.emplace_back().replay, record); }

  void run() {
    while (!frames_.empty()) {
      if (!advance(frames_.back())) {
        push_header();
        continue;
      }
      ScanFrame& done = frames_.back();
      if (done.replay.record != nullptr) end_replay(ctx_, done.replay);
      const int includer_module = done.includer_module;
      frames_.pop_back();
      if (frames_.empty()) break;
      end_header(ctx_, includer_module);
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
      if (!resume || replay_holds_after_include(ctx_, f.replay)) {
        ReplayStop stop = replay_events(ctx_, f.replay);
        if (stop != ReplayStop::diverged) return stop == ReplayStop::end;
      }
      // The rest of the file is scanned from where the scan ahead met the
      // include line, in the state the run has now.
      f.scan.emplace(f.replay.record->includes[f.replay.next_include - 1].scan);
      end_replay(ctx_, f.replay);
      f.replay.record = nullptr;
      return resume_scan_after_include(ctx_, *f.scan);
    }
    if (resume) return resume_scan_after_include(ctx_, *f.scan);
    return scan_lines(ctx_, *f.scan);
  }

  void push_header() {
    HeaderStart& next = ctx_.scan.header;
    next.pending = false;
    ScanFrame& f = frames_.emplace_back();
    f.includer_module = next.includer_module;
    if (next.record != nullptr) {
      begin_replay(ctx_, f.replay, *next.record);
    } else if (next.ahead_text != nullptr) {
      f.scan.emplace(std::string_view(next.ahead_text->data(), next.ahead_text->size()));
    } else {
      f.text = std::move(next.own_text);
      f.scan.emplace(std::string_view(f.text.data(), f.text.size()));
    }
  }

  RunContext& ctx_;
  std::size_t hints_size_;
  std::vector<ScanFrame> frames_;
};

}  // namespace

void scan_file(RunContext& ctx, std::string_view text) {
  IncludeStack stack(ctx);
  stack.push_text(text);
  stack.run();
}

void replay_scan(RunContext& ctx, const ScanRecord& record) {
  IncludeStack stack(ctx);
  stack.push_record(record);
  stack.run();
}

}  // namespace vorn
