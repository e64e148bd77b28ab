#include "driver/site_run.h"

#include <signal.h>

#include <atomic>

#include "driver/fatal.h"
#include "driver/run_context.h"
#include "site/site_writer.h"

namespace vorn {

namespace {

// A signal that ends the run while the site is written asks the writer to
// stop; it removes what it wrote, and the signal is raised again after.
std::atomic<bool> stop_writing{false};
volatile sig_atomic_t stop_signal = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void on_stop_signal(int sig) {
  stop_signal = sig;
  stop_writing.store(true);
}

}  // namespace

int check_site_target(RunContext& ctx) {
  std::string message = check_site_directory(ctx.options.long_options.html_dir);
  if (message.empty()) return 0;
  write_error(ctx, message + "\n");
  return 1;
}

int write_site_of_run(RunContext& ctx) {
  ctx.work_file.finish_writing();
  // The function pages are made from the work file's records: with some
  // of them lost the site would be incomplete, so none is put in place
  // (finish_run reports the work file).
  if (ctx.work_file.write_failed()) {
    write_error(ctx, "vorn: --html: the work file is incomplete; nothing was written to " +
                         ctx.options.long_options.html_dir + "\n");
    return 1;
  }
  SiteInput in{ctx.symbols.func_tree,
               ctx.symbols.global_tree,
               ctx.modules.module_table,
               ctx.modules.listing,
               ctx.scan.type_table,
               ctx.scan.type_count(),
               ctx.work_file,
               ctx.options.opt_windows,
               ctx.scan.proc_list,
               ctx.threads,
               &stop_writing};
  static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
  // A signal that is ignored (SIGHUP under nohup) stays ignored.
  struct sigaction stop_action = {}, saved[3];
  bool caught[3] = {};
  stop_action.sa_handler = on_stop_signal;
  sigemptyset(&stop_action.sa_mask);
  for (int i = 0; i < 3; ++i)
    caught[i] = ::sigaction(kStopSignals[i], nullptr, &saved[i]) == 0 && saved[i].sa_handler != SIG_IGN &&
                ::sigaction(kStopSignals[i], &stop_action, nullptr) == 0;
  std::string message = write_site(in, ctx.options.long_options.html_dir);
  for (int i = 0; i < 3; ++i)
    if (caught[i]) ::sigaction(kStopSignals[i], &saved[i], nullptr);
  if (stop_signal != 0) {
    // Ended as the signal would have ended it, now that nothing is left half.
    ctx.out.flush();
    ::raise(stop_signal);
    return 1;
  }
  if (message.empty()) return 0;
  write_error(ctx, message + "\n");
  return 1;
}

}  // namespace vorn
