// The browsable site: written into a directory of its own, beside the
// target, and swapped into place once every file of it is complete.
#pragma once

#include <string>

#include "site/site_input.h"

namespace vorn {

// The file that marks a directory as a site this program wrote.
extern const char kSiteMarker[];

// Whether dir may take a site: missing, empty, or holding a site of ours.
// An empty string when it may, else the message that says why not.
std::string check_site_directory(const std::string& dir);

// Writes the whole site to dir; an empty string on success, else the
// message. dir is then left as it was.
std::string write_site(const SiteInput& in, const std::string& dir);

}  // namespace vorn
