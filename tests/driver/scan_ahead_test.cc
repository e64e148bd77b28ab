// Files scanned ahead and sections formatted on worker threads must give the
// report a single thread gives, byte for byte: the same run with one thread
// and with several, through every way a record can be taken (applied, the
// file scanned again for another first state by the run or by a worker, the
// rest scanned again after a header that changed the state, a header scanned
// ahead, a file scanned ahead by the run while it waits) and the cases that
// bypass the workers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/run_context.h"
#include "scanner/header_hints.h"
#include "tests/support/run_vorn.h"

namespace {

using vorn_test::ChildResult;
using vorn_test::ChildSetup;
using vorn_test::write_file;
using vorn_test::TempDir;

// A small deterministic generator, so that a failure can be replayed.
struct Dice {
  uint64_t state;
  unsigned roll(unsigned n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state >> 33) % n);
  }
};

std::string source_file(Dice& dice, int k) {
  std::string n = std::to_string(k);
  std::string s;
  for (int piece = 0; piece < 12; ++piece) {
    std::string m = n + "_" + std::to_string(piece);
    switch (dice.roll(13)) {
      case 0: s += "int g_" + m + ", shared_global;\nstatic char *name_" + m + " = \"a // b\";\n"; break;
      case 1:
        s += "int f_" + m + "(int a, char *b)\n{\n  int i;\n  t_001 local_" + m + ";\n  v.x->y = a;\n"
             "  shared_global = b[i] + g_" + m + ";\n  f_" + m + "(a, b);\n  helper(i);\n  return 0;\n}\n";
        break;
      case 2: s += "void p_" + m + "(int a,\n    char b);\nchar q_" + m + "(void), r_" + m + ";\n"; break;
      case 3: s += "#define M_" + m + "(x) ((x) + 1)\n#define C_" + m + " 3\n"; break;
      case 4: s += "/* a comment ( with \" and\n   two lines */\nint after_comment_" + m + ";\n"; break;
      case 5:
        s += "void w_" + m + "(void)\n{\n  wc.lpfnWndProc = WndProc_" + m + ";\n  Klass::member = 1;\n"
             "  if (x) { helper(); }\n}\n";
        break;
      case 6: s += "#include \"h_" + std::to_string(dice.roll(6)) + ".h\"\n"; break;
      case 7: s += "#include <stdio.h>\n#include \"missing_" + n + ".h\"\n"; break;
      case 8: s += "typedef struct tag_" + m + " { int m; } tag_t_" + m + ";\nstruct tag_" + m + " sv_" + m + ";\n"; break;
      case 9: s += "int main(int argc, char **argv)\n{\n  f_" + m + "(argc);\n  helper();\n}\n"; break;
      case 10:
        // A body the workers prepare: globals met new, again on one line and
        // on later lines, through members, beside locals of the same names.
        s += "struct tag_" + m + " { int m; } gs_" + m + ";\nint k_" + m + "(struct tag_" + m + " *p, int n)\n{\n"
             "  int j = n, gv_1;\n  p->m = gs_" + m + ".m + gv_7 + gv_7;\n  gs_" + m + ".m = p->m + gv_1;\n"
             "  gv_7 = shared_global[j];\n  n = gq.a->b;\n  gq.a = 0;\n  n = gq.a->b;\n  k_" + m + "(p, n); k_" + m + "(p, n);\n  helper(gs_" + m + ");\n}\n";
        break;
      case 11:
        // Bodies the workers leave to the run, after uses of their own names
        // that were held back from the record: a prototype, a header inside.
        s += "int u_" + m + "(int a)\n{\n  int t = a;\n  t = a + 1;\n  extern int ext_" + m + "(int);\n"
             "  gv_3 = ext_" + m + "(t);\n}\n"
             "int v_" + m + "(int c)\n{\n  int s = c;\n  gv_4 = s;\n#include \"h_0.h\"\n  gv_5 = gv_4 + s;\n}\n";
        break;
      default: s += "long arr_" + m + "[10] = { 1, 2 };\n"; break;
    }
  }
  // Some files end in the middle of a declaration: the next one starts in
  // another state than a fresh one.
  switch (dice.roll(5)) {
    case 0: s += "int trailing_" + n + " = "; break;
    case 1: s += "char open_paren_" + n + "("; break;
    case 2: s += "typedef int"; break;
    default: break;
  }
  return s;
}

// Writes the fixture: a first file that fills the type table, generated
// sources, headers (some leave the state changed), a file too large for
// the budget. Returns the command line's specifications.
std::vector<std::string> write_fixture(const TempDir& dir) {
  write_file(dir / "res_word.txt", vorn_test::read_file(std::string(VORN_SOURCE_DIR) + "/tests/golden/common/res_word.txt"));
  write_file(dir / "win_res.txt", "WndProc_*\nHWND\n");
  std::string types;
  for (int i = 0; i < 200; ++i) types += "typedef int t_" + std::to_string(1000 + i).substr(1) + ";\n";
  // Enough globals for the section to be printed in several chunks.
  for (int i = 0; i < 1500; ++i) types += "int gv_" + std::to_string(i) + ";\n";
  write_file(dir / "a_types.c", types);
  write_file(dir / "h_0.h", "#ifndef H0\nint h0_var;\n#endif\n");
  // Ends on a line that is no directive: the state after it differs.
  write_file(dir / "h_1.h", "int h1_func(void)\n{\n  h1_var++;\n}\nint h1_tail");
  write_file(dir / "h_2.h", "#include \"h_0.h\"\n#include \"h_3.h\"\nchar h2_var;\nlong h2_global_of_a_long_name, h2_var;\n");
  write_file(dir / "h_3.h", "struct h3 { int a; };\nint h3_tail = ");
  write_file(dir / "h_4.h", "void h4_proto(int);\n#include \"h_1.h\"\n");
  write_file(dir / "h_5.h", "#endif\n");
  Dice dice{12345};
  for (int k = 0; k < 60; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "b%03d.c", k);
    write_file(dir / name, source_file(dice, k));
  }
  std::string big;
  while (big.size() < (std::size_t{5} << 20)) big += "int big_" + std::to_string(big.size()) + "(void)\n{\n  helper();\n}\n";
  // Held beside the budget, and leaving a state the file after it does not
  // assume.
  big += "int big_tail";
  write_file(dir / "c_big.c", big);
  write_file(dir / "d_last.c", "int last_global;\nint main(void)\n{\n  last_global = f_0_1();\n}\n");
  // Named alone, a worker looks for these: one only an alternate path has,
  // one a directory has under its name in the current directory too, and a
  // directory.
  EXPECT_EQ(::mkdir((dir / "alt").c_str(), 0755), 0);
  write_file(dir / "alt/e_alt.c", "int alt_global;\n");
  EXPECT_EQ(::mkdir((dir / "e_dir.c").c_str(), 0755), 0);
  write_file(dir / "alt/e_dir.c", "int behind_dir;\n");
  EXPECT_EQ(::mkdir((dir / "e_none.c").c_str(), 0755), 0);
  return {"-p", "alt/", "a_types.c", "b*.c", "nothing*.c", "missing.c", "b000.c", "c_big.c", "h_1.h",
          "e_alt.c", "e_dir.c", "e_none.c", "d_last.c"};
}

struct InProcess {
  std::string out;
  int status = -1;
  decltype(vorn::RunContext::ahead_counts) counts{};
};

InProcess run_in(const TempDir& dir, std::vector<std::string> args, int threads) {
  char cwd[4096];
  EXPECT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(::chdir(dir.path().c_str()), 0);
  vorn::RunContext ctx(-1);
  ctx.threads = threads;
  args.insert(args.begin(), "vorn");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  InProcess r;
  r.status = vorn::run(ctx, static_cast<int>(args.size()), argv.data());
  r.out = vorn_test::mask_dates(ctx.out.text());
  r.counts = ctx.ahead_counts;
  EXPECT_EQ(::chdir(cwd), 0);
  return r;
}

TEST(ScanAhead, SameReportAsOneThreadWhicheverWayARecordIsTaken) {
  TempDir dir;
  std::vector<std::string> specs = write_fixture(dir);
  for (const char* option : {"", "-m", "-iw", "-o"}) {
    std::vector<std::string> args = specs;
    if (*option != '\0') args.insert(args.begin(), option);
    SCOPED_TRACE(option);
    InProcess one = run_in(dir, args, 1);
    EXPECT_EQ(one.counts.replayed + one.counts.rescanned, 0);
    for (int threads : {2, 8}) {
      InProcess many = run_in(dir, args, threads);
      EXPECT_EQ(many.status, one.status);
      EXPECT_TRUE(many.out == one.out) << "threads " << threads;
      // Every way of taking a record was taken.
      EXPECT_GT(many.counts.replayed, 10);
      EXPECT_GT(many.counts.rescanned, 0);
      EXPECT_GT(many.counts.redone, 0);
      EXPECT_GT(many.counts.resumed, 0);
      EXPECT_GT(many.counts.headers, 0);
      EXPECT_GT(many.counts.bodies, 10);
      // With one worker the run scans ahead too while it would wait; with
      // seven, one of them applies the global tree beside the run.
      if (threads == 2) {
        EXPECT_GT(many.counts.by_run, 0);
      }
      EXPECT_EQ(many.counts.staged, threads == 8);
    }
  }
}

// The real program, messages and exit status included, chosen by VORN_THREADS.
TEST(ScanAhead, ThreadCountFromTheEnvironment) {
  TempDir dir;
  std::vector<std::string> args = write_fixture(dir);
  ChildSetup one, many;
  one.env = {"VORN_THREADS=1"};
  many.env = {"VORN_THREADS=4"};
  ChildResult a = vorn_test::run_vorn(dir, args, one);
  ChildResult b = vorn_test::run_vorn(dir, args, many);
  EXPECT_EQ(a.status, 1);  // nothing*.c finds nothing
  EXPECT_EQ(b.status, a.status);
  EXPECT_EQ(b.err, a.err);
  EXPECT_NE(a.err.find("Can't find: nothing*.c"), std::string::npos);
  EXPECT_NE(a.err.find("Can't find: missing.c"), std::string::npos);
  EXPECT_TRUE(vorn_test::mask_dates(b.out) == vorn_test::mask_dates(a.out));
  EXPECT_NE(a.out.find("  Header: h_1.h\n"), std::string::npos);
  // A name given alone opens at the first place that has it as a file.
  EXPECT_NE(a.out.find(": e_alt.c\n"), std::string::npos);
  EXPECT_NE(a.out.find("behind_dir"), std::string::npos);
  EXPECT_NE(a.err.find("Can't find: e_none.c"), std::string::npos);
}

// A name given alone that only a plain prefix of -p finds (no directory:
// the prefix goes before the name found, which has it already) is looked
// for by a worker as the run looks for it, files before it filling the type
// table so that it is scanned ahead.
TEST(ScanAhead, NameBehindAPlainPrefixFoundAsByTheRun) {
  TempDir dir;
  write_file(dir / "res_word.txt", vorn_test::read_file(std::string(VORN_SOURCE_DIR) + "/tests/golden/common/res_word.txt"));
  std::string types;
  for (int i = 0; i < 200; ++i) types += "typedef int t_" + std::to_string(i) + ";\n";
  write_file(dir / "types.c", types);
  write_file(dir / "pre_a.c", "int behind_prefix(void)\n{\n  return 0;\n}\n");
  write_file(dir / "pre_pre_b.c", "int twice_prefixed(void)\n{\n  return 0;\n}\n");
  write_file(dir / "pre_b.c", "int once_prefixed;\n");
  const std::vector<std::string> args{"-s", "-p", "pre_", "types.c", "a.c", "b.c"};
  ChildSetup one, many;
  one.env = {"VORN_THREADS=1"};
  many.env = {"VORN_THREADS=2"};
  ChildResult a = vorn_test::run_vorn(dir, args, one);
  ChildResult b = vorn_test::run_vorn(dir, args, many);
  EXPECT_NE(a.err.find("Can't open: pre_a.c"), std::string::npos) << a.err;
  EXPECT_NE(a.out.find("twice_prefixed"), std::string::npos);
  EXPECT_EQ(b.status, a.status);
  EXPECT_EQ(b.err, a.err);
  EXPECT_TRUE(vorn_test::mask_dates(b.out) == vorn_test::mask_dates(a.out));
}

// Of the files in flight that include one header, only the first in the
// run's order scans it ahead, in its latest scan; none does once the run has
// read it.
TEST(ScanAhead, HeaderScannedAheadByTheEarliestFileOnly) {
  vorn::HeaderHints hints;
  EXPECT_TRUE(hints.take("a.h", 5));
  EXPECT_FALSE(hints.take("a.h", 5));  // again from the same file
  EXPECT_FALSE(hints.take("a.h", 9));
  EXPECT_TRUE(hints.take("a.h", 2));   // an earlier file took longer to get there
  EXPECT_FALSE(hints.take("a.h", 3));
  EXPECT_TRUE(hints.take("a.h", 2, 1));  // the file scanned again from another state
  EXPECT_FALSE(hints.take("a.h", 2, 1));
  EXPECT_FALSE(hints.take("a.h", 2, 0));
  EXPECT_TRUE(hints.take("b.h", 9));
  hints.note({"x.h", "c.h"}, 1);
  EXPECT_FALSE(hints.take("c.h", 0));
  EXPECT_TRUE(hints.take("x.h", 0));
}

// Without main every function is a root, and runs of roots are formatted
// on the workers: the first root is only prototyped, the first listed ends
// without a closing line of its own, subtrees come back, recurse and reach
// the depth limit; with -m the roots follow the window procedures.
TEST(ScanAhead, CallTreeOfEveryRootTheSameOnAnyThreads) {
  TempDir dir;
  write_file(dir / "res_word.txt", vorn_test::read_file(std::string(VORN_SOURCE_DIR) + "/tests/golden/common/res_word.txt"));
  write_file(dir / "win_res.txt", "HWND\n");
  std::string s = "int aaa_proto(int);\nint lone(void)\n{\n}\n";
  s += "void w(void)\n{\n  wc.lpfnWndProc = lone;\n  wc.lpfnWndProc = absent_proc;\n}\n";
  s += "int WinMain(void)\n{\n  chain_0();\n}\n";
  for (int i = 0; i < 120; ++i) {
    const std::string n = std::to_string(i);
    s += "int chain_" + n + "(void)\n{\n  chain_" + std::to_string(i + 1) + "();\n  chain_" + n + "();\n";
    if (i % 3 == 0) s += "  leaf_" + std::to_string(i % 7) + "();\n  undefined_" + n + "();\n";
    s += "}\n";
  }
  for (int i = 0; i < 7; ++i) s += "int leaf_" + std::to_string(i) + "(void)\n{\n  aaa_proto(1);\n}\n";
  write_file(dir / "roots.c", s);
  for (const char* option : {"", "-m", "-w"}) {
    std::vector<std::string> args = {"roots.c"};
    if (*option != '\0') args.insert(args.begin(), option);
    SCOPED_TRACE(option);
    InProcess one = run_in(dir, args, 1);
    const bool windows = std::string(option) == "-m";
    EXPECT_NE(one.out.find(windows ? "Some or none of the WNDCLASS" : "No 'main' function found"), std::string::npos);
    for (int threads : {2, 5}) {
      InProcess many = run_in(dir, args, threads);
      EXPECT_TRUE(many.out == one.out) << "threads " << threads;
    }
  }
}

}  // namespace
