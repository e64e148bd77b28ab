// The text of the line a scan stands on: a copy of it, ended by a NUL.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {

// What std::string gave the scanner, with a copy of a line that finds the
// line's end as it goes: most lines are copied in two or three blocks of
// sixteen bytes, with no call. Behind the NUL lie kSpare bytes more of the
// buffer, whatever they hold; before the text stands a NUL, so that the
// character before the first may be read.
class LineText {
 public:
  static constexpr std::size_t npos = std::string::npos;
  static constexpr std::size_t kSpare = 16;

  LineText() = default;
  LineText(const LineText& o) { assign(o.data(), o.size()); }
  LineText& operator=(const LineText& o) {
    if (this != &o) assign(o.data(), o.size());
    return *this;
  }
  LineText(LineText&& o) noexcept { take(o); }
  LineText& operator=(LineText&& o) noexcept {
    if (this != &o) take(o);
    return *this;
  }

  const char* c_str() const { return data_; }
  const char* data() const { return c_str(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return cap_; }
  char operator[](std::size_t i) const { return c_str()[i]; }
  operator std::string_view() const { return std::string_view(c_str(), size_); }

  std::size_t find(char c, std::size_t from) const {
    if (from >= size_) return npos;
    const void* hit = std::memchr(data_ + from, c, size_ - from);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - data_) : npos;
  }

  void reserve(std::size_t n) {
    if (!buf_ || n > cap_) grow(n, size_ + 1);
  }

  void assign(const char* p, std::size_t n) {
    if (!buf_ || n > cap_) grow(n, 0);
    if (n != 0) std::memcpy(data_, p, n);
    data_[n] = '\0';
    size_ = n;
  }

  // Shortens the text to n bytes (n <= size()).
  void cut(std::size_t n) {
    data_[n] = '\0';
    size_ = n;
  }

  // Copies the line at p up to and including its '\n'; returns its length,
  // or 0 when the blocks would read past p + avail before the '\n' (the
  // caller then finds the end itself).
  std::size_t copy_line(const char* p, std::size_t avail) {
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    std::size_t at = 0;
    for (;;) {
      // Blocks are read while they lie within avail, and written while
      // they fit the text's room (so that the spare stays behind the text).
      const std::size_t stop = avail < cap_ ? avail : cap_;
      for (; at + 16 <= stop; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data_ + at), block);
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, nl)));
        if (hits != 0) {
          const std::size_t n = at + static_cast<std::size_t>(__builtin_ctz(hits)) + 1;
          data_[n] = '\0';
          size_ = n;
          return n;
        }
      }
      if (at + 16 > avail) return 0;
      grow(at + 16, at);
    }
#else
    (void)p;
    (void)avail;
    return 0;
#endif
  }

 private:
  // Room for n bytes, the NUL and the spare; the first keep bytes are kept.
  void grow(std::size_t n, std::size_t keep) {
    const std::size_t cap = n < 2 * cap_ ? 2 * cap_ : n;
    std::unique_ptr<char[]> b(new char[1 + cap + 1 + kSpare]);
    b[0] = '\0';
    b[1] = '\0';
    if (buf_ && keep != 0) std::memcpy(b.get() + 1, data_, keep);
    buf_ = std::move(b);
    data_ = buf_.get() + 1;
    cap_ = cap;
  }

  void take(LineText& o) {
    buf_ = std::move(o.buf_);
    data_ = buf_ ? buf_.get() + 1 : no_text();
    size_ = o.size_;
    cap_ = o.cap_;
    o.data_ = no_text();
    o.size_ = 0;
    o.cap_ = 0;
  }

  // With the NUL before it and the spare behind it too, as every text has.
  static char* no_text() {
    static char none[1 + 1 + kSpare] = {};
    return none + 1;
  }

  std::unique_ptr<char[]> buf_;
  char* data_ = no_text();  // the text in buf_, or an empty text while there is none
  std::size_t size_ = 0;
  std::size_t cap_ = 0;  // bytes of text the buffer holds, besides the NUL and the spare
};

}  // namespace vorn
