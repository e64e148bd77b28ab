// The run driver.
#pragma once

namespace vorn {

struct RunContext;

// Runs the program on its command line; returns the exit status.
int run(RunContext& ctx, int argc, char** argv);

// Searches the files one specification names and scans each one.
void search_and_scan(RunContext& ctx, const char* pattern, int& module_number, int& module_opened);

}  // namespace vorn
