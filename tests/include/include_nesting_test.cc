// Include following through the real program, on inputs that are made at
// run time: a chain of ten thousand headers, each including the next, and
// headers that exist but cannot be read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/numbered.h"
#include "tests/support/run_vorn.h"

namespace {

using vorn_test::write_file;

namespace fs = std::filesystem;

const std::string kRule(78, '=');
const std::string kDashes(78, '-');

std::string page_header() {
  return "\n       Vorn C cross ref utility v3.1\n                      Printed on: <date>\n\n";
}

std::string source_summary_head() {
  return page_header() + std::string(22, ' ') + "S O U R C E  F I L E  S U M M A R Y\n" + kRule + "\n";
}

std::string function_summary(const std::string& lines) {
  return page_header() + std::string(24, ' ') + "F U N C T I O N  S U M M A R Y\n" + kRule + "\n" +
         "    Module       :   Origin   :  Function\n" + kDashes + "\n" + lines + kDashes + "\n\f\n";
}

std::string header_name(int i) { return vorn_test::numbered("h", i, ".h"); }

std::string function_name(int i) {
  char fn[16];
  std::snprintf(fn, sizeof fn, "f%05d", i);
  return fn;
}

// Header i of a chain of depth headers: it includes the next one, then
// declares its own function.
std::string chain_header(int i, int depth) {
  std::string text;
  if (i + 1 < depth) {
    text = "#include \"";
    text += header_name(i + 1);
    text += "\"\n";
  }
  text += "int ";
  text += function_name(i);
  text += "(int a);\n";
  return text;
}

std::string padded(const std::string& module) {
  return module.size() >= 12 ? module : module + std::string(12 - module.size(), ' ');
}

// Built by appending: g++ 12 at -O3 takes a literal put in front of a
// temporary string for an overlapping copy (-Wrestrict).
std::string undefined_line(const std::string& module, const std::string& name) {
  std::string line = "{";
  line += padded(module);
  line += "}   :   [NONE]   :   ";
  line += name;
  line += "()  [int]\n";
  return line;
}

std::string defined_line(const std::string& module, int origin, const std::string& name) {
  std::string number = std::to_string(origin);
  number.resize(5, ' ');
  std::string line = "{";
  line += padded(module);
  line += "}   :    ";
  line += number;
  line += "   :   ";
  line += name;
  line += "()  [int]\n";
  return line;
}

// Compares long outputs without printing them whole: the first line that
// differs is shown, cut to a readable length.
void expect_same_text(const std::string& actual, const std::string& expected) {
  if (actual == expected) return;
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
  line_start = line_start == std::string::npos || at == 0 ? 0 : line_start + 1;
  long line_no = 1 + static_cast<long>(std::count(expected.begin(), expected.begin() + line_start, '\n'));
  auto line_of = [&](const std::string& s) {
    std::string line = s.substr(line_start, s.find('\n', line_start) - line_start);
    return line.size() > 120 ? line.substr(0, 60) + "..." + line.substr(line.size() - 50) : line;
  };
  ADD_FAILURE() << "output differs at line " << line_no << " (sizes " << actual.size() << " and " << expected.size()
                << ")\n  expected: [" << line_of(expected) << "]\n  actual:   [" << line_of(actual) << "]";
}

class IncludeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    fs::copy_file(fs::path(VORN_SOURCE_DIR) / "tests/golden/common/res_word.txt", dir_ / "res_word.txt");
  }

  // Runs the program in the directory, as nobody when setup asks; returns
  // its exit status and keeps its outputs.
  int run(const std::vector<std::string>& args, const vorn_test::ChildSetup& setup = {}) {
    vorn_test::ChildResult r = vorn_test::run_vorn(temp_, args, setup);
    out_ = vorn_test::mask_dates(r.out);
    err_ = r.err;
    return r.status;
  }

  vorn_test::TempDir temp_;
  fs::path dir_ = temp_.path();
  std::string out_;
  std::string err_;
};

// h0.h includes h1.h, and so on to h9999.h; each declares one function after
// its include line, so each prototype is recorded only once the headers below
// it are done and must carry its own header's name.
TEST_F(IncludeRun, TenThousandNestedHeadersAreAllListedWithTheirDepth) {
  constexpr int kDepth = 10000;
  for (int i = 0; i < kDepth; ++i) write_file(dir_ / header_name(i), chain_header(i, kDepth));
  write_file(dir_ / "m.c", "#include \"h0.h\"\nint main()\n{\n}\n");

  ASSERT_EQ(run({"-s", "m.c"}), 0);
  EXPECT_EQ(err_, "");

  std::string expected = source_summary_head() + "Module 1: m.c\n";
  for (int i = 0; i < kDepth; ++i) {
    expected.append(2 * static_cast<std::size_t>(i + 1), ' ');
    expected += "Header: ";
    expected += header_name(i);
    expected += '\n';
  }
  expected += "\f\n";
  std::string lines;
  for (int i = 0; i < kDepth; ++i) lines += undefined_line(header_name(i), function_name(i));
  lines += defined_line("m.c", 2, "main");
  expected += function_summary(lines);
  expect_same_text(out_, expected);
}

// Thirty thousand nested headers, each declaring a function after its include
// line, through the real program under a tight address space and under a
// small stack: nesting is kept on the heap, so neither limit ends the run.
// The source section (0.9 GB of indentation) is checked as it streams past.
TEST(IncludeChain, ThirtyThousandHeadersUnderTightLimits) {
  constexpr int kDepth = 30000;
  vorn_test::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  fs::copy_file(fs::path(VORN_SOURCE_DIR) / "tests/golden/common/res_word.txt", dir / "res_word.txt");
  std::string summary_lines;
  for (int i = 0; i < kDepth; ++i) {
    write_file(dir / header_name(i), chain_header(i, kDepth));
    summary_lines += undefined_line(header_name(i), function_name(i));
  }
  summary_lines += defined_line("m.c", 2, "main");
  write_file(dir / "m.c", "#include \"h0.h\"\nint main()\n{\n}\n");

  struct Limit {
    const char* what;
    rlim_t address_space;
    rlim_t stack;
  };
  for (const Limit& limit : {Limit{"ulimit -v 600000", rlim_t{600000} * 1024, 0}, Limit{"ulimit -s 1024", 0, rlim_t{1024} * 1024}}) {
    SCOPED_TRACE(limit.what);
    vorn_test::ChildSetup probe;
    probe.address_space = limit.address_space;
    probe.stack = limit.stack;
    // Only a program that starts under the limit can be held to it (one
    // built with AddressSanitizer does not start under ulimit -v).
    if (vorn_test::run_vorn(dir, {"--version"}, probe).status != 0) {
      std::printf("skipped under %s: the program does not start\n", limit.what);
      continue;
    }
    int headers = 0;
    bool in_sources = true;
    std::string line;
    std::string rest;
    std::string first_bad;
    vorn_test::ChildSetup setup;
    setup.address_space = limit.address_space;
    setup.stack = limit.stack;
    setup.stdout_to = vorn_test::StdoutTo::reader;
    setup.read_stdout = [&](std::string_view piece) {
      if (!in_sources) {
        rest.append(piece);
        return;
      }
      while (!piece.empty() && in_sources) {
        std::size_t nl = piece.find('\n');
        line.append(piece.substr(0, nl));
        if (nl == std::string_view::npos) return;
        piece.remove_prefix(nl + 1);
        if (line == "\f") {
          in_sources = false;
          rest.append(piece);
        } else if (line.find("Header: ") != std::string::npos) {
          const std::size_t indent = 2 * static_cast<std::size_t>(headers + 1);
          const std::string name = header_name(headers);
          const bool right = line.size() == indent + 8 + name.size() && line.find_first_not_of(' ') == indent &&
                             line.compare(indent, std::string::npos, "Header: " + name) == 0;
          if (!right && first_bad.empty()) first_bad = line.substr(line.find_first_not_of(' '));
          ++headers;
        }
        line.clear();
      }
    };
    vorn_test::ChildResult r = vorn_test::run_vorn(dir, {"-s", "m.c"}, setup);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(headers, kDepth);
    EXPECT_EQ(first_bad, "");
    expect_same_text(vorn_test::mask_dates(rest), function_summary(summary_lines));
  }
}

// A header that exists but cannot be read does not stop the search: the next
// slot is tried, and when no slot gives a readable file the header is
// reported as not opened, on standard output, without changing the status.
TEST_F(IncludeRun, UnreadableHeaderGivesWayToTheNextSlot) {
  // Root reads every file whatever its mode: it runs as nobody instead.
  vorn_test::ChildSetup as_nobody;
  as_nobody.as_nobody = true;
  fs::create_directory(dir_ / "p1");
  ::chmod((dir_ / "p1").c_str(), 0755);
  write_file(dir_ / "m.c", "#include \"locked.h\"\n#include \"only.h\"\nint main()\n{\n}\n");
  write_file(dir_ / "locked.h", "int from_cwd(int a);\n");
  write_file(dir_ / "p1/locked.h", "int from_p1(int a);\n");
  write_file(dir_ / "only.h", "int only(int a);\n");
  for (const char* name : {"m.c", "res_word.txt", "p1/locked.h"}) ::chmod((dir_ / name).c_str(), 0644);
  ::chmod((dir_ / "locked.h").c_str(), 0);
  ::chmod((dir_ / "only.h").c_str(), 0);
  // The mode bits must really keep the running user out.
  if (::geteuid() != 0 && ::access((dir_ / "only.h").c_str(), R_OK) == 0) GTEST_SKIP() << "mode bits do not apply";

  const int status = run({"-s", "-p", "p1/", "m.c"}, as_nobody);
  if (status == vorn_test::kSetupFailed) GTEST_SKIP() << "cannot run as another user";
  ASSERT_EQ(status, 0);
  EXPECT_EQ(err_, "");
  std::string expected = source_summary_head() +
                         "Module 1: m.c\n"
                         "  Header: locked.h\n"
                         "* * * Unable to open: only.h\n"
                         "\f\n" +
                         function_summary(undefined_line("locked.h", "from_p1") + defined_line("m.c", 3, "main"));
  expect_same_text(out_, expected);
}

}  // namespace
