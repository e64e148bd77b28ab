// The report sections printed from a store made by hand: no scan, no run.
#include <gtest/gtest.h>

#include <string>

#include "platform/output.h"
#include "reports/report_context.h"
#include "reports/sections.h"

namespace {

// One run's data, built without scanning: a test fills the store through function() and global(),
// prints one section through report into out, and compares the text taken back. report is declared
// last because its initialiser names the members above it, and members are initialised in the
// order of declaration. Module names, types, symbols and record text go in after report is built,
// so the report has to see these same objects and not earlier copies.
struct HandMadeRun {
  vorn::Output out{-1};
  vorn::SymbolStore store;
  vorn::ModuleTable modules;
  vorn::ScanState scan;
  vorn::WorkFile work;  // never opened: these sections read no records
  vorn::ReportContext report{out, store, modules, scan, work, {}, "<date>", 1, {}};

  HandMadeRun() {
    modules.module_table = {"[unknown]", "main.c", "util.c", "a_module_name_past_the_copy_size.c"};
    // The tests give 20 as the type number of this word, so pushing another type ahead of it would
    // shift the number and break the expected "[count_t]".
    scan.type_table.push_back("count_t");
  }
  // The origin is set on the node by hand because the call that makes the node is not given it. An
  // origin of 0 and one of -1 both print as [NONE].
  vorn::FuncNode* function(const char* name, int type, int module, int origin) {
    vorn::DeclFacts d;
    d.cur_type = type;
    vorn::FuncNode* f = vorn::find_or_make_function(store, d, module, name);
    f->origin = origin;
    return f;
  }
  void global(const char* name, int type, int module, int line) {
    vorn::DeclFacts d;
    d.cur_type = type;
    vorn::note_variable(store, d, module, store.global_tree, name, line, vorn::NoteMode::add);
  }
};

// "<date>" is the text HandMadeRun hands to the report, so the expected page head does not depend
// on the clock.
const std::string kHead = "\n       Vorn C cross ref utility v3.1\n                      Printed on: <date>\n";
// Both rules are 78 characters long, one less than the width of 79 the tests pass to the print
// functions.
const std::string kRule = std::string(78, '=') + "\n";
const std::string kDashes = std::string(78, '-') + "\n";

// A section as the report frames it: built by appending (g++ 12 at -O3
// takes a literal put in front of a temporary for an overlapping copy).
std::string section(std::size_t indent, const char* title, const char* head, const char* lines) {
  std::string s = kHead;
  // The titles are centred on 79 columns, rounded down: the summary's title has 30 characters, (79
  // - 30) / 2 = 24, and the globals' title has 50, which gives 14.
  s.append(indent, ' ');
  s += title;
  s += '\n';
  s += kRule;
  s += head;
  s += lines;
  s += kDashes;
  s += "\f\n";
  return s;
}

// The functions are made out of name order, so the order expected below has to come from the
// printing. An origin is padded to five columns with three blanks behind it, so 123456 pushes its
// colon one column right. A module name is padded to 12 and a longer one is printed whole.
TEST(Sections, FunctionSummaryInNameOrderWithOriginOrNone) {
  HandMadeRun run;
  run.function("main", vorn::kTypeInt, 1, 12);
  run.function("helper", 20, 2, 3);
  run.function("printf", vorn::kTypeInt, 1, -1);
  run.function("a_very_long_module_name_fn", vorn::kTypeChar, 2, 0);
  run.function("far", vorn::kTypeInt, 3, 123456);
  vorn::print_function_summary(run.report, 79);
  const std::string head = "    Module       :   Origin   :  Function\n" + kDashes;
  EXPECT_EQ(run.out.take_text(), section(24, "F U N C T I O N  S U M M A R Y", head.c_str(),
                                         "{util.c      }   :   [NONE]   :   a_very_long_module_name_fn()  [char]\n"
                                         "{a_module_name_past_the_copy_size.c}   :    123456   :   far()  [int]\n"
                                         "{util.c      }   :    3       :   helper()  [count_t]\n"
                                         "{main.c      }   :    12      :   main()  [int]\n"
                                         "{main.c      }   :   [NONE]   :   printf()  [int]\n"));
}

// "limit" is noted last and printed first. References are grouped by module under one heading per
// name, and each number takes six columns.
TEST(Sections, GlobalsWithTheirReferencesByModule) {
  HandMadeRun run;
  run.global("total", vorn::kTypeInt, 1, 4);
  run.global("total", vorn::kTypeInt, 1, 9);
  run.global("total", vorn::kTypeInt, 2, 2);
  run.global("limit", 20, 2, 1);
  vorn::print_global_variables(run.report, 79);
  EXPECT_EQ(run.out.take_text(), section(14, "G L O B A L  V A R I A B L E S / C O N S T A N T S", "",
                                         "     limit [count_t]     \n"
                                         "        {util.c      }  1     \n"
                                         "     total [int]     \n"
                                         "        {main.c      }  4     9     \n"
                                         "        {util.c      }  2     \n"));
}

// A function's detail record is read in place where it lies whole in the
// block, by the work file's readers otherwise: callees, numbers that fit
// six columns and ones that do not, a wrap at the width, and an entry the
// end of the file cuts short all print as the record says.
TEST(Sections, VerboseListingsFromTheRecord) {
  HandMadeRun run;
  ASSERT_TRUE(run.work.open_in_memory());
  vorn::FuncNode* f = run.function("f", 20, 1, 3);
  // Taken before the put below, as it has to mark where the record begins and not where it ends.
  f->record_pos = run.work.position();
  // The first line holds the callees. No parameter precedes the tab; the locals follow it, one a
  // line, each with its name, type number and lines. The globals come after the \v, and the last
  // entry has no newline because the file ends there.
  run.work.put(
      " g a_callee_name_longer_than_20 h\n"
      "\t y 20 5     123456 0     7     99999\n"
      " w 20 1     2     3     4     5     6     7     8     9     10    11    12\n"
      " a_local_whose_name_is_longer_than_the_copies_of_an_entry_in_place_take 20 8\n"
      "\v g 20 3     4");
  vorn::print_verbose_functions(run.report, 79);
  // A callee's name is set right in 20 columns, and a longer one keeps 17 characters and gets
  // three dots. The numbers of "w" start at column 10 and take six each: eleven reach 10 + 66 =
  // 76, a twelfth would reach 82, past 79, so it wraps.
  const std::string lines = "f()  [count_t] : {main.c} : 3\n" + kRule + "   USERS:  [NONE]\n" + kDashes +
                            "   CALLS:\n"
                            "   {main.c      }                   g()   {main.c      }a_callee_name_lon...()\n"
                            "   {main.c      }                   h()\n" +
                            kDashes + "   INPUT PARAMETERS:\n     [NONE]\n" + kDashes +
                            "   LOCAL VARIABLES:\n"
                            "     y [count_t]\n"
                            "          5     123456 0     7     99999 \n"
                            "     w [count_t]\n"
                            "          1     2     3     4     5     6     7     8     9     10    11    \n"
                            "          12    \n"
                            "     a_local_whose_name_is_longer_than_the_copies_of_an_entry_in_place_take [count_t]\n"
                            "          8     \n" +
                            kDashes +
                            "   GLOBAL VARIABLES:\n"
                            "     g [count_t]\n"
                            "          3     4     \n";
  // section() does not fit here, as this listing closes with the '=' rule and not with dashes. The
  // title has 17 characters, so its indent is (79 - 17) / 2 = 31.
  EXPECT_EQ(run.out.take_text(), kHead + std::string(31, ' ') + "F U N C T I O N S\n" + kRule + lines + kRule + "\f\n");
}

}  // namespace
