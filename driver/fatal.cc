/*
 * Ends a run and writes its last messages, flushing the report first where a run context exists,
 * so that the two streams read in order. finish_run settles the exit status after that flush; both
 * out-of-memory routes share one report, which prints fixed text and leaves the process at once.
 */
#include "driver/fatal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/run_context.h"

namespace vorn {

void write_error(RunContext& ctx, std::string_view message) {
  ctx.out.flush();
  ctx.err.put(message);
}

int finish_run(RunContext& ctx, int status) {
  // Buffered bytes may fail only as they are written, so failed() is asked after the flush.
  ctx.out.flush();
  if (ctx.out.failed()) {
    std::string msg = "\n\aERROR: Can't write the report to standard output: ";
    msg += std::strerror(ctx.out.error_number());
    msg += "\n";
    ctx.err.put(msg);
    return 1;
  }
  if (ctx.work_file.write_failed()) {
    ctx.err.put("\n\aERROR: Can't write the temporary work file; the report is incomplete.\n");
    return 1;
  }
  // A failed write gives 1 whatever the status was; missing input changes only a 0, so 2 stays 2.
  if (status == 0 && ctx.missing_input) return 1;
  return status;
}

namespace {

// No allocation from here on: the heap is what ran out.
[[noreturn]] void report_out_of_memory(ErrorOutput& err, const std::string* module_name) {
  err.put("\n\aERROR: insufficient memory.\n");
  err.put("Error occurred while processing file module: ");
  err.put(module_name != nullptr ? std::string_view(*module_name) : std::string_view("(null)"));
  err.put("\n");
  err.put("Suggest you vorn fewer modules at one time or if vorning\n");
  err.put("a single large file that you break it into smaller modules.\n");
  err.put("\n* * * * terminating program...\n");
  // Runs no destructors or atexit handlers, which might allocate again.
  std::_Exit(1);
}

}  // namespace

void out_of_memory(RunContext& ctx) {
  ctx.out.flush();
  // Passes the name's address, since a copy could allocate.
  report_out_of_memory(ctx.err, ctx.modules.cur_module_name ? &*ctx.modules.cur_module_name : nullptr);
}

void out_of_memory_at_start() {
  ErrorOutput err;
  report_out_of_memory(err, nullptr);
}

}  // namespace vorn
