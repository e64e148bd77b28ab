#include "driver/fatal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/run_context.h"

namespace vorn {

namespace {

void write_stderr(std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::write(STDERR_FILENO, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void write_error(RunContext& ctx, std::string_view message) {
  ctx.out.flush();
  write_stderr(message);
}

int finish_run(RunContext& ctx, int status) {
  ctx.out.flush();
  if (ctx.out.failed()) {
    std::string msg = "\n\aERROR: Can't write the report to standard output: ";
    msg += std::strerror(ctx.out.error_number());
    msg += "\n";
    write_stderr(msg);
    return 1;
  }
  if (ctx.work_file.write_failed()) {
    write_stderr("\n\aERROR: Can't write the temporary work file; the report is incomplete.\n");
    return 1;
  }
  if (status == 0 && ctx.missing_input) return 1;
  return status;
}

void end_program(RunContext& ctx, int status) {
  int code = finish_run(ctx, status);
  std::fflush(nullptr);
  std::_Exit(code);
}

namespace {

// No allocation from here on: the heap is what ran out.
[[noreturn]] void report_out_of_memory(const std::string* module_name) {
  write_stderr("\n\aERROR: insufficient memory.\n");
  write_stderr("Error occurred while processing file module: ");
  write_stderr(module_name != nullptr ? std::string_view(*module_name) : std::string_view("(null)"));
  write_stderr("\n");
  write_stderr("Suggest you vorn fewer modules at one time or if vorning\n");
  write_stderr("a single large file that you break it into smaller modules.\n");
  write_stderr("\n* * * * terminating program...\n");
  std::_Exit(1);
}

}  // namespace

void out_of_memory(RunContext& ctx) {
  ctx.out.flush();
  report_out_of_memory(ctx.modules.cur_module_name ? &*ctx.modules.cur_module_name : nullptr);
}

void out_of_memory_at_start() { report_out_of_memory(nullptr); }

}  // namespace vorn
