#include <string>

#include "reports/report_context.h"
#include "reports/ordered_chunks.h"
#include "reports/line_number.h"
#include "reports/page.h"
#include "reports/sections.h"

namespace vorn {

namespace {

// Format pairs considered: those that begin below this position.
constexpr std::size_t kFormatLimit = 80;

// Every read below also stops at the end of the work file: a record cut
// short ends its listing with what was read.

void print_calls(const ReportContext& ctx, Output& out, WorkFile& w, const FuncNode& f, int line_width,
                 std::string& storage) {
  std::string_view module = ctx.modules.module_table[static_cast<std::size_t>(f.module)];
  out.put("   CALLS:");
  int count = 0;
  int column = 1000;
  long long callee_module;
  std::string_view name;
  while (w.get() == ' ') {
    if (!w.name_and_int_in_block(name, callee_module)) {
      if (!w.read_name(storage) || !w.read_int(callee_module)) break;
      name = storage;
    }
    ++count;
    if (column >= line_width) {
      out.put('\n');
      column = 20;
    }
    out.put("   {");
    out.put_left(module, 12);
    out.put('}');
    if (name.size() <= 20) {
      out.put_right(name, 20);
      out.put("()");
    } else {
      out.put(name.substr(0, 17));
      out.put("...()");
    }
    column += 40;
  }
  if (count == 0) out.put("  [NONE]");
  out.put('\n');
}

// Reads an entry's name and type and prints its line "     %s [%s]".
bool print_entry_head(const ReportContext& ctx, Output& out, WorkFile& w, std::string& storage) {
  long long type;
  std::string_view name;
  if (!w.name_and_int_in_block(name, type)) {
    if (!w.read_name(storage) || !w.read_int(type)) return false;
    name = storage;
  }
  out.put_entry_head(name, type_name(ctx.scan, static_cast<int>(type)));
  return true;
}

void print_parameters(const ReportContext& ctx, Output& out, WorkFile& w, std::string& name) {
  out.put("   INPUT PARAMETERS:\n");
  for (int c = w.get(); c >= 0 && c != '\n'; c = w.get()) {
    if (c == '\t') {
      out.put("     [NONE]\n");
      break;
    }
    if (!print_entry_head(ctx, out, w, name)) break;
  }
}

void print_variables(const ReportContext& ctx, Output& out, WorkFile& w, int line_width, std::string& name) {
  out.put("   LOCAL VARIABLES:\n");
  long long line;
  for (int c = w.get(); c >= 0 && c != '\n'; c = w.get()) {
    if (c == '\t') {
      out.put("     [NONE]\n");
      continue;
    }
    if (c == '\v') {
      // The global uses follow; there is no such part when there are none.
      print_rule(out, line_width, '-');
      out.put("   GLOBAL VARIABLES:\n");
    }
    if (!print_entry_head(ctx, out, w, name)) break;
    out.put_blanks(10);
    int column = 10;
    for (;;) {
      std::string_view digits;
      if (w.short_number_in_block(digits)) {
        // Most line numbers: their digits as the work file has them.
        column += 6;
        if (column > line_width) {
          out.put('\n');
          out.put_blanks(10);
          column = 16;
        }
        out.put_left_short(digits, 6);
        continue;
      }
      if (w.get() != ' ' || !w.read_int(line)) break;
      int width = line_number_width(line);
      column += width;
      if (column > line_width) {
        out.put('\n');
        out.put_blanks(10);
        column = 10 + width;
      }
      out.put_int_left(line, static_cast<std::size_t>(width));
    }
    out.put('\n');
  }
}

void print_format_string(const ReportContext& ctx, Output& out) {
  const std::string& f = ctx.options.format_string;
  // The first character of a pair stands for the backslash the user typed.
  for (std::size_t i = 0; i < f.size() && i < kFormatLimit; i += 2) {
    if (i + 1 >= f.size()) break;
    if (f[i + 1] == 'n')
      out.put(" \n");
    else if (f[i + 1] == 'f')
      out.put("\f\n");
  }
}

void print_function_block(const ReportContext& ctx, Output& out, WorkFile& w, const FuncNode& f, int line_width,
                          std::string& name) {
  out.put(f.name);
  out.put("()  [");
  out.put(type_name(ctx.scan, f.type));
  out.put("] : {");
  out.put(ctx.modules.module_table[static_cast<std::size_t>(f.module)]);
  out.put("} : ");
  out.put_int(f.origin);
  out.put('\n');
  print_rule(out, line_width, '=');
  out.put("   USERS:");
  if (f.users.empty())
    out.put("  [NONE]");
  else
    print_reference_list(out, ctx.modules, f.users, line_width, 0);
  out.put('\n');
  if (f.record_pos != -1) {
    w.seek(f.record_pos);
    print_rule(out, line_width, '-');
    print_calls(ctx, out, w, f, line_width, name);
    print_rule(out, line_width, '-');
    print_parameters(ctx, out, w, name);
    print_rule(out, line_width, '-');
    print_variables(ctx, out, w, line_width, name);
  }
  print_format_string(ctx, out);
  print_rule(out, line_width, '=');
}

}  // namespace

void print_verbose_functions(ReportContext& ctx, int line_width) {
  print_section_title(ctx, kTitleFunctions, line_width);
  const std::vector<FuncNode*>& funcs = ctx.symbols.func_tree.in_order();
  print_in_chunks(ctx, funcs.size(), 256, [&](std::size_t begin, std::size_t end, Output& out, WorkFile& w) {
    std::string name;
    for (std::size_t i = begin; i < end; ++i) {
      // The records lie all over memory in name order: asked for ahead.
      if (i + 4 < funcs.size()) __builtin_prefetch(funcs[i + 4]);
      if (i + 1 < funcs.size())
        if (const void* t = funcs[i + 1]->users.tail()) __builtin_prefetch(t);
      const FuncNode& f = *funcs[i];
      if (f.origin >= 1 || ctx.options.opt_no_origin == 1) print_function_block(ctx, out, w, f, line_width, name);
    }
  });
  print_section_end(ctx);
}

}  // namespace vorn
