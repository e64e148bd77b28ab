// Runs of the real program where the environment matters: the work file's
// directory and files that exist but cannot be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Starts the built program in a scratch directory and compares its report, messages and exit
// status with exact texts. The fixture creates root_ with the working directory run below it and
// puts a word file there; write adds sources and run forks the program and collects a Result. Its
// status stays -1 unless the child exits normally. Tests about unreadable files first ask
// unprivileged for a command prefix and skip if there is none that works.
struct Result {
  std::string out, err;
  int status = -1;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vorn_run_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // mkdtemp makes a directory only its owner can enter, but the program may run as another user.
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    dir_ = root_ + "/run";
    ASSERT_EQ(::mkdir(dir_.c_str(), 0777), 0);
    // The mode given to mkdir is reduced by the umask, so it is set again explicitly.
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    std::string words = slurp(std::string(VORN_SOURCE_DIR) + "/tests/golden/common/res_word.txt");
    // slurp returns an empty text for a file it cannot open, so this catches a wrong source
    // directory early.
    ASSERT_FALSE(words.empty());
    write("res_word.txt", words);
  }
  void TearDown() override {
    // The semicolon lets rm run even if chmod fails.
    std::string cmd = "chmod -R u+rwX '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'";
    (void)std::system(cmd.c_str());
  }

  void write(const std::string& name, const std::string& text, mode_t mode = 0644) {
    std::string path = dir_ + "/" + name;
    { std::ofstream(path, std::ios::binary) << text; }
    // The mode is set after the stream has closed, so a file meant to have mode 0 can still be
    // filled first.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  // Runs the program in the directory; prefix comes before the program
  // (another user's identity, for example), env is added to the environment.
  Result run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
             const std::vector<std::string>& prefix = {}) {
    Result r;
    // Kept in root_, beside the working directory and not in it, so they do not mix with the files
    // the program is run on.
    std::string out_path = root_ + "/stdout", err_path = root_ + "/stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
      int in = ::open("/dev/null", O_RDONLY);
      // Opened before the exec, under the test's own identity. A program started through setpriv
      // inherits the descriptors and needs no right to create files in root_.
      int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || ::chdir(dir_.c_str()) != 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      // putenv keeps the pointer instead of copying the text; env outlives the loop, so the
      // strings are still there at the exec.
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      // With a prefix, argv[0] is the prefix's program and the binary follows as one of its
      // arguments.
      std::vector<std::string> all = prefix;
      all.push_back(VORN_BINARY);
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    // A failed fork, a failed wait or a death by signal all leave the status at -1, which no test
    // expects.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    return r;
  }

  // The identity under which a file without read permission really cannot be
  // read: ourselves, or, for root, the unprivileged user through setpriv.
  bool unprivileged(std::vector<std::string>& prefix) {
    if (::geteuid() != 0) return true;
    if (::access("/usr/bin/setpriv", X_OK) != 0) return false;
    prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    // setpriv may exist and still fail, or the other user may be unable to reach the binary. A run
    // without specifications must end quietly with status 0 before the prefix is relied on.
    Result probe = run({"-s", "-t"}, {}, prefix);
    return probe.status == 0 && probe.err.empty();
  }

  std::string root_, dir_;
};

std::string masked(const std::string& out) {
  // Only the text after the colon is replaced, up to the end of the line, so the indentation is
  // still compared.
  return std::regex_replace(out, std::regex("( *Printed on: )[^\n]*"), "$1<date>");
}

const char kFrame[] =
    "\n"
    "       Vorn C cross ref utility v3.1\n"
    "                      Printed on: <date>\n"
    "\n"
    "                      S O U R C E  F I L E  S U M M A R Y\n"
    "==============================================================================\n";

TEST_F(ProgramRun, WorkFileThatCannotBeCreatedEndsTheRunBeforeAnyOutput) {
  write("a.c", "int main(void)\n{\n}\n");
  // One directory does not exist and the other name is a plain file, so neither can hold a work
  // file.
  for (std::string tmpdir : {"TMPDIR=" + root_ + "/missing", "TMPDIR=" + root_ + "/run/a.c"}) {
    Result r = run({"a.c"}, {tmpdir});
    EXPECT_EQ(r.out, "") << tmpdir;
    EXPECT_EQ(r.err, "\n\aERROR: Can't open temporary output file...terminating...\n") << tmpdir;
    EXPECT_EQ(r.status, 1) << tmpdir;
  }
  // The usage text needs no work file.
  Result usage = run({}, {"TMPDIR=" + root_ + "/missing"});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.err, "");
  EXPECT_EQ(usage.out.substr(0, 14), std::string(14, ' '));
}

TEST_F(ProgramRun, WorkFileGoesToTmpdir) {
  std::string tmp = root_ + "/tmp";
  ASSERT_EQ(::mkdir(tmp.c_str(), 0777), 0);
  write("a.c", "int main(void)\n{\n}\n");
  Result r = run({"-t", "a.c"}, {"TMPDIR=" + tmp});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Module 1: a.c\n"), std::string::npos);
  // The file is unlinked at once: nothing is left behind.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + tmp + "')\"").c_str()), 0);
}

TEST_F(ProgramRun, UnreadableSourceGetsNoNumberAndTheRunGoesOn) {
  std::vector<std::string> prefix;
  if (!unprivileged(prefix)) GTEST_SKIP() << "no way to run without the right to read every file";
  write("locked.c", "int locked(void)\n{\n}\n", 0);
  write("ok.c", "int ok(void)\n{\n}\n");
  // The pattern finds locked.c and ok.c, and locked.c is then named again, hence two messages.
  // ok.c is still module 1, since the file that failed to open used no number. -s with -t turns
  // the reports off and leaves little more than the module list.
  Result r = run({"-s", "-t", "*.c", "locked.c"}, {}, prefix);
  EXPECT_EQ(masked(r.out), std::string(kFrame) + "Module 1: ok.c\n\f\n");
  EXPECT_EQ(r.err, "\n\aERROR: Can't open: locked.c\n\n\aERROR: Can't open: locked.c\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(ProgramRun, UnreadableWordFileIsNotFound) {
  std::vector<std::string> prefix;
  if (!unprivileged(prefix)) GTEST_SKIP() << "no way to run without the right to read every file";
  write("a.c", "");
  // res_word.txt is still readable here, so the message must name the Windows file. It is locked
  // only afterwards, for a run without -m.
  write("win_res.txt", "WORD\n", 0);
  Result windows = run({"-m", "a.c"}, {}, prefix);
  EXPECT_EQ(windows.out, "");
  EXPECT_EQ(windows.err, "\n\aERROR: Can't find win_res.txt\n* * * * Terminating...\n");
  EXPECT_EQ(windows.status, 1);
  ASSERT_EQ(::chmod((dir_ + "/res_word.txt").c_str(), 0), 0);
  Result r = run({"a.c"}, {}, prefix);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "\n\aERROR: Can't find res_word.txt\n* * * * Terminating...\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
