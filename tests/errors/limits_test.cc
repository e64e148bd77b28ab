// Threads and memory under limits, through the real program: where a thread
// cannot be had the run goes on with the ones it has, the same report at
// every thread count; what the workers hold ahead does not grow with their
// number; a run that fits with one thread fits with eight.
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/scan_ahead.h"
#include "tests/support/run_vorn.h"
#include "tests/support/sanitized.h"

namespace {

using vorn_test::ChildResult;
using vorn_test::ChildSetup;
using vorn_test::TempDir;
using vorn_test::run_vorn_at;
using vorn_test::write_file;

// Longer than any of these runs takes, even under a sanitizer: a run that
// hangs is killed.
constexpr int kPatience = 120;

using vorn_test::kSanitized;

// Something like a library folder: the type table filled first, so that
// the files after it are scanned ahead, and more functions than one chunk
// of each report section holds. Returns the arguments for -x.
std::vector<std::string> write_library(const TempDir& dir, int files, int functions) {
  write_file(dir / "res_word.txt", "int\nchar\nvoid\nreturn\ninclude\ntypedef\nstruct\nif\n");
  std::string types;
  for (int k = 0; k < 200; ++k) types += "typedef int type" + std::to_string(k) + ";\n";
  write_file(dir / "types.c", types);
  write_file(dir / "lib.h", "struct shared { int count; };\nint shared_total;\n");
  std::vector<std::string> args{"-x", "types.c"};
  for (int f = 0; f < files; ++f) {
    const std::string n = std::to_string(f);
    std::string text = "#include \"lib.h\"\nint state_" + n + ";\n";
    for (int k = 0; k < functions; ++k) {
      const std::string fn = "f" + n + "_" + std::to_string(k);
      text += "type" + std::to_string(k % 200) + " " + fn + "(int a, char *b)\n{\n  int local = a;\n";
      text += "  if (b) state_" + n + " = local + shared_total;\n";
      if (k > 0) text += "  local = f" + n + "_" + std::to_string(k - 1) + "(local, b);\n";
      text += "  return helper_" + std::to_string(k % 7) + "(local);\n}\n";
    }
    write_file(dir / ("lib" + n + ".c"), text);
    args.push_back("lib" + n + ".c");
  }
  return args;
}

// A user that owns no process and no file, so that a process limit counts
// only the program's own threads.
uid_t unused_user() {
  for (uid_t uid = 61000; uid < 62000; ++uid)
    if (::getpwuid(uid) == nullptr) return uid;
  return 0;
}

TEST(Limits, ThreadsThatCannotBeHadAreDoneWithout) {
  // An address space too small for the helper threads the report asks for.
  {
    TempDir dir;
    write_file(dir / "res_word.txt", "int\nvoid\nreturn\n");
    std::string p;
    for (int k = 0; k < 5000; ++k) p += "int p" + std::to_string(k) + "(int);\n";
    write_file(dir / "p.c", p);
    ChildSetup limited;
    limited.address_space = rlim_t{40000} << 10;
    ChildResult one = run_vorn_at(dir, {"-s", "p.c"}, 1, kPatience, limited);
    if (one.status != 0) GTEST_SKIP() << "the program does not run in 40000 KB: " << one.err;
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 5018);
    ChildResult eight = run_vorn_at(dir, {"-s", "p.c"}, 8, kPatience, limited);
    EXPECT_EQ(eight.signal, 0);
    EXPECT_EQ(eight.status, 0);
    EXPECT_EQ(eight.err, "");
    EXPECT_TRUE(vorn_test::mask_dates(eight.out) == vorn_test::mask_dates(one.out)) << "the reports differ";
  }
  // Four processes for a user of its own: the program and three threads.
  {
    if (::geteuid() != 0) GTEST_SKIP() << "a process limit needs a user of its own, which only root can be";
    const uid_t user = unused_user();
    ASSERT_NE(user, 0u);
    TempDir dir;
    const std::vector<std::string> args = write_library(dir, 40, 60);
    ChildResult plain = run_vorn_at(dir, args, 1, kPatience);
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (int threads : {1, 8}) {
      SCOPED_TRACE(threads);
      ChildSetup limited;
      limited.as_user = user;
      limited.processes = 4;
      ChildResult r = run_vorn_at(dir, args, threads, kPatience, limited);
      ASSERT_NE(r.status, vorn_test::kSetupFailed) << "cannot run as user " << user;
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(vorn_test::mask_dates(r.out) == vorn_test::mask_dates(plain.out)) << "the reports differ";
    }
  }
}

// The least address space (in steps of a megabyte) in which one thread
// gives the whole report; then eight threads in the same, with two
// megabytes to spare: just where a run at the edge ends varies with where
// the system puts its mappings, and one thread's edge comes as its scan
// ends, where the word cache's index is now given back before the report,
// while eight threads' edge lies inside their scan.
TEST(Limits, RunThatFitsWithOneThreadFitsWithEight) {
  if (kSanitized) GTEST_SKIP() << "address space limits do not hold a sanitized program";
  TempDir dir;
  const std::vector<std::string> args = write_library(dir, 150, 60);
  ChildResult plain = run_vorn_at(dir, args, 1, kPatience);
  ASSERT_EQ(plain.status, 0) << plain.err;
  auto fits = [&](rlim_t mb, int threads) {
    ChildSetup limited;
    limited.address_space = mb << 20;
    ChildResult r = run_vorn_at(dir, args, threads, kPatience, limited);
    return r.status == 0 && r.err.empty() && vorn_test::mask_dates(r.out) == vorn_test::mask_dates(plain.out);
  };
  rlim_t low = 8, high = 1024;  // low does not fit, high does
  ASSERT_TRUE(fits(high, 1));
  while (high - low > 1) {
    const rlim_t mid = (low + high) / 2;
    (fits(mid, 1) ? high : low) = mid;
  }
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_TRUE(fits(high + 2, 8)) << "limit " << high + 2 << " MB";
}

// One file of 4 MB named many times: the workers read it ahead only as far
// as the budget lets them, however many they are.
TEST(Limits, MemoryHeldAheadDoesNotGrowWithTheThreads) {
  if (kSanitized) GTEST_SKIP() << "a sanitized program's peak says little";
  TempDir dir;
  write_file(dir / "res_word.txt", "int\nchar\nvoid\nreturn\ntypedef\n");
  std::string types;
  for (int k = 0; k < 200; ++k) types += "typedef int type" + std::to_string(k) + ";\n";
  write_file(dir / "types.c", types);
  const std::string line = "/* a line the scanner reads through and keeps nothing of */\n";
  std::string big = "int only(void)\n{\n  return 0;\n}\n";
  while (big.size() + line.size() < 4000000) big += line;
  write_file(dir / "big.c", big);
  std::vector<std::string> args{"-s", "types.c"};
  for (int k = 0; k < 100; ++k) args.push_back("big.c");

  ChildResult one = run_vorn_at(dir, args, 1, kPatience);
  ASSERT_EQ(one.status, 0);
  for (int threads : {8, 64}) {
    SCOPED_TRACE(threads);
    ChildResult r = run_vorn_at(dir, args, threads, kPatience);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(vorn_test::mask_dates(r.out) == vorn_test::mask_dates(one.out)) << "the reports differ";
    EXPECT_LE(r.peak_kb, one.peak_kb + static_cast<long>(vorn::kAheadBudget >> 10))
        << "one thread peaked at " << one.peak_kb << " KB";
  }
}

}  // namespace
