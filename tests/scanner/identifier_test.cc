// Identifier classification: number tails, member chains, type keywords,
// type names from typedef and tags, the full type table, window procedures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/scan_state.h"
#include "tests/support/scan_fixture.h"

namespace {

using vorn_test::ScanCase;
using vorn_test::ScanFixture;

// Scans short source texts and compares the names, type numbers and lines that come out with
// expected strings. Rows of a table each run on a new fixture, so no type name added by one row
// reaches the next. The tests after them look past the recorded names at what a scan leaves in the
// context: the type table, the reserved words, the pending declaration state and the list of
// captured window procedures. Where a test scans twice on one fixture, the second scan starts from
// what the first one left there.
class Identifiers : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Identifiers, RecordsWhatTheRulesGive) {
  const ScanCase& c = GetParam();
  // The second argument reserves names by pattern. The row with sys.x depends on it: the whole
  // chain matches sys* and is not recorded, so y is the only global.
  ScanFixture s(vorn_test::kBaseWords, "sys*\n");
  vorn_test::expect_scan(s, c);
}

const ScanCase kNames[] = {
    {"number tails are passed over", "count = 0x1F + 10L + 1e5;\n", "count:0@1", ""},
    {"a letter after a dot is no number tail", "x = 1.e5;\n", "e5:0@1 x:0@1", ""},
    {"an underscore stops a number tail", "x = 1_y;\n", "x:0@1 y:0@1", ""},
    {"number tails leave the type alone", "int a = 0x1Fu, b;\n", "a:1@1 b:1@1", ""},
    {"member chains are single names", "p->next = (*p).x + (*p)->x + s.a.b;\n",
     "p->next:9@1 p->x:9@1 p.x:9@1 s.a.b:9@1", ""},
    {"no chain across a blank", "p ->next;\n", "next:0@1 p:0@1", ""},
    {"a name followed by a dot ends in the dot", "s. y;\n", "s.:9@1 y:0@1", ""},
    {"a typed chain keeps the type", "long p->q;\n", "p->q:3@1", ""},
    {"a reserved chain leaves no member length", "sys.x; y;\n", "y:0@1", ""},
    {"cast in an expression sets no type", "x = (char *) buf;\n", "buf:0@1 x:0@1", ""},
    {"sizeof of a type sets no type", "n = sizeof(int) + m;\n", "m:0@1 n:0@1", ""},
    {"the last type keyword wins", "unsigned long x; static char ch; extern int n;\n",
     "ch:2@1 n:1@1 x:3@1", ""},
    {"declarators after the first", "int a = 1, b;\nint v[N], w;\n", "N:0@2 a:1@1 b:1@1 v:1@2 w:1@2", ""},
    {"typedef makes a reserved type name", "typedef unsigned int UINT;\nUINT x;\nUINT;\n", "x:20@2", ""},
    {"a name used before its typedef", "T x;\ntypedef int T;\nT y;\n", "T:0@1 x:0@1 y:20@3", ""},
    {"struct tag gives its type to the declarators",
     "struct node { int v; struct node *next; } head;\nint after;\n",
     "after:1@2 head:20@1 next:20@1 v:1@1", ""},
    {"typedef of an untagged struct", "typedef struct { int x; } POINT;\nPOINT p;\n", "p:20@2 x:1@1", ""},
    {"a tag inside braces is not added",
     "struct a { struct b { int c; } d; } e;\n", "b:9@1 c:1@1 d:20@1 e:0@1", ""},
    {"no tag after union", "union u { int i; } w;\n", "i:1@1 u:15@1 w:0@1", ""},
    {"class takes a tag", "class K { int m; } k;\nK j;\n", "j:20@2 k:20@1 m:1@1", ""},
};
INSTANTIATE_TEST_SUITE_P(Names, Identifiers, ::testing::ValuesIn(kNames));

TEST(TypeNames, AddedNamesGoIntoTheTableAndTheWords) {
  ScanFixture s;
  s.scan("typedef int COUNT;\nstruct node { int v; } n;\n");
  // 20 built-in types plus the typedef name and the struct tag, added in source order at indexes
  // 20 and 21.
  ASSERT_EQ(s.ctx.scan.type_count(), 22);
  EXPECT_EQ(s.ctx.scan.type_table[20], "COUNT");
  EXPECT_EQ(s.ctx.scan.type_table[21], "node");
  EXPECT_TRUE(vorn::check_word(s.ctx.words.word_tree, "COUNT", false));
  EXPECT_TRUE(vorn::check_word(s.ctx.words.word_tree, "node", false));
  // Pending state left over here would leak into the next declaration scanned.
  EXPECT_EQ(s.decl().typedef_pending, 0);
  EXPECT_EQ(s.decl().tag_type, 0);
  EXPECT_EQ(s.decl().cur_type, 0);
}

// A word acts as a type keyword only when reserved. FILE, missing from the
// words here, becomes type name 20; once reserved, the first equal entry of
// the type table (the built-in 7) is the one it selects.
TEST(TypeNames, BuiltInNameOnlyWorksWhenReserved) {
  std::string words(vorn_test::kBaseWords);
  // The five characters are the four letters and the line end, so no empty word is left behind.
  words.erase(words.find("FILE\n"), 5);
  ScanFixture s(words);
  s.scan("FILE *a;\ntypedef int FILE;\nFILE x;\n");
  EXPECT_EQ(s.ctx.scan.type_count(), 21);
  EXPECT_EQ(s.ctx.scan.type_table[20], "FILE");
  EXPECT_EQ(s.globals(), "FILE:0@1 a:0@1 x:7@3");
}

// With 20 built in, the 181st added name finds the table full: it and all
// later ones stay cross-referenced, and a declined tag leaves tag_type alone.
TEST(TypeNames, FullTableDeclinesFurtherNames) {
  std::string text;
  // T0 takes index 20 and T179 index 199, which brings the count to exactly 200.
  for (int i = 0; i < 180; ++i) text += "typedef int T" + std::to_string(i) + ";\n";
  ScanFixture s;
  s.scan(text);
  ASSERT_EQ(s.ctx.scan.type_count(), 200);
  EXPECT_EQ(s.ctx.scan.type_table[199], "T179");

  // Same fixture, so the table is already full, while line numbers start again at 1.
  s.scan(
      "typedef int T180;\n"
      "T180 y;\n"
      "struct S { int m; } s;\n"
      "S t;\n");
  EXPECT_EQ(s.ctx.scan.type_count(), 200);
  EXPECT_EQ(s.ctx.scan.type_table.size(), 200u);
  EXPECT_EQ(s.decl().tag_type, 0);
  EXPECT_FALSE(vorn::check_word(s.ctx.words.word_tree, "T180", false));
  EXPECT_EQ(s.globals(), "S:0@4 T180:0@2 m:1@3 s:0@3 t:0@4 y:0@2");
  // 200 is one past the last index and must give the fallback text; 199 is the last real entry.
  EXPECT_EQ(vorn::type_name(s.ctx.scan, 200), "unknown");
  EXPECT_EQ(vorn::type_name(s.ctx.scan, 199), "T179");
}

struct ProcCase {
  const char* what;
  int windows;
  const char* text;
  std::vector<std::string> procs;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ProcCase. It makes a failing case show its description.
void PrintTo(const ProcCase& c, std::ostream* os) { *os << c.what; }

class WindowProcs : public ::testing::TestWithParam<ProcCase> {};

TEST_P(WindowProcs, CapturesTheAssignedName) {
  const ProcCase& c = GetParam();
  // WNDPROC is reserved so that the cast in "(WNDPROC) MainProc" is passed over and MainProc is
  // the name captured.
  ScanFixture s(vorn_test::kBaseWords, "WNDPROC\n");
  s.ctx.options.opt_windows = c.windows;
  s.scan(c.text);
  EXPECT_EQ(s.ctx.scan.proc_list, c.procs);
}

// Only one dot followed by exactly lpfnWndProc starts a capture: an arrow, a second dot or a
// longer member name does not. Captures are kept in order and repeats are not merged.
const ProcCase kProcs[] = {
    {"plain assignment", 1, "wc.lpfnWndProc = WndProc;\n", {"WndProc"}},
    {"through a reserved cast", 1, "wc.lpfnWndProc = (WNDPROC) MainProc;\n", {"MainProc"}},
    {"inside a body", 1, "f()\n{\n  wc.lpfnWndProc = WndProc;\n}\n", {"WndProc"}},
    {"twice is held twice", 1, "a.lpfnWndProc = P;\nb.lpfnWndProc = P;\n", {"P", "P"}},
    {"arrow member", 1, "p->lpfnWndProc = A;\n", {}},
    {"deeper chain", 1, "a.b.lpfnWndProc = B;\n", {}},
    {"other member", 1, "wc.lpfnWndProcs = C;\n", {}},
    {"without the option", 0, "wc.lpfnWndProc = WndProc;\n", {}},
};
INSTANTIATE_TEST_SUITE_P(Procs, WindowProcs, ::testing::ValuesIn(kProcs));

// The first text ends right after the '='. If the wait for a name lasted into the second scan, X
// would be captured.
TEST(WindowProcs, PendingCaptureEndsWithTheFile) {
  ScanFixture s;
  s.ctx.options.opt_windows = true;
  s.scan("wc.lpfnWndProc =\n");
  s.scan("X;\n");
  EXPECT_TRUE(s.ctx.scan.proc_list.empty());
}

// Capturing comes on top of the normal cross-reference: WndProc is still listed as an untyped
// global, next to the chain it was assigned to.
TEST(WindowProcs, CapturedNameIsStillRecorded) {
  ScanFixture s;
  s.ctx.options.opt_windows = true;
  s.scan("wc.lpfnWndProc = WndProc;\n");
  EXPECT_EQ(s.globals(), "WndProc:0@1 wc.lpfnWndProc:9@1");
}

}  // namespace
