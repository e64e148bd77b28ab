// Following the headers that include lines name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/text_buffer.h"
#include "scanner/decl_state.h"

namespace vorn {

struct ScanOptions;
struct ScanRecord;

// Nesting deeper than this is not followed (each level keeps its file's
// text and scan on the include stack).
constexpr int kMaxIncludeDepth = 100000;

// The header an include line names, when the options let it be followed.
struct IncludeTarget {
  std::string_view name;  // as written between the delimiters
  std::string_view base;  // its last component, the module table's name
};
bool include_target(const ScanOptions& options, std::string_view rest, IncludeTarget& target);

// A header read and scanned ahead of the run, from the state its include
// line was met in.
struct HeaderAhead {
  bool opened = false;
  TextBuffer text;
  std::string path;  // where it opened
  ScanRecord* record = nullptr;  // owned; null when the header was read but not scanned
  ~HeaderAhead();
};

// Reads the header from the first search slot that opens it, and tells
// where that was; false if none.
// Slot 0 of search_paths stands for source_dir, the directory of the
// specification that named the file being scanned.
bool read_header(const std::vector<std::string>& search_paths, std::string_view source_dir, std::string_view name,
                 TextBuffer& text, std::string& path);

// --modern: as read_header, but a slot whose path (made plain) is among
// paths_read already is where the header opens, and it is not read again.
enum class HeaderFound { none, read, read_before };
HeaderFound read_header_once(const std::vector<std::string>& search_paths, std::string_view source_dir,
                             std::string_view name,
                             const std::unordered_set<std::string>& paths_read, TextBuffer& text,
                             std::string& path);

}  // namespace vorn
