#include "platform/write_vectors.h"

#include <unistd.h>

#include <cerrno>

namespace vorn {

int write_vectors(int fd, struct iovec* parts, std::size_t count) {
  while (count > 0) {
    const ssize_t k = ::writev(fd, parts, static_cast<int>(count));
    if (k < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that took only part: on from where it stopped.
    std::size_t done = static_cast<std::size_t>(k);
    while (count > 0 && done >= parts->iov_len) {
      done -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + done;
      parts->iov_len -= done;
    }
  }
  return 0;
}

}  // namespace vorn
