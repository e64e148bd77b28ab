// The cross-reference sections of the report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/module_texts.h"

namespace vorn {

struct ReportContext;
class RefList;
class Output;
struct ModuleTable;

void print_global_variables(ReportContext& ctx, int line_width);
void print_function_summary(ReportContext& ctx, int line_width);
void print_verbose_functions(ReportContext& ctx, int line_width);

// What the tree options ask of the call tree; the defaults draw the tree
// from main (or WinMain and the window procedures) to every depth.
struct TreeOptions {
  std::vector<std::string> roots;  // start at these functions, in order
  long depth_limit = 0;            // levels listed below a root; 0: no limit
  bool once = false;               // a function's callees at its first place only
};

// What the call tree reads of every function's record, read on a thread of
// its own while the sections before the tree print (kernel/sched: 1.2 ms
// before any of the tree could be written). Started once the function
// tree is sorted; the tree reads it itself where this was not started or
// could not be had.
class CallTreeAhead {
 public:
  CallTreeAhead();
  ~CallTreeAhead();
  CallTreeAhead(const CallTreeAhead&) = delete;
  CallTreeAhead& operator=(const CallTreeAhead&) = delete;
  void start(ReportContext& ctx);

 private:
  friend std::vector<std::string> print_call_tree(ReportContext&, int, const TreeOptions&, CallTreeAhead*);
  struct State;
  std::unique_ptr<State> state_;
};

// Returns the roots asked for that name no function defined in the
// modules read; the tree starts at the others.
std::vector<std::string> print_call_tree(ReportContext& ctx, int line_width, const TreeOptions& options,
                                         CallTreeAhead* ahead = nullptr);

// What begins each module group of a reference list ("\n        {%-12s}  "),
// made once for a section from its module table: one copy a group.
struct GroupHeads : ModuleTexts {
  explicit GroupHeads(const ModuleTable& modules) : ModuleTexts(modules, "\n        {", "}  ") {}
};

// A non-empty reference list, oldest first, in module groups on new lines
// and wrapped at the line width; no line end after the last number.
void print_reference_list(ReportContext& ctx, const RefList& refs, int line_width, int start_column);
void print_reference_list(Output& out, const ModuleTable& modules, const RefList& refs, int line_width,
                          int start_column);
void print_reference_list(Output& out, const GroupHeads& heads, const RefList& refs, int line_width,
                          int start_column);

}  // namespace vorn
