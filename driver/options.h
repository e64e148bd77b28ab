// Command line options.
#pragma once

#include <string>
#include <vector>

#include "driver/long_options.h"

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
  LongOptions long_options;
};

// Number of search slots: the specification's directory, the current
// directory, then up to this many -p directories.
constexpr int kMaxAltPaths = 20;

// Returns no error, or the one of a long option that is unknown or lacks its
// value; arg_index is then left on that option.
OptionError parse_options(RunContext& ctx, int argc, char** argv);

// The usage text, without a line end after its last line.
extern const char kUsageText[];
void print_usage(Output& out);

}  // namespace vorn
