// Reading the long options.
#include "driver/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds vorn::read_long_option one option at a time and checks the value stored, the error and the
// index it leaves. read turns a list of texts into an argv and returns all three results together
// as a Parsed. The tests cover accepted values, the range of the tree depth, and the wording of
// errors.
struct Parsed {
  vorn::LongOptions opts;
  vorn::OptionError error;
  int index = 0;
};

// Reads the long option at argument 0 of args (the program name is not
// part of them).
Parsed read(std::vector<std::string> args) {
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which does not change after this loop, so they stay
  // valid through the call below.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p;
  p.error = vorn::read_long_option(p.opts, static_cast<int>(args.size()), argv.data(), &p.index);
  return p;
}

TEST(LongOptions, ValuesAfterEqualsOrAsNextArgument) {
  EXPECT_EQ(read({"--html=site"}).opts.html_dir, "site");
  Parsed next = read({"--html", "my site", "a.c"});
  EXPECT_EQ(next.opts.html_dir, "my site");
  // The index stops on the last argument used: the value is argument 1, and a.c at 2 is left for
  // the caller.
  EXPECT_EQ(next.index, 1);
  // The next argument is the value whatever it begins with.
  EXPECT_EQ(read({"--words", "-x"}).opts.words_file, "-x");
  EXPECT_EQ(read({"--files-from=-"}).opts.files_from, std::vector<std::string>{"-"});
  // Only the first '=' separates name and value, so the rest of the text keeps its own.
  EXPECT_EQ(read({"--tree-root=a=b"}).opts.tree_roots, std::vector<std::string>{"a=b"});
  EXPECT_EQ(read({"--windows-words", "w.txt"}).opts.windows_words_file, "w.txt");
  EXPECT_TRUE(read({"--modern"}).opts.modern);
  EXPECT_TRUE(read({"--tree-once"}).opts.tree_once);
  EXPECT_TRUE(read({"--help"}).opts.help);
  EXPECT_TRUE(read({"--version"}).opts.version);
}

TEST(LongOptions, TreeDepth) {
  struct Case {
    const char* value;
    // A number too large is not refused but lowered to the limit: 99999999999 gives 1000000000.
    // Signs, blanks and trailing letters are refused, and the depth then still reads 0.
    long depth;  // 0: refused
  } cases[] = {
      {"1", 1},          {"25", 25},        {"99999999999", 1000000000L},
      {"0", 0},          {"-3", 0},         {"+3", 0},
      {"3x", 0},         {" 3", 0},         {"", 0},
  };
  for (const Case& c : cases) {
    Parsed p = read({"--tree-depth", c.value});
    EXPECT_EQ(p.opts.tree_depth, c.depth) << c.value;
    if (c.depth == 0) {
      EXPECT_FALSE(p.error.message.empty()) << c.value;
      EXPECT_FALSE(p.error.show_usage) << c.value;
    } else {
      EXPECT_EQ(p.error.message, "") << c.value;
    }
  }
}

TEST(LongOptions, Errors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    // The usage text is asked for only when the name is unknown. Names must match exactly, so
    // --html-dir and --HTML are not taken for --html, and the message quotes the name without its
    // '=' part.
    bool usage;
  } cases[] = {
      {{"--frobnicate"}, "vorn: unknown option '--frobnicate'", true},
      {{"--html-dir=x"}, "vorn: unknown option '--html-dir'", true},
      {{"--HTML=x"}, "vorn: unknown option '--HTML'", true},
      {{"--tree-root"}, "vorn: option '--tree-root' needs a value", false},
      {{"--html="}, "vorn: option '--html' needs a value", false},
      {{"--words", ""}, "vorn: option '--words' needs a value", false},
      {{"--modern=yes"}, "vorn: option '--modern' takes no value", false},
  };
  for (const Case& c : cases) {
    Parsed p = read(c.args);
    EXPECT_EQ(p.error.message, c.message) << c.args[0];
    EXPECT_EQ(p.error.show_usage, c.usage) << c.args[0];
  }
}

}  // namespace
