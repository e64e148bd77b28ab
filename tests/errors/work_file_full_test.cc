// A work file that the disk stops taking: the run says so and fails, and
// writes no site.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "tests/support/run_vorn.h"

namespace {

using vorn_test::ChildResult;
using vorn_test::ChildSetup;
using vorn_test::TempDir;

TEST(WorkFileDisk, FullDiskEndsWithMessageAndStatus1) {
  TempDir dir;
  const std::string small = dir / "small";
  ASSERT_EQ(::mkdir(small.c_str(), 0777), 0);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
  // About 400 KB of detail records: far more than the 64 KB the disk holds.
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    std::string n = std::to_string(i);
    text += "int f" + n + "(a)\nint a;\n{\n  int local_with_a_long_name_" + n + ";\n  local_with_a_long_name_" + n +
            " = a;\n  g(a);\n}\n";
  }
  vorn_test::write_file(dir / "a.c", text);
  vorn_test::write_words(dir);
  ChildSetup setup;
  setup.set_tmpdir = true;
  setup.tmpdir = small;
  ChildResult r = vorn_test::run_vorn(dir, {"-x", "a.c"}, setup);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: Can't write the temporary work file"), std::string::npos) << r.err;
  // The sections are all there; the listing stops where the records do.
  EXPECT_NE(r.out.find("F U N C T I O N S"), std::string::npos);
  EXPECT_NE(r.out.find("f1999()"), std::string::npos);

  // A site would lack the records lost: none is put in place.
  r = vorn_test::run_vorn(dir, {"--html", "site", "a.c"}, setup);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("vorn: --html: the work file is incomplete; nothing was written to site\n"), std::string::npos)
      << r.err;
  EXPECT_NE(::access((dir / "site").c_str(), F_OK), 0);
  ::umount(small.c_str());
}

}  // namespace
