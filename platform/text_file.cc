#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorn {

namespace {

// CR LF reads as LF; a lone CR stays.
void drop_cr_before_lf(std::vector<char>& data) {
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

}  // namespace

bool read_text_file(const std::string& path, std::vector<char>& data) {
  data.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A device (/dev/zero, a terminal) would give no end of text: like a
  // directory, it does not open as a file.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // One buffer of the file's size; a file that grows or has no size (a pipe)
  // is read on in chunks.
  std::size_t want = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::size_t used = 0;
  data.resize(want > 0 ? want : std::size_t{1} << 16);
  for (;;) {
    if (used == data.size()) {
      // Full: a small read asks whether there is more, so that a file of the
      // size fstat gave is not read into a buffer of twice that size.
      char more[4096];
      ssize_t n = ::read(fd, more, sizeof more);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data.resize(data.size() * 2 + static_cast<std::size_t>(n));
      std::memcpy(data.data() + used, more, static_cast<std::size_t>(n));
      used += static_cast<std::size_t>(n);
      continue;
    }
    ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the text where it stands, as the end of the file would.
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
  }
  data.resize(used);
  ::close(fd);
  drop_cr_before_lf(data);
  return true;
}

}  // namespace vorn
