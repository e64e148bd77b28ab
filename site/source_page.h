// The page of one source file: its lines numbered and anchored, comments
// and literals marked, and every name the cross reference knows linked to
// its page.
#pragma once

#include <string_view>

#include "platform/output.h"
#include "site/site_input.h"

namespace vorn {

// Finds the page of a name met in the source, and the module a header
// name was read as.
class SourceLinks {
 public:
  explicit SourceLinks(const SiteInput& in);
  const SiteInput& input() const { return in_; }
  // The first module of that name, or 0.
  int module_named(std::string_view name) const;

 private:
  const SiteInput& in_;
  struct module_entry {
    Name name;
    int32_t module = 0;
  };
  NameTable<module_entry> modules_;
};

// The whole page of file (a module or header of the listing); text is its
// content as the scan read it, opened false when it could not be read again.
void put_source_page(Output& out, const SourceLinks& links, const ListedFile& file, std::string_view text,
                     bool opened);

}  // namespace vorn
