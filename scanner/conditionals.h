// Preprocessor conditionals as --modern reads them: the brace depth is
// counted in the first branch of each #if group and put back for the
// others, so that a '{' written once per branch counts once; #if 0 groups
// are passed over.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn {

// Groups nested deeper than this are not tracked (their directives change
// nothing), so that a runaway file cannot grow the stack without end.
constexpr int kMaxConditionalNesting = 256;

struct ConditionalStack {
  struct Group {
    int depth_at_start;   // the brace depth at its #if
    int depth_after_first;  // at the end of its first branch
    bool first;           // still in the first branch read
    bool skipping;        // in an #if 0 branch
  };
  std::vector<Group> groups;
  int untracked = 0;      // groups opened beyond the bound
  int skipped_nesting = 0;  // groups opened inside a branch passed over

  bool skipping() const { return !groups.empty() && groups.back().skipping; }
};

// The directive of a line whose first non-blank character is '#', from the
// character after it. Changes brace_depth as the group rules say. Returns
// whether the line is passed over (it stands in or opens an #if 0 branch).
bool take_conditional(ConditionalStack& stack, std::string_view rest, int& brace_depth);

}  // namespace vorn
