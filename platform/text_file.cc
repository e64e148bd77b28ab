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
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  std::size_t chunk = 1 << 16;
  for (;;) {
    if (data.capacity() - data.size() < chunk) data.reserve(data.size() * 2 + chunk);
    std::size_t old = data.size();
    data.resize(data.capacity());
    ssize_t n = ::read(fd, data.data() + old, data.size() - old);
    if (n < 0 && errno == EINTR) {
      data.resize(old);
      continue;
    }
    if (n <= 0) {
      // A read error ends the text where it stands, as the end of the file would.
      data.resize(old);
      break;
    }
    data.resize(old + static_cast<std::size_t>(n));
  }
  ::close(fd);
  drop_cr_before_lf(data);
  return true;
}

}  // namespace vorn
