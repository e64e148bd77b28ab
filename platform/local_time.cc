/*
 * Formats a time from fixed tables of names, so that the locale plays no part.
 */
#include "platform/local_time.h"

#include <cstdio>

namespace vorn {

std::string make_date_string(std::time_t when) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct tm t {};
  // A year too large for an int makes this fail; the line is then Thu Jan 01 00:00:00 1970, in
  // UTC.
  if (localtime_r(&when, &t) == nullptr) {
    std::time_t zero = 0;
    gmtime_r(&zero, &t);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %s %02d %02d:%02d:%02d %4d\n", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  return buf;
}

}  // namespace vorn
