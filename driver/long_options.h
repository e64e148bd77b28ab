// The long options: every behaviour beyond the letter options is asked for
// by name, so that a run without them stays exactly what it always was.
#pragma once

#include <string>
#include <vector>

namespace vorn {

struct LongOptions {
  bool help = false;     // --help: the usage text and the long options
  bool version = false;  // --version
  bool modern = false;   // --modern: the scanner reads today's C
  std::string html_dir;  // --html DIR: write a site there instead of the report
  std::vector<std::string> files_from;  // --files-from FILE, in the order given
  std::vector<std::string> tree_roots;  // --tree-root NAME, in the order given
  long tree_depth = 0;                  // --tree-depth N; 0 is no limit
  bool tree_once = false;               // --tree-once
  std::string words_file;               // --words FILE, else res_word.txt
  std::string windows_words_file;       // --windows-words FILE, else win_res.txt
};

// What is wrong with a command line: nothing when the message is empty. An
// unknown option also wants the usage text shown.
struct OptionError {
  std::string message;
  bool show_usage = false;
};

// Reads the long option at argv[*index] (which begins with "--" and is not
// "--" alone), and its value: after '=' or as the next argument. Leaves
// *index on the last argument it used.
OptionError read_long_option(LongOptions& opts, int argc, char** argv, int* index);

// The list of long options that --help prints after the usage text.
extern const char kLongOptionsHelp[];

}  // namespace vorn
