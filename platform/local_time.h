// The date line of the page header.
#pragma once

#include <ctime>
#include <string>

namespace vorn {

// "%s %s %02d %02d:%02d:%02d %4d\n" with English day and month names in
// local time, whatever the locale.
std::string make_date_string(std::time_t when);

}  // namespace vorn
