// Command line options.
#pragma once

#include <string>
#include <vector>

namespace vorn {

class Output;
struct RunContext;

struct Options {
  // Run switches.
  int full_report = 1;
  int summary_report = 1;
  int tree_report = 1;
  int learn_mode = 0;
  int line_width = 79;
  // Option flags: parse_options only ever sets them.
  int opt_angle_includes = 0;
  int opt_quote_includes = 1;
  int opt_no_origin = 0;
  int opt_windows = 0;
  std::string format_string;
  int arg_index = 1;
};

// Number of search slots: the specification's directory, the current
// directory, then up to this many -p directories.
constexpr int kMaxAltPaths = 20;

void parse_options(RunContext& ctx, int argc, char** argv);
void print_usage(Output& out);

}  // namespace vorn
