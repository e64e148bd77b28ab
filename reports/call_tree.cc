#include <string>

#include "driver/run_context.h"
#include "reports/page.h"
#include "reports/sections.h"

namespace vorn {

namespace {

void print_tree_bars(RunContext& ctx, int n) {
  if (n > kTreeLevels) n = kTreeLevels;
  if (n > 1) ctx.out.put(std::string_view(ctx.tree.bars).substr(0, 2 * static_cast<std::size_t>(n - 1)));
}

void set_bar(TreeState& t, int level, int flag) {
  t.tree_bar_flags[level] = flag;
  t.bars[2 * static_cast<std::size_t>(level - 1)] = flag ? '|' : ' ';
}

// The bars that go on below the listing of a function at this level.
void print_closing_line(RunContext& ctx, int level) {
  ctx.out.put_blanks(12);
  ctx.out.put(':');
  print_tree_bars(ctx, level + 1);
  ctx.out.put('\n');
}

bool on_path(const TreeState& t, std::string_view name) {
  for (const Name* p : t.tree_path)
    if (*p == name) return true;
  return false;
}

void print_tree_node(RunContext& ctx, std::string_view name, char mark, int descend) {
  TreeState& t = ctx.tree;
  Output& out = ctx.out;
  WorkFile& w = ctx.work_file;
  // A name without record is passed over like one that is only prototyped.
  const func_node* f = find_function(ctx, name, false);
  if (f == nullptr || f->origin == -1) return;

  out.put_left(ctx.modules.module_table[static_cast<std::size_t>(f->origin >= 1 ? f->module : 0)], 12);
  out.put(':');
  if (t.tree_depth == 0) {
    out.put(f->name);
    out.put('\n');
  } else {
    print_tree_bars(ctx, t.tree_depth);
    out.put("|_");
    out.put(f->name);
    out.put(mark);
    out.put('\n');
  }

  // The walk stays within its tables: a function that cannot go on the path
  // is printed like one whose callees are not listed.
  bool list = f->record_pos != -1 && mark == ' ' && descend != 0 &&
              static_cast<int>(t.tree_path.size()) < kTreePathMax && t.tree_depth + 1 < kTreeLevels;
  if (list) {
    w.seek(f->record_pos);
    std::string callee;
    long long module;
    while (w.get() == ' ' && w.read_name(callee) && w.read_int(module)) {
      char callee_mark = callee == f->name ? '*' : ' ';
      t.tree_path.push_back(&f->name);
      t.tree_line_done = 0;
      int callee_descend = on_path(t, callee) ? 0 : 1;
      ++t.tree_depth;
      int next = w.get();
      bool last = next != ' ';
      if (!last) set_bar(t, t.tree_depth, 1);
      if (next >= 0) w.unget();
      int64_t resume = w.tell();
      print_tree_node(ctx, callee, callee_mark, callee_descend);
      w.seek(resume);
      if (last && t.tree_line_done == 0) {
        // The callee printed nothing; close this function's listing here.
        print_closing_line(ctx, t.tree_depth - 1);
        t.tree_line_done = 1;
      }
      set_bar(t, t.tree_depth, 0);
      --t.tree_depth;
      t.tree_path.pop_back();
    }
  }
  if (t.tree_line_done == 0) {
    print_closing_line(ctx, t.tree_depth);
    t.tree_line_done = 1;
  }
}

void print_all_as_roots(RunContext& ctx) {
  for (const func_node* f : ctx.symbols.func_tree.in_order()) print_tree_node(ctx, f->name, ' ', 1);
}

bool defined(RunContext& ctx, std::string_view name) {
  const func_node* f = find_function(ctx, name, false);
  return f != nullptr && f->origin >= 1;
}

}  // namespace

void print_call_tree(RunContext& ctx, int line_width) {
  Output& out = ctx.out;
  print_page_header(ctx, line_width);
  print_rule(ctx, line_width, '=');
  out.put(" Module     :  Function tree\n");
  print_rule(ctx, line_width, '=');
  if (ctx.symbols.func_tree.empty()) {
    out.put("\n      * * * * *  No functions found in any of the modules vorn'ed. * * * * *\n\n");
  } else if (ctx.options.opt_windows == 1) {
    if (defined(ctx, "WinMain")) print_tree_node(ctx, "WinMain", ' ', 1);
    bool missing = ctx.scan.proc_list.empty();
    for (const std::string& proc : ctx.scan.proc_list) {
      if (defined(ctx, proc))
        print_tree_node(ctx, proc, ' ', 1);
      else
        missing = true;
    }
    if (missing) {
      out.put("* * Some or none of the WNDCLASS procdures were found in the vorn'ed * *\n");
      out.put("* * modules. All functions will be output so that none are missed.   * *\n\n");
      print_all_as_roots(ctx);
    }
  } else if (defined(ctx, "main")) {
    print_tree_node(ctx, "main", ' ', 1);
  } else {
    out.put(" * * * * * No 'main' function found in any of the modules vorn'ed. * * * * *\n\n");
    print_all_as_roots(ctx);
  }
  print_rule(ctx, line_width, '-');
  print_section_end(ctx);
}

}  // namespace vorn
