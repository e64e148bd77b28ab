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

bool read_header(const RunContext& ctx, std::string_view name, std::vector<char>& text, std::string* found) {
  for (const std::string& prefix : ctx.search_paths) {
    std::string path = prefix + std::string(name);
    if (read_text_file(path, text)) {
      if (found != nullptr) *found = std::move(path);
      return true;
    }
  }
  return false;
}

namespace {

// --modern: a header is read once per file, by the path it opens at, not
// once per name; the summary shows that path.
void follow_include_modern(RunContext& ctx, const IncludeTarget& target, const HeaderAhead* ahead) {
  ModuleTable& m = ctx.modules;
  std::vector<char> own_text;
  const std::vector<char>* text = &own_text;
  std::string found;
  bool opened;
  if (ahead != nullptr) {
    opened = ahead->opened;
    text = &ahead->text;
    found = ahead->path;
  } else {
    opened = read_header(ctx, target.name, own_text, &found);
  }
  if (!opened) {
    ctx.out.put("* * * Unable to open: ");
    ctx.out.put(target.name);
    ctx.out.put('\n');
    return;
  }
  std::string path = plain_path(found);
  if (!m.paths_read.insert(path).second) return;
  if (ctx.scan.include_depth >= kMaxIncludeDepth) {
    write_error(ctx, "\n\aERROR: Headers nested too deep; not followed: " + std::string(target.name) + "\n");
    ctx.missing_input = true;
    return;
  }

  ++ctx.scan.include_depth;
  ctx.out.put_blanks(2 * static_cast<std::size_t>(ctx.scan.include_depth));
  ctx.out.put("Header: ");
  ctx.out.put(path);
  ctx.out.put('\n');
  const int saved_module = m.cur_module;
  m.cur_module = add_module(m, std::string(target.base));
  if (ahead != nullptr && ahead->record != nullptr && ahead->record->start == ctx.scan.decl) {
    ++ctx.ahead_counts.headers;
    replay_scan(ctx, *ahead->record);
  } else {
    scan_file(ctx, std::string_view(text->data(), text->size()));
  }
  m.cur_module = saved_module;
  --ctx.scan.include_depth;
}

}  // namespace

void follow_include(RunContext& ctx, std::string_view rest, const HeaderAhead* ahead) {
  IncludeTarget target;
  bool followed = include_target(ctx, rest, target);
  if (target.name.empty()) return;
  if (ctx.scan.settings.modern) {
    if (followed) follow_include_modern(ctx, target, ahead);
    return;
  }
  ModuleTable& m = ctx.modules;
  // Scanned already in this run, as a header or as a source file.
  if (has_module(m, target.base)) return;
  if (!followed) return;

  std::vector<char> own_text;
  const std::vector<char>* text = &own_text;
  bool opened;
  if (ahead != nullptr) {
    opened = ahead->opened;
    text = &ahead->text;
  } else {
    opened = read_header(ctx, target.name, own_text);
  }
  if (!opened) {
    ctx.out.put("* * * Unable to open: ");
    ctx.out.put(target.name);
    ctx.out.put('\n');
    return;
  }
  if (ctx.scan.include_depth >= kMaxIncludeDepth) {
    write_error(ctx, "\n\aERROR: Headers nested too deep; not followed: " + std::string(target.name) + "\n");
    ctx.missing_input = true;
    return;
  }

  ++ctx.scan.include_depth;
  ctx.out.put_blanks(2 * static_cast<std::size_t>(ctx.scan.include_depth));
  ctx.out.put("Header: ");
  ctx.out.put(target.name);
  ctx.out.put('\n');

  const int saved_module = m.cur_module;
  // The entry exists before the scan, so the header is not followed again
  // from inside itself.
  m.cur_module = add_module(m, std::string(target.base));
  if (ahead != nullptr && ahead->record != nullptr && ahead->record->start == ctx.scan.decl) {
    ++ctx.ahead_counts.headers;
    replay_scan(ctx, *ahead->record);
  } else {
    scan_file(ctx, std::string_view(text->data(), text->size()));
  }
  m.cur_module = saved_module;
  --ctx.scan.include_depth;
}

}  // namespace vorn
