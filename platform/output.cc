/*
 * Gathers text in one buffer, which drain() passes on when it is full: to a block sink, onto a
 * string, to the writing thread or straight to write(). With the thread, the full buffer is handed
 * over and another taken from the spares, where the first returns once written. An error stays
 * recorded until the end, and text written in place after it is dropped. Large texts go around the
 * buffer where they can, after what it already holds, so the order of the puts is kept.
 */
#include "platform/output.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/write_vectors.h"

namespace vorn {

Output::Output(int fd, std::size_t capacity) : fd_(fd), buf_(new char[capacity]), cap_(capacity) {}

// The buffers of an output that writes behind, those not being filled.
struct Output::Spares final : BlockReturn {
  static constexpr std::size_t kMore = 2;  // beside the output's own

  std::mutex mutex;
  std::condition_variable given;
  // One slot more than kMore, since the thread may give back the buffer just handed over before
  // drain() takes another: all three are then free at once.
  char* free[kMore + 1] = {};
  std::size_t count = 0;

  ~Spares() {
    for (std::size_t i = 0; i < count; ++i) delete[] free[i];
  }
  void give(char* block) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      free[count++] = block;
    }
    given.notify_one();
  }
  char* take() {
    std::unique_lock<std::mutex> lock(mutex);
    given.wait(lock, [&] { return count > 0; });
    return free[--count];
  }
};

Output::Output(BlockSink& sink, char* first, std::size_t block_size)
    : fd_(-1), sink_(&sink), block_size_(block_size), buf_(first), cap_(block_size) {}

Output::~Output() {
  // This flushes only an output that writes behind. Otherwise the owner calls flush() first, or
  // what the buffer still holds is not written.
  end_write_behind();
  if (sink_ != nullptr)
    sink_->give_back(buf_);
  else
    delete[] buf_;
}

void Output::drain() {
  if (sink_ != nullptr) {
    // The block is the sink's from now on, even where the next cannot be
    // had (the output then holds none, and asks again when next put to).
    char* const full = buf_;
    const std::size_t n = len_;
    // If exchange() throws, len_ and cap_ are equal at 0, so the next put of a character drains
    // again and passes the sink a null block of length 0.
    buf_ = nullptr;
    len_ = 0;
    cap_ = 0;
    buf_ = sink_->exchange(full, n);
    cap_ = block_size_;
    return;
  }
  if (fd_ < 0) {
    collected_.append(buf_, len_);
    len_ = 0;
    return;
  }
  if (behind_) {
    if (len_ == 0) return;
    behind_->put(buf_, len_, buf_, *spares_);
    len_ = 0;
    // Waits while both other buffers are still with the thread, which bounds how far the output
    // gets ahead of the writes.
    buf_ = spares_->take();
    return;
  }
  write_out(buf_, len_);
  len_ = 0;
}

bool Output::write_behind() {
  if (fd_ < 0 || sink_ != nullptr || behind_ || failed_) return false;
  try {
    // Built in locals and moved to the members only once the thread has started, so a failure
    // leaves the output writing in place.
    auto spares = std::make_unique<Spares>();
    for (std::size_t i = 0; i < Spares::kMore; ++i) {
      spares->free[spares->count] = new char[cap_];
      // Counted one by one: if the second new throws, ~Spares frees the first.
      ++spares->count;
    }
    auto behind = std::make_unique<WriteBehind>(fd_);
    if (!behind->start()) return false;
    spares_ = std::move(spares);
    behind_ = std::move(behind);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void Output::end_write_behind() {
  if (!behind_) return;
  flush();
  // Every buffer but the one filled is back among the spares, which free
  // them.
  behind_.reset();
  // Only after the thread has ended, since it gives buffers back to the spares.
  spares_.reset();
}

void Output::write_out(const char* p, std::size_t n) {
  std::size_t done = 0;
  while (done < n && !failed_) {
    ssize_t k = ::write(fd_, p + done, n - done);
    if (k < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      errno_ = errno;
      break;
    }
    done += static_cast<std::size_t>(k);
  }
  // After a failure the rest is dropped: the run reports the error at its end.
}

void Output::flush() {
  drain();
  // A failed write on the thread reaches failed_ only here, so failed() tells of it after a
  // flush(). An error recorded earlier is kept.
  if (behind_) {
    const int error = behind_->wait();
    if (error != 0 && !failed_) {
      failed_ = true;
      errno_ = error;
    }
  }
}

const std::string& Output::text() {
  drain();
  return collected_;
}

std::string Output::take_text() {
  drain();
  return std::move(collected_);
}

void Output::put_through(const std::string_view* parts, std::size_t count, BlockReturn& owner) {
  if (behind_) {
    // Text put earlier must be queued ahead of the parts.
    drain();
    for (std::size_t i = 0; i < count; ++i)
      behind_->put(parts[i].data(), parts[i].size(), const_cast<char*>(parts[i].data()), owner);
    return;
  }
  put_through(parts, count);
  // The parts are written, copied or dropped by now, so their blocks go back at once, after a
  // failure too.
  for (std::size_t i = 0; i < count; ++i) owner.give(const_cast<char*>(parts[i].data()));
}

void Output::put_through(const std::string_view* parts, std::size_t count) {
  if (behind_) {
    // The parts are the caller's again when this returns.
    flush();
    for (std::size_t i = 0; i < count; ++i) put(parts[i]);
    flush();
    return;
  }
  if (fd_ < 0 || failed_) {
    for (std::size_t i = 0; i < count; ++i) put(parts[i]);
    return;
  }
  // What the buffer holds goes first, in the same call.
  constexpr std::size_t kParts = 64;
  struct iovec vec[kParts];
  std::size_t n = 0;
  if (len_ > 0) vec[n++] = iovec{buf_, len_};
  // The bytes stay in place for vec, as nothing is put in the buffer before write_out() returns.
  len_ = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (parts[i].empty()) continue;
    // The buffer's text takes a slot too: with it, 70 parts that are not empty go out as 64 pieces
    // and then 7.
    if (n == kParts) {
      write_out(vec, n);
      n = 0;
    }
    vec[n++] = iovec{const_cast<char*>(parts[i].data()), parts[i].size()};
  }
  if (n > 0) write_out(vec, n);
}

void Output::write_out(struct iovec* parts, std::size_t count) {
  if (failed_) return;
  if (const int error = write_vectors(fd_, parts, count)) {
    failed_ = true;
    errno_ = error;
  }
}

// A text that does not fit what is left of the buffer.
void Output::put_long(std::string_view s) {
  drain();
  if (s.size() > cap_) {
    // These take only whole buffers, so the text is cut to fit: with cap_ at 4, ten bytes go as 4
    // and 4, and 2 stay in the buffer.
    if (sink_ != nullptr || behind_) {
      while (!s.empty()) {
        if (len_ == cap_) drain();
        const std::size_t k = std::min(cap_ - len_, s.size());
        std::memcpy(buf_ + len_, s.data(), k);
        len_ += k;
        s.remove_prefix(k);
      }
      return;
    }
    if (fd_ < 0)
      collected_.append(s);
    else
      write_out(s.data(), s.size());
    return;
  }
  std::memcpy(buf_ + len_, s.data(), s.size());
  len_ += s.size();
}

void Output::put_repeated(char c, std::size_t n) {
  while (n > 0) {
    if (len_ == cap_) drain();
    std::size_t k = cap_ - len_ < n ? cap_ - len_ : n;
    std::memset(buf_ + len_, c, k);
    len_ += k;
    n -= k;
  }
}

namespace {

// Divides once for four digits: 123456 leaves 12 with n at 5, which gives 6.
int digit_count(unsigned long long u) {
  int n = 1;
  for (;;) {
    if (u < 10) return n;
    if (u < 100) return n + 1;
    if (u < 1000) return n + 2;
    if (u < 10000) return n + 3;
    u /= 10000;
    n += 4;
  }
}

}  // namespace

std::size_t Output::format_long(long long v, char* out) {
  std::size_t len = 0;
  unsigned long long u = static_cast<unsigned long long>(v);
  if (v < 0) {
    out[len++] = '-';
    // Negated as unsigned, since -v would overflow for the lowest long long.
    u = 0ull - u;
  }
  len += static_cast<std::size_t>(digit_count(u));
  // The length is known first, so the digits go in from the right: 1234567 is stored as 67, 45, 23
  // and then the single 1.
  char* p = out + len;
  while (u >= 100) {
    const unsigned pair = static_cast<unsigned>(u % 100);
    u /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * pair, 2);
  }
  if (u >= 10) {
    std::memcpy(p - 2, kDigitPairs + 2 * u, 2);
  } else {
    p[-1] = static_cast<char>('0' + u);
  }
  return len;
}

void Output::put_int_slow(long long v) {
  // Enough for a sign and the 19 digits of the longest value.
  char digits[24];
  put(std::string_view(digits, format_int(v, digits)));
}

void Output::put_int_left_slow(long long v, std::size_t width) {
  char digits[24];
  std::size_t n = format_int(v, digits);
  put(std::string_view(digits, n));
  if (n < width) put_blanks(width - n);
}

}  // namespace vorn
