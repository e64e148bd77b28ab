// Path splitting, wildcard matching and the directory search.
#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vorn::find_files;
using vorn::split_path;
using vorn::wildcard_match;

// The slash stays with the directory part, so dir followed by name gives back the pattern in every
// row: "src/a.c" splits into "src/" and "a.c". Without a slash, dir is empty.
TEST(SplitPath, DirectoryPartEndsAtTheLastSlash) {
  struct Case {
    std::string pattern, dir, name;
  } cases[] = {
      {"a.c", "", "a.c"},
      {"*.c", "", "*.c"},
      {"src/a.c", "src/", "a.c"},
      {"/abs/dir/*.c", "/abs/dir/", "*.c"},
      {"a/b/c/x?.c", "a/b/c/", "x?.c"},
      {"dir/", "dir/", ""},
      {"/", "/", ""},
      {"", "", ""},
      {"./a.c", "./", "a.c"},
      {"a\\b.c", "", "a\\b.c"},  // a backslash is an ordinary character
      {"s*b/?.c", "s*b/", "?.c"},  // wildcards in the directory part stay there
  };
  for (const Case& c : cases) {
    vorn::PathParts parts = split_path(c.pattern);
    EXPECT_EQ(parts.dir, c.dir) << c.pattern;
    EXPECT_EQ(parts.name, c.name) << c.pattern;
  }
  // Neither part may be cut to a fixed size: 3000 letters and the slash make 3001 bytes of
  // directory, and the name keeps all its 3000.
  std::string long_spec = std::string(3000, 'd') + "/" + std::string(3000, 'n');
  vorn::PathParts parts = split_path(long_spec);
  EXPECT_EQ(parts.dir.size(), 3001u);
  EXPECT_EQ(parts.name, std::string(3000, 'n'));
}

// The text after the last slash comes back at full length, and a path that ends in a slash gives
// an empty name.
TEST(BaseName, IsTheWholeLastComponent) {
  EXPECT_EQ(vorn::base_name("defs.h"), "defs.h");
  EXPECT_EQ(vorn::base_name("sys/stat.h"), "stat.h");
  EXPECT_EQ(vorn::base_name("a/b/averyverylongheadername.hpp"), "averyverylongheadername.hpp");
  EXPECT_EQ(vorn::base_name("dir/"), "");
}

// The pattern must cover the whole name, so "*.c" refuses "x.c.bak". Rows such as "a*b*c" against
// "abcbc" need the matcher to back off: the last 'c' of the pattern has to take the last byte, not
// the first 'c' it meets.
TEST(WildcardMatch, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"a.c", "a.c", true},
      {"a.c", "A.c", false},  // case counts
      {"A.C", "a.c", false},
      {"a.c", "a.cc", false},
      {"a.c", "ba.c", false},
      {"*", "anything", true},
      {"*.c", ".c", false},  // a leading dot needs a leading dot in the pattern
      {"*.c", "x.c", true},
      {"*.c", "x.c.bak", false},
      {"*.c", "x.cc", false},
      {"*c", "abc.c", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "abcbc", true},
      {"a*b*c", "aXbYd", false},
      {"*a*a*", "banana", true},
      {"**", "x", true},
      {"?", "x", true},
      {"?", "", false},
      {"?", "xy", false},
      {"??.c", "ab.c", true},
      {"??.c", "a.c", false},
      {"?.c", ".c", false},  // '?' does not match a leading dot
      {"x*", "x", true},  // '*' matches the empty run
      {"[ab].c", "a.c", false},  // '[' is an ordinary character
      {"[ab].c", "[ab].c", true},
      {"a[1-2].c", "a1.c", false},
      {"a[1-2].c", "a[1-2].c", true},
      {".*", ".hidden", true},
      {".*", ".", true},
      {".h*", ".hidden", true},
      {"*", ".hidden", false},
      {"?hidden", ".hidden", false},
      {"", "", true},
      {"", "a", false},
      // A '*' or '?' in the name is a character like any other: the
      // pattern's '*' still takes it and backs off.
      {"x*.c", "x*y.c", true},
      {"a*", "a*b.c", true},
      {"a*b.c", "a*b.c", true},
      {"a*b.c", "a**b.c", true},
      {"*.c", "*.c", true},
      {"*c", "*.c", true},
      {"a?b.c", "a*b.c", true},
      {"a*?", "a?", true},
      {"*?*", "?", true},
      {"x*y*.c", "x*y*z.c", true},
      {"x*y*.c", "x*z.c", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << "pattern '" << c.pattern << "' name '" << c.name << "'";
}

// The pattern ending in 'b' fails only at its last character. A matcher that tried every way to
// share 5000 letters among eight stars would hardly finish, so this also guards the running time.
TEST(WildcardMatch, LongNamesWithManyStars) {
  std::string name(5000, 'a');
  EXPECT_TRUE(wildcard_match("*a*a*a*a*a*a*a*a", name));
  EXPECT_FALSE(wildcard_match("*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(wildcard_match(name, name));
  // The added '?' needs one more character, 5001 against 5000.
  EXPECT_FALSE(wildcard_match(name + "?", name));
}

// A fresh directory with a few entries of every kind.
class FindFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vorn_dir_search_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The trailing slash lets the tests append a name or pattern directly; root_ without it serves
    // chdir and the removal.
    dir_ = root_ + "/";
    for (const char* name : {"b.c", "a.c", "A.c", "Z.c", "_x.c", "ab.c", "a[1].c", ".hidden.c", "up.C", "notes.txt"})
      touch(dir_ + name);
    ASSERT_EQ(::mkdir((dir_ + "dir.c").c_str(), 0755), 0);
    touch(dir_ + "dir.c/inner.c");
    // A relative link target is resolved from the directory that holds the link, so this reaches
    // the a.c made above whatever the current directory is.
    ASSERT_EQ(::symlink("a.c", (dir_ + "link.c").c_str()), 0);
    ASSERT_EQ(::symlink("dir.c", (dir_ + "dirlink.c").c_str()), 0);
    // No entry called missing.c is made, which leaves this link without a target.
    ASSERT_EQ(::symlink("missing.c", (dir_ + "dangling.c").c_str()), 0);
  }
  void TearDown() override {
    // Removes the whole tree, including dir.c and its content; symbolic links are removed
    // themselves, not followed.
    std::string cmd = "rm -rf '" + root_ + "'";
    (void)std::system(cmd.c_str());
  }
  // Opening the stream for output is what creates the file; it stays empty.
  static void touch(const std::string& path) { std::ofstream(path) << ""; }

  std::string root_, dir_;
};

TEST_F(FindFiles, RegularFilesInAscendingByteOrder) {
  // The results are bare names in byte order: capitals, then '_' (0x5f), then small letters. Among
  // the names in 'a', '.' (0x2e) comes before '[' (0x5b) and 'b' (0x62).
  std::vector<std::string> want = {"A.c", "Z.c", "_x.c", "a.c", "a[1].c", "ab.c", "b.c", "link.c"};
  EXPECT_EQ(find_files(dir_ + "*.c"), want);
}

TEST_F(FindFiles, PatternsTable) {
  struct Case {
    std::string pattern;
    std::vector<std::string> found;
  } cases[] = {
      {"?.c", {"A.c", "Z.c", "a.c", "b.c"}},
      {"a.c", {"a.c"}},
      {"A.c", {"A.c"}},
      {"A*", {"A.c"}},
      {"*.C", {"up.C"}},
      {"a[1].c", {"a[1].c"}},
      {"a[1-2].c", {}},
      {".*", {".hidden.c"}},  // "." and ".." are directories
      {".hidden.c", {".hidden.c"}},
      {"dir.c", {}},  // directories never match
      {"dir*", {}},
      {"dirlink.c", {}},  // nor links to them
      {"dangling.c", {}},
      {"link.c", {"link.c"}},  // a link to a regular file does
      {"*.txt", {"notes.txt"}},
      {"nothing.c", {}},
      {"", {}},
  };
  // The row with an empty pattern searches for dir_ alone, whose name part is empty, and finds
  // nothing.
  for (const Case& c : cases) EXPECT_EQ(find_files(dir_ + c.pattern), c.found) << c.pattern;
}

TEST_F(FindFiles, SearchesOnlyTheNamedDirectory) {
  // The result leaves out the directory, so a caller that wants to open the file has to put it
  // back in front.
  EXPECT_EQ(find_files(dir_ + "dir.c/*.c"), std::vector<std::string>{"inner.c"});
  EXPECT_EQ(find_files(dir_ + "dir.c/inner.c"), std::vector<std::string>{"inner.c"});
  // inner.c lies one level down in dir.c, and the search does not descend to it.
  EXPECT_TRUE(find_files(dir_ + "inner.c").empty());
  // A directory that does not exist gives an empty list, for a wildcard and for an exact name
  // alike.
  EXPECT_TRUE(find_files(dir_ + "gone/*.c").empty());
  EXPECT_TRUE(find_files(dir_ + "gone/a.c").empty());
  // Wildcards in the directory part are ordinary characters.
  EXPECT_TRUE(find_files(dir_ + "d*/inner.c").empty());
  EXPECT_TRUE(find_files(dir_ + "dir.?/*").empty());
  // A file is not a directory.
  EXPECT_TRUE(find_files(dir_ + "a.c/*").empty());
}

// The current directory belongs to the whole process, so all searches run first and it is restored
// before their results are compared.
TEST_F(FindFiles, WithoutSlashSearchesTheCurrentDirectory) {
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(root_.c_str()), 0);
  std::vector<std::string> star = find_files("*.c");
  std::vector<std::string> exact = find_files("ab.c");
  // The "./" is a directory part like any other and does not show in the names found.
  std::vector<std::string> relative = find_files("./?.c");
  std::vector<std::string> below = find_files("dir.c/*");
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_EQ(star, (std::vector<std::string>{"A.c", "Z.c", "_x.c", "a.c", "a[1].c", "ab.c", "b.c", "link.c"}));
  EXPECT_EQ(exact, std::vector<std::string>{"ab.c"});
  EXPECT_EQ(relative, (std::vector<std::string>{"A.c", "Z.c", "a.c", "b.c"}));
  EXPECT_EQ(below, std::vector<std::string>{"inner.c"});
}

// Bytes have to compare as unsigned: 'z' is 0x7a, then 0x7f, then 0xc3. Compared as signed char,
// 0xc3 would be negative and sort first.
TEST_F(FindFiles, BytesAboveSevenBitsSortAfterLetters) {
  touch(dir_ + "\xc3\xa9t\xc3\xa9.c");
  touch(dir_ + "z.c");
  touch(dir_ + "\x7f.c");
  EXPECT_EQ(find_files(dir_ + "?*.c").back(), "\xc3\xa9t\xc3\xa9.c");
  EXPECT_EQ(find_files(dir_ + "[z\x7f\xc3]*"), std::vector<std::string>{});
  EXPECT_EQ(find_files(dir_ + "??t??.c"), std::vector<std::string>{"\xc3\xa9t\xc3\xa9.c"});
  std::vector<std::string> tail = find_files(dir_ + "*.c");
  // Stops the test before tail.end() - 3 could point in front of the first element.
  ASSERT_GE(tail.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(tail.end() - 3, tail.end()),
            (std::vector<std::string>{"z.c", "\x7f.c", "\xc3\xa9t\xc3\xa9.c"}));
}

TEST_F(FindFiles, LongNamesAndPaths) {
  // 202 bytes in all, within the 255 that common file systems allow for one name.
  std::string long_name = std::string(200, 'L') + ".c";
  touch(dir_ + long_name);
  EXPECT_EQ(find_files(dir_ + "L*"), std::vector<std::string>{long_name});
  EXPECT_EQ(find_files(dir_ + long_name), std::vector<std::string>{long_name});
  // A searched text longer than any path the system takes finds nothing.
  std::string too_long = dir_;
  // Adds 5000 bytes, past the 4096 Linux allows for a path. Each "./" still names the same
  // directory, so length alone is what makes the search for the existing a.c fail.
  for (int i = 0; i < 2500; ++i) too_long += "./";
  EXPECT_TRUE(find_files(too_long + "a.c").empty());
  EXPECT_TRUE(find_files(too_long + "*.c").empty());
  EXPECT_TRUE(find_files(dir_ + std::string(5000, 'q')).empty());
}

}  // namespace
