// Following the headers that include lines name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scanner/decl_state.h"

namespace vorn {

struct RunContext;
struct ScanRecord;

// Nesting deeper than this is not followed (each level is a nested scan).
constexpr int kMaxIncludeDepth = 100000;

// The header an include line names, when the options let it be followed.
struct IncludeTarget {
  std::string_view name;  // as written between the delimiters
  std::string_view base;  // its last component, the module table's name
};
bool include_target(const RunContext& ctx, std::string_view rest, IncludeTarget& target);

// A header read and scanned ahead of the run, from the state its include
// line was met in.
struct HeaderAhead {
  bool opened = false;
  std::string path;  // where it opened
  std::vector<char> text;
  ScanRecord* record = nullptr;  // owned; null when the header was read but not scanned
  ~HeaderAhead();
};

// Reads the header from the first search slot that opens it; false if none.
// found, when given, gets the path it opened at.
bool read_header(const RunContext& ctx, std::string_view name, std::vector<char>& text,
                 std::string* found = nullptr);

// rest is the line from the character behind the keyword "include" on.
// ahead, when given, is the header as a scan ahead found it.
void follow_include(RunContext& ctx, std::string_view rest, const HeaderAhead* ahead = nullptr);

}  // namespace vorn
