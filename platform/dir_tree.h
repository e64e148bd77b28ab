// Directories as whole trees: made, listed, swapped into place, removed.
#pragma once

#include <string>

namespace vorn {

enum class PathKind { missing, directory, other };

// What lies at path (links followed); errno_out receives the reason of a
// failed look that is not a missing path.
PathKind path_kind(const std::string& path, int* errno_out = nullptr);

// True when the directory holds no entry but "." and ".."; false also when
// it cannot be read.
bool directory_is_empty(const std::string& path);

// Makes a new directory with a unique name of the form prefix + "XXXXXX";
// returns its path, or an empty string (errno set).
std::string make_unique_directory(const std::string& prefix);

// Puts the directory from in the place of to: to must be missing, or an
// existing directory, which then ends up at from. Returns 0 or an errno.
int swap_directory_into_place(const std::string& from, const std::string& to, bool to_exists);

// Removes path and everything below it, without following links; true when
// nothing is left. The walk keeps its own stack of open directories.
bool remove_tree(const std::string& path);

}  // namespace vorn
