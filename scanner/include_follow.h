// Following the headers that include lines name.
#pragma once

#include <string_view>

namespace vorn {

struct RunContext;

// Nesting deeper than this is not followed (each level is a nested scan).
constexpr int kMaxIncludeDepth = 100000;

// rest is the line from the character behind the keyword "include" on.
void follow_include(RunContext& ctx, std::string_view rest);

}  // namespace vorn
