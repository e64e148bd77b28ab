// The script and style sheet every page uses, built into the program from
// site/assets/.
#pragma once

#include <cstddef>

namespace vorn {

struct SiteAsset {
  const char* name;  // the file name under assets/
  const char* text;
};

extern const SiteAsset kSiteAssets[];
extern const std::size_t kSiteAssetCount;

}  // namespace vorn
