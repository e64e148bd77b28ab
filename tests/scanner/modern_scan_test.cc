// The scanner with --modern: definitions decided by what follows the
// parameter list, comments and literals as a compiler's lexer has them,
// conditionals, extern "C" blocks and typedef declarators.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/scan_fixture.h"

namespace {

using vorn_test::ScanCase;
using vorn_test::ScanFixture;

class Modern : public ::testing::TestWithParam<ScanCase> {};

// Each row gets its own fixture, so a type one text adds can't change how the next is read.
TEST_P(Modern, RecordsWhatTodaysCGives) {
  const ScanCase& c = GetParam();
  ScanFixture s;
  s.ctx.options.modern = true;
  vorn_test::expect_scan(s, c);
}

const ScanCase kDefinitions[] = {
    {"brace on the header line", "int f(int a) {\n  g(a);\n}\n", "", "f:1:1@ g:1:0@2"},
    {"brace after comments and blank lines", "int f(void)\n/* c */\n\n// d\n{\n}\n", "", "f:1:1@"},
    {"brace right after a comment", "int f(void)/* c */{\n}\n", "", "f:1:1@"},
    {"attribute before the brace", "static int f(void) __attribute__((cold)) {\n}\n", "", "f:1:1@"},
    {"attribute before the semicolon", "int f(const char *s, ...) __attribute__((format(printf, 1, 2)));\nint x;\n",
     "x:1@2", "f:1:-1@1"},
    {"K&R declaration list", "int main(argc, argv)\nint argc;\nchar **argv;\n{\n}\n", "", "main:1:1@"},
    {"macro attribute before the name", "static void ATTR_FORMAT(3,0)\nreport(int a, ...)\n{\n}\n", "",
     "report:11:2@"},
    {"function pointer parameter", "void f(int (*cb)(int x), void *p) {\n}\n", "", "f:11:1@"},
    {"prototype with a function pointer parameter", "void set(void (*h)(int));\nint x;\n", "x:1@2", "set:11:-1@1"},
    {"')' in a comment in the list", "int f(int a /* (x) */, int b)\n{\n}\n", "", "f:1:1@"},
    {"prototype over lines with a comment", "int f(int a, /* ) */\n      int b);\nint x;\n", "x:1@3", "f:1:-1@1"},
    {"call inside a body is never a definition", "int f(void) {\n  if( g(x)\n      && y)\n  {\n  }\n}\n",
     "x:0@2 y:0@3",
     "f:1:1@ g:1:0@2"},
    {"function that returns a function pointer", "static void (*pick(int k))(void) {\n  return 0;\n}\n", "",
     "pick:11:1@"},
    {"name made by a macro", "double FN(Cost)(const int* h) {\n  return g(h);\n}\n", "", "FN:6:1@ g:1:0@2"},
    {"name alone on its line", "static void\nparse\n(int c) {\n}\n", "", "parse:11:2@"},
    {"macro invocation without a semicolon", "DECLARE(x)\nint y;\n", "DECLARE:0@1 x:0@1 y:1@2", ""},
    {"unmatched '(' does not end the scan", "int a = f(1;\nint c;\n", "a:1@1 c:0@2 f:0@1", ""},
};
// GoogleTest numbers the rows from 0 in the test names, so a row put in the middle renames those
// after it.
INSTANTIATE_TEST_SUITE_P(Definitions, Modern, ::testing::ValuesIn(kDefinitions));

const ScanCase kLexer[] = {
    {"'//' inside a string", "const char *u = \"http://x\";\nint f(void) {\n}\n", "const:0@1 u:2@1", "f:1:2@"},
    {"'//' inside a block comment", "/* see http://x */\nint f(void) {\n}\n", "", "f:1:2@"},
    {"'\"' inside a block comment", "/* say \"hi */\nint f(void) {\n}\n", "", "f:1:2@"},
    {"line comment continued", "// a \\\nint g(void) {\nint f(void) {\n}\n", "", "f:1:3@"},
    {"escaped quote", "char *s = \"a\\\"{\";\nint f(void) {\n}\n", "s:2@1", "f:1:2@"},
    {"brace in a character literal", "char c = '{';\nint f(void) {\n}\n", "c:2@1", "f:1:2@"},
    {"literal right after a name", "wchar_t *w = L\"{\";\nint f(void) {\n}\n", "L:0@1 w:0@1 wchar_t:0@1", "f:1:2@"},
    {"'_' after a digit", "int x = 1_y;\nint f(void) {\n}\n", "x:1@1 y:0@1", "f:1:2@"},
    {"unclosed quote ends with its line", "#warning don't\nint f(void) {\n}\n", "don:0@1 warning:0@1", "f:1:2@"},
};
INSTANTIATE_TEST_SUITE_P(Lexer, Modern, ::testing::ValuesIn(kLexer));

const ScanCase kBlocks[] = {
    {"#if branches with one '{' each",
     "int f(int a)\n{\n#if A\n  if (a) {\n#else\n  if (!a) {\n#endif\n    a = 1;\n  }\n}\nint g(void) {\n}\n",
     "A:0@3 endif:0@7", "f:1:1@ g:1:11@"},
    {"#elif branches", "#if A\nint f(void) {\n#elif B\nint f(int a) {\n#else\nint f(long a) {\n#endif\n}\nint g(void) {\n}\n",
     // The later branches are read inside the body the first one opened.
     "A:0@1 endif:0@7", "f:1:2@4,6 g:1:9@"},
    {"#if 0 passed over", "#if 0\nint f(void) {\n#endif\nint g(void)\n{\n}\n", "", "g:1:4@"},
    {"#if 0 then #else", "#if 0\nint f(void) {\n#else\nint h(void) {\n#endif\n}\nint g(void)\n{\n}\n", "endif:0@5",
     "g:1:7@ h:1:4@"},
    {"extern \"C\" block", "#ifdef __cplusplus\nextern \"C\" {\n#endif\nint f(void) {\n}\n#ifdef __cplusplus\n}\n#endif\n"
     "int g(void) {\n}\n",
     "__cplusplus:0@1,6 endif:13@3,8 ifdef:0@1,6", "f:1:4@ g:1:9@"},
    {"extern \"C\" with its brace on the next line", "extern \"C\"\n{\nint f(void) {\n}\n}\nint g(void) {\n}\n", "",
     "f:1:3@ g:1:6@"},
    {"extern \"C\" declaration", "extern \"C\" int f(void);\nint g(void) {\n}\n", "", "f:1:-1@1 g:1:2@"},
};
INSTANTIATE_TEST_SUITE_P(Blocks, Modern, ::testing::ValuesIn(kBlocks));

const ScanCase kDirectives[] = {
    {"braces of macros are no blocks", "#define OPEN for (;;) {\n#define CLOSE }\nint f(void)\n{\n}\n", "CLOSE:8@2 OPEN:8@1",
     "f:1:3@"},
    {"a comment goes on in a macro", "#define M(x) \\\n  do { \\\n  /* note\n   */ \\\n  x; } while (0)\nint f(void)\n{\n}\n",
     "do:8@2 x:8@5", "M:8:-1@1 f:1:6@"},
    {"')' in a literal of a macro's call", "#define P(f) \\\n  emit(\"(at %s): \", f); \\\n  done(f)\nint f(void)\n{\n}\n", "",
     "P:8:-1@1 done:1:-1@3 emit:8:-1@2 f:1:4@"},
    {"a header with an #else branch", "#ifdef W\nint wide(wchar_t *s)\n#else\nint narrow(char *s)\n#endif\n{\n}\n",
     "W:0@1 ifdef:0@1",
     "narrow:1:0@4 wide:1:2@"},
    {"'error' in a macro's body is no #error", "#define BEGIN(x) \\\n  if (!(x)) goto error; \\\n  {\nint f(void)\n{\n}\n",
     "goto:8@2", "BEGIN:8:-1@1 f:1:4@"},
    {"a macro's list ends with its directive", "#define F(\nint f(void) {\n  g();\n}\nx)\n",
     "F:8@1 x:0@5", "f:1:2@ g:1:0@3"},
    {"a macro's list on its continuation line", "#define Q(a, \\\n  b) ((a) + (b))\nint f(void)\n{\n}\n", "",
     "Q:8:-1@1 f:1:3@"},
    {"a continuation line that begins with '##'", "#define D(x, ...) \\\n  log(x, \\\n      ##__VA_ARGS__)\nint f(void)\n{\n}\n",
     "", "D:8:-1@1 f:1:4@ log:8:-1@2"},
};
INSTANTIATE_TEST_SUITE_P(Directives, Modern, ::testing::ValuesIn(kDirectives));

// The names of a function type's parameters are neither types nor globals;
// a later parameter of that name is a parameter.
TEST(ModernTypedef, ParameterNamesAreNoTypes) {
  ScanFixture s;
  s.ctx.options.modern = true;
  s.scan("typedef int (*F)(void *opaque, int size);\nint g(F cb, int size) {\n  return size;\n}\n");
  EXPECT_EQ(s.globals(), "");
  // The first line lists g's parameters with their types, 20 for F and 1 for int. Then each has
  // its own line with the lines it is met on, 2 and 3 for size.
  EXPECT_EQ(s.record("g"), "\n cb 20 size 1\n cb 20 2\n size 1 2     3\n\n");
  EXPECT_EQ(s.ctx.scan.type_table.back(), "F");
}

// A typedef of several declarators names each; a struct's tag stays a type.
TEST(ModernTypedef, EveryDeclaratorAndTheTag) {
  ScanFixture s;
  s.ctx.options.modern = true;
  s.scan("typedef struct node { int v; } node_t, *node_p;\ntypedef int (*G)(int a), H;\n");
  // The built-in types come first in the table, so the rest is what this text added, in order; v
  // and a must not be there.
  std::vector<std::string> added(s.ctx.scan.type_table.begin() + vorn::kBuiltinTypes, s.ctx.scan.type_table.end());
  EXPECT_EQ(added, (std::vector<std::string>{"node", "node_t", "node_p", "G", "H"}));
}

// A long line of names each followed by a list: every name reads a bounded
// stretch ahead, not the rest of the line, and what follows the line is
// still read right.
TEST(ModernLookahead, LongLineOfListsStaysLinear) {
  // The last piece never closes its lists, so no ')' can end the look ahead. With "f(x) " the line
  // has 750,000 bytes, and reading to its end from each f would take about 56 billion steps.
  for (const char* piece : {"f(x) ", "f(x) x ", "f("}) {
    SCOPED_TRACE(piece);
    std::string text;
    for (int k = 0; k < 150000; ++k) text += piece;
    text += ";\nint g(void) {\n}\n";
    ScanFixture s;
    s.ctx.options.modern = true;
    const auto start = std::chrono::steady_clock::now();
    s.scan(text);
    const auto took = std::chrono::steady_clock::now() - start;
    // Reading the rest of the line at every name takes minutes here.
    EXPECT_LT(took, std::chrono::seconds(60));
    // The list also holds what the long line gave, so g is searched for in it and a failure prints
    // just the first 200 bytes.
    EXPECT_NE(s.funcs().find("g:1:2@"), std::string::npos) << s.funcs().substr(0, 200);
  }
}

}  // namespace
