// Messages on the run's error output and the ways the program ends.
#pragma once

#include <string_view>

namespace vorn {

struct RunContext;

// Flushes the report first, so that the message follows what it concerns.
void write_error(RunContext& ctx, std::string_view message);

// The one report of a failed allocation.
[[noreturn]] void out_of_memory(RunContext& ctx);
// The same before the run context exists.
[[noreturn]] void out_of_memory_at_start();

// The exit status of a run that ends now, having flushed the report and
// reported a failed report write (if any); an output error or a missing
// input file turns a status of 0 into 1.
int finish_run(RunContext& ctx, int status);

}  // namespace vorn
