// The -l dialogue run through the real program: keys come on standard input
// (one byte a key), and res_word.txt is read back after the run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_vorn.h"

namespace fs = std::filesystem;

namespace {

using vorn_test::read_file;
using vorn_test::write_file;

const char kWords[] = "int\nreturn\nvoid\n";

// Functions helper and main, global total: offered as helper, main, total.
const char kSource[] =
    "int total;\n"
    "int helper()\n"
    "{\n"
    "    return total;\n"
    "}\n"
    "int main()\n"
    "{\n"
    "    total = helper();\n"
    "    return 0;\n"
    "}\n";

const char kIntro[] =
    "\nTo add a word to the reserved word file, press 'a'.\n"
    "To quit, press 'q'.\n"
    "To skip the word, press any other key.\n\n";

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
  // What follows the "\f" line that closes the source file summary.
  std::string dialogue() const {
    std::size_t at = out.find("\f\n");
    return at == std::string::npos ? "<no summary end>" : out.substr(at + 2);
  }
};

class Learning : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    write_file(dir_ / "res_word.txt", kWords);
    write_file(dir_ / "a.c", kSource);
  }

  // Runs the program in the folder with `keys` as standard input, as nobody
  // when asked.
  RunResult run(const std::vector<std::string>& args, const std::string& keys, bool as_nobody = false) {
    vorn_test::ChildSetup setup;
    setup.stdin_piped = true;
    setup.stdin_text = keys;
    setup.as_nobody = as_nobody;
    vorn_test::ChildResult r = vorn_test::run_vorn(temp_, args, setup);
    return RunResult{r.out, r.err, r.status};
  }

  std::string words_file() { return read_file(dir_ / "res_word.txt"); }

  vorn_test::TempDir temp_;
  fs::path dir_ = temp_.path();
};

struct KeyCase {
  const char* name;
  const char* keys;
  const char* dialogue;  // after the instruction lines
  const char* appended;  // to res_word.txt
};

// helper, main, total are offered in this order.
const KeyCase kKeyCases[] = {
    {"accept and skip, Enter skips too", "a\na", "\nhelper?a\nmain?\n\ntotal?a", "helper\ntotal\n"},
    {"any other key skips", "x1 ", "\nhelper?x\nmain?1\ntotal? ", ""},
    {"q at the first name offers nothing more", "qaa", "\nhelper?q", ""},
    {"upper-case A and Q", "AQa", "\nhelper?A\nmain?Q", "helper\n"},
    {"end of input acts as q", "a", "\nhelper?a\nmain?", "helper\n"},
    {"no key at all", "", "\nhelper?", ""},
};

TEST_F(Learning, KeysDecideWhatIsAppended) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    write_file(dir_ / "res_word.txt", kWords);
    RunResult r = run({"-l", "a.c"}, c.keys);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Module 1: a.c\n\f\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.dialogue(), std::string(kIntro) + c.dialogue);
    EXPECT_EQ(words_file(), std::string(kWords) + c.appended);
  }
}

TEST_F(Learning, NameThatIsFunctionAndGlobalIsOfferedTwice) {
  write_file(dir_ / "g.c", "int level;\n");
  write_file(dir_ / "f.c", "int level(void)\n{\n    return 0;\n}\n");
  RunResult r = run({"-l", "g.c", "f.c"}, "aa");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.dialogue(), std::string(kIntro) + "\nlevel?a\nlevel?a");
  EXPECT_EQ(words_file(), std::string(kWords) + "level\nlevel\n");
}

TEST_F(Learning, NoNamesGivesOnlyTheInstructions) {
  write_file(dir_ / "e.c", "/* nothing to offer */\n");
  RunResult r = run({"-l", "e.c"}, "aaa");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.dialogue(), kIntro);
  EXPECT_EQ(words_file(), kWords);
}

TEST_F(Learning, WordFileWithoutFinalLineEnd) {
  const std::string open_last = "int\nreturn\nvoid";
  write_file(dir_ / "res_word.txt", open_last);
  // Nothing accepted: the file stays byte for byte as it was.
  run({"-l", "a.c"}, "xxx");
  EXPECT_EQ(words_file(), open_last);
  // One line end, then the accepted names, one a line.
  RunResult r = run({"-l", "a.c"}, "xaa");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(words_file(), open_last + "\nmain\ntotal\n");

  // An empty file gets no line end before the first name.
  write_file(dir_ / "res_word.txt", "");
  write_file(dir_ / "n.c", "f()\n{\n}\n");
  r = run({"-l", "n.c"}, "a");
  EXPECT_EQ(r.dialogue(), std::string(kIntro) + "\nf?a");
  EXPECT_EQ(words_file(), "f\n");
}

TEST_F(Learning, AcceptedNamesAreReservedInTheNextRun) {
  run({"-l", "a.c"}, "axa");
  ASSERT_EQ(words_file(), std::string(kWords) + "helper\ntotal\n");
  RunResult r = run({"-l", "a.c"}, "x");
  EXPECT_EQ(r.dialogue(), std::string(kIntro) + "\nmain?x");
  // And the report no longer lists them.
  r = run({"-s", "a.c"}, "");
  EXPECT_EQ(r.out.find("helper"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("main()"), std::string::npos) << r.out;
}

TEST_F(Learning, MissingSourceGivesStatusOneHoweverTheDialogueEnds) {
  const char* keys[] = {"q", "xxx", ""};
  for (const char* k : keys) {
    SCOPED_TRACE(std::string("keys \"") + k + "\"");
    RunResult r = run({"-l", "a.c", "missing.c"}, k);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\n\aERROR: Can't find: missing.c\n");
    EXPECT_EQ(r.dialogue().substr(0, sizeof kIntro), std::string(kIntro) + "\n");
  }
}

TEST_F(Learning, WordFileThatCannotBeAppendedTo) {
  // Root writes any file: it runs as nobody, who may read but not write it.
  fs::permissions(dir_ / "res_word.txt", fs::perms::owner_read | fs::perms::group_read |
                                             fs::perms::others_read);
  fs::permissions(dir_ / "a.c", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  RunResult r = run({"-l", "a.c"}, "aaa", true);
  if (r.status == vorn_test::kSetupFailed) GTEST_SKIP() << "cannot run the program as another user";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\n* * * Can't open RES_WORD.TXT\n* * * Terminating...\n");
  // The summary is complete, and nothing is offered.
  EXPECT_EQ(r.dialogue(), "");
  EXPECT_NE(r.out.find("Module 1: a.c\n"), std::string::npos) << r.out;
  EXPECT_EQ(words_file(), kWords);
}

}  // namespace
