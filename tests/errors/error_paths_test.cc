// Failures outside the C text, through the real program: a report that cannot
// be written, a work file that cannot be made, source files that do not open,
// memory that runs out.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_vorn.h"

namespace {

using vorn_test::ChildResult;
using vorn_test::ChildSetup;
using vorn_test::StdoutTo;
using vorn_test::TempDir;
using vorn_test::run_vorn;
using vorn_test::write_file;

const char kSmallSource[] =
    "int total;\n"
    "int add(int a)\n"
    "{\n"
    "  total = total + a;\n"
    "  return total;\n"
    "}\n"
    "int main()\n"
    "{\n"
    "  add(1);\n"
    "}\n";

// A source whose report is far larger than the output buffer, so that writes
// fail while the scan and the reports are still running.
std::string large_source() {
  std::string s;
  for (int k = 0; k < 20000; ++k) s += "int f" + std::to_string(k) + "(int a)\n{\n  return g(a);\n}\n";
  return s;
}

bool is_error_message(const std::string& err) { return err.rfind("\n\aERROR: ", 0) == 0 && err.back() == '\n'; }

// ---------------------------------------------------------------- report output

struct OutputCase {
  const char* name;
  StdoutTo to;
  bool large;
};

class ReportOutputFails : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ReportOutputFails, SaysSoAndExitsWithOne) {
  TempDir dir;
  vorn_test::write_words(dir);
  write_file(dir / "a.c", GetParam().large ? large_source() : kSmallSource);
  ChildSetup setup;
  setup.stdout_to = GetParam().to;
  ChildResult r = run_vorn(dir, {"a.c"}, setup);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(is_error_message(r.err)) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Errors, ReportOutputFails,
                         ::testing::Values(OutputCase{"FullDiskSmallReport", StdoutTo::dev_full, false},
                                           OutputCase{"FullDiskLargeReport", StdoutTo::dev_full, true},
                                           OutputCase{"ReaderGoneSmallReport", StdoutTo::broken_pipe, false},
                                           OutputCase{"ReaderGoneLargeReport", StdoutTo::broken_pipe, true},
                                           OutputCase{"ClosedLargeReport", StdoutTo::closed, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A closed standard output, whatever the report asked for: even the frames
// of an empty run do not go out.
TEST(ReportOutput, ClosedForEveryKindOfReport) {
  TempDir dir;
  vorn_test::write_words(dir);
  write_file(dir / "a.c", "int helper(int x)\n{\n  return x;\n}\nint main(void)\n{\n  helper(1);\n}\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.c"}, std::vector<std::string>{"-s", "-t", "a.c"}, std::vector<std::string>{"-x"}}) {
    SCOPED_TRACE(args.size());
    ChildSetup setup;
    setup.stdout_to = StdoutTo::closed;
    ChildResult r = run_vorn(dir, args, setup);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(is_error_message(r.err)) << r.err;
  }
}

// The usage text is a report too.
TEST(ReportOutput, UsageTextNotWritten) {
  TempDir dir;
  for (StdoutTo to : {StdoutTo::dev_full, StdoutTo::closed, StdoutTo::broken_pipe}) {
    SCOPED_TRACE(static_cast<int>(to));
    ChildSetup setup;
    setup.stdout_to = to;
    ChildResult r = run_vorn(dir, {}, setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(is_error_message(r.err)) << r.err;
  }
}

// ---------------------------------------------------------------- work file

const char kNoTempFile[] = "\n\aERROR: Can't open temporary output file...terminating...\n";

TEST(WorkFile, TmpdirMissingOrNotADirectory) {
  TempDir dir;
  vorn_test::write_words(dir);
  write_file(dir / "a.c", kSmallSource);
  write_file(dir / "plain", "not a directory\n");
  for (const std::string& tmpdir : {dir / "missing", dir / "missing/deeper", dir / "plain", dir / "a.c"}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-s", "a.c"}, std::vector<std::string>{"a.c"}}) {
      SCOPED_TRACE(tmpdir + " " + args.front());
      ChildSetup setup;
      setup.set_tmpdir = true;
      setup.tmpdir = tmpdir;
      ChildResult r = run_vorn(dir, args, setup);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, kNoTempFile);
      EXPECT_EQ(r.out, "");
    }
  }
  // The usage text needs no work file.
  ChildSetup setup;
  setup.set_tmpdir = true;
  setup.tmpdir = dir / "missing";
  ChildResult usage = run_vorn(dir, {}, setup);
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.err, "");
  EXPECT_EQ(usage.out.substr(0, 14), std::string(14, ' '));
}

TEST(WorkFile, GoesToTmpdirAndLeavesNothingThere) {
  TempDir dir;
  vorn_test::write_words(dir);
  write_file(dir / "a.c", "int main(void)\n{\n}\n");
  ASSERT_EQ(::mkdir((dir / "tmp").c_str(), 0777), 0);
  ChildSetup setup;
  setup.set_tmpdir = true;
  setup.tmpdir = dir / "tmp";
  ChildResult r = run_vorn(dir, {"-t", "a.c"}, setup);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Module 1: a.c\n"), std::string::npos);
  // The file is unlinked at once.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir / "tmp" + "')\"").c_str()), 0);
}

TEST(WorkFile, TmpdirReadOnly) {
  TempDir dir;
  vorn_test::write_words(dir);
  write_file(dir / "a.c", kSmallSource);
  ASSERT_EQ(::mkdir((dir / "ro").c_str(), 0555), 0);
  ChildSetup setup;
  setup.set_tmpdir = true;
  setup.tmpdir = dir / "ro";
  setup.as_nobody = true;
  ChildResult r = run_vorn(dir, {"a.c"}, setup);
  if (r.status == vorn_test::kSetupFailed) GTEST_SKIP() << "cannot run as another user";
  if (r.err.empty() && r.status == 0) GTEST_SKIP() << "permission bits do not bind this user";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kNoTempFile);
  EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------- source files

// A file the directory search finds but that does not open: the message,
// once for each time the file is named, and no module number; the run goes
// on with the next file and ends with status 1.
TEST(SourceFiles, FoundButUnreadable) {
  TempDir dir;
  vorn_test::write_words(dir);
  write_file(dir / "a.c", "int first(void)\n{\n}\n");
  write_file(dir / "b.c", "int second(void)\n{\n}\n");
  ASSERT_EQ(::chmod((dir / "a.c").c_str(), 0), 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
    std::string summary;  // what the function summary holds
  } cases[] = {
      {{"-s", "*.c"}, "\n\aERROR: Can't open: a.c\n", "{b.c         }   :    1       :   second()  [int]\n"},
      {{"-s", "-t", "*.c", "a.c"}, "\n\aERROR: Can't open: a.c\n\n\aERROR: Can't open: a.c\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    ChildSetup setup;
    setup.as_nobody = true;
    ChildResult r = run_vorn(dir, c.args, setup);
    if (r.status == vorn_test::kSetupFailed) GTEST_SKIP() << "cannot run as another user";
    if (r.out.find("Module 2") != std::string::npos) GTEST_SKIP() << "permission bits do not bind this user";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find("==\nModule 1: b.c\n\f\n"), std::string::npos) << r.out;
    if (!c.summary.empty()) {
      EXPECT_NE(r.out.find(c.summary), std::string::npos) << r.out;
    }
    EXPECT_EQ(r.out.find("first"), std::string::npos) << r.out;
  }
}

// A word file that exists but cannot be read is not found.
TEST(WordFiles, UnreadableIsNotFound) {
  TempDir dir;
  vorn_test::write_words(dir);
  write_file(dir / "a.c", "");
  write_file(dir / "win_res.txt", "WORD\n");
  ASSERT_EQ(::chmod((dir / "win_res.txt").c_str(), 0), 0);
  ChildSetup setup;
  setup.as_nobody = true;
  ChildResult windows = run_vorn(dir, {"-m", "a.c"}, setup);
  if (windows.status == vorn_test::kSetupFailed) GTEST_SKIP() << "cannot run as another user";
  if (windows.status == 0) GTEST_SKIP() << "permission bits do not bind this user";
  EXPECT_EQ(windows.out, "");
  EXPECT_EQ(windows.err, "\n\aERROR: Can't find win_res.txt\n* * * * Terminating...\n");
  EXPECT_EQ(windows.status, 1);
  ASSERT_EQ(::chmod((dir / "res_word.txt").c_str(), 0), 0);
  ChildResult r = run_vorn(dir, {"a.c"}, setup);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "\n\aERROR: Can't find res_word.txt\n* * * * Terminating...\n");
  EXPECT_EQ(r.status, 1);
}

// A file that disappears between the directory search and its opening. The
// first file includes a header on which we hold a lease: the program waits
// in opening it until we give the lease up, which tells us that the search
// is over and the second file not yet opened. Then the second file is
// removed.
TEST(SourceFiles, RemovedBetweenSearchAndOpen) {
  TempDir dir;
  vorn_test::write_words(dir);
  write_file(dir / "a.c", "#include \"held.h\"\nint main()\n{\n  from_held();\n}\n");
  write_file(dir / "b.c", "int gone(void)\n{\n}\n");
  write_file(dir / "held.h", "int from_held(void)\n{\n}\n");
  int lease = ::open((dir / "held.h").c_str(), O_RDONLY);
  ASSERT_GE(lease, 0);
  // The break of the lease is watched for, not signalled.
  ::signal(SIGIO, SIG_IGN);
  if (::fcntl(lease, F_SETLEASE, F_WRLCK) != 0) {
    ::close(lease);
    GTEST_SKIP() << "no lease on this file system: " << std::strerror(errno);
  }
  bool synchronised = false;
  ChildResult r = run_vorn(dir, {"-s", "*.c"}, {}, [&](pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (::fcntl(lease, F_GETLEASE) != F_WRLCK) {
        synchronised = ::unlink((dir / "b.c").c_str()) == 0;
        break;
      }
      int status;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;  // ended without opening it
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::fcntl(lease, F_SETLEASE, F_UNLCK);
    ::close(lease);
  });
  ASSERT_TRUE(synchronised) << "the program never opened the header";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\n\aERROR: Can't open: b.c\n");
  EXPECT_NE(r.out.find("==\nModule 1: a.c\n  Header: held.h\n\f\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{held.h      }   :    1       :   from_held()  [int]\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("gone"), std::string::npos) << r.out;
}

// ---------------------------------------------------------------- memory

const char kOutOfMemory[] =
    "\n\aERROR: insufficient memory.\n"
    "Error occurred while processing file module: big.c\n"
    "Suggest you vorn fewer modules at one time or if vorning\n"
    "a single large file that you break it into smaller modules.\n"
    "\n* * * * terminating program...\n";

// Under an address space limit that lets the program start and read its
// input, but not record more than a million distinct globals.
TEST(Memory, RunsOutUnderAddressSpaceLimit) {
  TempDir dir;
  vorn_test::write_words(dir);
  std::string big;
  for (int k = 0; k < 1200000; ++k) big += "int global_variable_number_" + std::to_string(k) + ";\n";
  write_file(dir / "big.c", big);
  write_file(dir / "small.c", kSmallSource);
  ChildSetup setup;
  setup.address_space = rlim_t{96} << 20;
  // The limit must leave room to start and to read the input: a small run
  // has to succeed under it (it cannot under AddressSanitizer).
  ChildResult small = run_vorn(dir, {"-s", "small.c"}, setup);
  if (small.status != 0 || !small.err.empty()) GTEST_SKIP() << "the program does not run under the limit: " << small.err;
  ChildResult r = run_vorn(dir, {"-s", "big.c"}, setup);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kOutOfMemory);
  // The report written so far stays: the source file summary up to the module line.
  EXPECT_NE(r.out.find("==\nModule 1: big.c\n"), std::string::npos) << r.out.substr(0, 400);
  EXPECT_EQ(r.out.find("F U N C T I O N  S U M M A R Y"), std::string::npos);
}

}  // namespace
