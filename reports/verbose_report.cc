#include <algorithm>
#include <cstdint>
#include <cstring>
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

// The readers in place below take eight bytes at a time as a number, the
// first byte lowest.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kInPlace = true;
#else
constexpr bool kInPlace = false;
#endif

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The high bit of every byte of v that is no digit.
uint64_t non_digits(uint64_t v) {
  const uint64_t x = v ^ (kOnes * '0');
  return (((x & ~kHighs) + kOnes * (0x80 - 10)) | x) & kHighs;
}

// Where the first white space or control byte of [p, end) is, or end.
const char* name_end(const char* p, const char* end) {
  while (end - p >= 8) {
    const uint64_t v = load8(p);
    const uint64_t low = (v - kOnes * '!') & ~v & kHighs;
    if (low != 0) return p + __builtin_ctzll(low) / 8;
    p += 8;
  }
  while (p < end && static_cast<unsigned char>(*p) > ' ') ++p;
  return p;
}

// An entry's "name number" read in place from the block, where it lies
// there whole as the work file writes it: the name, one blank, the
// number's digits (a sign before them, fewer than eight) and a byte after
// them; its digits in digits. False, and nothing read, otherwise.
inline __attribute__((always_inline)) bool head_in_block(WorkFile& w, std::string_view& name,
                                                         std::string_view& digits) {
  if (!kInPlace) return false;
  const std::string_view rest = w.rest_of_block();
  const char* const p = rest.data();
  const char* const end = p + rest.size();
  const char* q = name_end(p, end);
  if (q == p || end - q < 12 || *q != ' ') return false;
  const char* d = q + 1 + (q[1] == '-');
  const uint64_t nd = non_digits(load8(d));
  if (nd == 0 || (nd & 0xFF) != 0) return false;
  const char* const e = d + __builtin_ctzll(nd) / 8;
  name = std::string_view(p, static_cast<std::size_t>(q - p));
  digits = std::string_view(q + 1, static_cast<std::size_t>(e - (q + 1)));
  w.skip(static_cast<std::size_t>(e - p));
  return true;
}

// The value of the digits head_in_block read.
int number_of(std::string_view digits) {
  const bool negative = digits[0] == '-';
  int v = 0;
  for (std::size_t i = negative; i < digits.size(); ++i) v = v * 10 + (digits[i] - '0');
  return negative ? -v : v;
}

// An entry's line numbers, from p at the blank before one of them (the
// entry's first, or one after it where a copy stopped), printed at q as
// print_variables does: per_line numbers a line, each in six columns,
// on_line of them on the line so far. The work file has each number but
// the last as ' ' and "%-5d" (format_line_cell): its six bytes from the
// digits on, the next one's blank last, are its columns. Stops at the
// entry's line end, which it reads and prints (true), or before a number
// it does not take (of more than five digits, or not with eight bytes
// before stop) or when q reaches q_end (each number writes at most 32
// bytes from q); p and q are then past what was done, at a number's blank.
inline __attribute__((always_inline)) bool copy_line_cells(const char*& p, const char* stop, char*& q,
                                                           const char* q_end, std::size_t per_line,
                                                           std::size_t& on_line) {
  const char* c = p;
  char* o = q;
  bool ended = false;
  while (stop - c >= 8 && o < q_end) {
    const uint64_t v = load8(c);
    if ((v & 0xFF) != ' ') break;
    // The first byte below a blank is the line end, after the last number.
    const uint64_t low = (v - kOnes * ' ') & ~v & kHighs;
    const unsigned at = low != 0 ? static_cast<unsigned>(__builtin_ctzll(low)) / 8 : 8;
    if (at < 7 ? at < 2 || c[at] != '\n' : (v >> 48 & 0xFF) != ' ') break;
    if (on_line == per_line) {
      *o++ = '\n';
      std::memcpy(o, Output::kBlanks, 16);
      o += 10;
      on_line = 0;
    }
    ++on_line;
    if (at < 7) {
      // The last: its digits, then blanks to six columns.
      const uint64_t keep = kLowBytes[at - 1];
      const uint64_t text = (v >> 8 & keep) | (kOnes * ' ' & ~keep);
      std::memcpy(o, &text, 8);
      o[6] = '\n';
      o += 7;
      c += at + 1;
      ended = true;
      break;
    }
    const uint64_t text = v >> 8;
    std::memcpy(o, &text, 8);
    o += 6;
    c += 6;
  }
  p = c;
  q = o;
  return ended;
}

// The numbers of print_variables' lines: after ten columns, what fits in
// the rest of the line.
std::size_t numbers_per_line(int line_width) {
  return line_width >= 16 ? static_cast<std::size_t>(line_width - 10) / 6 : 0;
}

// The output taken a kilobyte at a time for the numbers read in place.
constexpr std::size_t kNumbersRoom = 1024;

// copy_line_cells from the work file's block, for the entry whose head was
// just printed, as far as it goes: true where the entry's line end came.
// on_line is then the numbers on the line printed so far.
bool put_line_cells(WorkFile& w, Output& out, std::size_t per_line, std::size_t& on_line) {
  on_line = 0;
  if (!kInPlace || per_line == 0) return false;
  const std::string_view rest = w.rest_of_block();
  const char* p = rest.data();
  const char* const stop = p + rest.size();
  bool ended = false;
  while (stop - p >= 8) {
    char* const o = out.room(kNumbersRoom);
    if (o == nullptr) break;
    char* q = o;
    char* const o_end = o + kNumbersRoom - 32;
    ended = copy_line_cells(p, stop, q, o_end, per_line, on_line);
    out.commit(static_cast<std::size_t>(q - o));
    if (ended || q < o_end) break;
  }
  w.skip(static_cast<std::size_t>(p - rest.data()));
  return ended;
}

// A variable's entry printed in place with its head and numbers in one
// room of the output is one of names and types up to these lengths.
constexpr std::size_t kEntryNameMax = 64;
constexpr std::size_t kEntryTypeMax = 64;

// Entries of a variables list, from the one whose blank was just read:
// each read and printed at once where it lies whole in the block, up to
// its line end, with its head and short line numbers in one room of the
// output, and the next taken on where its blank follows. Stops before the
// first that is not so (nothing of it read or printed), or after the last
// entry's line end; false where not even the first was printed.
bool put_entries_in_place(const ReportContext& ctx, WorkFile& w, Output& out, std::size_t per_line) {
  if (!kInPlace || per_line == 0) return false;
  const std::string_view rest = w.rest_of_block();
  const char* p = rest.data();
  const char* const stop = p + rest.size();
  const char* done = p;
  for (;;) {
    // The head, as head_in_block reads it.
    const char* const q = name_end(p, stop);
    if (q == p || stop - q < 12 || *q != ' ') break;
    const char* const d = q + 1 + (q[1] == '-');
    const uint64_t nd = non_digits(load8(d));
    if (nd == 0 || (nd & 0xFF) != 0) break;
    const char* const e = d + __builtin_ctzll(nd) / 8;
    const std::size_t name_len = static_cast<std::size_t>(q - p);
    const std::string_view type =
        type_name(ctx.scan, number_of(std::string_view(q + 1, static_cast<std::size_t>(e - (q + 1)))));
    if (name_len > kEntryNameMax || type.size() > kEntryTypeMax) break;
    char* const o = out.room(kNumbersRoom);
    if (o == nullptr) break;
    // "     %s [%s]\n", then the ten blanks before the numbers.
    char* t = o;
    std::memcpy(t, Output::kBlanks, 5);
    Output::copy_short(t + 5, p, name_len);
    t += 5 + name_len;
    std::memcpy(t, " [", 2);
    Output::copy_short(t + 2, type.data(), type.size());
    t += 2 + type.size();
    std::memcpy(t, "]\n", 2);
    std::memcpy(t + 2, Output::kBlanks, 16);
    t += 12;
    const char* r = e;
    std::size_t on_line = 0;
    // An entry cut short here, or too long for the room, is left whole to
    // the readers: what was made of it is not counted.
    if (!copy_line_cells(r, stop, t, o + kNumbersRoom - 32, per_line, on_line)) break;
    out.commit(static_cast<std::size_t>(t - o));
    done = r;
    if (r == stop || *r != ' ') break;
    p = r + 1;
  }
  w.skip(static_cast<std::size_t>(done - rest.data()));
  return done != rest.data();
}

// Every read below also stops at the end of the work file: a record cut
// short ends its listing with what was read.

void print_calls(const ReportContext& ctx, Output& out, WorkFile& w, const FuncNode& f, int line_width,
                 std::string& storage) {
  std::string_view module = ctx.modules.module_table[static_cast<std::size_t>(f.module)];
  out.put("   CALLS:");
  // Every callee's entry begins with "   {%-12s}" of the caller's module:
  // made once, then one fixed copy an entry, with blanks beyond it for the
  // name's padding.
  constexpr std::size_t kHeadMax = 32;
  char head[kHeadMax + 32];
  std::memset(head, ' ', sizeof head);
  const std::size_t head_len = 4 + std::max<std::size_t>(module.size(), 12) + 1;
  const bool fixed = head_len <= kHeadMax;
  if (fixed) {
    std::memcpy(head, "   {", 4);
    std::memcpy(head + 4, module.data(), module.size());
    head[head_len - 1] = '}';
  }
  int count = 0;
  int column = 1000;
  std::string_view name;
  while (w.get() == ' ') {
    if (!w.name_in_block(name)) {
      if (!w.read_name(storage)) break;
      name = storage;
    }
    ++count;
    if (column >= line_width) {
      out.put('\n');
      column = 20;
    }
    column += 40;
    if (fixed && name.size() <= 20) {
      if (char* p = out.room(kHeadMax + 32)) {
        std::memcpy(p, head, kHeadMax);
        p += head_len;
        std::memcpy(p, head + kHeadMax, 24);
        Output::copy_short(p + 20 - name.size(), name.data(), name.size());
        std::memcpy(p + 20, "()", 2);
        out.commit(head_len + 22);
        continue;
      }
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
  }
  if (count == 0) out.put("  [NONE]");
  out.put('\n');
}

// print_entry_head where the entry is not in place in the block.
__attribute__((noinline)) bool print_entry_head_read(const ReportContext& ctx, Output& out, WorkFile& w,
                                                     std::string& storage) {
  std::string_view name;
  long long type;
  if (!w.name_and_int_in_block(name, type)) {
    if (!w.read_name(storage) || !w.read_int(type)) return false;
    name = storage;
  }
  out.put_entry_head(name, type_name(ctx.scan, static_cast<int>(type)));
  return true;
}

// Reads an entry's name and type and prints its line "     %s [%s]".
inline __attribute__((always_inline)) bool print_entry_head(const ReportContext& ctx, Output& out, WorkFile& w,
                                                            std::string& storage) {
  std::string_view name;
  std::string_view digits;
  if (!head_in_block(w, name, digits)) return print_entry_head_read(ctx, out, w, storage);
  out.put_entry_head(name, type_name(ctx.scan, number_of(digits)));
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
  const std::size_t per_line = numbers_per_line(line_width);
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
      // The blank before the first, read here as every other entry's is,
      // so that its head is read in place too.
      const int blank = w.get();
      if (blank >= 0 && blank != ' ') w.unget();
      c = blank;
    }
    if (c == ' ' && put_entries_in_place(ctx, w, out, per_line)) continue;
    if (!print_entry_head(ctx, out, w, name)) break;
    out.put_blanks(10);
    std::size_t on_line;
    if (put_line_cells(w, out, per_line, on_line)) continue;
    // The rest one by one: the entry crosses the block's end, or has a
    // number of more than five digits.
    int column = 10 + 6 * static_cast<int>(on_line);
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

void print_function_block(const ReportContext& ctx, const GroupHeads& heads, Output& out, WorkFile& w,
                          const FuncNode& f, int line_width, std::string& name) {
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
    print_reference_list(out, heads, f.users, line_width, 0);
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
  const GroupHeads heads(ctx.modules);
  print_in_chunks(ctx, funcs.size(), 256, [&](std::size_t begin, std::size_t end, Output& out, WorkFile& w) {
    std::string name;
    for (std::size_t i = begin; i < end; ++i) {
      // The records lie all over memory in name order: asked for ahead.
      if (i + 4 < funcs.size()) __builtin_prefetch(funcs[i + 4]);
      if (i + 1 < funcs.size())
        if (const void* t = funcs[i + 1]->users.tail()) __builtin_prefetch(t);
      const FuncNode& f = *funcs[i];
      if (f.origin >= 1 || ctx.options.opt_no_origin == 1) print_function_block(ctx, heads, out, w, f, line_width, name);
    }
  });
  print_section_end(ctx);
}

}  // namespace vorn
