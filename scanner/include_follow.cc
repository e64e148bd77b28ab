#include "scanner/include_follow.h"

#include <string>
#include <vector>

#include "driver/fatal.h"
#include "driver/run_context.h"
#include "platform/dir_search.h"
#include "platform/text_file.h"
#include "scanner/line_scanner.h"
#include "scanner/scan_record.h"

namespace vorn {

HeaderAhead::~HeaderAhead() { delete record; }

bool include_target(const RunContext& ctx, std::string_view rest, IncludeTarget& target) {
  std::size_t open = rest.find_first_of("<\"");
  if (open == std::string_view::npos) return false;
  rest.remove_prefix(open + 1);
  // Either '>' or '"' closes the name, whichever opened it.
  std::size_t close = rest.find_first_of(">\"");
  std::string_view include_name = rest.substr(0, close);
  char closing = close == std::string_view::npos ? '\0' : rest[close];
  if (include_name.empty()) return false;
  const Options& o = ctx.options;
  target.name = include_name;
  target.base = base_name(include_name);
  return (closing == '"' && o.opt_quote_includes == 1) || (closing == '>' && o.opt_angle_includes == 1);
}

bool read_header(const RunContext& ctx, std::string_view name, std::vector<char>& text, std::string& path) {
  for (const std::string& prefix : ctx.search_paths) {
    path = prefix;
    path += name;
    if (read_text_file(path, text)) return true;
  }
  path.clear();
  return false;
}

void follow_include(RunContext& ctx, std::string_view rest, const HeaderAhead* ahead) {
  IncludeTarget target;
  bool followed = include_target(ctx, rest, target);
  if (target.name.empty()) return;
  ModuleTable& m = ctx.modules;
  // Scanned already in this run, as a header or as a source file: by its
  // name, or with --modern by the path it opens at (below).
  const bool modern = ctx.scan.settings.modern;
  if (!modern && has_module(m, target.base)) return;
  if (!followed) return;

  HeaderStart& next = ctx.scan.header;
  next.own_text.clear();
  std::string own_path;
  bool opened;
  if (ahead != nullptr)
    opened = ahead->opened;
  else
    opened = read_header(ctx, target.name, next.own_text, own_path);
  if (!opened) {
    m.listing.push_back(ListedFile{ListedFile::Kind::unopened, 0, ctx.scan.include_depth + 1, std::string(target.name), {}});
    ctx.out.put("* * * Unable to open: ");
    ctx.out.put(target.name);
    ctx.out.put('\n');
    return;
  }
  // --modern: two headers of one name in two directories are two files,
  // and the summary shows the path each was found at.
  std::string found;
  if (modern) {
    found = plain_path(ahead != nullptr ? ahead->path : own_path);
    if (!m.paths_read.insert(found).second) return;
  }
  if (ctx.scan.include_depth >= kMaxIncludeDepth) {
    write_error(ctx, "\n\aERROR: Headers nested too deep; not followed: " + std::string(target.name) + "\n");
    ctx.missing_input = true;
    return;
  }

  ++ctx.scan.include_depth;
  ctx.out.put_blanks(2 * static_cast<std::size_t>(ctx.scan.include_depth));
  ctx.out.put("Header: ");
  ctx.out.put(modern ? std::string_view(found) : target.name);
  ctx.out.put('\n');

  next.pending = true;
  next.includer_module = m.cur_module;
  // The entry exists before the scan, so the header is not followed again
  // from inside itself.
  m.cur_module = add_module(m, std::string(target.base));
  m.listing.push_back(ListedFile{ListedFile::Kind::header, m.cur_module, ctx.scan.include_depth, std::string(target.name),
                                 ahead != nullptr ? ahead->path : own_path});
  next.record = nullptr;
  next.ahead_text = nullptr;
  if (ahead != nullptr && ahead->record != nullptr && ahead->record->start == ctx.scan.decl) {
    ++ctx.ahead_counts.headers;
    next.record = ahead->record;
  } else if (ahead != nullptr) {
    next.ahead_text = &ahead->text;
  }
}

void end_header(RunContext& ctx, int includer_module) {
  ctx.modules.cur_module = includer_module;
  --ctx.scan.include_depth;
}

}  // namespace vorn
