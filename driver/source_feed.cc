#include "driver/source_feed.h"

#include "platform/dir_search.h"

namespace vorn {

SourceFeed::SourceFeed(const std::vector<std::string>& search_paths, const char* const* first, const char* const* last)
    : paths_(search_paths), next_pattern_(first), last_(last) {}

bool SourceFeed::next(SourceItem& item, bool defer) {
  while (next_found_ >= found_.size()) {
    if (next_pattern_ == last_) return false;
    pattern_ = *next_pattern_++;
    PathParts parts = split_path(pattern_);
    if (defer && parts.name.find_first_of("*?") == std::string::npos) {
      item.pattern = pattern_;
      item.resolved = false;
      item.found = false;
      item.dir = std::move(parts.dir);
      item.name = std::move(parts.name);
      item.path.clear();
      return true;
    }
    paths_[0] = parts.dir;
    dir_ = parts.dir;
    found_.clear();
    next_found_ = 0;
    // The first slot whose search finds anything is the only one used.
    for (const std::string& prefix : paths_) {
      found_ = find_files(prefix + parts.name);
      if (!found_.empty()) {
        prefix_ = prefix;
        break;
      }
    }
    if (found_.empty()) {
      item.pattern = pattern_;
      item.resolved = true;
      item.found = false;
      item.dir = dir_;
      item.name.clear();
      item.path.clear();
      return true;
    }
  }
  item.pattern = pattern_;
  item.resolved = true;
  item.found = true;
  item.dir = dir_;
  item.name = found_[next_found_++];
  item.path = prefix_ + item.name;
  return true;
}

void SourceFeed::resolve(SourceItem& item, const std::vector<std::string>& search_paths) {
  // The first slot that has the file is the one it opens from, as with a
  // search by wildcards: named as the search found it, behind the slot's
  // prefix (a plain prefix, not a directory, is then written twice, as
  // next() does). The item changes only once the search is through: what
  // fails on the way (memory) leaves it to be searched again.
  for (std::size_t slot = 0; slot < search_paths.size(); ++slot) {
    const std::string& prefix = slot == 0 ? item.dir : search_paths[slot];
    std::vector<std::string> found = find_files(prefix + item.name);
    if (!found.empty()) {
      item.path = prefix + found.front();
      item.name = std::move(found.front());
      item.found = true;
      item.resolved = true;
      return;
    }
  }
  item.found = false;
  item.name.clear();
  item.resolved = true;
}

}  // namespace vorn
