// The run driver.
#pragma once

namespace vorn {

struct RunContext;

// Runs the program on its command line; returns the exit status.
int run(RunContext& ctx, int argc, char** argv);

}  // namespace vorn
