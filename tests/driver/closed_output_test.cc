// A run whose standard output is closed cannot write its report: it must say
// so on standard error and end with status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built program in a child process whose descriptor 1 is closed, once for each of three
// argument lists, and checks that it exits with status 1 and says something on standard error. The
// child gets a scratch directory holding a word file and one source, and its standard error goes
// to a file there. slurp copies the word file in beforehand and reads the messages back after
// waitpid.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ClosedOutput, ReportIsNotWrittenAndTheRunSaysSo) {
  char tmpl[] = "/tmp/vorn_closed_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  { std::ofstream(dir + "/res_word.txt") << slurp(std::string(VORN_SOURCE_DIR) + "/tests/golden/common/res_word.txt"); }
  { std::ofstream(dir + "/a.c") << "int helper(int x)\n{\n  return x;\n}\nint main(void)\n{\n  helper(1);\n}\n"; }
  for (std::vector<std::string> args : {std::vector<std::string>{"a.c"}, {"-s", "-t", "a.c"}, {"-x"}}) {
    std::string err_path = dir + "/stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
      int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // The child leaves with 126 or 127 when the setup or the exec fails, so neither can be
      // mistaken for the status 1 expected below.
      if (err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
      ::dup2(err, 2);
      ::close(err);
      ::close(1);
      std::vector<std::string> all = {VORN_BINARY};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << args.size();
    EXPECT_NE(slurp(err_path), "") << args.size();
  }
  (void)std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
