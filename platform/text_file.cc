#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vorn {

namespace {

// CR LF reads as LF; a lone CR stays.
void drop_cr_before_lf(TextBuffer& data) {
  char* p = data.data();
  std::size_t n = data.size();
  char* cr = static_cast<char*>(std::memchr(p, '\r', n));
  if (cr == nullptr) return;
  std::size_t out = static_cast<std::size_t>(cr - p);
  for (std::size_t i = out; i < n; ++i) {
    if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') continue;
    p[out++] = p[i];
  }
  data.resize(out);
}

// Opens path for reading only if it is a regular file. A FIFO, a socket, a
// terminal or a device would wait for a writer or give no end of text, and a
// pipe read once is gone when the file is scanned again: none of them opens.
// O_NONBLOCK keeps the open itself from waiting on a FIFO; fstat then tells
// what was opened, so a name swapped between a check and the open changes
// nothing.
int open_regular(const char* path, struct stat& st) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    // A lease another process holds on a regular file: wait for it to be
    // given up, as any reader would. The file is opened again through a
    // handle on the very file checked, which no rename can swap for a FIFO.
    int handle = ::open(path, O_PATH | O_CLOEXEC);
    if (handle < 0) return -1;
    if (::fstat(handle, &st) == 0 && S_ISREG(st.st_mode)) {
      char again[32];
      std::snprintf(again, sizeof again, "/proc/self/fd/%d", handle);
      fd = ::open(again, O_RDONLY | O_CLOEXEC);
    }
    ::close(handle);
  }
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Of the flags F_SETFL sets, the file was opened with O_NONBLOCK alone:
  // setting none clears it, with no call to ask for them first.
  ::fcntl(fd, F_SETFL, 0);
  return fd;
}

}  // namespace

bool read_text_file(const std::string& path, TextBuffer& data) {
  OpenText file;
  if (!file.open(path)) {
    data.clear();
    return false;
  }
  file.read(data);
  return true;
}

bool OpenText::open(const std::string& path) {
  close();
  struct stat st;
  fd_ = open_regular(path.c_str(), st);
  size_ = fd_ >= 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  return fd_ >= 0;
}

void OpenText::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void OpenText::read(TextBuffer& data) {
  // One buffer of the file's size; a file that grows or has no size (as in
  // /proc) is read on in chunks. The buffer grows without filling: the read
  // fills it.
  std::size_t want = size_;
  std::size_t used = 0;
  if (want == 0) want = std::size_t{1} << 16;
  if (data.size() < want) data.resize(want);
  for (;;) {
    if (used == data.size()) {
      // Full: a small read asks whether there is more, so that a file of the
      // size fstat gave is not read into a buffer of twice that size.
      char more[4096];
      ssize_t n = ::read(fd_, more, sizeof more);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data.resize(data.size() * 2 + static_cast<std::size_t>(n));
      std::memcpy(data.data() + used, more, static_cast<std::size_t>(n));
      used += static_cast<std::size_t>(n);
      continue;
    }
    ssize_t n = ::read(fd_, data.data() + used, data.size() - used);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the text where it stands, as the end of the file would.
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
  }
  data.resize(used);
  close();
  drop_cr_before_lf(data);
}

}  // namespace vorn
