/*
 * Takes the header's name out of an include line, and finds and reads a header by trying the
 * search slots in order. Both readers share one loop; with read_header no path counts as read
 * before.
 */
#include "scanner/include_follow.h"

#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/text_file.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_record.h"
#include "scanner/scanner.h"

namespace vorn {

// Stands here because the header only declares ScanRecord, and delete needs the complete type.
HeaderAhead::~HeaderAhead() { delete record; }

bool include_target(const ScanOptions& o, std::string_view rest, IncludeTarget& target) {
  std::size_t open = rest.find_first_of("<\"");
  if (open == std::string_view::npos) return false;
  rest.remove_prefix(open + 1);
  // Either '>' or '"' closes the name, whichever opened it.
  std::size_t close = rest.find_first_of(">\"");
  std::string_view include_name = rest.substr(0, close);
  char closing = close == std::string_view::npos ? '\0' : rest[close];
  if (include_name.empty()) return false;
  // Both views point into the line's text, and are set even where the options then refuse the
  // header.
  target.name = include_name;
  target.base = base_name(include_name);
  // The closing delimiter alone picks the option: a name opened by '<' but closed by '"' counts as
  // quoted. An unclosed name gives false.
  return (closing == '"' && o.opt_quote_includes == 1) || (closing == '>' && o.opt_angle_includes == 1);
}

HeaderFound read_header_once(const std::vector<std::string>& search_paths, std::string_view source_dir,
                             std::string_view name, const std::unordered_set<std::string>& paths_read,
                             TextBuffer& text, std::string& path) {
  // With search_paths empty, not even source_dir is tried.
  for (std::size_t slot = 0; slot < search_paths.size(); ++slot) {
    path = slot == 0 ? source_dir : std::string_view(search_paths[slot]);
    // No separator is added, so a directory must bring its own.
    path += name;
    // A file read before opened at this slot then, as it would now.
    if (!paths_read.empty() && paths_read.count(plain_path(path)) != 0) return HeaderFound::read_before;
    if (read_text_file(path, text)) return HeaderFound::read;
  }
  path.clear();
  return HeaderFound::none;
}

bool read_header(const std::vector<std::string>& search_paths, std::string_view source_dir, std::string_view name,
                 TextBuffer& text, std::string& path) {
  // With no path read before, every slot is tried as it stands.
  static const std::unordered_set<std::string> kNoneRead;
  return read_header_once(search_paths, source_dir, name, kNoneRead, text, path) == HeaderFound::read;
}

}  // namespace vorn
