/*
 * Wraps the POSIX directory calls, reporting failures by return value. A replacement tree can be
 * built in a uniquely named directory and then swapped in by rename, which needs both paths on one
 * file system. After a swap with an existing directory the old tree is left under the source name,
 * for the caller to remove with remove_tree.
 */
#include "platform/dir_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorn {

PathKind path_kind(const std::string& path, int* errno_out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno_out != nullptr) *errno_out = errno;
    // Only ENOENT means missing; a path that cannot be examined, for instance for want of
    // permission, counts as other.
    return errno == ENOENT ? PathKind::missing : PathKind::other;
  }
  return S_ISDIR(st.st_mode) ? PathKind::directory : PathKind::other;
}

bool directory_is_empty(const std::string& path) {
  DIR* d = ::opendir(path.c_str());
  if (d == nullptr) return false;
  bool empty = true;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  ::closedir(d);
  return empty;
}

std::string make_unique_directory(const std::string& prefix) {
  std::vector<char> name(prefix.begin(), prefix.end());
  // mkdtemp replaces the six X in place, hence the writable, NUL-ended copy.
  for (int i = 0; i < 6; ++i) name.push_back('X');
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) return std::string();
  return std::string(name.data());
}

int swap_directory_into_place(const std::string& from, const std::string& to, bool to_exists) {
  if (!to_exists) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#ifdef RENAME_EXCHANGE
  // One step: there is no moment without a directory at to.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return 0;
  // These two errors mean the exchange is not supported, so the renames below take over; others
  // are final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // Where the file system cannot swap: the old one aside, then the new one in.
  std::string aside = make_unique_directory(from + ".old");
  if (aside.empty()) return errno;
  // rename may replace an empty directory, so the one just made only reserves the name.
  if (::rename(to.c_str(), aside.c_str()) != 0) {
    int e = errno;
    ::rmdir(aside.c_str());
    return e;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    // The errno is saved before the old directory is put back, as that rename may change it.
    int e = errno;
    ::rename(aside.c_str(), to.c_str());
    return e;
  }
  // The caller removes from, which is to name the old directory.
  if (::rename(aside.c_str(), from.c_str()) != 0) remove_tree(aside);
  return 0;
}

bool remove_tree(const std::string& path) {
  struct Level {
    std::string path;
    DIR* dir;
  };
  std::vector<Level> stack;
  struct stat st;
  // lstat, so a link to a directory is itself unlinked and its target left alone. A path already
  // missing counts as success.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  DIR* top = ::opendir(path.c_str());
  if (top == nullptr) return false;
  stack.push_back(Level{path, top});
  bool ok = true;
  while (!stack.empty()) {
    // The reference is not used after the push_back below, which may move the stack's elements.
    Level& level = stack.back();
    const dirent* e = ::readdir(level.dir);
    if (e == nullptr) {
      ::closedir(level.dir);
      // All entries have been tried by now; one that could not be removed makes this fail too,
      // while the walk goes on with the parent.
      if (::rmdir(level.path.c_str()) != 0) ok = false;
      stack.pop_back();
      continue;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    std::string child = level.path + "/" + e->d_name;
    if (::lstat(child.c_str(), &st) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      DIR* d = ::opendir(child.c_str());
      if (d == nullptr) {
        ok = false;
        continue;
      }
      // The child is emptied first; the parent's open stream then resumes where it stopped.
      stack.push_back(Level{std::move(child), d});
    } else if (::unlink(child.c_str()) != 0) {
      ok = false;
    }
  }
  return ok;
}

}  // namespace vorn
