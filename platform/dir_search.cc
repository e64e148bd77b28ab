#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace vorn {

PathParts split_path(std::string_view pattern) {
  std::size_t slash = pattern.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(pattern)};
  return {std::string(pattern.substr(0, slash + 1)), std::string(pattern.substr(slash + 1))};
}

std::string_view base_name(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string plain_path(std::string_view path) {
  const bool rooted = !path.empty() && path[0] == '/';
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(i, slash - i);
    i = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    if (part == ".." && rooted) continue;
    parts.push_back(part);
  }
  std::string out = rooted ? "/" : "";
  for (std::size_t n = 0; n < parts.size(); ++n) {
    if (n > 0) out += '/';
    out.append(parts[n]);
  }
  return out.empty() ? "." : out;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
  // Greedy match with one backtrack point, the last '*' of the pattern met:
  // on a mismatch that '*' takes one character more. Only the last one ever
  // needs to, so no case is worse than the name's length times the
  // pattern's. The pattern's '*' is tested first, so that a '*' or '?' in
  // the name is a character like any other.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> find_files(const std::string& searched) {
  std::vector<std::string> found;
  std::size_t slash = searched.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : searched.substr(0, slash + 1);
  std::string_view pattern =
      slash == std::string::npos ? std::string_view(searched) : std::string_view(searched).substr(slash + 1);
  if (pattern.find_first_of("*?") == std::string_view::npos) {
    // Without wildcards only the name itself can match: no need to read the
    // whole directory (which, for thousands of names given one by one, would
    // cost a directory read per name).
    struct stat st;
    if (!pattern.empty() && ::stat(searched.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.emplace_back(pattern);
    return found;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return found;
  std::string path;
  while (struct dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (!wildcard_match(pattern, name)) continue;
    path.assign(dir);
    if (path.back() != '/') path.push_back('/');
    path.append(name);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.emplace_back(name);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace vorn
