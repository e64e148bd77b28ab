#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/memory_relief.h"
#include "platform/worker_thread.h"
#include "reports/chunk_workers.h"
#include "reports/report_context.h"
#include "reports/ordered_chunks.h"
#include "reports/page.h"
#include "reports/sections.h"
#include "symbols/tree_roots.h"

namespace vorn {

namespace {

// Every function's callee entries, read from the work file once for all
// the walks (a subtree comes back in the tree again and again), and what
// each function's line begins and ends with, by the function's index in
// the function tree (its place of insertion). Read only once made: the
// threads that format roots side by side share it.
struct CalleeTable {
  static constexpr uint32_t kNone = ~uint32_t{0};
  struct Entry {
    const FuncNode* callee;  // null when the name has no function
    uint32_t index;          // the callee's, kNone for none
    bool last;               // no entry follows it in the record
  };
  std::vector<const FuncNode*> roots;  // in name order
  std::vector<uint32_t> root_index;    // their indices
  std::vector<uint32_t> first;  // entries of function i: first[i] up to first[i + 1]
  std::vector<Entry> entries;
  // The module column and its ':' of every module, module m's at
  // head_at[m] up to head_at[m + 1]; then kPad bytes.
  std::string head_text;
  std::vector<uint32_t> head_at;
  std::string tail_text;  // "|_" and the name of every function, then kPad bytes
  // By function, what the walk reads of it at every line, side by side: its
  // module's head, its tail, and whether it has a line and a record (the
  // function's own node lies elsewhere in memory).
  static constexpr uint8_t kShown = 1;     // not only prototyped
  static constexpr uint8_t kRecorded = 2;  // its callees are in the work file
  struct Line {
    uint32_t head_at, head_len;
    uint32_t tail_at, tail_len;
  };
  std::vector<Line> lines;
  std::vector<uint8_t> kind;
  const FuncTable* funcs = nullptr;

  // The texts may be read this far past any head or tail (copy_padded,
  // copy_short_padded).
  static constexpr std::size_t kPad = 32;

  std::size_t size() const { return lines.size(); }

  uint32_t index(const FuncNode* f) const {
    const std::size_t i = funcs->find_index(f->name, hash_name(f->name));
    return i == FuncTable::kAbsent ? kNone : static_cast<uint32_t>(i);
  }
};

// The callee entries of the functions [lo, hi), read apart from the others.
struct CalleePart {
  std::vector<CalleeTable::Entry> entries;
  std::vector<uint32_t> first;  // each function's first entry
  bool done = false;
};

void read_callees(const FuncTable& funcs, std::size_t lo, std::size_t hi, WorkFile& w, CalleePart& part) {
  std::string storage;
  part.first.resize(hi - lo);
  for (std::size_t i = lo; i < hi; ++i) {
    const FuncNode& f = funcs.at(i);
    part.first[i - lo] = static_cast<uint32_t>(part.entries.size());
    if (f.record_pos == -1) continue;
    // Read as the walk read them: an entry is a blank and a name; a
    // record ends at anything else, or where an entry fails.
    w.seek(f.record_pos);
    for (;;) {
      if (w.get() != ' ') break;
      std::string_view name;
      if (!w.name_in_block(name)) {
        if (!w.read_name(storage)) break;
        name = storage;
      }
      const std::size_t at = funcs.find_index(name, hash_name(name));
      const int next = w.get();
      if (next >= 0) w.unget();
      if (at == FuncTable::kAbsent)
        part.entries.push_back(CalleeTable::Entry{nullptr, CalleeTable::kNone, next != ' '});
      else
        part.entries.push_back(CalleeTable::Entry{&funcs.at(at), static_cast<uint32_t>(at), next != ' '});
    }
  }
  part.done = true;
}

// The functions' entries are read in ranges, side by side on the report's
// threads where it has them, and joined in order.
void make_callee_table(CalleeTable& table, const ModuleTable& modules, const FuncTable& funcs, WorkFile& w,
                       ChunkWorkers* workers) {
  table.funcs = &funcs;
  const std::vector<FuncNode*>& order = funcs.in_order();
  table.roots.assign(order.begin(), order.end());
  table.root_index.reserve(order.size());
  for (const FuncNode* f : order) table.root_index.push_back(table.index(f));
  const std::size_t n = funcs.size();
  table.head_at.resize(modules.module_table.size() + 1);
  for (std::size_t m = 0; m < modules.module_table.size(); ++m) {
    const std::string& name = modules.module_table[m];
    table.head_at[m] = static_cast<uint32_t>(table.head_text.size());
    table.head_text.append(name);
    if (name.size() < 12) table.head_text.append(12 - name.size(), ' ');
    table.head_text.push_back(':');
  }
  table.head_at[modules.module_table.size()] = static_cast<uint32_t>(table.head_text.size());
  table.head_text.append(CalleeTable::kPad, ' ');
  table.lines.resize(n);
  table.kind.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const FuncNode& f = funcs.at(i);
    const std::size_t m = static_cast<std::size_t>(f.origin >= 1 ? f.module : 0);
    CalleeTable::Line& line = table.lines[i];
    line.head_at = table.head_at[m];
    line.head_len = table.head_at[m + 1] - table.head_at[m];
    line.tail_at = static_cast<uint32_t>(table.tail_text.size());
    table.tail_text.append("|_").append(f.name.view());
    line.tail_len = static_cast<uint32_t>(table.tail_text.size()) - line.tail_at;
    table.kind[i] = static_cast<uint8_t>((f.origin != -1 ? CalleeTable::kShown : 0) |
                                         (f.record_pos != -1 ? CalleeTable::kRecorded : 0));
  }
  table.tail_text.append(CalleeTable::kPad, ' ');

  constexpr std::size_t kRange = 256;
  const std::size_t ranges = (n + kRange - 1) / kRange;
  std::vector<CalleePart> parts(ranges);
  std::atomic<std::size_t> next_range{0};
  std::atomic<bool> stop{false};
  auto take = [&](WorkFile& reader) {
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t r = next_range.fetch_add(1);
      if (r >= ranges) return;
      read_callees(funcs, r * kRange, std::min(n, (r + 1) * kRange), reader, parts[r]);
    }
  };
  // A range a worker could not read (no memory) is read below by the run.
  const std::function<void()> task = [&] {
    try {
      WorkFile reader;
      reader.read_from(w, 16);
      take(reader);
    } catch (const std::bad_alloc&) {
    }
  };
  std::size_t started = 0;
  w.finish_writing();
  if (workers != nullptr && ranges > 1) {
    started = workers->start(task, std::min(workers->size(), ranges - 1));
  }
  if (started == 0) {
    // No relief: this may run beside the run, on a thread of its own.
    take(w);
  } else {
    // Where the run runs short meanwhile, the workers stop after the range
    // in hand, and the run reads the rest.
    auto relieve = [&]() -> bool {
      if (started == 0) return false;
      stop = true;
      workers->wait();
      started = 0;
      return true;
    };
    MemoryRelief relief([](void* f) { return (*static_cast<decltype(relieve)*>(f))(); }, &relieve);
    take(w);
    if (started != 0) workers->wait();
  }
  std::size_t total = 0;
  for (std::size_t r = 0; r < ranges; ++r) {
    if (!parts[r].done) {
      parts[r] = CalleePart();
      read_callees(funcs, r * kRange, std::min(n, (r + 1) * kRange), w, parts[r]);
    }
    total += parts[r].entries.size();
  }
  table.first.assign(n + 1, 0);
  table.entries.reserve(total);
  for (std::size_t r = 0; r < ranges; ++r) {
    const uint32_t base = static_cast<uint32_t>(table.entries.size());
    for (std::size_t j = 0; j < parts[r].first.size(); ++j) table.first[r * kRange + j] = base + parts[r].first[j];
    table.entries.insert(table.entries.end(), parts[r].entries.begin(), parts[r].entries.end());
  }
  table.first[n] = static_cast<uint32_t>(table.entries.size());
}

// What one walk of the tree writes to and reads from: the run's own, or a
// thread's that formats some of the roots.
struct TreeWalk {
  TreeState& tree;
  Output& out;
  const CalleeTable& callees;
  std::vector<uint8_t>& on_path;  // by index: the function is being listed
};

// The bytes of the bars of a line at level n.
std::size_t bar_bytes(int n) {
  if (n > kTreeLevels) n = kTreeLevels;
  return n > 1 ? 2 * static_cast<std::size_t>(n - 1) : 0;
}

void print_tree_bars(TreeWalk& ctx, int n) {
  if (const std::size_t k = bar_bytes(n)) ctx.out.put(std::string_view(ctx.tree.tree_bar_flags.data(), k));
}

// Copies n bytes 16 at a time, no call: from is read, and to written, up to
// 15 bytes past n (the table's texts are padded for it, and the room asked
// of the output has that much to spare).
char* copy_padded(char* to, const char* from, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 16) std::memcpy(to + i, from + i, 16);
  return to + n;
}

// copy_padded for a text of most often Short bytes or less: those in fixed
// copies of Short bytes, no loop (the texts are padded for it, and the room
// asked of the output has that much to spare).
template <std::size_t Short>
char* copy_short_padded(char* to, const char* from, std::size_t n) {
  static_assert(Short % 16 == 0, "copied 16 bytes at a time");
  if (n > Short) return copy_padded(to, from, n);
  for (std::size_t i = 0; i < Short; i += 16) std::memcpy(to + i, from + i, 16);
  return to + n;
}
// The most of the heads (a module column and ':'), tails ("|_" and a name)
// and bars of the lines.
constexpr std::size_t kShortHead = 16;
constexpr std::size_t kShortTail = 32;
constexpr std::size_t kShortBars = 48;
static_assert(TreeState::kBarPad >= kShortBars, "the bar flags are read kShortBars bytes on");
char* copy_bars(char* to, const TreeState& t, std::size_t n) {
  return copy_short_padded<kShortBars>(to, t.tree_bar_flags.data(), n);
}

// A tree line goes out in one piece where the buffer has room for the
// longest it could be, and what the last copy writes past it.
constexpr std::size_t kSpare = kShortBars;
constexpr std::string_view kSeeAbove = " (see above)";
// The closing line's start, padded for copy_short_padded.
constexpr char kClosingHead[] = "            :   ";
constexpr std::size_t kClosingHeadSize = 13;

void set_bar(TreeState& t, int level, int flag) {
  t.tree_bar_flags[2 * static_cast<std::size_t>(level - 1)] = flag ? '|' : ' ';
}

// The bars that go on below the listing of a function at this level. Inline:
// a closing line follows most listings, and the call cost as much as the line.
[[gnu::always_inline]] inline void print_closing_line(TreeWalk& ctx, int level) {
  const std::size_t bars = bar_bytes(level + 1);
  if (char* const start = ctx.out.room(kClosingHeadSize + bars + 1 + kSpare)) {
    char* p = copy_short_padded<kShortHead>(start, kClosingHead, kClosingHeadSize);
    p = copy_bars(p, ctx.tree, bars);
    *p++ = '\n';
    ctx.out.commit(static_cast<std::size_t>(p - start));
    return;
  }
  ctx.out.put(std::string_view(kClosingHead, kClosingHeadSize));
  print_tree_bars(ctx, level + 1);
  ctx.out.put('\n');
}

// The function's own line in the tree, at the walk's depth.
[[gnu::always_inline]] inline void print_node_line(TreeWalk& ctx, const FuncNode* f, uint32_t index, char mark,
                                                   bool see_above) {
  TreeState& t = ctx.tree;
  Output& out = ctx.out;
  const CalleeTable& table = ctx.callees;
  const CalleeTable::Line& line = table.lines[index];
  const std::string_view head(table.head_text.data() + line.head_at, line.head_len);
  if (t.tree_depth == 0) {
    out.put(head);
    out.put(f->name);
    if (see_above) out.put(kSeeAbove);
    out.put('\n');
  } else {
    const std::string_view tail(table.tail_text.data() + line.tail_at, line.tail_len);
    const std::size_t bars = bar_bytes(t.tree_depth);
    if (char* const start = out.room(head.size() + bars + tail.size() + kSeeAbove.size() + 2 + kSpare)) {
      char* p = copy_short_padded<kShortHead>(start, head.data(), head.size());
      p = copy_bars(p, t, bars);
      p = copy_short_padded<kShortTail>(p, tail.data(), tail.size());
      if (see_above) {
        std::memcpy(p, kSeeAbove.data(), kSeeAbove.size());
        p += kSeeAbove.size();
      }
      *p++ = mark;
      *p++ = '\n';
      out.commit(static_cast<std::size_t>(p - start));
    } else {
      out.put(head);
      print_tree_bars(ctx, t.tree_depth);
      out.put(tail);
      if (see_above) out.put(kSeeAbove);
      out.put(mark);
      out.put('\n');
    }
  }
}

// Whether the function at index, met as a callee at the walk's depth, has
// no callee lines to list: its line and a closing line are all it prints.
[[gnu::always_inline]] inline bool lists_nothing(const TreeWalk& ctx, uint32_t index, char mark, int descend) {
  const TreeState& t = ctx.tree;
  const CalleeTable& table = ctx.callees;
  const bool list = (table.kind[index] & CalleeTable::kRecorded) != 0 && mark == ' ' && descend != 0 &&
                    t.path_length < kTreePathMax && t.tree_depth + 1 < kTreeLevels;
  // No entries: nothing to list, nor to point back to.
  return !list || table.first[index] == table.first[index + 1];
}

// Prints the function's line and, as far as the rules let it, its callees'
// subtrees; false when the function has no line in the tree. index is the
// function's in the callee table.
bool print_tree_node(TreeWalk& ctx, const FuncNode* f, uint32_t index, char mark, int descend) {
  TreeState& t = ctx.tree;
  const CalleeTable& table = ctx.callees;
  // A name without record is passed over like one that is only prototyped.
  if (index == CalleeTable::kNone) return false;
  const uint8_t kind = table.kind[index];
  if ((kind & CalleeTable::kShown) == 0) return false;

  // The walk stays within its tables: a function that cannot go on the path
  // is printed like one whose callees are not listed.
  bool list = (kind & CalleeTable::kRecorded) != 0 && mark == ' ' && descend != 0 && t.path_length < kTreePathMax &&
              t.tree_depth + 1 < kTreeLevels;
  // Listed once already: the line says so, and the callees are not repeated.
  const bool see_above = list && t.once && t.listed.count(f) != 0;
  // Cut at the depth asked for: drawn like a function whose callees are
  // not listed.
  if (see_above || (t.depth_limit != 0 && t.tree_depth >= t.depth_limit)) list = false;

  print_node_line(ctx, f, index, mark, see_above);

  if (list) {
    bool any_line = false;
    // Names are unique in the function tree: a function is on the path
    // while its callees are listed.
    ctx.on_path[index] = 1;
    ++t.path_length;
    const CalleeTable::Entry* e = table.entries.data() + table.first[index];
    const CalleeTable::Entry* end = table.entries.data() + table.first[index + 1];
    for (; e != end; ++e) {
      // Indices are unique: the same index is the same function.
      const char callee_mark = e->index == index ? '*' : ' ';
      t.tree_line_done = 0;
      const int callee_descend = e->index != CalleeTable::kNone && ctx.on_path[e->index] ? 0 : 1;
      ++t.tree_depth;
      const bool last = e->last;
      if (!last) set_bar(t, t.tree_depth, 1);
      const uint32_t callee = e->index;
      if (callee != CalleeTable::kNone && (table.kind[callee] & CalleeTable::kShown) != 0 &&
          lists_nothing(ctx, callee, callee_mark, callee_descend)) {
        // Most callees: what print_tree_node would print of them, without
        // the call.
        print_node_line(ctx, e->callee, callee, callee_mark, false);
        print_closing_line(ctx, t.tree_depth);
        t.tree_line_done = 1;
        any_line = true;
      } else {
        any_line |= print_tree_node(ctx, e->callee, callee, callee_mark, callee_descend);
      }
      if (last && t.tree_line_done == 0) {
        // The callee printed nothing; close this function's listing here.
        print_closing_line(ctx, t.tree_depth - 1);
        t.tree_line_done = 1;
      }
      set_bar(t, t.tree_depth, 0);
      --t.tree_depth;
    }
    --t.path_length;
    ctx.on_path[index] = 0;
    // Only a listing that showed something is worth pointing back to.
    if (t.once && any_line) t.listed.insert(f);
  }
  if (t.tree_line_done == 0) {
    print_closing_line(ctx, t.tree_depth);
    t.tree_line_done = 1;
  }
  return true;
}

void print_root(ReportContext& ctx, const CalleeTable& table, std::vector<uint8_t>& on_path, const FuncNode* f) {
  TreeWalk walk{ctx.tree, ctx.out, table, on_path};
  print_tree_node(walk, f, table.index(f), ' ', 1);
}

// Every function as a root, in name order. Unless a function is listed at
// its first place only, a root's listing depends on nothing the roots
// before it leave but whether one of them printed (a root listing no
// callees ends with a closing line only before the first), so runs of
// roots are formatted side by side, each with a walk state of its own,
// and written in order.
void print_all_as_roots(ReportContext& ctx, const CalleeTable& table, std::vector<uint8_t>& own_path) {
  const std::vector<const FuncNode*>& roots = table.roots;
  if (ctx.tree.once) {
    for (const FuncNode* f : roots) print_root(ctx, table, own_path, f);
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
  // Read here: the run's own walk state is one of those set below.
  const long depth_limit = ctx.tree.depth_limit;
  constexpr std::size_t kRootsPerChunk = 16;
  // The walk reads nothing of the work file: the callee table holds it all.
  constexpr std::size_t kReaderBlocks = 1;
  // A walk writes its state at every line: each thread's on lines of its
  // own, its buffers with room to spare at their ends, apart from what
  // other threads write (allocated side by side from the same arenas).
  struct alignas(128) WalkState {
    TreeState tree;
    std::vector<uint8_t> on_path;
  };
  constexpr std::size_t kSlack = 128;
  std::mutex states_mutex;
  std::unordered_map<const WorkFile*, std::unique_ptr<WalkState>> states;
  print_in_chunks(
      ctx, roots.size(), kRootsPerChunk,
      [&](std::size_t begin, std::size_t end, Output& out, WorkFile& reader) {
        // Each thread keeps one walk state for all the chunks it formats.
        // The run's is its own.
        TreeState* own = &ctx.tree;
        std::vector<uint8_t>* path = &own_path;
        if (&reader != &ctx.work_file) {
          std::lock_guard<std::mutex> lock(states_mutex);
          std::unique_ptr<WalkState>& s = states[&reader];
          if (!s) {
            s = std::make_unique<WalkState>();
            s->on_path.reserve(table.size() + kSlack);
            s->on_path.assign(table.size(), 0);
            s->tree.tree_bar_flags.reserve(s->tree.tree_bar_flags.size() + kSlack);
          }
          own = &s->tree;
          path = &s->on_path;
        }
        TreeState& state = *own;
        state.depth_limit = depth_limit;
        state.tree_line_done = begin > first_printed ? 1 : line_done;
        TreeWalk walk{state, out, table, *path};
        for (std::size_t i = begin; i < end; ++i) print_tree_node(walk, roots[i], table.root_index[i], ' ', 1);
      },
      kReaderBlocks);
  if (first_printed < roots.size()) ctx.tree.tree_line_done = 1;
}

bool defined(ReportContext& ctx, std::string_view name) {
  const FuncNode* f = find_function(ctx.symbols, name);
  return f != nullptr && f->origin >= 1;
}

}  // namespace

// The table made ahead, and the thread that makes it, with a reader of
// the work file of its own.
struct CallTreeAhead::State {
  CalleeTable table;
  WorkFile reader;
  WorkerThread thread;
  bool made = false;
};

CallTreeAhead::CallTreeAhead() = default;

CallTreeAhead::~CallTreeAhead() {
  if (state_) state_->thread.join();
}

void CallTreeAhead::start(ReportContext& ctx) {
  if (state_ || ctx.symbols.func_tree.empty()) return;
  try {
    // Sorted here where the sort before did not run: the thread only reads
    // the order, which the sections beside it read too.
    ctx.symbols.func_tree.in_order();
    ctx.work_file.finish_writing();
    auto state = std::make_unique<State>();
    state->reader.read_from(ctx.work_file, 16);
    State* s = state.get();
    const ModuleTable& modules = ctx.modules;
    const FuncTable& funcs = ctx.symbols.func_tree;
    if (!s->thread.start([s, &modules, &funcs] {
          // Where memory runs short here, the tree makes the table itself.
          try {
            make_callee_table(s->table, modules, funcs, s->reader, nullptr);
            s->made = true;
          } catch (const std::bad_alloc&) {
            s->table = CalleeTable();
          }
        }))
      return;
    state_ = std::move(state);
  } catch (const std::bad_alloc&) {
  }
}

std::vector<std::string> print_call_tree(ReportContext& ctx, int line_width, const TreeOptions& options,
                                         CallTreeAhead* ahead) {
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
  } else {
    CalleeTable table;
    if (ahead != nullptr && ahead->state_) {
      ahead->state_->thread.join();
      if (ahead->state_->made) table = std::move(ahead->state_->table);
    }
    if (table.funcs == nullptr)
      make_callee_table(table, ctx.modules, ctx.symbols.func_tree, ctx.work_file, ctx.chunk_workers);
    std::vector<uint8_t> on_path(table.size(), 0);
    if (!options.roots.empty()) {
      for (const std::string& root : options.roots) {
        if (defined(ctx, root))
          print_root(ctx, table, on_path, find_function(ctx.symbols, root));
        else
          unknown_roots.push_back(root);
      }
    } else {
      const TreeRoots roots =
          choose_tree_roots(ctx.symbols.func_tree, ctx.options.opt_windows == 1, ctx.scan.proc_list);
      for (const FuncNode* f : roots.named) print_root(ctx, table, on_path, f);
      if (roots.procs_missing) {
        out.put("* * Some or none of the WNDCLASS procdures were found in the vorn'ed * *\n");
        out.put("* * modules. All functions will be output so that none are missed.   * *\n\n");
      } else if (roots.no_main) {
        out.put(" * * * * * No 'main' function found in any of the modules vorn'ed. * * * * *\n\n");
      }
      if (roots.all()) print_all_as_roots(ctx, table, on_path);
    }
  }
  print_rule(ctx, line_width, '-');
  print_section_end(ctx);
  return unknown_roots;
}

}  // namespace vorn
