// The digit writer every number of the report and the work file goes
// through: each digit count, both ends of the range, negative numbers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output.h"

namespace {

std::string formatted(long long v) {
  char buf[24];
  return std::string(buf, vorn::Output::format_int(v, buf));
}

TEST(Output, FormatIntAsPrintfDoes) {
  std::vector<long long> values = {0, -1, std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()};
  // Every power of ten a long long holds, stopping before the step past 10^18 would overflow.
  for (long long p = 1;; p *= 10) {
    for (long long v : {p - 1, p, p + 1, 2 * p + 7, 9 * p}) values.insert(values.end(), {v, -v});
    if (p == 1000000000000000000ll) break;
  }
  for (long long v : values) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%lld", v);
    EXPECT_EQ(formatted(v), expected) << v;
  }
}

TEST(Output, IntegersPaddedOnTheRight) {
  vorn::Output out(-1, 64);
  for (int i = 0; i < 20; ++i) out.put_int_left(i * 4099 - 7, 6);
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    char b[32];
    std::snprintf(b, sizeof b, "%-6d", i * 4099 - 7);
    expected += b;
  }
  EXPECT_EQ(out.text(), expected);
}

// Numbers of one to five digits in six columns, as "%-6d" writes them, in a
// buffer often too full for the fixed-size copy.
TEST(Output, ShortNumbersInSixColumns) {
  vorn::Output out(-1, 64);
  std::string expected;
  for (unsigned v : {0u, 9u, 10u, 99u, 100u, 999u, 1000u, 9999u, 10000u, 99999u, 42u, 70001u, 5u}) {
    out.put_short_left6(v);
    char b[32];
    std::snprintf(b, sizeof b, "%-6u", v);
    expected += b;
  }
  EXPECT_EQ(out.text(), expected);
}

// Short texts in their column, near the end of a small buffer too, where
// the two fixed-size copies have no room.
TEST(Output, ShortTextsPaddedOnTheRight) {
  vorn::Output out(-1, 64);
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const std::string digits = std::to_string(i * 7919 % 1000000);
    const std::size_t width = i % 3 == 0 ? 8 : 6;
    out.put_left_short(digits, width);
    char b[32];
    std::snprintf(b, sizeof b, "%-*s", static_cast<int>(width), digits.c_str());
    expected += b;
  }
  EXPECT_EQ(out.text(), expected);
}

// Entry heads of every length of name, in a buffer that is often too full
// for them.
TEST(Output, EntryHeadsAsPrintfWritesThem) {
  vorn::Output out(-1, 64);
  std::string expected;
  const char* types[] = {"int", "unknown", "a_typedef_name_of_some_length"};
  for (int i = 0; i < 45; ++i) {
    const std::string name(static_cast<std::size_t>(i), static_cast<char>('a' + i % 26));
    const bool listed = i % 2 == 1;  // a global's head, its references after it
    if (listed)
      out.put_entry_head(name, types[i % 3], "]     ");
    else
      out.put_entry_head(name, types[i % 3]);
    char b[128];
    std::snprintf(b, sizeof b, listed ? "     %s [%s]     " : "     %s [%s]\n", name.c_str(), types[i % 3]);
    expected += b;
  }
  EXPECT_EQ(out.text(), expected);
}

// A sink that keeps the blocks handed to it, in order, with blocks of the
// given size.
class KeptBlocks final : public vorn::BlockSink {
 public:
  explicit KeptBlocks(std::size_t size) : size_(size) {}
  ~KeptBlocks() {
    for (char* b : owned_) delete[] b;
  }
  char* fresh() {
    owned_.push_back(new char[size_]);
    return owned_.back();
  }
  char* exchange(char* block, std::size_t len) override {
    if (len == 0 && block != nullptr) return block;
    if (block != nullptr) text.append(block, len), ++handed;
    return fresh();
  }
  void give_back(char* block) override { given_back = block; }
  std::string text;
  int handed = 0;
  char* given_back = nullptr;

 private:
  std::size_t size_;
  std::vector<char*> owned_;
};

TEST(Output, CollectsInBlocks) {
  // Each kind of put across block ends: characters, short and long texts
  // (one longer than a block), padding, numbers.
  KeptBlocks sink(16);
  std::string expected;
  {
    vorn::Output out(sink, sink.fresh(), 16);
    for (int i = 0; i < 5; ++i) {
      out.put('x');
      out.put("name_of_twelve");
      out.put(std::string(40, 'L'));
      out.put_blanks(7);
      out.put_int_left(i * 1001, 6);
      out.put_int(-i);
      expected += "x" "name_of_twelve" + std::string(40, 'L') + std::string(7, ' ');
      char b[32];
      std::snprintf(b, sizeof b, "%-6d%d", i * 1001, -i);
      expected += b;
    }
    out.flush();
    EXPECT_EQ(sink.text, expected);
    const int handed = sink.handed;
    out.flush();  // nothing begun: no block handed
    EXPECT_EQ(sink.handed, handed);
  }
  EXPECT_NE(sink.given_back, nullptr);
}

TEST(Output, PutThroughKeepsOrder) {
  // What the buffer holds goes before the parts; empty parts are skipped,
  // and more parts than one call takes still go in order.
  std::vector<std::string> texts;
  for (int i = 0; i < 150; ++i) texts.push_back(i % 7 == 0 ? std::string() : std::string(i, static_cast<char>('a' + i % 26)));
  std::vector<std::string_view> parts(texts.begin(), texts.end());
  std::string expected = "head";
  for (const std::string& t : texts) expected += t;

  vorn::Output collected(-1, 64);
  collected.put("head");
  collected.put_through(parts.data(), parts.size());
  EXPECT_EQ(collected.text(), expected);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    vorn::Output written(fds[1], 64);
    written.put("head");
    written.put_through(parts.data(), parts.size());
    written.flush();
    EXPECT_FALSE(written.failed());
  }
  ::close(fds[1]);
  std::string read;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) read.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  EXPECT_EQ(read, expected);
}

// Counts the blocks handed back once written.
struct CountedReturn final : vorn::BlockReturn {
  void give(char*) override { ++given; }
  int given = 0;
};

std::string read_all(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

TEST(Output, WritesBehindInOrder) {
  // Buffers filled, texts put through and more buffers, many times the
  // queue's gathering, come out in order; the blocks go back once written.
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vorn_behind_XXXXXX";
  const int fd = ::mkstemp(path.data());
  ASSERT_GE(fd, 0);
  ::unlink(path.c_str());
  std::vector<std::string> blocks;
  for (int i = 0; i < 300; ++i) blocks.push_back(std::string(static_cast<std::size_t>(i * 37 % 500), static_cast<char>('a' + i % 26)));
  std::string expected;
  CountedReturn owner;
  {
    vorn::Output out(fd, 256);
    ASSERT_TRUE(out.write_behind());
    for (int i = 0; i < 300; ++i) {
      out.put_int(i);
      out.put(std::string(static_cast<std::size_t>(i % 300), '.'));
      expected += std::to_string(i) + std::string(static_cast<std::size_t>(i % 300), '.');
      std::string_view part(blocks[static_cast<std::size_t>(i)]);
      out.put_through(&part, 1, owner);
      expected += blocks[static_cast<std::size_t>(i)];
    }
    out.flush();
    EXPECT_EQ(owner.given, 300);
    EXPECT_FALSE(out.failed());
    out.end_write_behind();
  }
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  EXPECT_EQ(read_all(fd), expected);
  ::close(fd);
}

TEST(Output, WriteBehindFailureShowsAtFlush) {
  const int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  CountedReturn owner;
  vorn::Output out(fd, 64);
  ASSERT_TRUE(out.write_behind());
  const std::string text(1000, 'x');
  out.put(text);
  std::string_view part(text);
  out.put_through(&part, 1, owner);
  out.put(text);
  out.flush();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error_number(), ENOSPC);
  // Dropped, not written, the block still goes back.
  EXPECT_EQ(owner.given, 1);
  out.end_write_behind();
  ::close(fd);
}

}  // namespace
