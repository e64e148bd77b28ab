// Reading files whole into one buffer after another: the buffer grows
// without filling, so every read must leave exactly its file's bytes.
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"

namespace {

// A text of n bytes where no run of it repeats at a short period, so bytes
// left from an earlier, longer file would show.
std::string pattern(std::size_t n, char salt) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26 + salt) % 26);
  return s;
}

TEST(ReadTextFile, OneBufferReadsEachFileExactly) {
  vorn_test::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // Empty, small, larger than a first chunk, shorter again, a little longer
  // than the buffer's last size, and CR LF dropped from a grown buffer.
  struct Case {
    std::string text, want;
  } cases[] = {
      {"", ""},
      {"ab\ncd\n", "ab\ncd\n"},
      {pattern(200000, 1), pattern(200000, 1)},
      {"x", "x"},
      {pattern(3000, 2), pattern(3000, 2)},
      {pattern(3001, 3), pattern(3001, 3)},
      {pattern(90000, 4) + "\r\nend\r\n", pattern(90000, 4) + "\nend\n"},
  };
  vorn::TextBuffer data;
  int n = 0;
  for (const Case& c : cases) {
    // Appended, not concatenated: g++ 12 at -O3 warns of a false overlap
    // in "f" + std::string.
    std::string name = "f";
    name += std::to_string(n++);
    const std::string path = dir / name;
    vorn_test::write_file(path, c.text);
    ASSERT_TRUE(vorn::read_text_file(path, data)) << path;
    EXPECT_EQ(std::string(data.data(), data.size()), c.want) << "file of " << c.text.size() << " bytes";
  }
  // A file with no size in fstat is read in chunks into the buffer as grown.
  EXPECT_TRUE(vorn::read_text_file("/proc/self/status", data));
  EXPECT_NE(std::string(data.data(), data.size()).find("Name:"), std::string::npos);
  EXPECT_FALSE(vorn::read_text_file(dir.path(), data));
  EXPECT_TRUE(data.empty());
}

}  // namespace
