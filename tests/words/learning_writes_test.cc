// How the -l dialogue writes the word file, through the real program: a
// write that fails leaves no partial line, and dialogues running at once on
// one file keep each other's lines whole.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_vorn.h"

namespace {

using vorn_test::ChildResult;
using vorn_test::ChildSetup;
using vorn_test::TempDir;
using vorn_test::run_vorn;
using vorn_test::write_file;

const char kWriteError[] = "\n\a* * * File write error.\n* * * Terminating...\n";

void expect_unchanged(const std::string& now, const std::string& was) {
  EXPECT_TRUE(now == was) << now.size() << " bytes where there were " << was.size() << ", ending in \""
                          << now.substr(now.size() > 12 ? now.size() - 12 : 0) << "\"";
}

// A word file four bytes short of a 1024-byte file size limit: "alpha\n"
// does not fit.
TEST(LearningWrites, NameThatDoesNotFitIsTakenBack) {
  std::string words = "int\nvoid\nreturn\n";
  while (words.size() < 1020) words += "* filler\n";
  words.resize(1019);
  words += "\n";
  ASSERT_EQ(words.size(), 1020u);
  for (bool trapped : {true, false}) {
    SCOPED_TRACE(trapped ? "SIGXFSZ ignored" : "SIGXFSZ as it comes");
    TempDir dir;
    write_file(dir / "res_word.txt", words);
    write_file(dir / "l.c", "int alpha(void)\n{\n  return 0;\n}\n");
    ChildSetup setup;
    setup.file_size = 1024;
    setup.ignore_xfsz = trapped;
    setup.stdin_piped = true;
    setup.stdin_text = "a";
    setup.patience_s = 30;
    ChildResult r = run_vorn(dir, {"-l", "l.c"}, setup);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kWriteError);
    expect_unchanged(vorn_test::read_file(dir / "res_word.txt"), words);
  }
}

// The same on a disk that is full: a file system of its own, mounted in a
// mount namespace of the child's, so that nothing outside sees it.
TEST(LearningWrites, NameThatDoesNotFitOnAFullDiskIsTakenBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  TempDir dir;
  const std::string disk = dir / "disk";
  ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
  // A word file that ends four bytes short of a page, on a disk whose every
  // other page is taken.
  std::string words = "int\nvoid\nreturn\n";
  while (words.size() < 4092) words += "* filler\n";
  words.resize(4091);
  words += "\n";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
      ::_exit(vorn_test::kSetupFailed);
    write_file(disk + "/res_word.txt", words);
    write_file(disk + "/l.c", "int alpha(void)\n{\n  return 0;\n}\n");
    {
      // Fill what is left.
      std::string page(4096, '*');
      int fd = ::open((disk + "/full").c_str(), O_WRONLY | O_CREAT, 0644);
      while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
      }
      if (fd >= 0) ::close(fd);
    }
    ChildSetup setup;
    setup.stdin_piped = true;
    setup.stdin_text = "a";
    setup.patience_s = 30;
    setup.cwd = disk;
    ChildResult r = run_vorn(dir, {"-l", "l.c"}, setup);
    write_file(dir / "status", std::to_string(r.status));
    write_file(dir / "err", r.err);
    write_file(dir / "words", vorn_test::read_file(disk + "/res_word.txt"));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == vorn_test::kSetupFailed) GTEST_SKIP() << "cannot mount a file system";
  EXPECT_EQ(vorn_test::read_file(dir / "status"), "1");
  EXPECT_EQ(vorn_test::read_file(dir / "err"), kWriteError);
  expect_unchanged(vorn_test::read_file(dir / "words"), words);
}

// Each dialogue accepts names longer than any stdio buffer; whatever the
// order the lines land in, each is whole. The two meet at random, so they
// are run a few times.
TEST(LearningWrites, DialoguesAtOnceKeepWholeLines) {
  // Two folders, whose word files are one.
  TempDir shared, dirs[2];
  for (const TempDir& d : dirs) ASSERT_EQ(::symlink((shared / "res_word.txt").c_str(), (d / "res_word.txt").c_str()), 0);
  constexpr int kNames = 200;
  std::set<std::string> expected;
  const char* tags[] = {"x", "y"};
  for (int d = 0; d < 2; ++d) {
    std::string source;
    for (int k = 0; k < kNames; ++k) {
      std::string name = tags[d] + std::to_string(k) + "_" + std::string(6000 + 37 * k, tags[d][0]);
      source += "int " + name + ";\n";
      expected.insert(name);
    }
    write_file(dirs[d] / "l.c", source);
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string words = "int\nvoid\nreturn\n";
    write_file(shared / "res_word.txt", words);
    std::vector<pid_t> pids;
    for (const TempDir& d : dirs) {
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ChildSetup setup;
        setup.stdin_piped = true;
        setup.stdin_text = std::string(kNames, 'a');
        setup.patience_s = 60;
        ::_exit(run_vorn(d, {"-l", "l.c"}, setup).status);
      }
      pids.push_back(pid);
    }
    for (pid_t pid : pids) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = vorn_test::read_file(shared / "res_word.txt");
    ASSERT_EQ(text.compare(0, words.size(), words), 0);
    std::istringstream lines(text.substr(words.size()));
    std::set<std::string> found;
    int broken = 0;
    for (std::string line; std::getline(lines, line);) {
      if (expected.count(line) == 0) ++broken;
      found.insert(line);
    }
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(found.size(), expected.size());
  }
}

}  // namespace
