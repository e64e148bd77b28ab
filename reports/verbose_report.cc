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

// The low n bytes of a number, by n.
constexpr uint64_t kDigitsKept[6] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF};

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

// Line numbers " n", of one to five digits the first no '0', from p on,
// printed at q in six columns, wrapping as print_variables does, until
// anything else comes or q reaches q_end (each number writes at most 32
// bytes from q). Where what comes is the entry's line end, it is read and
// printed too, and true returned.
inline __attribute__((always_inline)) bool copy_short_numbers(const char*& p, const char* stop, char*& q,
                                                              const char* q_end, int line_width, int& column) {
  while (stop - p >= 8 && q < q_end) {
    const uint64_t v = load8(p);
    // A blank, then a digit from '1'.
    if ((v & 0xFF) != ' ' || static_cast<unsigned char>(p[1] - '1') > 8) {
      if ((v & 0xFF) != '\n') return false;
      *q++ = '\n';
      ++p;
      return true;
    }
    const uint64_t nd = non_digits(v) >> 8;
    if (nd == 0) return false;
    const unsigned n = static_cast<unsigned>(__builtin_ctzll(nd)) / 8;
    if (n > 5) return false;
    column += 6;
    if (column > line_width) {
      *q++ = '\n';
      std::memcpy(q, Output::kBlanks, 16);
      q += 10;
      column = 16;
    }
    const uint64_t text = ((v >> 8) & kDigitsKept[n]) | (kOnes * ' ' & ~kDigitsKept[n]);
    std::memcpy(q, &text, 8);
    q += 6;
    p += n + 1;
  }
  return false;
}

// The output taken a kilobyte at a time for the numbers read in place.
constexpr std::size_t kNumbersRoom = 1024;

// The same from the work file's block: true where the entry's line end
// came, which the readers after the numbers need not look at again.
bool put_short_numbers(WorkFile& w, Output& out, int line_width, int& column) {
  if (!kInPlace) return false;
  const std::string_view rest = w.rest_of_block();
  const char* p = rest.data();
  const char* const stop = p + rest.size();
  bool ended = false;
  while (stop - p >= 8) {
    char* const o = out.room(kNumbersRoom);
    if (o == nullptr) break;
    char* q = o;
    char* const o_end = o + kNumbersRoom - 32;
    ended = copy_short_numbers(p, stop, q, o_end, line_width, column);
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
bool put_entries_in_place(const ReportContext& ctx, WorkFile& w, Output& out, int line_width) {
  if (!kInPlace) return false;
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
    int column = 10;
    const char* r = e;
    // An entry cut short here, or too long for the room, is left whole to
    // the readers: what was made of it is not counted.
    if (!copy_short_numbers(r, stop, t, o + kNumbersRoom - 32, line_width, column)) break;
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
  long long callee_module;
  std::string_view name;
  while (w.get() == ' ') {
    std::string_view module_digits;
    if (!head_in_block(w, name, module_digits) && !w.name_and_int_in_block(name, callee_module)) {
      if (!w.read_name(storage) || !w.read_int(callee_module)) break;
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
    if (c == ' ' && put_entries_in_place(ctx, w, out, line_width)) continue;
    if (!print_entry_head(ctx, out, w, name)) break;
    out.put_blanks(10);
    int column = 10;
    bool ended = false;
    for (;;) {
      if (put_short_numbers(w, out, line_width, column)) {
        ended = true;
        break;
      }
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
    if (!ended) out.put('\n');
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
