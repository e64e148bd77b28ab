/*
 * Sorts the word after a '#' into a few kinds, then lets the kind move the group stack and the
 * brace depth. While the innermost group is skipping, a separate path runs that leaves the depth
 * alone. Calls must come in source order, as stack and depth carry over between them.
 */
#include "scanner/conditionals.h"

#include "scanner/char_class.h"

namespace vorn {

namespace {

enum class Directive { kOther, kIf, kIfZero, kElse, kEndif };

bool is_zero_condition(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  if (i >= s.size() || s[i] != '0') return false;
  ++i;
  // The '0' must end there: 0x1, 00 and 0L count as ordinary conditions.
  return i >= s.size() || !is_ident_char(s[i]);
}

Directive directive_of(std::string_view rest) {
  std::size_t i = 0;
  while (i < rest.size() && is_blank(rest[i])) ++i;
  std::size_t start = i;
  while (i < rest.size() && is_ident_char(rest[i])) ++i;
  std::string_view word = rest.substr(start, i - start);
  if (word == "if") return is_zero_condition(rest.substr(i)) ? Directive::kIfZero : Directive::kIf;
  if (word == "ifdef" || word == "ifndef") return Directive::kIf;
  if (word == "elif" || word == "else" || word == "elifdef" || word == "elifndef") return Directive::kElse;
  if (word == "endif") return Directive::kEndif;
  return Directive::kOther;
}

}  // namespace

bool take_conditional(ConditionalStack& stack, std::string_view rest, int& brace_depth) {
  const Directive what = directive_of(rest);
  if (stack.skipping()) {
    // Inside a branch passed over only the group's own #else and #endif count.
    if (what == Directive::kIf || what == Directive::kIfZero) {
      // Counted, not pushed, so that the inner #endif does not close the skipping group.
      ++stack.skipped_nesting;
    } else if (what == Directive::kEndif) {
      if (stack.skipped_nesting > 0) {
        --stack.skipped_nesting;
      } else {
        stack.groups.pop_back();
        return true;
      }
    } else if (what == Directive::kElse && stack.skipped_nesting == 0) {
      // The branch after #if 0 is the first one read.
      stack.groups.back().skipping = false;
      // The group's first flag is still set, so the depth at the end of this branch is the one
      // kept.
      return true;
    }
    return true;
  }
  switch (what) {
    case Directive::kIf:
    case Directive::kIfZero:
      if (static_cast<int>(stack.groups.size()) >= kMaxConditionalNesting) {
        // Counted so that its #endif does not pop a tracked group; here even an #if 0 is read.
        ++stack.untracked;
        return false;
      }
      stack.groups.push_back({brace_depth, brace_depth, true, what == Directive::kIfZero});
      return what == Directive::kIfZero;
    case Directive::kElse:
      if (stack.untracked > 0 || stack.groups.empty()) return false;
      if (stack.groups.back().first) {
        stack.groups.back().first = false;
        stack.groups.back().depth_after_first = brace_depth;
      }
      brace_depth = stack.groups.back().depth_at_start;
      return false;
    case Directive::kEndif:
      if (stack.untracked > 0) {
        --stack.untracked;
        return false;
      }
      if (stack.groups.empty()) return false;
      // With depth 1 at the #if and a '{' in both branches, the first ends at 2, #else goes back
      // to 1, and 2 is restored here.
      if (!stack.groups.back().first) brace_depth = stack.groups.back().depth_after_first;
      stack.groups.pop_back();
      return false;
    case Directive::kOther:
      break;
  }
  return false;
}

}  // namespace vorn
