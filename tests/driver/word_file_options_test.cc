// The word file options through the real program, where the golden cases
// cannot look: what the learning dialogue appends, and to which file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../support/run_vorn.h"

namespace {

using vorn_test::read_file;
using vorn_test::write_file;
using vorn_test::TempDir;

const char kSource[] = "int alpha(int n)\n{\n    return n;\n}\n";

// Runs the program in dir with args, the keys on standard input; returns
// its exit status (-1 when it did not exit).
int run_with_keys(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys) {
  write_file(dir / ".keys", keys);
  std::string cmd = "cd '" + dir.path() + "' && '" VORN_BINARY "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " < .keys > .stdout 2> .stderr";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WordFileOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    words_ = read_file(VORN_SOURCE_DIR "/tests/golden/common/res_word.txt");
    ASSERT_FALSE(words_.empty());
    write_file(dir_ / "res_word.txt", words_);
    ASSERT_EQ(std::system(("mkdir '" + (dir_ / "conf") + "' '" + (dir_ / "names.d") + "'").c_str()), 0);
    write_file(dir_ / "conf/project.words", words_);
    write_file(dir_ / "a.c", kSource);
  }

  TempDir dir_;
  std::string words_;
};

TEST_F(WordFileOptions, LearningAppendsToTheFileNamed) {
  ASSERT_EQ(run_with_keys(dir_, {"-l", "--words", "conf/project.words", "a.c"}, "a"), 0);
  EXPECT_EQ(read_file(dir_ / "conf/project.words"), words_ + "alpha\n");
  EXPECT_EQ(read_file(dir_ / "res_word.txt"), words_);
  // The next run reads the name as a word: nothing is left to offer.
  ASSERT_EQ(run_with_keys(dir_, {"-s", "--words", "conf/project.words", "a.c"}, ""), 0);
  EXPECT_EQ(read_file(dir_ / ".stdout").find("alpha"), std::string::npos);
}

// A command line that is refused ends the run before the dialogue: the
// keys typed find nothing to accept, and no word file changes.
TEST_F(WordFileOptions, RefusedCommandLinesWriteNoWord) {
  write_file(dir_ / "nul.list", std::string("a.c\0b.c\n", 8));
  const std::vector<std::vector<std::string>> cases = {
      {"-l", "--files-from", "names.d", "a.c"},
      {"-l", "--files-from", "missing.list", "a.c"},
      {"-l", "--files-from", "nul.list", "a.c"},
      {"-l", "--tree-depth", "0", "a.c"},
      {"-l", "--tree-depth", "-3", "a.c"},
      {"-l", "--words", "conf/project.words", "--tree-root"},
      {"-l", "--frobnicate", "a.c"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_EQ(run_with_keys(dir_, args, "aaaa"), 1) << shown;
    EXPECT_EQ(read_file(dir_ / ".stdout"), "") << shown;
    EXPECT_EQ(read_file(dir_ / ".stderr").rfind("vorn: ", 0), 0u) << shown;
    EXPECT_EQ(read_file(dir_ / "res_word.txt"), words_) << shown;
    EXPECT_EQ(read_file(dir_ / "conf/project.words"), words_) << shown;
  }
}

}  // namespace
