/*
 * Prints one line per function, in the function tree's order, between a titled header and a
 * closing rule. The lines are formatted in chunks that may run on several threads, so the callback
 * writes only to its own Output and digit table and just reads what is shared. A line is built
 * directly in output room when its parts are short, otherwise through puts; both ways must give
 * the same bytes.
 */
#include <cstring>

#include "reports/report_context.h"
#include "reports/line_digits.h"
#include "reports/ordered_chunks.h"
#include "reports/page.h"
#include "reports/sections.h"

namespace vorn {

namespace {

// "{%-12s}" of every module: one copy a line.
struct ModuleColumn : ModuleTexts {
  explicit ModuleColumn(const ModuleTable& modules) : ModuleTexts(modules, "{", "}") {}
};

// A line with a name and type up to these lengths is made in place.
constexpr std::size_t kNameMax = 64;
constexpr std::size_t kTypeMax = 64;

}  // namespace

void print_function_summary(ReportContext& ctx, int line_width) {
  print_section_title(ctx, kTitleSummary, line_width);
  ctx.out.put("    Module       :   Origin   :  Function\n");
  print_rule(ctx, line_width, '-');
  const std::vector<FuncNode*>& funcs = ctx.symbols.func_tree.in_order();
  const ModuleColumn modules(ctx.modules);
  print_in_chunks(ctx, funcs.size(), 2048, [&](std::size_t begin, std::size_t end, Output& out, WorkFile&) {
    // One table a chunk, since make_to changes it as larger origins turn up.
    LineDigits digits;
    for (std::size_t i = begin; i < end; ++i) {
      // The records lie all over memory in name order: asked for ahead.
      if (i + 8 < funcs.size()) __builtin_prefetch(funcs[i + 8]);
      // Reads the node two ahead, which was prefetched six rounds earlier.
      if (i + 2 < funcs.size() && funcs[i + 2]->name.size() > Name::kInline) __builtin_prefetch(funcs[i + 2]->name.data());
      const FuncNode* f = funcs[i];
      const std::size_t m = static_cast<std::size_t>(f->module);
      const std::size_t module_len = modules.at[m + 1] - modules.at[m];
      const std::string_view name = f->name.view();
      const std::string_view type = type_name(ctx.scan, f->type);
      const unsigned origin = static_cast<unsigned>(f->origin);
      const bool shown = f->origin >= 1;
      char* p = nullptr;
      // The limits keep the fixed-size copies inside the room requested; a null room also falls
      // through to the puts below.
      if (module_len <= ModuleColumn::kPad && name.size() <= kNameMax && type.size() <= kTypeMax &&
          (!shown || origin < LineDigits::kMax))
        p = out.room(ModuleColumn::kPad + 32 + kNameMax + kTypeMax + 16);
      if (p != nullptr) {
        // The same line, in fixed copies.
        char* const start = p;
        // Copies kPad bytes whatever the length; p moves by module_len, so the next piece
        // overwrites the surplus.
        std::memcpy(p, modules.text.data() + modules.at[m], ModuleColumn::kPad);
        p += module_len;
        if (shown) {
          if (origin >= digits.limit()) digits.make_to(origin);
          std::memcpy(p, "   :    ", 8);
          digits.put(p + 8, origin);
          // The number keeps five columns, p + 8 to p + 12. The eighth byte copied is the
          // literal's terminating zero at p + 20, overwritten by what follows.
          std::memcpy(p + 13, "   :   ", 8);
          p += 20;
        } else {
          // Also 20 bytes, so the names line up with those after a number.
          std::memcpy(p, "   :   [NONE]   :   ", 20);
          p += 20;
        }
        Output::copy_short(p, name.data(), name.size());
        p += name.size();
        std::memcpy(p, "()  [", 5);
        Output::copy_short(p + 5, type.data(), type.size());
        p += 5 + type.size();
        std::memcpy(p, "]\n", 2);
        out.commit(static_cast<std::size_t>(p + 2 - start));
        continue;
      }
      out.put('{');
      out.put_left(ctx.modules.module_table[m], 12);
      if (shown) {
        out.put("}   :    ");
        out.put_int_left(f->origin, 5);
        out.put("   :   ");
      } else {
        out.put("}   :   [NONE]   :   ");
      }
      out.put(f->name);
      out.put("()  [");
      out.put(type);
      out.put("]\n");
    }
  });
  print_rule(ctx, line_width, '-');
  print_section_end(ctx);
}

}  // namespace vorn
