#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/report_context.h"
#include "reports/ordered_chunks.h"
#include "reports/page.h"
#include "reports/sections.h"
#include "symbols/tree_roots.h"

namespace vorn {

namespace {

// What one walk of the tree writes to and reads from: the run's own, or a
// thread's that formats some of the roots.
struct TreeWalk {
  TreeState& tree;
  Output& out;
  WorkFile& work_file;
  const ModuleTable& modules;
  const FuncTable& funcs;
};

void print_tree_bars(TreeWalk& ctx, int n) {
  if (n > kTreeLevels) n = kTreeLevels;
  if (n > 1) ctx.out.put(std::string_view(ctx.tree.tree_bar_flags).substr(0, 2 * static_cast<std::size_t>(n - 1)));
}

void set_bar(TreeState& t, int level, int flag) {
  t.tree_bar_flags[2 * static_cast<std::size_t>(level - 1)] = flag ? '|' : ' ';
}

// The bars that go on below the listing of a function at this level.
void print_closing_line(TreeWalk& ctx, int level) {
  ctx.out.put_blanks(12);
  ctx.out.put(':');
  print_tree_bars(ctx, level + 1);
  ctx.out.put('\n');
}

// Names are unique in the function tree, so a function is on the path when
// its own name is.
bool on_path(const TreeState& t, const FuncNode* f) {
  for (const Name* p : t.tree_path)
    if (p == &f->name) return true;
  return false;
}

// Reads the callee entry at the read position: its function (null when the
// name has none) and the position after its module number. A subtree that
// comes back in the tree reads the same entries again, so what an entry
// gives is remembered by its position; false at the end of the file.
bool read_callee(TreeWalk& ctx, std::string& name, const FuncNode*& callee) {
  WorkFile& w = ctx.work_file;
  TreeState::CalleeMemo& m = ctx.tree.callee_memo[static_cast<std::size_t>(w.tell()) % TreeState::kCalleeMemo];
  const int64_t at = w.tell();
  if (m.at == at) {
    callee = m.callee;
    w.seek(m.end);
    return true;
  }
  long long module;
  if (!w.read_name(name) || !w.read_int(module)) return false;
  callee = ctx.funcs.find(name);
  m = TreeState::CalleeMemo{at, w.tell(), callee};
  return true;
}

// Prints the function's line and, as far as the rules let it, its callees'
// subtrees; false when the function has no line in the tree.
bool print_tree_node(TreeWalk& ctx, const FuncNode* f, char mark, int descend) {
  TreeState& t = ctx.tree;
  Output& out = ctx.out;
  WorkFile& w = ctx.work_file;
  // A name without record is passed over like one that is only prototyped.
  if (f == nullptr || f->origin == -1) return false;

  // The walk stays within its tables: a function that cannot go on the path
  // is printed like one whose callees are not listed.
  bool list = f->record_pos != -1 && mark == ' ' && descend != 0 &&
              static_cast<int>(t.tree_path.size()) < kTreePathMax && t.tree_depth + 1 < kTreeLevels;
  // Listed once already: the line says so, and the callees are not repeated.
  const bool see_above = list && t.once && t.listed.count(f) != 0;
  // Cut at the depth asked for: drawn like a function whose callees are
  // not listed.
  if (see_above || (t.depth_limit != 0 && t.tree_depth >= t.depth_limit)) list = false;

  out.put_left(ctx.modules.module_table[static_cast<std::size_t>(f->origin >= 1 ? f->module : 0)], 12);
  out.put(':');
  if (t.tree_depth == 0) {
    out.put(f->name);
    if (see_above) out.put(" (see above)");
    out.put('\n');
  } else {
    print_tree_bars(ctx, t.tree_depth);
    out.put("|_");
    out.put(f->name);
    if (see_above) out.put(" (see above)");
    out.put(mark);
    out.put('\n');
  }

  if (list) {
    bool any_line = false;
    w.seek(f->record_pos);
    std::string name;
    const FuncNode* callee = nullptr;
    while (w.get() == ' ' && read_callee(ctx, name, callee)) {
      char callee_mark = callee == f ? '*' : ' ';
      t.tree_path.push_back(&f->name);
      t.tree_line_done = 0;
      int callee_descend = callee != nullptr && on_path(t, callee) ? 0 : 1;
      ++t.tree_depth;
      int next = w.get();
      bool last = next != ' ';
      if (!last) set_bar(t, t.tree_depth, 1);
      if (next >= 0) w.unget();
      int64_t resume = w.tell();
      any_line |= print_tree_node(ctx, callee, callee_mark, callee_descend);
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
    // Only a listing that showed something is worth pointing back to.
    if (t.once && any_line) t.listed.insert(f);
  }
  if (t.tree_line_done == 0) {
    print_closing_line(ctx, t.tree_depth);
    t.tree_line_done = 1;
  }
  return true;
}

void print_root(ReportContext& ctx, const FuncNode* f) {
  TreeWalk walk{ctx.tree, ctx.out, ctx.work_file, ctx.modules, ctx.symbols.func_tree};
  print_tree_node(walk, f, ' ', 1);
}

// Every function as a root, in name order. Unless a function is listed at
// its first place only, a root's listing depends on nothing the roots
// before it leave but whether one of them printed (a root listing no
// callees ends with a closing line only before the first), so runs of
// roots are formatted side by side, each with a walk state of its own,
// and written in order.
void print_all_as_roots(ReportContext& ctx) {
  const std::vector<FuncNode*>& roots = ctx.symbols.func_tree.in_order();
  if (ctx.tree.once) {
    for (const FuncNode* f : roots) print_root(ctx, f);
    return;
  }
  std::size_t first_printed = roots.size();
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (roots[i]->origin != -1) {
      first_printed = i;
      break;
    }
  }
  const int line_done = ctx.tree.tree_line_done;
  constexpr std::size_t kRootsPerChunk = 16;
  // The walk comes back to the records of the callees it lists: a reader
  // keeps more blocks than one that reads each record once.
  constexpr std::size_t kReaderBlocks = 64;
  std::mutex states_mutex;
  std::unordered_map<const WorkFile*, std::unique_ptr<TreeState>> states;
  print_in_chunks(
      ctx, roots.size(), kRootsPerChunk,
      [&](std::size_t begin, std::size_t end, Output& out, WorkFile& reader) {
        // Each thread keeps one walk state, and with it the callee entries
        // it has read, for all the chunks it formats: a subtree that comes
        // back in a later chunk is not read again. The run's is its own.
        TreeState* own = &ctx.tree;
        if (&reader != &ctx.work_file) {
          std::lock_guard<std::mutex> lock(states_mutex);
          std::unique_ptr<TreeState>& s = states[&reader];
          if (!s) s = std::make_unique<TreeState>();
          own = s.get();
        }
        TreeState& state = *own;
        state.depth_limit = ctx.tree.depth_limit;
        state.tree_line_done = begin > first_printed ? 1 : line_done;
        TreeWalk walk{state, out, reader, ctx.modules, ctx.symbols.func_tree};
        for (std::size_t i = begin; i < end; ++i) print_tree_node(walk, roots[i], ' ', 1);
      },
      kReaderBlocks);
  if (first_printed < roots.size()) ctx.tree.tree_line_done = 1;
}

bool defined(ReportContext& ctx, std::string_view name) {
  const FuncNode* f = find_function(ctx.symbols, name);
  return f != nullptr && f->origin >= 1;
}

}  // namespace

std::vector<std::string> print_call_tree(ReportContext& ctx, int line_width, const TreeOptions& options) {
  Output& out = ctx.out;
  ctx.tree.depth_limit = options.depth_limit;
  ctx.tree.once = options.once;
  std::vector<std::string> unknown_roots;
  print_page_header(ctx, line_width);
  print_rule(ctx, line_width, '=');
  out.put(" Module     :  Function tree\n");
  print_rule(ctx, line_width, '=');
  if (ctx.symbols.func_tree.empty()) {
    out.put("\n      * * * * *  No functions found in any of the modules vorn'ed. * * * * *\n\n");
    unknown_roots = options.roots;
  } else if (!options.roots.empty()) {
    for (const std::string& root : options.roots) {
      if (defined(ctx, root))
        print_root(ctx, find_function(ctx.symbols, root));
      else
        unknown_roots.push_back(root);
    }
  } else {
    const TreeRoots roots =
        choose_tree_roots(ctx.symbols.func_tree, ctx.options.opt_windows == 1, ctx.scan.proc_list);
    for (const FuncNode* f : roots.named) print_root(ctx, f);
    if (roots.procs_missing) {
      out.put("* * Some or none of the WNDCLASS procdures were found in the vorn'ed * *\n");
      out.put("* * modules. All functions will be output so that none are missed.   * *\n\n");
    } else if (roots.no_main) {
      out.put(" * * * * * No 'main' function found in any of the modules vorn'ed. * * * * *\n\n");
    }
    if (roots.all()) print_all_as_roots(ctx);
  }
  print_rule(ctx, line_width, '-');
  print_section_end(ctx);
  return unknown_roots;
}

}  // namespace vorn
