// Reading the command line options.
#include "driver/options.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "driver/run_context.h"

namespace {

// An argument vector that owns its texts.
class Args {
 public:
  // The program name takes index 0, so the arguments given start at index 1 as in a real command
  // line.
  Args(std::initializer_list<std::string> args) : texts_{"vorn"} {
    texts_.insert(texts_.end(), args.begin(), args.end());
    // Pointers are taken only once all texts are in place: a later insertion could move the
    // strings and leave earlier pointers dangling.
    for (std::string& t : texts_) ptrs_.push_back(t.data());
    ptrs_.push_back(nullptr);
  }
  // The closing null pointer is not counted: for {"-x", "a.c"} this is 3, and argv()[3] is null.
  int argc() const { return static_cast<int>(texts_.size()); }
  char** argv() { return ptrs_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> ptrs_;
};

// The values expected when no option is given. A table row names only the fields its options
// change, so {.tree = 0} also demands that all others keep these defaults.
struct Switches {
  int full = 1, summary = 1, tree = 1, learn = 0, width = 79;
  int angle = 0, quote = 1, no_origin = 0, windows = 0;
};

// Parses on a fresh context; returns the warnings.
std::string parse(vorn::RunContext& ctx, Args& args) {
  // Reading starts at this index, past the program name, and parse_options moves it on to the
  // first argument that is not an option.
  ctx.options.arg_index = 1;
  return vorn::parse_options(ctx.options, ctx.search_paths, args.argc(), args.argv()).warnings;
}

TEST(ParseOptions, SwitchesAndFlags) {
  struct Case {
    std::initializer_list<std::string> args;
    // -s clears the full report and the tree, -t clears the full report and the summary. Given
    // together, in either order, they leave none of the three.
    Switches want;
    // Index of the first specification, or the argument count when the options use up everything:
    // {"-s", "-x"} ends at 3, {"-w", "a.c", "-x"} at 2.
    int arg_index;
  } cases[] = {
      {{}, {}, 1},
      {{"a.c"}, {}, 1},
      {{"-x", "a.c"}, {.tree = 0}, 2},
      {{"-X", "a.c"}, {.tree = 0}, 2},
      {{"-t", "a.c"}, {.full = 0, .summary = 0}, 2},
      {{"-s", "a.c"}, {.full = 0, .tree = 0}, 2},
      {{"-s", "-x"}, {.full = 0, .tree = 0}, 3},
      {{"-s", "-t"}, {.full = 0, .summary = 0, .tree = 0}, 3},
      {{"-t", "-s"}, {.full = 0, .summary = 0, .tree = 0}, 3},
      {{"-x", "-t"}, {.full = 0, .summary = 0, .tree = 0}, 3},
      {{"-w"}, {.width = 131}, 2},
      {{"-W", "-w"}, {.width = 131}, 3},
      {{"-l"}, {.learn = 1}, 2},
      {{"-L", "-x"}, {.tree = 0, .learn = 1}, 3},
      {{"-i"}, {.angle = 1}, 2},
      {{"-n"}, {.quote = 0}, 2},
      {{"-o"}, {.no_origin = 1}, 2},
      {{"-m"}, {.windows = 1}, 2},
      {{"-I", "-N", "-O", "-M"}, {.angle = 1, .quote = 0, .no_origin = 1, .windows = 1}, 5},
      // Only the second character decides.
      {{"-xt"}, {.tree = 0}, 2},
      {{"-txyz"}, {.full = 0, .summary = 0}, 2},
      {{"-sw"}, {.full = 0, .tree = 0}, 2},
      {{"-wide"}, {.width = 131}, 2},
      // Unknown letters and a lone '-' are skipped; the next argument is examined.
      {{"-q", "-", "-9", "--", "-?", "-x", "a.c"}, {.tree = 0}, 7},
      // Options stop at the first specification: later ones are specifications.
      {{"a.c", "-x", "-w"}, {}, 1},
      {{"-w", "a.c", "-x"}, {.width = 131}, 2},
      // A specification that only looks like an option value.
      {{"-x", "-s", "b.c", "-t", "c.c"}, {.full = 0, .tree = 0}, 3},
  };
  for (const Case& c : cases) {
    Args args(c.args);
    // Each row gets its own context, so no switch carries over from the row before.
    vorn::RunContext ctx(-1);
    EXPECT_EQ(parse(ctx, args), "");
    const vorn::Options& o = ctx.options;
    // Many rows expect the same values, so this label tells them apart. In the row without
    // arguments argv()[1] is the null pointer, from which no string may be built, hence the test
    // on argc.
    std::string what = "argument count " + std::to_string(args.argc()) + ", first " +
                       (args.argc() > 1 ? args.argv()[1] : "(none)");
    EXPECT_EQ(o.full_report, c.want.full) << what;
    EXPECT_EQ(o.summary_report, c.want.summary) << what;
    EXPECT_EQ(o.tree_report, c.want.tree) << what;
    EXPECT_EQ(o.learn_mode, c.want.learn) << what;
    EXPECT_EQ(o.line_width, c.want.width) << what;
    EXPECT_EQ(o.opt_angle_includes, c.want.angle) << what;
    EXPECT_EQ(o.opt_quote_includes, c.want.quote) << what;
    EXPECT_EQ(o.opt_no_origin, c.want.no_origin) << what;
    EXPECT_EQ(o.opt_windows, c.want.windows) << what;
    EXPECT_EQ(o.format_string, "") << what;
    EXPECT_EQ(o.arg_index, c.arg_index) << what;
    EXPECT_EQ(ctx.out.text(), "") << what;
  }
}

TEST(ParseOptions, RunSwitchesStartFromTheirDefaults) {
  vorn::RunContext ctx(-1);
  vorn::Options& o = ctx.options;
  // Every field starts at a value other than its default, so the checks below pass only if
  // parse_options itself sets them back. o refers to ctx.options and therefore shows the result of
  // the call.
  o.full_report = o.summary_report = o.tree_report = 0;
  o.learn_mode = 1;
  o.line_width = 131;
  o.format_string = "old";
  Args args{"a.c"};
  parse(ctx, args);
  EXPECT_EQ(o.full_report, 1);
  EXPECT_EQ(o.summary_report, 1);
  EXPECT_EQ(o.tree_report, 1);
  EXPECT_EQ(o.learn_mode, 0);
  EXPECT_EQ(o.line_width, 79);
  EXPECT_EQ(o.format_string, "");
}

TEST(ParseOptions, FormatStringTakesTheNextArgumentWhatever) {
  struct Case {
    std::initializer_list<std::string> args;
    std::string format;
    int arg_index;
    // Shows whether a -x in the row was read as an option or swallowed as a value. In {"-f", "-p",
    // "-x"} the format is -p, so -x is an option again: the tree is off and the index is 4.
    int tree;
  } cases[] = {
      {{"-f", "\\n\\f", "a.c"}, "\\n\\f", 3, 1},
      {{"-F", "\\f"}, "\\f", 3, 1},
      {{"-f", "-x", "a.c"}, "-x", 3, 1},  // -x is the value, not an option
      {{"-f", "-p", "-x"}, "-p", 4, 0},
      {{"-f", "a", "-f", "b"}, "b", 5, 1},
      {{"-f", ""}, "", 3, 1},
      {{"-f", std::string(300, 'n')}, std::string(300, 'n'), 3, 1},  // kept whole
      {{"-x", "-f"}, "", 3, 0},  // last argument: no effect
      {{"-f", "\\n", "-f"}, "\\n", 4, 1},
  };
  for (const Case& c : cases) {
    Args args(c.args);
    vorn::RunContext ctx(-1);
    EXPECT_EQ(parse(ctx, args), "");
    EXPECT_EQ(ctx.options.format_string, c.format) << args.argv()[1] << " " << args.argc();
    EXPECT_EQ(ctx.options.arg_index, c.arg_index) << c.format;
    EXPECT_EQ(ctx.options.tree_report, c.tree) << c.format;
  }
}

TEST(ParseOptions, AlternatePathsSplitAtSemicolons) {
  // twenty is "d1/;d2/;...;d20/" and fills the list exactly; twenty_one adds ";d21/", one piece
  // too many. twenty_dirs holds the pieces expected from both.
  std::string twenty, twenty_one;
  std::vector<std::string> twenty_dirs;
  for (int i = 1; i <= 21; ++i) {
    std::string dir = "d" + std::to_string(i) + "/";
    if (i <= 20) {
      twenty += (i > 1 ? ";" : "") + dir;
      twenty_dirs.push_back(dir);
    }
    twenty_one += (i > 1 ? ";" : "") + dir;
  }
  // Expected from twenty cut just after its last ';': d1/ to d19/, then an empty piece that still
  // takes the twentieth slot.
  std::vector<std::string> nineteen_and_empty(twenty_dirs.begin(), twenty_dirs.end() - 1);
  nineteen_and_empty.push_back("");
  const std::string too_many = "\n\aERROR: Too many alternate paths names--extra ignored.\n";
  struct Case {
    std::vector<std::string> values;  // one -p per value
    // At most twenty pieces are kept. A text with n semicolons has n + 1 pieces, empty ones
    // included, so 19 semicolons fill the list without a warning and 20 bring one.
    std::vector<std::string> slots;   // slots 2 on
    std::string error;
  } cases[] = {
      {{"inc/"}, {"inc/"}, ""},
      {{"a;b"}, {"a", "b"}, ""},
      {{"a;;b"}, {"a", "", "b"}, ""},
      {{"a;"}, {"a", ""}, ""},
      {{";a"}, {"", "a"}, ""},
      {{";"}, {"", ""}, ""},
      {{""}, {""}, ""},
      {{"-x"}, {"-x"}, ""},
      {{"/abs/one/;rel/two/;three"}, {"/abs/one/", "rel/two/", "three"}, ""},
      {{twenty}, twenty_dirs, ""},
      {{twenty_one}, twenty_dirs, too_many},
      // The twentieth piece followed by ';' leaves an empty twenty-first one.
      {{twenty + ";"}, twenty_dirs, too_many},
      {{std::string(19, ';')}, std::vector<std::string>(20, ""), ""},
      {{std::string(20, ';')}, std::vector<std::string>(20, ""), too_many},
      {{twenty.substr(0, twenty.rfind(';') + 1)}, nineteen_and_empty, ""},
      // A later -p replaces the list of an earlier one.
      {{"one/;two/;three/", "four/"}, {"four/"}, ""},
      {{twenty_one, "x/"}, {"x/"}, too_many},
      {{"x/", ""}, {""}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts = {"vorn"};
    for (const std::string& v : c.values) {
      texts.push_back("-p");
      texts.push_back(v);
    }
    texts.push_back("a.c");
    std::vector<char*> argv;
    // Taken after the last push_back, which could otherwise move the strings the pointers refer
    // to.
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    vorn::RunContext ctx(-1);
    ctx.options.arg_index = 1;
    std::string error =
        vorn::parse_options(ctx.options, ctx.search_paths, static_cast<int>(texts.size()), argv.data()).warnings;
    // Cut to 60 characters, since some of the lists are long.
    std::string what = c.values.back().substr(0, 60);
    // Each -p uses two arguments and a.c comes last, so the index must stop on it: with one value
    // there are four texts and the index is 3.
    EXPECT_EQ(ctx.options.arg_index, static_cast<int>(texts.size()) - 1) << what;
    // An assertion and not an expectation, because begin() + 2 below would pass the end of a
    // shorter vector.
    ASSERT_GE(ctx.search_paths.size(), 2u) << what;
    EXPECT_EQ(ctx.search_paths[1], "") << what;
    std::vector<std::string> slots(ctx.search_paths.begin() + 2, ctx.search_paths.end());
    EXPECT_EQ(slots, c.slots) << what;
    // The warning outlives the list that caused it: for {twenty_one, "x/"} only x/ remains, yet
    // the error is still reported.
    EXPECT_EQ(error, c.error) << what;
    EXPECT_EQ(ctx.out.text(), "") << what;
  }
}

TEST(ParseOptions, PathOptionAsLastArgumentChangesNothing) {
  // The second -p has no value to take. It is stepped over, which puts the index at 4, the
  // argument count, and the list from the first one stays.
  Args args{"-p", "keep/", "-p"};
  vorn::RunContext ctx(-1);
  EXPECT_EQ(parse(ctx, args), "");
  EXPECT_EQ(ctx.options.arg_index, 4);
  EXPECT_EQ(std::vector<std::string>(ctx.search_paths.begin() + 2, ctx.search_paths.end()),
            std::vector<std::string>{"keep/"});
  // With no earlier list there is nothing to keep, so the vector stays at its two leading slots.
  Args alone{"-p"};
  vorn::RunContext fresh(-1);
  EXPECT_EQ(parse(fresh, alone), "");
  EXPECT_EQ(fresh.options.arg_index, 2);
  EXPECT_EQ(fresh.search_paths.size(), 2u);
}

}  // namespace
