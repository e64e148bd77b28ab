// Buffered report writer on a file descriptor, or on a string for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/write_behind.h"

struct iovec;

namespace vorn {

// Takes the blocks an output collects in, each as it fills, and gives it
// the next: a text made in blocks is never copied, and the blocks go back
// to be filled again once written.
class BlockSink {
 public:
  // Takes [block, block + len) and returns the next block, of the size
  // the output was made with; throws std::bad_alloc where none can be had.
  virtual char* exchange(char* block, std::size_t len) = 0;
  // The block the output holds when it goes.
  virtual void give_back(char* block) = 0;

 protected:
  ~BlockSink() = default;
};

class Output {
 public:
  // fd < 0 collects everything in text() instead of writing it.
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 18;
  explicit Output(int fd, std::size_t capacity = kDefaultCapacity);
  // Collects in blocks of block_size bytes from sink, beginning with
  // first; flush() hands on the block begun.
  Output(BlockSink& sink, char* first, std::size_t block_size);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(char c) {
    if (len_ == cap_) drain();
    buf_[len_++] = c;
  }
  void put(std::string_view s) {
    if (s.size() <= cap_ - len_) {
      copy_short(buf_ + len_, s.data(), s.size());
      len_ += s.size();
    } else {
      put_long(s);
    }
  }
  // memcpy, with the short texts of the reports (names, types, modules)
  // copied in two overlapping fixed-size pieces in place, no call.
  static void copy_short(char* to, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 16) {
      std::memcpy(to, from, n);
    } else {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
  }
  void put_blanks(std::size_t n) {
    // Most runs of blanks are short padding: one copy of a fixed size for
    // them, more than they need, where the buffer has room.
    if (n <= 32 && cap_ - len_ >= 32) {
      std::memcpy(buf_ + len_, kBlanks, 32);
      len_ += n;
      return;
    }
    put_repeated(' ', n);
  }
  void put_repeated(char c, std::size_t n);
  // Room for n bytes at the end of the buffer, to be written in place and
  // then counted by commit(); null where the buffer cannot hold n.
  char* room(std::size_t n) {
    if (cap_ - len_ < n) {
      drain();
      if (cap_ - len_ < n) return nullptr;
    }
    return buf_ + len_;
  }
  void commit(std::size_t n) { len_ += n; }
  // "     %s [%s]" and then close (a line end, or the blanks before a
  // list), the head of an entry in the reports, written in place where the
  // buffer has room for it.
  void put_entry_head(std::string_view name, std::string_view type, std::string_view close = "]\n") {
    const std::size_t n = name.size() + type.size() + 7 + close.size();
    char* p = room(n);
    if (p == nullptr) {
      put("     ");
      put(name);
      put(" [");
      put(type);
      put(close);
      return;
    }
    std::memcpy(p, kBlanks, 5);
    copy_short(p + 5, name.data(), name.size());
    p += 5 + name.size();
    std::memcpy(p, " [", 2);
    copy_short(p + 2, type.data(), type.size());
    copy_short(p + 2 + type.size(), close.data(), close.size());
    commit(n);
  }
  // put_int_left(v, 6) for 0 <= v < 100000, the most of the reports'
  // numbers: blanks, then the digits over their start.
  void put_short_left6(unsigned v) {
    char* p = room(8);
    if (p == nullptr) {
      put_int_left(v, 6);
      return;
    }
    std::memcpy(p, kBlanks, 8);
    format_short(v, p);
    commit(6);
  }
  // put_left(s, width) for a text of at most eight bytes and a width of at
  // most eight (the digits of a line number in its column): the blanks and
  // the text in two fixed-size copies where the buffer has room.
  void put_left_short(std::string_view s, std::size_t width) {
    if (cap_ - len_ < 8) {
      put_left(s, width);
      return;
    }
    char* p = buf_ + len_;
    std::memcpy(p, kBlanks, 8);
    copy_short(p, s.data(), s.size());
    len_ += s.size() < width ? width : s.size();
  }
  void put_int(long long v) {
    if (cap_ - len_ >= 24)
      len_ += format_int(v, buf_ + len_);
    else
      put_int_slow(v);
  }
  // "%-Ns": pads on the right, never cuts.
  void put_left(std::string_view s, std::size_t width) {
    put(s);
    if (s.size() < width) put_blanks(width - s.size());
  }
  // "%Ns": pads on the left, never cuts.
  void put_right(std::string_view s, std::size_t width) {
    if (s.size() < width) put_blanks(width - s.size());
    put(s);
  }
  // "%-Nd", written in place: the reports print one per line number.
  void put_int_left(long long v, std::size_t width) {
    if (cap_ - len_ < 24 + width) drain();
    if (cap_ - len_ < 24 + width) {
      put_int_left_slow(v, width);
      return;
    }
    char* p = buf_ + len_;
    if (v >= 0 && v < 100000 && width >= 5 && width <= 8) {
      // A line number, the most of them: blanks, then its digits over
      // their start, from the right.
      std::memcpy(p, kBlanks, 8);
      format_short(static_cast<unsigned>(v), p);
      len_ += width;
      return;
    }
    std::size_t n = format_int(v, p);
    len_ += n;
    for (; n < width; ++n) buf_[len_++] = ' ';
  }
  // Writes v in decimal at out; returns the number of characters.
  static std::size_t format_int(long long v, char* out) {
    if (v >= 0 && v < 100000) return format_short(static_cast<unsigned>(v), out);
    return format_long(v, out);
  }
  // The same for u < 100000, the line numbers and most other numbers of
  // the reports, in place, two digits a step from the right.
  static std::size_t format_short(unsigned u, char* out) {
    const std::size_t n = u < 10 ? 1 : u < 100 ? 2 : u < 1000 ? 3 : u < 10000 ? 4 : 5;
    char* q = out + n;
    while (u >= 100) {
      q -= 2;
      std::memcpy(q, kDigitPairs + 2 * (u % 100), 2);
      u /= 100;
    }
    if (u >= 10)
      std::memcpy(q - 2, kDigitPairs + 2 * u, 2);
    else
      q[-1] = static_cast<char>('0' + u);
    return n;
  }
  static std::size_t format_long(long long v, char* out);

  static constexpr char kBlanks[] = "                                ";
  // "00" to "99": two digits a step, from the right.
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";

  void flush();
  // Everything from now on is dropped, as after a write that failed.
  void set_failed(int error_number) {
    failed_ = true;
    errno_ = error_number;
  }
  bool failed() const { return failed_; }
  int error_number() const { return errno_; }
  // Everything written so far when collecting (fd < 0).
  const std::string& text();
  // The same, handed over; the collection starts again empty.
  std::string take_text();
  // Texts made apart, large as a rule: written as they are, in one
  // system call where they can be, not copied through the buffer first.
  void put_through(const std::string_view* parts, std::size_t count);
  // The same for parts that each begin a block of owner's, which the
  // block goes back to once written: behind, where writes are.
  void put_through(const std::string_view* parts, std::size_t count, BlockReturn& owner);

  // From now on the writes go out on a thread of their own, while the
  // caller goes on; flush() waits for them. False, and the writes made in
  // place as before, where no thread or buffer can be had. Only for a
  // file descriptor.
  bool write_behind();
  // Waits for the writes, and ends the thread.
  void end_write_behind();

 private:
  void drain();
  void write_out(const char* p, std::size_t n);
  void write_out(struct iovec* parts, std::size_t count);
  void put_long(std::string_view s);
  void put_int_left_slow(long long v, std::size_t width);
  void put_int_slow(long long v);

  struct Spares;

  int fd_;
  // Writing behind: the thread, and the buffers the output fills while it
  // writes one.
  std::unique_ptr<WriteBehind> behind_;
  std::unique_ptr<Spares> spares_;
  BlockSink* sink_ = nullptr;  // collecting in blocks: buf_ is the sink's
  std::size_t block_size_ = 0;
  char* buf_;
  std::size_t len_ = 0;
  std::size_t cap_;
  bool failed_ = false;
  int errno_ = 0;
  std::string collected_;
};

}  // namespace vorn
