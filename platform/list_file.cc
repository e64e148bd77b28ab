/*
 * Opens the path or takes standard input, turns away directories and devices by fstat before the
 * first read, then reads to the end into a growing buffer.
 */
#include "platform/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorn {

std::string read_list_file(const std::string& path, std::vector<char>& data) {
  data.clear();
  const bool from_stdin = path == "-";
  int fd = from_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st;
  std::string error;
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = "a directory, not a list of files";
  } else if (!from_stdin && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
    // A device such as /dev/zero would never end; standard input may be a
    // terminal, where the user ends the list.
    error = "a device, not a list of files";
  }
  if (error.empty()) {
    std::size_t used = 0;
    // The byte beyond the file's size leaves room for the read that returns 0: a file of 100 bytes
    // gets 101 and needs no doubling.
    data.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 1 << 16);
    for (;;) {
      // Grown before the read, since a read into no room returns 0 and would pass for the end.
      if (used == data.size()) data.resize(data.size() * 2);
      ssize_t n = ::read(fd, data.data() + used, data.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    data.resize(used);
  }
  if (!from_stdin) ::close(fd);
  return error;
}

}  // namespace vorn
