/*
 * Turns the run's findings into data scripts, each one a single vorn.put(kind, key, value) call.
 * make_site_tables comes first and gives the two name orders; find_calls then reads the work
 * file's records to fill the call and use tables, which the detail writers look up. Two numberings
 * meet here: the insertion index in a symbol table, which keys has_calls, caller_begin and
 * user_begin, and the place in name order, which callers and users hold and which decides a name's
 * chunk.
 */
#include "site/site_data.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "site/escape.h"
#include "symbols/tree_roots.h"
#include "symbols/work_file.h"

namespace vorn {

namespace {

// A reference list as module groups, oldest first, a new group wherever
// the module changes, as the report groups them: [m,[l,...],m,[l,...]].
void put_refs(Output& out, const RefList& refs) {
  // References (1,10), (1,12), (2,5) as (module, line) give [1,[10,12],2,[5]]; an empty list gives
  // [].
  out.put('[');
  bool grouped = false;
  bool first_line = true;
  int32_t module = 0;
  for (const Ref& r : refs) {
    // grouped, and not a special module number, marks the first reference, so a first group for
    // module 0 is opened too.
    if (!grouped || r.module != module) {
      if (grouped) out.put("],");
      out.put_int(r.module);
      out.put(",[");
      module = r.module;
      grouped = true;
      first_line = true;
    }
    if (!first_line) out.put(',');
    out.put_int(r.line);
    first_line = false;
  }
  if (grouped) out.put(']');
  out.put(']');
}

// Leaves the call open, as in vorn.put("fd",3, so the value must follow and then put_end. kind
// goes out unescaped and has to be a plain word.
void put_begin(Output& out, const char* kind, std::size_t key) {
  out.put("vorn.put(\"");
  out.put(kind);
  out.put("\",");
  out.put_int(static_cast<long long>(key));
  out.put(',');
}

void put_end(Output& out) { out.put(");\n"); }

// Writes the first name of each chunk: 600 names at 256 give those at places 0, 256 and 512. size
// must not be 0, or the loop would not move on.
template <class Node>
void put_first_names(Output& out, const std::vector<Node*>& nodes, std::size_t size) {
  out.put('[');
  for (std::size_t i = 0; i < nodes.size(); i += size) {
    if (i != 0) out.put(',');
    put_js_string(out, nodes[i]->name);
  }
  out.put(']');
}

// How a callee shows in the tree: 0 not at all (no record of the name, or
// only prototyped), 1 without callees below it, 2 with callees to expand.
int tree_flag(const SiteInput& in, const SiteTables& t, std::string_view name, int32_t& module) {
  const std::size_t i = in.functions.find_index(name, hash_name(name));
  module = 0;
  if (i == FuncTable::kAbsent) return 0;
  const FuncNode& f = in.functions.at(i);
  if (f.origin == -1) return 0;
  if (f.origin >= 1) module = f.module;
  // has_calls is filled by find_calls, which must have run before; i is the insertion index it is
  // keyed by.
  return f.record_pos != -1 && t.has_calls[i] != 0 ? 2 : 1;
}

// Reads the entries of one part of a record ("name type [lines]"), as the
// verbose report reads them, and writes them as name,type[,[lines]].
// Returns false at the end of the file.
bool put_entry(Output& out, WorkFile& w, std::string& name, bool with_lines) {
  // Both values are read before either is written, so an entry cut short leaves no half of itself
  // in the output.
  long long type;
  if (!w.read_name(name) || !w.read_int(type)) return false;
  put_js_string(out, name);
  out.put(',');
  out.put_int(type);
  if (with_lines) {
    out.put(",[");
    long long line;
    bool first = true;
    // The get that meets something other than a space has taken that byte too, so the caller goes
    // on with the one after it.
    while (w.get() == ' ' && w.read_int(line)) {
      if (!first) out.put(',');
      out.put_int(line);
      first = false;
    }
    out.put(']');
  }
  return true;
}

// The record at f.record_pos: ,calls,params,locals,globals.
void put_record(Output& out, const SiteInput& in, const SiteTables& t, const FuncNode& f, WorkFile& w,
                std::string& name) {
  w.seek(f.record_pos);
  out.put(",[");
  bool first = true;
  while (w.get() == ' ' && w.read_name(name)) {
    if (!first) out.put(',');
    first = false;
    int32_t shown = 0;
    const int flag = tree_flag(in, t, name, shown);
    put_js_string(out, name);
    out.put(',');
    out.put_int(shown);
    out.put(',');
    out.put_int(flag);
  }
  out.put("],[");
  first = true;
  for (int c = w.get(); c >= 0 && c != '\n'; c = w.get()) {
    if (c == '\t') break;
    if (!first) out.put(',');
    first = false;
    if (!put_entry(out, w, name, false)) break;
  }
  out.put("],[");
  first = true;
  bool globals = false;
  for (int c = w.get(); c >= 0 && c != '\n'; c = w.get()) {
    if (c == '\t') continue;
    // The vertical tab stands where other entries have their leading byte, so after the lists are
    // switched this same pass reads the first global.
    if (c == '\v') {
      // The global uses follow.
      out.put("],[");
      globals = true;
      first = true;
    }
    if (!first) out.put(',');
    first = false;
    if (!put_entry(out, w, name, true)) break;
  }
  // Without a vertical tab the globals are still written, as an empty list, so the row of a
  // function with a record keeps its ten elements.
  out.put(globals ? "]" : "],[]");
}

}  // namespace

namespace {

using Edge = std::pair<uint32_t, uint32_t>;  // (what is called or used, place of the function)

// The edges of the records at[begin, end), read through a reader of its own.
void read_edges(const SiteInput& in, SiteTables& t, const std::vector<std::pair<int64_t, uint32_t>>& at,
                const std::vector<uint32_t>& place, std::size_t begin, std::size_t end, std::vector<Edge>& calls,
                std::vector<Edge>& uses) {
  WorkFile w;
  w.read_from(in.work_file, 4);
  std::string name;
  long long number;
  for (std::size_t k = begin; k < end; ++k) {
    const uint32_t i = at[k].second;
    w.seek(at[k].first);
    while (w.get() == ' ' && w.read_name(name)) {
      // Set before the lookup, so a call to a name without an entry counts here though it makes no
      // edge. Threads write without a lock: each record is in one part only, and uint8_t elements
      // are separate bytes, unlike the packed bits of vector<bool>.
      t.has_calls[i] = 1;
      const std::size_t callee = in.functions.find_index(name, hash_name(name));
      if (callee != FuncTable::kAbsent) calls.emplace_back(static_cast<uint32_t>(callee), place[i]);
    }
    // Parameters: a tab alone, or entries up to a line feed.
    for (int c = w.get(); c >= 0 && c != '\n' && c != '\t'; c = w.get())
      if (!w.read_name(name) || !w.read_int(number)) break;
    // Locals, then the global uses after a vertical tab.
    bool globals = false;
    // put_record walks the same layout, so a change to the record format has to be made in both.
    for (int c = w.get(); c >= 0 && c != '\n'; c = w.get()) {
      if (c == '\t') continue;
      if (c == '\v') globals = true;
      if (!w.read_name(name) || !w.read_int(number)) break;
      if (globals) {
        const std::size_t g = in.globals.find_index(name, hash_name(name));
        if (g != VarTable::kAbsent) uses.emplace_back(static_cast<uint32_t>(g), place[i]);
      }
      // The line numbers are read only to get past them and past the byte that ends the entry; the
      // condition does all the work.
      while (w.get() == ' ' && w.read_int(number)) {
      }
    }
  }
}

// Sorted edges as lists by their first member: list[begin[i] .. begin[i + 1]).
void make_lists(std::vector<Edge>& edges, std::size_t n, std::vector<uint32_t>& begin, std::vector<uint32_t>& list) {
  // unique drops only equal neighbours, so the sort has to come first. A function that calls
  // another five times then counts once among its callers.
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  // Counts go one slot ahead and are then summed up, which needs every first member below n. With
  // n = 3 and edges (0,5), (2,1), (2,3) the counts are 0,1,0,2 and the sums 0,1,1,3; list is
  // 5,1,3, and item 1 has the empty range from 1 to 1.
  begin.assign(n + 1, 0);
  for (const Edge& e : edges) ++begin[e.first + 1];
  for (std::size_t i = 0; i < n; ++i) begin[i + 1] += begin[i];
  list.resize(edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k) list[k] = edges[k].second;
}

}  // namespace

// Only the two name orders are filled in; the other five members stay empty until find_calls, so
// put_function_details and put_global_details must not run before it.
SiteTables make_site_tables(const SiteInput& in) {
  return SiteTables{in.functions.in_order(in.threads), in.globals.in_order(in.threads), {}, {}, {}, {}, {}};
}

void find_calls(const SiteInput& in, SiteTables& t) {
  const std::size_t n = in.functions.size();
  t.has_calls.assign(n, 0);
  // The place in name order of each function, by insertion index.
  std::vector<uint32_t> place(n, 0);
  for (std::size_t p = 0; p < t.functions.size(); ++p) {
    const FuncNode* f = t.functions[p];
    place[in.functions.find_index(f->name, hash_name(f->name))] = static_cast<uint32_t>(p);
  }
  std::vector<std::pair<int64_t, uint32_t>> at;
  for (std::size_t i = 0; i < n; ++i)
    if (in.functions.at(i).record_pos != -1) at.emplace_back(in.functions.at(i).record_pos, static_cast<uint32_t>(i));
  std::sort(at.begin(), at.end());

  // Parts of the file side by side; the lists are sorted after, so they are
  // the same however the parts fell.
  std::size_t parts = in.threads < 1 ? 1 : static_cast<std::size_t>(in.threads);
  while (parts > 1 && at.size() / parts < 1024) --parts;
  // When there is more than one part, each has 1024 records or more: 5000 records on 8 threads
  // make 4 parts of 1250, since 5 would have 1000 each. Each part fills lists of its own, so no
  // lock is needed.
  std::vector<std::vector<Edge>> calls(parts), uses(parts);
  std::vector<std::thread> threads;
  std::size_t inline_from = parts;
  auto part = [&](std::size_t p) {
    // One part's end is computed as the next one's begin, so rounding loses nothing: 5000 records
    // in 3 parts split at 1666 and 3333.
    read_edges(in, t, at, place, at.size() * p / parts, at.size() * (p + 1) / parts, calls[p], uses[p]);
  };
  for (std::size_t p = 1; p < parts; ++p) {
    try {
      threads.emplace_back(part, p);
    } catch (const std::system_error&) {
      // A refused thread costs only time: this part and the ones after it run on the calling
      // thread below.
      inline_from = p;
      break;
    }
  }
  part(0);
  for (std::size_t p = inline_from; p < parts; ++p) part(p);
  for (std::thread& th : threads) th.join();
  for (std::size_t p = 1; p < parts; ++p) {
    calls[0].insert(calls[0].end(), calls[p].begin(), calls[p].end());
    uses[0].insert(uses[0].end(), uses[p].begin(), uses[p].end());
    std::vector<Edge>().swap(calls[p]);
    std::vector<Edge>().swap(uses[p]);
  }
  make_lists(calls[0], n, t.caller_begin, t.callers);
  make_lists(uses[0], in.globals.size(), t.user_begin, t.users);
}

void put_modules_data(Output& out, const SiteInput& in) {
  // A module number that no opened file carries keeps nullptr and is written as an empty string,
  // so names and paths stay in step.
  std::vector<const std::string*> paths(in.module_names.size(), nullptr);
  // The cast makes a negative module a huge number, so the one comparison shuts out both ends.
  for (const ListedFile& f : in.listing)
    if (f.kind != ListedFile::Kind::unopened && static_cast<std::size_t>(f.module) < paths.size())
      paths[static_cast<std::size_t>(f.module)] = &f.path;
  put_begin(out, "modules", 0);
  out.put("{\"names\":[");
  for (std::size_t m = 0; m < in.module_names.size(); ++m) {
    if (m != 0) out.put(',');
    put_js_string(out, in.module_names[m]);
  }
  out.put("],\n\"paths\":[");
  for (std::size_t m = 0; m < paths.size(); ++m) {
    if (m != 0) out.put(',');
    put_js_string(out, paths[m] != nullptr ? std::string_view(*paths[m]) : std::string_view());
  }
  // Kinds: 0 a module, 1 a header it followed, 2 a header that did not open.
  out.put("],\n\"listing\":[");
  bool first = true;
  for (const ListedFile& f : in.listing) {
    if (!first) out.put(',');
    first = false;
    out.put('[');
    // The enum's own value is written, so the order of ListedFile::Kind is part of the data
    // format.
    out.put_int(static_cast<int>(f.kind));
    out.put(',');
    out.put_int(f.module);
    out.put(',');
    out.put_int(f.depth);
    out.put(',');
    put_js_string(out, f.name);
    out.put(']');
  }
  out.put("],\n\"types\":[");
  for (int i = 0; i < in.type_count && static_cast<std::size_t>(i) < in.type_names.size(); ++i) {
    if (i != 0) out.put(',');
    put_js_string(out, in.type_names[static_cast<std::size_t>(i)]);
  }
  out.put("]}");
  put_end(out);
}

void put_names_data(Output& out, const SiteTables& t) {
  put_begin(out, "names", 0);
  out.put("{\"functions\":");
  out.put_int(static_cast<long long>(t.functions.size()));
  out.put(",\"globals\":");
  out.put_int(static_cast<long long>(t.globals.size()));
  out.put(",\"functionChunk\":");
  out.put_int(kFunctionChunk);
  out.put(",\"globalChunk\":");
  out.put_int(kGlobalChunk);
  out.put(",\"listChunk\":");
  out.put_int(kListChunk);
  out.put(",\n\"functionFirst\":");
  put_first_names(out, t.functions, kFunctionChunk);
  out.put(",\n\"globalFirst\":");
  put_first_names(out, t.globals, kGlobalChunk);
  out.put('}');
  put_end(out);
}

void put_tree_data(Output& out, const SiteInput& in) {
  // The roots the report starts from; "all": every function is a root too,
  // after those named, in name order.
  std::vector<std::string_view> roots;
  std::vector<std::string_view> messages;
  bool all = false;
  if (in.functions.empty()) {
    messages.push_back("No functions found in any of the modules vorn'ed.");
  } else {
    const TreeRoots chosen = choose_tree_roots(in.functions, in.windows, in.window_procs);
    for (const FuncNode* f : chosen.named) roots.push_back(f->name);
    // procs_missing is asked first, so when both hold the missing main is not mentioned.
    if (chosen.procs_missing) {
      messages.push_back("Some or none of the WNDCLASS procdures were found in the vorn'ed modules.");
      messages.push_back("All functions will be output so that none are missed.");
    } else if (chosen.no_main) {
      messages.push_back("No 'main' function found in any of the modules vorn'ed.");
    }
    all = chosen.all();
  }
  put_begin(out, "tree", 0);
  out.put("{\"roots\":[");
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (i != 0) out.put(',');
    put_js_string(out, roots[i]);
  }
  out.put("],\"messages\":[");
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i != 0) out.put(',');
    put_js_string(out, messages[i]);
  }
  out.put("],\"all\":");
  out.put(all ? "true" : "false");
  out.put('}');
  put_end(out);
}

// Rows are [name, module, origin, type]. The last chunk is cut at the end of the names: of 5000
// functions chunk 1 has places 4096 to 4999.
void put_function_list(Output& out, const SiteInput&, const SiteTables& t, std::size_t chunk) {
  put_begin(out, "fl", chunk);
  out.put('[');
  const std::size_t end = std::min(t.functions.size(), (chunk + 1) * kListChunk);
  for (std::size_t i = chunk * kListChunk; i < end; ++i) {
    const FuncNode& f = *t.functions[i];
    if (i != chunk * kListChunk) out.put(",\n");
    out.put('[');
    put_js_string(out, f.name);
    out.put(',');
    out.put_int(f.module);
    out.put(',');
    out.put_int(f.origin);
    out.put(',');
    out.put_int(f.type);
    out.put(']');
  }
  out.put(']');
  put_end(out);
}

void put_global_list(Output& out, const SiteInput&, const SiteTables& t, std::size_t chunk) {
  put_begin(out, "gl", chunk);
  out.put('[');
  const std::size_t end = std::min(t.globals.size(), (chunk + 1) * kListChunk);
  for (std::size_t i = chunk * kListChunk; i < end; ++i) {
    const VarNode& g = *t.globals[i];
    if (i != chunk * kListChunk) out.put(",\n");
    out.put('[');
    put_js_string(out, g.name);
    out.put(',');
    out.put_int(g.type);
    out.put(',');
    out.put_int(static_cast<long long>(g.refs.size()));
    out.put(']');
  }
  out.put(']');
  put_end(out);
}

void put_function_details(Output& out, const SiteInput& in, const SiteTables& t, std::size_t chunk,
                          WorkFile& reader) {
  put_begin(out, "fd", chunk);
  out.put('[');
  std::string name;
  const std::size_t end = std::min(t.functions.size(), (chunk + 1) * kFunctionChunk);
  for (std::size_t i = chunk * kFunctionChunk; i < end; ++i) {
    const FuncNode& f = *t.functions[i];
    if (i != chunk * kFunctionChunk) out.put(",\n");
    // [name, type, module, origin, users, callers, calls, params, locals,
    // globals]; a function without record has none of the last four.
    out.put('[');
    put_js_string(out, f.name);
    out.put(',');
    out.put_int(f.type);
    out.put(',');
    out.put_int(f.module);
    out.put(',');
    out.put_int(f.origin);
    out.put(',');
    put_refs(out, f.users);
    out.put(",[");
    // i is a place in name order but caller_begin goes by insertion index, so the name is looked
    // up again; it comes from the same table and is found.
    const std::size_t self = in.functions.find_index(f.name, hash_name(f.name));
    for (uint32_t k = t.caller_begin[self]; k < t.caller_begin[self + 1]; ++k) {
      if (k != t.caller_begin[self]) out.put(',');
      put_js_string(out, t.functions[t.callers[k]]->name);
    }
    out.put(']');
    if (f.record_pos != -1) put_record(out, in, t, f, reader, name);
    out.put(']');
  }
  out.put(']');
  put_end(out);
}

void put_global_details(Output& out, const SiteInput& in, const SiteTables& t, std::size_t chunk) {
  put_begin(out, "gd", chunk);
  out.put('[');
  const std::size_t end = std::min(t.globals.size(), (chunk + 1) * kGlobalChunk);
  for (std::size_t i = chunk * kGlobalChunk; i < end; ++i) {
    const VarNode& g = *t.globals[i];
    if (i != chunk * kGlobalChunk) out.put(",\n");
    out.put('[');
    put_js_string(out, g.name);
    out.put(',');
    out.put_int(g.type);
    out.put(',');
    put_refs(out, g.refs);
    // [name, type, refs, the functions that use it]
    out.put(",[");
    // Two tables are in play: self is an index among the globals, while users holds places among
    // the functions.
    const std::size_t self = in.globals.find_index(g.name, hash_name(g.name));
    for (uint32_t k = t.user_begin[self]; k < t.user_begin[self + 1]; ++k) {
      if (k != t.user_begin[self]) out.put(',');
      put_js_string(out, t.functions[t.users[k]]->name);
    }
    out.put("]]");
  }
  out.put(']');
  put_end(out);
}

}  // namespace vorn
