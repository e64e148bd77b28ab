// Command line options.
#pragma once

#include <string>
#include <vector>

#include "driver/long_options.h"

namespace vorn {

class Output;

struct Options {
  // Run switches.
  bool full_report = true;
  bool summary_report = true;
  bool tree_report = true;
  bool learn_mode = false;
  int line_width = 79;
  // Option flags: parse_options only ever sets them.
  bool opt_angle_includes = false;
  bool opt_quote_includes = true;
  bool opt_no_origin = false;
  bool opt_windows = false;
  std::string format_string;
  int arg_index = 1;
  LongOptions long_options;
};

// Number of search slots: the specification's directory, the current
// directory, then up to this many -p directories.
constexpr int kMaxAltPaths = 20;

// What reading the command line found besides the options themselves.
struct OptionsRead {
  std::string warnings;  // to be written before anything else
  OptionError error;     // none, or the one of a long option that is unknown
                         // or lacks its value; arg_index is left on it
};

// Reads the options from o.arg_index on into o, and the -p directories into
// search_paths from slot 2 on.
OptionsRead parse_options(Options& o, std::vector<std::string>& search_paths, int argc, char** argv);

// The usage text, without a line end after its last line.
extern const char kUsageText[];
void print_usage(Output& out);

}  // namespace vorn
