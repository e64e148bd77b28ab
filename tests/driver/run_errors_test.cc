// Runs in this process: every message goes to the run's error output, after
// the report written so far, and the driver alone sets the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"
#include "driver/run_context.h"
#include "words/word_file.h"
#include "words/word_tree.h"

namespace {

// Calls the driver and the word file loader directly, without a child process, and compares status
// and error text exactly. run_in_process builds the argument vector, runs vorn::run on a fresh
// context and hands back the status with both collected texts. Returning at all is part of what is
// tested, since a call that ended the process would end the tests too.
const std::string kWords = std::string(VORN_SOURCE_DIR) + "/tests/golden/common/res_word.txt";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run_in_process(std::vector<std::string> args) {
  // Inserted before the pointers are taken, because insertion at the front shifts every string.
  args.insert(args.begin(), "vorn");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  vorn::RunContext ctx(-1);
  int status = vorn::run(ctx, static_cast<int>(args.size()), argv.data());
  return {status, ctx.out.take_text(), ctx.err.text()};
}

TEST(RunErrors, MessagesAreCollectedAndTheStatusIsTheDriversChoice) {
  const std::string missing = "/nonexistent-vorn-dir/words.txt";
  const std::string too_many = "\n\aERROR: Too many alternate paths names--extra ignored.\n";
  std::string paths;
  // Gives "d/;" 21 times, thus 22 pieces with the empty last one: over the limit of twenty, but
  // still a single warning.
  for (int i = 0; i < 21; ++i) paths += "d/;";
  // The second row names a word file that exists, so the run gets past it and fails on the Windows
  // one.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--words", missing, "a.c"}, 1, "\n\aERROR: Can't find " + missing + "\n* * * * Terminating...\n"},
      {{"-m", "--words", kWords, "--windows-words", missing, "a.c"},
       1,
       "\n\aERROR: Can't find " + missing + "\n* * * * Terminating...\n"},
      // A warning of the option reader comes before the message that ends the run.
      {{"-p", paths, "--words", missing, "a.c"}, 1, too_many + "\n\aERROR: Can't find " + missing + "\n* * * * Terminating...\n"},
      {{"--frobnicate", "a.c"}, 1, "vorn: unknown option '--frobnicate'\n\n" + std::string(vorn::kUsageText) + "\n"},
  };
  for (const Case& c : cases) {
    Outcome r = run_in_process(c.args);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(WordFile, MissingFileIsReportedNotFatal) {
  vorn::WordTree tree;
  std::string error;
  EXPECT_FALSE(vorn::load_word_file(tree, "/nonexistent-vorn-dir/res_word.txt", &error));
  EXPECT_EQ(error, "\n\aERROR: Can't find /nonexistent-vorn-dir/res_word.txt\n* * * * Terminating...\n");
  // The same tree is loaded after the failure, which shows that a failed load leaves it usable.
  EXPECT_TRUE(vorn::load_word_file(tree, kWords, &error));
  EXPECT_TRUE(vorn::check_word(tree, "int", false));
}

}  // namespace
