// The files the specifications of the command line name, in order: each
// specification is searched when its first file is asked for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorn {

struct SourceItem {
  const char* pattern = nullptr;
  // false: a specification without wildcards not searched yet; name holds
  // the name it searches (resolve).
  bool resolved = true;
  bool found = false;  // false: the specification found nothing
  std::string dir;     // the specification's directory, search slot 0
  std::string name;    // the name the search returned
  std::string path;    // where it opens
};

class SourceFeed {
 public:
  // search_paths as the run has them; slot 0 is each specification's own.
  SourceFeed(const std::vector<std::string>& search_paths, const char* const* first, const char* const* last);
  // The next file, or a specification that found none; false after the last.
  // With defer, a specification without wildcards is left for resolve: it
  // names one file at most, which another thread may look for.
  bool next(SourceItem& item, bool defer = false);
  // Searches a deferred item, search_paths as the run has them.
  static void resolve(SourceItem& item, const std::vector<std::string>& search_paths);

 private:
  std::vector<std::string> paths_;
  const char* const* next_pattern_;
  const char* const* last_;
  const char* pattern_ = nullptr;
  std::string prefix_;  // the slot where the current specification found its files
  std::string dir_;
  std::vector<std::string> found_;
  std::size_t next_found_ = 0;
};

}  // namespace vorn
