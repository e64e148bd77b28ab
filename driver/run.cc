#include "driver/run.h"

#include <malloc.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <memory>
#include <new>
#include <vector>

#include "driver/fatal.h"
#include "driver/source_names.h"
#include "driver/scan_ahead.h"
#include "driver/site_run.h"
#include "driver/source_feed.h"
#include "platform/address_space.h"
#include "platform/cpu_count.h"
#include "platform/dir_search.h"
#include "driver/run_context.h"
#include "platform/local_time.h"
#include "platform/malloc_arenas.h"
#include "platform/text_file.h"
#include "platform/memory_relief.h"
#include "platform/page_filler.h"
#include "platform/worker_thread.h"
#include "reports/chunk_workers.h"
#include "reports/page.h"
#include "reports/report_context.h"
#include "reports/sections.h"
#include "scanner/applying_sink.h"
#include "scanner/global_stage.h"
#include "scanner/include_stack.h"
#include "scanner/ahead_policy.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_record.h"
#include "words/learning.h"
#include "words/word_file.h"

namespace vorn {

namespace {

struct ScanCounts {
  int module_number = 0;
  bool module_opened = false;
};

// One item of the feed, in the report's order: the messages, the module
// line, then the file's scan, or the record of a scan ahead where its
// assumption about the state at the top of the file holds.
void take_source(RunContext& ctx, Scanner& scanner, ApplyingSink& apply, const SourceItem& item, bool opened,
                 const TextBuffer& text, const ScanRecord* record, ScanCounts& counts) {
  apply.set_source_dir(item.dir);
  if (!item.found) {
    write_error(ctx, std::string("\n\aERROR: Can't find: ") + item.pattern + "\n");
    ctx.missing_input = true;
    return;
  }
  ctx.modules.cur_module_name = item.name;
  if (!opened) {
    write_error(ctx, "\n\aERROR: Can't open: " + item.name + "\n");
    ctx.missing_input = true;
    return;
  }
  ++counts.module_number;
  ctx.out.put("Module ");
  ctx.out.put_int(counts.module_number);
  ctx.out.put(": ");
  ctx.out.put(item.name);
  ctx.out.put('\n');
  counts.module_opened = true;
  ctx.modules.cur_module = add_module(ctx.modules, item.name);
  ctx.modules.listing.push_back(ListedFile{ListedFile::Kind::module, ctx.modules.cur_module, 0, item.name, item.path});
  if (ctx.options.long_options.modern) ctx.modules.paths_read.insert(plain_path(item.path));
  if (record != nullptr && record_applies(record->start, ctx.scan.decl)) {
    ++ctx.ahead_counts.replayed;
    replay_scan(scanner, *record);
  } else {
    if (record != nullptr) ++ctx.ahead_counts.rescanned;
    scan_file(scanner, std::string_view(text.data(), text.size()));
  }
}

// VORN_THREADS when set, else up to eight; never more than the processors
// this process may run on, since more would only hold more files ahead.
int thread_count(const RunContext& ctx) {
  if (ctx.threads > 0) return ctx.threads;
  const int cpus = available_cpus();
  if (const char* env = std::getenv("VORN_THREADS")) {
    char* end = nullptr;
    long n = std::strtol(env, &end, 10);
    if (end != env && *end == '\0' && n >= 1) return n > cpus ? cpus : static_cast<int>(n);
  }
  return cpus < 8 ? cpus : 8;
}

void take_alone(RunContext& ctx, Scanner& scanner, ApplyingSink& apply, SourceItem& item, TextBuffer& text,
                ScanCounts& counts) {
  if (!item.resolved) SourceFeed::resolve(item, ctx.search_paths);
  bool opened = item.found && read_text_file(item.path, text);
  take_source(ctx, scanner, apply, item, opened, text, nullptr, counts);
}

// The workers from which one applies the global tree beside the run: with
// fewer, the workers are what the run waits for, and one more of them does
// more good (kernel-core: slower with three workers, no faster with five).
constexpr int kStagedWorkers = 7;

// Files handed to the workers between two trims of the arenas (see
// scan_sources): a few on a whole tree, none on a tree of 5 000 files, whose
// peak is not the arenas'.
constexpr std::size_t kTrimEvery = 8192;

// The threads from which the report is written behind (see run).
constexpr int kWriteBehindFrom = 3;

void scan_sources(RunContext& ctx, const FileSpecs& specs, ScanCounts& counts) {
  SourceFeed feed(ctx.search_paths, specs.begin(), specs.end());
  // What the scan finds is applied to the run's store at once; a record
  // made ahead is applied through the same sink.
  const ScanOptions options = scan_options(ctx.options);
  ApplyingSink apply(ApplyTargets{ctx.symbols, ctx.work_file, ctx.modules, ctx.out, ctx.err, ctx.missing_input,
                                  ctx.search_paths, ctx.ahead_counts},
                     ctx.scan, options);
  Scanner scanner{options, ctx.words, ctx.scan, apply};
  SourceItem item;
  TextBuffer text;
  const int workers = ctx.threads - 1;
  for (;;) {
    if (can_scan_ahead(ctx, workers)) break;
    if (!feed.next(item)) return;
    take_alone(ctx, scanner, apply, item, text, counts);
  }

  {
    // With workers enough, one thread of theirs applies the global tree's
    // part of the records instead, beside the run: the run's applying is
    // what the workers wait for. Not under an address space limit, where
    // the stage's failure to allocate would end a run the run's reliefs
    // could have saved.
    const bool staged = workers >= kStagedWorkers && !address_space_limited();
    ScanAhead ahead(ctx, staged ? workers - 1 : workers, staged);
    // The big trees' fresh memory made resident on a thread of its own
    // while the stage and the run fill them; given up once the stage has
    // stopped.
    PageFiller filler;
    struct Filled {
      SymbolStore& symbols;
      PageFiller& filler;
      ~Filled() {
        filler.stop();
        symbols.global_tree.set_filler(nullptr);
        symbols.func_tree.set_filler(nullptr);
      }
    } filled{ctx.symbols, filler};
    // Stopped before the records it reads go.
    GlobalStage stage(ctx.symbols, ctx.work_file);
    if (staged && stage.start()) {
      apply.set_stage(&stage);
      ctx.ahead_counts.staged = true;
      if (filler.start()) {
        ctx.symbols.global_tree.set_filler(&filler);
        ctx.symbols.func_tree.set_filler(&filler);
      }
    }
    // The arenas give back the pages of what they hold free, on a thread
    // of its own, every so many files: the records and texts of the files
    // scanned leave free room in the workers' arenas (the helpers' of large
    // files most), resident until the scan's end, where the trees peak
    // (whole tree, six runs: 543-562 -> 532-548 MiB, no slower).
    WorkerThread trimmer;
    std::size_t pushed = 0;
    bool more = true;
    while (ahead.workers() > 0 || !ahead.empty()) {
      if (more && ahead.workers() > 0 && ahead.wants_batch()) {
        while (more && !ahead.full()) {
          // Files named one by one are looked for by the workers.
          more = feed.next(item, true);
          if (more) ahead.push(item);
#ifdef __GLIBC__
          if (more && ++pushed % kTrimEvery == 0) {
            trimmer.join();
            (void)trimmer.start([] { ::malloc_trim(0); });
          }
#endif
        }
        ahead.release();
      }
      if (ahead.empty()) break;
      ahead.note_modules(ctx.modules);
      AheadJob& job = ahead.front();
      if (!job.item.resolved) SourceFeed::resolve(job.item, ctx.search_paths);
      if (job.item.found && !job.read) {
        job.opened = read_text_file(job.item.path, job.text);
        // A file too large to be held ahead is scanned by the run all the
        // same; into a record when there is a stage, which then takes the
        // global tree's part of it.
        if (job.opened && stage.running()) ahead.scan_on_run(job, ctx.scan.decl);
      }
      const int replayed = ctx.ahead_counts.replayed;
      take_source(ctx, scanner, apply, job.item, job.opened, job.text, job.scanned ? &job.record : nullptr, counts);
      if (job.passes > 1 && ctx.ahead_counts.replayed > replayed) ++ctx.ahead_counts.redone;
      // The stage may read the file's record until it has applied what
      // was handed of it (nothing is, without a stage). The jobs kept for
      // it count against the budget, which the oldest file may pass: once
      // more is held, the stage is waited for, so that it keeps no job
      // beyond the budget; until it lets the oldest of them go, where there
      // is one, so that it does not run dry meanwhile.
      if (stage.running() && ahead.over_budget()) {
        uint32_t until = 0;
        if (ahead.oldest_kept(until))
          stage.settle_to(until);
        else
          apply.settle();
      }
      ahead.pop(stage.handed(), stage.applied());
      // Memory ran short: the workers go, with all they hold, and the run
      // takes the files left as it would with no worker.
      if (ahead.short_of_memory()) ahead.stop();
    }
    ctx.ahead_counts.fallbacks = ahead.fallbacks();
    ctx.ahead_counts.by_run = ahead.taken_by_run();
    // The files left are the run's alone.
    apply.settle();
    apply.set_stage(nullptr);
    ahead.retire_all();
  }
  // The files no worker is left for, or could be had for.
  while (feed.next(item)) take_alone(ctx, scanner, apply, item, text, counts);
}

// The function tree sorted on a thread of its own, for the summary, while
// the run prints the globals; joined at the latest when this goes.
class FunctionSort {
 public:
  explicit FunctionSort(RunContext& ctx) {
    if (ctx.threads < 2) return;
    const FuncTable& tree = ctx.symbols.func_tree;
    // What fails here leaves the tree unsorted: the summary sorts it.
    if (!thread_.start([&tree] {
          try {
            tree.in_order();
          } catch (const std::bad_alloc&) {
          }
        }))
      return;
    // Where the run runs short of memory meanwhile, the sort is waited for:
    // its scratch goes with it.
    try {
      relief_ = std::make_unique<MemoryRelief>(
          [](void* t) {
            static_cast<WorkerThread*>(t)->join();
            return true;
          },
          &thread_);
    } catch (const std::bad_alloc&) {
    }
  }
  ~FunctionSort() {
    relief_.reset();
    join();
  }
  FunctionSort(const FunctionSort&) = delete;
  FunctionSort& operator=(const FunctionSort&) = delete;
  void join() {
    relief_.reset();
    thread_.join();
  }

 private:
  WorkerThread thread_;
  std::unique_ptr<MemoryRelief> relief_;
};

}  // namespace

int run(RunContext& ctx, int argc, char** argv) {
  if (argc < 2) {
    print_usage(ctx.out);
    return finish_run(ctx, 0);
  }
  if (!ctx.work_file.open()) {
    write_error(ctx, "\n\aERROR: Can't open temporary output file...terminating...\n");
    return finish_run(ctx, 1);
  }
  add_module(ctx.modules, "[unknown]");

  ScanCounts counts;
  ctx.threads = thread_count(ctx);
  set_malloc_arenas(ctx.threads);
  ctx.options.arg_index = 1;
  OptionsRead read = parse_options(ctx.options, ctx.search_paths, argc, argv);
  if (!read.warnings.empty()) write_error(ctx, read.warnings);
  if (const OptionError& error = read.error; !error.message.empty()) {
    write_error(ctx, error.show_usage ? error.message + "\n\n" + kUsageText + "\n" : error.message + "\n");
    return finish_run(ctx, 1);
  }
  const LongOptions& longs = ctx.options.long_options;
  if (longs.help) {
    ctx.out.put(kUsageText);
    ctx.out.put("\n\n");
    ctx.out.put(kLongOptionsHelp);
    return finish_run(ctx, 0);
  }
  if (longs.version) {
    ctx.out.put("vorn " VORN_VERSION "\n");
    return finish_run(ctx, 0);
  }

  // With --html the site takes the place of the report: standard output
  // keeps only the lines of the files read and the learning dialogue. A
  // directory the site may not go to ends the run before anything is read.
  const bool site = !longs.html_dir.empty();
  if (site && check_site_target(ctx) != 0) return finish_run(ctx, 1);

  // The lists are read whole before anything else: one that cannot be read
  // ends the run before any report.
  FileSpecs specs(argv + ctx.options.arg_index, argv + argc);
  for (const std::string& list : longs.files_from) {
    if (std::string error = specs.add_list(list); !error.empty()) {
      write_error(ctx, error + "\n");
      return finish_run(ctx, 1);
    }
  }

  // Without --words the word file is res_word.txt in the current directory,
  // and its messages name it as they always have.
  const std::string words = longs.words_file.empty() ? "res_word.txt" : longs.words_file;
  std::string error;
  if (!load_word_file(ctx.words.word_tree, words, &error) ||
      (ctx.options.opt_windows &&
       !load_word_file(ctx.words.word_tree,
                       longs.windows_words_file.empty() ? "win_res.txt" : longs.windows_words_file, &error))) {
    write_error(ctx, error);
    return finish_run(ctx, 1);
  }

  ctx.date_string = make_date_string(std::time(nullptr));
  const int width = ctx.options.line_width;
  ReportContext report{ctx.out,
                       ctx.symbols,
                       ctx.modules,
                       ctx.scan,
                       ctx.work_file,
                       ReportOptions{ctx.options.opt_no_origin, ctx.options.opt_windows, ctx.options.format_string},
                       ctx.date_string,
                       ctx.threads,
                       {}};
  if (!site) print_section_title(report, kTitleSourceFiles, width);

  if (site) ctx.modules.listing.keep();
  scan_sources(ctx, specs, counts);
  // The report walks the global tree in name order and searches it no more:
  // the sort takes the room of its index.
  if (!site) ctx.symbols.global_tree.drop_index();
  // Nor is the word cache: the sort and the reports' buffers take the room
  // of its slots, where they faulted in fresh pages (kernel-core -x, one
  // thread: peak 84.8 -> 76.5 MB). Its records and texts stay: the trees'
  // names point into them.
  if (!site) ctx.words.cache.drop_index();
  // What the workers held is given back before the reports make buffers
  // of their own, which would otherwise add to the peak of the scan.
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
  if (!site) ctx.out.put("\f\n");

  int status = 0;  // 1: a tree root named no function
  if (counts.module_opened) {
    if (ctx.options.learn_mode) {
      std::vector<std::string_view> names;
      for (const FuncNode* f : ctx.symbols.func_tree.in_order()) names.push_back(f->name.view());
      for (const VarNode* v : ctx.symbols.global_tree.in_order()) names.push_back(v->name.view());
      if (!learn_words(ctx.out, names, words, longs.words_file.empty() ? "RES_WORD.TXT" : words, &error)) {
        write_error(ctx, error);
        return finish_run(ctx, 1);
      }
    } else if (!site) {
      // The threads of the sections formatted in chunks, started once for
      // them all.
      std::unique_ptr<ChunkWorkers> chunk_workers;
      std::unique_ptr<MemoryRelief> chunk_relief;
      if (ctx.threads > 1) {
        try {
          chunk_workers = std::make_unique<ChunkWorkers>(ctx.threads - 1);
          report.chunk_workers = chunk_workers.get();
          // Where the run runs short between sections, the threads go.
          chunk_relief = std::make_unique<MemoryRelief>(
              [](void* w) { return static_cast<ChunkWorkers*>(w)->stop_if_idle(); }, chunk_workers.get());
        } catch (const std::bad_alloc&) {
        }
      }
      // With threads enough, the report is written on a thread of its own
      // as it is made, and the run's thread, which wrote it, only hands
      // the workers' chunks on; with two, it formats chunks itself, and a
      // writing thread would be one more than asked for. Not under an
      // address space limit either: its buffers and stack would take room
      // the run may need. The writes are through before the blocks they
      // read from go with the threads.
      struct WrittenBehind {
        Output& out;
        ~WrittenBehind() { out.end_write_behind(); }
      } written_behind{ctx.out};
      if (report.chunk_workers != nullptr && ctx.threads >= kWriteBehindFrom && !address_space_limited())
        ctx.out.write_behind();
      CallTreeAhead tree_ahead;
      if (ctx.options.full_report) {
        FunctionSort sort(ctx);
        print_global_variables(report, width);
        sort.join();
        // The sections before the tree keep the workers; the tree's table
        // is read beside them.
        if (ctx.options.tree_report && ctx.threads > 1) tree_ahead.start(report);
        print_function_summary(report, width);
        print_verbose_functions(report, width);
      } else if (ctx.options.summary_report) {
        print_function_summary(report, width);
      }
      if (ctx.options.tree_report) {
        TreeOptions tree{longs.tree_roots, longs.tree_depth, longs.tree_once};
        for (const std::string& name : print_call_tree(report, width, tree, &tree_ahead)) {
          write_error(ctx, "vorn: --tree-root '" + name + "': no function of that name is defined in the files read\n");
          status = 1;
        }
      }
      ctx.out.end_write_behind();
      chunk_relief.reset();
      if (chunk_workers) chunk_workers->blocks().leave_to_exit();
      report.chunk_workers = nullptr;
      // Idle now: their threads end with the process, side by side, where
      // joining them one after the other cost kernel/sched's report 0.5 ms
      // at its end.
      if (ctx.ends_process) (void)chunk_workers.release();
    }
  }
  if (site) status = write_site_of_run(ctx);
  return finish_run(ctx, status);
}

}  // namespace vorn
