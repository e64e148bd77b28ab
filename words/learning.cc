#include "words/learning.h"

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "platform/console_key.h"
#include "platform/output.h"

namespace vorn {

namespace {

// Opens the word file for appending, if it is a regular file (a FIFO would
// wait for a reader); -1 otherwise. For reading too where it may, to see how
// the file ends.
int open_for_append(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, O_APPEND);
  return fd;
}

// Whether the file ends in the middle of a line. Asked under the lock, so
// that no other dialogue is halfway through a name meanwhile.
bool ends_open(int fd) {
  struct stat st;
  char last = '\n';
  return ::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}

// Appends the line in one write, so that a dialogue running beside this one
// on the same file cannot come between its bytes. A write that stops short
// (a full disk, a file size limit) is taken back: the file is cut to where
// the line began, and no later run reads half a name as a word.
bool append_line(int fd, const std::string& line) {
  // Other dialogues hold off while this one looks at the end and writes.
  ::flock(fd, LOCK_EX);
  struct Unlock {
    int fd;
    ~Unlock() { ::flock(fd, LOCK_UN); }
  } unlock{fd};
  // The line starts with a line end, for a file that ends without one.
  const std::size_t skip = ends_open(fd) ? 0 : 1;
  const std::size_t size = line.size() - skip;
  ssize_t n;
  do {
    n = ::write(fd, line.data() + skip, size);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(size)) return true;
  if (n > 0) {
    // With O_APPEND the offset is now just behind what went out.
    off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end >= n) {
      int saved = errno;
      while (::ftruncate(fd, end - n) != 0 && errno == EINTR) {
      }
      errno = saved;
    }
  }
  return false;
}

constexpr std::string_view kWriteFailure = "\n\a* * * File write error.\n* * * Terminating...\n";

// False when the close reports that what was written did not reach the file.
bool close_stream(LearnStream& stream) {
  int fd = stream.fd;
  stream.fd = -1;
  return fd < 0 || ::close(fd) == 0 || errno == EINTR;
}

}  // namespace

OfferResult offer_word(Output& out, std::string_view name, LearnStream& stream) {
  out.put('\n');
  out.put(name);
  out.put('?');
  out.flush();
  int key = read_console_key();
  // End of input acts as 'q', a close that fails included.
  if (key < 0) return close_stream(stream) ? OfferResult::quit : OfferResult::write_failed;
  out.put(static_cast<char>(key));
  out.flush();
  key = std::tolower(key);
  if (key == 'q') return close_stream(stream) ? OfferResult::quit : OfferResult::write_failed;
  if (key == 'a') {
    std::string& line = stream.line;
    line.assign(1, '\n');
    line.append(name);
    line.push_back('\n');
    // Written at once, so that a failure shows at the name that caused it.
    if (!append_line(stream.fd, line)) return OfferResult::write_failed;
  }
  return OfferResult::next;
}

bool learn_words(Output& out, const std::vector<std::string_view>& names, const std::string& path,
                 std::string_view shown, std::string* error) {
  // A write past the file size limit fails with EFBIG instead of ending
  // the program, so that the half-written name is taken back.
  ::signal(SIGXFSZ, SIG_IGN);
  LearnStream stream;
  stream.fd = open_for_append(path);
  if (stream.fd < 0) {
    *error = "\n* * * Can't open ";
    *error += shown;
    *error += "\n* * * Terminating...\n";
    return false;
  }
  out.put("\nTo add a word to the reserved word file, press 'a'.\n");
  out.put("To quit, press 'q'.\n");
  out.put("To skip the word, press any other key.\n\n");
  for (std::string_view name : names) {
    switch (offer_word(out, name, stream)) {
      case OfferResult::next:
        continue;
      case OfferResult::quit:
        return true;
      case OfferResult::write_failed:
        close_stream(stream);
        *error = kWriteFailure;
        return false;
    }
  }
  if (!close_stream(stream)) {
    *error = kWriteFailure;
    return false;
  }
  return true;
}

}  // namespace vorn
