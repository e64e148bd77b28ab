// The anonymous work file.
#pragma once

namespace vorn {

// Creates a temporary file in $TMPDIR (/tmp when unset), opened for reading
// and writing and already unlinked, so it goes away however the program ends.
// Returns the descriptor, or -1.
int open_anonymous_temp_file();

}  // namespace vorn
