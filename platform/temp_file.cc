/*
 * Builds a mkostemp template under the chosen directory and unlinks the name at once, so only the
 * descriptor keeps the file alive.
 */
#include "platform/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace vorn {

int open_anonymous_temp_file() {
  const char* dir = ::getenv("TMPDIR");
  std::string path = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  if (path.back() != '/') path.push_back('/');
  path += "vornXXXXXX";
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  ::unlink(path.c_str());
  return fd;
}

}  // namespace vorn
