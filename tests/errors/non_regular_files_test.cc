// Names that are not regular files, through the real program: a FIFO, a
// socket or a pipe never opens as a header or a word file, so nothing waits
// on it, and the report is the same at every thread count.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/numbered.h"
#include "tests/support/run_vorn.h"

namespace {

using vorn_test::ChildResult;
using vorn_test::ChildSetup;
using vorn_test::TempDir;
using vorn_test::run_vorn_at;
using vorn_test::write_file;

// Longer than any of these runs takes: a run that blocks is killed.
constexpr int kPatience = 30;

enum class Kind { fifo, socket, link_to_fifo };

bool make_special(const std::string& path, Kind kind) {
  switch (kind) {
    case Kind::fifo:
      return ::mkfifo(path.c_str(), 0644) == 0;
    case Kind::socket: {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      struct sockaddr_un addr {};
      addr.sun_family = AF_UNIX;
      if (path.size() >= sizeof addr.sun_path) return false;
      std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
      bool made = ::bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      return made;
    }
    case Kind::link_to_fifo:
      return ::mkfifo((path + ".fifo").c_str(), 0644) == 0 && ::symlink((path + ".fifo").c_str(), path.c_str()) == 0;
  }
  return false;
}

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::fifo:
      return "fifo";
    case Kind::socket:
      return "socket";
    case Kind::link_to_fifo:
      return "link to a fifo";
  }
  return "?";
}

// With the type table full after types.c, the files after it are scanned
// ahead by the workers, which read the headers they name ahead too.
void write_fixture_words(const TempDir& dir) {
  write_file(dir / "res_word.txt", "int\nchar\nvoid\nreturn\ninclude\ntypedef\n");
  std::string types;
  for (int k = 0; k < 200; ++k) types += "typedef int type" + std::to_string(k) + ";\n";
  write_file(dir / "types.c", types);
}

TEST(SpecialFiles, HeaderThatIsNotARegularFileDoesNotOpen) {
  for (Kind kind : {Kind::fifo, Kind::socket, Kind::link_to_fifo}) {
    SCOPED_TRACE(kind_name(kind));
    TempDir dir;
    write_fixture_words(dir);
    ASSERT_TRUE(make_special(dir / "h.h", kind));
    std::vector<std::string> args{"-s", "types.c"};
    for (const char* name : {"a.c", "b.c", "c.c", "d.c"}) {
      std::string f = std::string(name).substr(0, 1);
      write_file(dir / name, "#include \"h.h\"\nint " + f + "(void)\n{\n  return 0;\n}\n");
      args.push_back(name);
    }
    std::string one;
    for (int threads : {1, 8}) {
      SCOPED_TRACE(threads);
      ChildResult r = run_vorn_at(dir, args, threads, kPatience);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_NE(r.out.find("Module 2: a.c\n* * * Unable to open: h.h\nModule 3: b.c\n* * * Unable to open: h.h\n"),
                std::string::npos)
          << r.out;
      if (threads == 1)
        one = vorn_test::mask_dates(r.out);
      else
        EXPECT_TRUE(vorn_test::mask_dates(r.out) == one) << "the reports differ";
    }
  }
}

// A header that a one-thread run never opens, since one of that name was
// read already (h.h), is not opened by a worker either: sub/h.h is a FIFO.
TEST(SpecialFiles, HeaderReadAlreadyIsNotOpenedAheadUnderAnotherPath) {
  TempDir dir;
  write_fixture_words(dir);
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  write_file(dir / "h.h", "int from_header(void)\n{\n}\n");
  ASSERT_TRUE(make_special(dir / "sub/h.h", Kind::fifo));
  write_file(dir / "a.c", "#include \"h.h\"\nint a(void)\n{\n}\n");
  std::vector<std::string> args{"-s", "types.c", "a.c"};
  for (int k = 0; k < 20; ++k) {
    std::string name = vorn_test::numbered("b", k, ".c");
    write_file(dir / ("sub/" + name), vorn_test::numbered("#include \"h.h\"\nint b", k, "(void)\n{\n}\n"));
    args.push_back("sub/" + name);
  }
  ChildResult one = run_vorn_at(dir, args, 1, kPatience);
  ASSERT_FALSE(one.timed_out);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out.find("Unable to open"), std::string::npos) << one.out;
  ChildResult eight = run_vorn_at(dir, args, 8, kPatience);
  ASSERT_FALSE(eight.timed_out);
  EXPECT_EQ(eight.status, 0);
  EXPECT_TRUE(vorn_test::mask_dates(eight.out) == vorn_test::mask_dates(one.out)) << "the reports differ";
}

// A pipe read once would be empty when the file is scanned again (a worker
// reads it ahead, then the run again): it is not read at all, at any count.
TEST(SpecialFiles, PipeHeaderAfterAPendingDeclaration) {
  TempDir dir;
  write_fixture_words(dir);
  write_file(dir / "p.c", "int pending\n");
  write_file(dir / "s.c", "#include \"/dev/stdin\"\nint s(void)\n{\n}\n");
  std::string one;
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    ChildSetup setup;
    setup.stdin_piped = true;
    setup.stdin_text = "int from_stdin(void)\n{\n}\n";
    ChildResult r = run_vorn_at(dir, {"-s", "types.c", "p.c", "s.c"}, threads, kPatience, setup);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Module 3: s.c\n* * * Unable to open: /dev/stdin\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("from_stdin"), std::string::npos) << r.out;
    if (threads == 1)
      one = vorn_test::mask_dates(r.out);
    else
      EXPECT_TRUE(vorn_test::mask_dates(r.out) == one) << "the reports differ";
  }
}

TEST(SpecialFiles, WordFileThatIsNotARegularFileIsNotFound) {
  struct Case {
    const char* file;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {"res_word.txt", {"-s", "a.c"}, "\n\aERROR: Can't find res_word.txt\n* * * * Terminating...\n"},
      {"win_res.txt", {"-m", "-s", "a.c"}, "\n\aERROR: Can't find win_res.txt\n* * * * Terminating...\n"},
  };
  for (const Case& c : cases) {
    for (Kind kind : {Kind::fifo, Kind::socket, Kind::link_to_fifo}) {
      SCOPED_TRACE(std::string(c.file) + ", " + kind_name(kind));
      TempDir dir;
      vorn_test::write_words(dir);
      write_file(dir / "a.c", "int a(void)\n{\n}\n");
      ::unlink((dir / c.file).c_str());
      ASSERT_TRUE(make_special(dir / c.file, kind));
      for (int threads : {1, 8}) {
        ChildResult r = run_vorn_at(dir, c.args, threads, kPatience);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
      }
    }
  }
}

}  // namespace
