// Writing a list of buffers out whole.
#pragma once

#include <sys/uio.h>

#include <cstddef>

namespace vorn {

// Writes the count buffers at parts to fd, in order, taking up again where a
// write took only part and after an interrupted one; parts is used up on
// the way. 0 once all is written, else the errno of the write that failed.
int write_vectors(int fd, struct iovec* parts, std::size_t count);

}  // namespace vorn
