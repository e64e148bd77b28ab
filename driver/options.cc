/*
 * Walks the arguments from o.arg_index while they begin with '-', and leaves the index on the
 * first that does not, where the file specifications start. Long options go to read_long_option,
 * whose error ends the walk at once; single letters are handled here, and unknown ones are skipped
 * without a message. Warnings are gathered in the result for the caller to write.
 */
#include "driver/options.h"

#include <cctype>
#include <string_view>

#include "platform/output.h"


namespace vorn {

namespace {

// Pieces of a -p value, separated by ';', become slots 2 to 21. A later -p
// replaces the list of an earlier one.
void split_alternate_paths(std::vector<std::string>& search_paths, std::string_view value, std::string& warnings) {
  // Slots 0 and 1 keep what they hold, or are made empty if missing; everything from slot 2 on
  // goes.
  search_paths.resize(2);
  bool piece_left = true;
  int slot = 2;
  while (piece_left && slot < 2 + kMaxAltPaths) {
    std::size_t semi = value.find(';');
    // Without a ';' left, semi is npos and substr takes the whole rest. "a;b" puts "a" in slot 2
    // and "b" in slot 3; an empty piece, as in "a;;b", takes a slot too.
    search_paths.emplace_back(value.substr(0, semi));
    if (semi == std::string_view::npos) {
      piece_left = false;
    } else {
      value.remove_prefix(semi + 1);
    }
    ++slot;
  }
  // Still true only if a ';' followed the 20th piece: 20 plain pieces pass without a warning,
  // while a 21st is dropped with one.
  if (piece_left) warnings += "\n\aERROR: Too many alternate paths names--extra ignored.\n";
}

}  // namespace

OptionsRead parse_options(Options& o, std::vector<std::string>& search_paths, int argc, char** argv) {
  OptionsRead read;
  // These are set anew whatever o held before; the opt_ flags and the long options keep their
  // values until an argument changes them.
  o.full_report = 1;
  o.tree_report = 1;
  o.summary_report = 1;
  o.learn_mode = 0;
  o.line_width = 79;
  o.format_string.clear();
  while (o.arg_index < argc && argv[o.arg_index][0] == '-') {
    // "--" alone stays what it always was: an unknown letter, skipped.
    if (argv[o.arg_index][1] == '-' && argv[o.arg_index][2] != '\0') {
      read.error = read_long_option(o.long_options, argc, argv, &o.arg_index);
      if (!read.error.message.empty()) return read;
      // The index stands on the last argument used, which for "--html out" is "out"; this moves
      // past it.
      ++o.arg_index;
      continue;
    }
    // Only the letter after the '-' counts; the rest of the argument is ignored.
    int letter = std::tolower(static_cast<unsigned char>(argv[o.arg_index][1]));
    switch (letter) {
      // The letters x, t and s only turn reports off: -x leaves the full report and the summary,
      // -s the summary alone.
      case 'x': o.tree_report = 0; break;
      case 't': o.full_report = 0; o.summary_report = 0; break;
      case 's': o.full_report = 0; o.tree_report = 0; break;
      case 'w': o.line_width = 131; break;
      case 'l': o.learn_mode = 1; break;
      case 'i': o.opt_angle_includes = 1; break;
      case 'n': o.opt_quote_includes = 0; break;
      case 'o': o.opt_no_origin = 1; break;
      case 'm': o.opt_windows = 1; break;
      case 'f':
      case 'p':
        // The value is the next argument, whatever it begins with; with no
        // next argument the option has no effect.
        if (o.arg_index + 1 < argc) {
          // Moves onto the value; the increment at the end of the loop then moves past it.
          ++o.arg_index;
          if (letter == 'f')
            o.format_string = argv[o.arg_index];
          else
            split_alternate_paths(search_paths, argv[o.arg_index], read.warnings);
        }
        break;
      default: break;
    }
    ++o.arg_index;
  }
  return read;
}

const char kUsageText[] =
      "              Vorn - C language cross reference utility. v3.1\n"
      "\n"
      "  Vorn reads any number of C modules and then sends to standard output:\n"
      "     o A list of global variables and constants.\n"
      "     o A summary listing of the module's functions.\n"
      "     o A verbose list of the functions.\n"
      "     o A tree of the functions calling hierarchy.\n"
      "\n"
      "  Usage: vorn [-x t s w l i n f p m o] sourcefilespec1 [sourcefilespec2 ...]\n"
      "     -x     Output only the cross reference--no tree.\n"
      "     -t     Output only the tree--no cross reference.\n"
      "     -s     Output function summary only.\n"
      "     -w     Change output line length to 132 columns (80 is default).\n"
      "     -l     Add new words to the reserved word file from vorn'ed modules.\n"
      "     -i     Vorn's include files inclosed in '<>'.\n"
      "     -n     Don't vorn include files inclosed in \"\" (vorn is default).\n"
      "     -f     Outputs a formatting string of '\\f' and '\\n' after each function's\n"
      "            cross-reference.\n"
      "     -p     Alternate path in which to search for source and header files.\n"
      "     -m     Ignore windows' reserved words & use alt. \"main\" for tree output.\n"
      "     -o     Output the funtions without a line-of-origin in the verbose section.";

void print_usage(Output& out) { out.put(kUsageText); }

}  // namespace vorn
