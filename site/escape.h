// Text from the sources made safe for the places the site puts it: HTML
// text and attributes, JavaScript string literals (which the data files
// also keep valid JSON), and the part of a link after '#'.
#pragma once

#include <string_view>

#include "platform/output.h"

namespace vorn {

// '&', '<', '>', '"' and '\'' as entities; every other byte as it is.
void put_html(Output& out, std::string_view text);

// A double-quoted string: quote, backslash and control characters escaped,
// '<' and '>' too (so no "</script>" can form), and a byte that does not
// belong to valid UTF-8 replaced by U+FFFD.
void put_js_string(Output& out, std::string_view text);

// Bytes other than letters, digits and "-._~" as %XX.
void put_url_part(Output& out, std::string_view text);

}  // namespace vorn
