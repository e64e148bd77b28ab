// The page of one source file: its lines numbered and anchored, comments
// and literals marked, and every name linked to its page on the lines where
// the cross reference has it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/output.h"
#include "site/site_input.h"

namespace vorn {

// Where each name is met, by module: the lines of every global's references
// and of every function's users and definition. A name is linked on those
// lines only, so that a local that shares a global's name leads nowhere.
class SourceLinks {
 public:
  explicit SourceLinks(const SiteInput& in);
  const SiteInput& input() const { return in_; }
  // The first module of that name, or 0.
  int module_named(std::string_view name) const;

  // A name met on a line: a global's insertion index, or a function's with
  // kFunction set.
  struct LineRef {
    uint32_t line;
    uint32_t id;
    bool operator<(const LineRef& o) const { return line != o.line ? line < o.line : id < o.id; }
  };
  static constexpr uint32_t kFunction = uint32_t{1} << 31;
  // The names met in module m, by line; sorted by the caller that takes
  // them (each module's by one job, so the sorting is shared out).
  std::vector<LineRef> module_refs(int32_t m) const;

 private:
  const SiteInput& in_;
  struct module_entry {
    Name name;
    int32_t module = 0;
  };
  NameTable<module_entry> modules_;
  std::vector<uint32_t> ref_begin_;  // by module: refs_[ref_begin_[m] .. ref_begin_[m + 1])
  std::vector<LineRef> refs_;
};

// The whole page of file (a module or header of the listing); text is its
// content as the scan read it, opened false when it could not be read again.
void put_source_page(Output& out, const SourceLinks& links, const ListedFile& file, std::string_view text,
                     bool opened);

}  // namespace vorn
