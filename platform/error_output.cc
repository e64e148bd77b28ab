/*
 * Loops on write() until the text is out, since one call may take only part; a real error drops
 * the rest.
 */
#include "platform/error_output.h"

#include <unistd.h>

#include <cerrno>

namespace vorn {

void ErrorOutput::put(std::string_view s) {
  if (fd_ < 0) {
    collected_.append(s);
    return;
  }
  while (!s.empty()) {
    ssize_t n = ::write(fd_, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace vorn
