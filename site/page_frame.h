// What every page of the site shares: its head, the bar with the search
// box, its end.
#pragma once

#include <string_view>

#include "platform/output.h"

namespace vorn {

// Everything up to the page's own content. root leads from the page to
// the site's top directory ("" or "../"); kind tells the script what the
// page is (index, function, global, tree, source).
void put_page_head(Output& out, std::string_view title, std::string_view root, std::string_view kind);
void put_page_end(Output& out);

}  // namespace vorn
