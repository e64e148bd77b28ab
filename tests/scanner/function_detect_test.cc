// Function and declaration detection: definitions, prototypes, calls, uses
// and globals, with the lookahead over lines and its effect on numbering.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scan_fixture.h"

namespace {

using vorn_test::ScanCase;
using vorn_test::ScanFixture;

class Detect : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Detect, RecordsWhatTheRulesGive) {
  const ScanCase& c = GetParam();
  ScanFixture s;
  vorn_test::expect_scan(s, c);
}

const ScanCase kFileLevel[] = {
    {"definition", "int count(char *s)\n{\n}\n", "", "count:1:1@"},
    {"definition followed by a block comment", "int f(void) /* c */\n{\n}\n", "", "f:1:1@"},
    {"definition followed by a line comment", "int f(void) // c\n{\n}\n", "", "f:1:1@"},
    {"definition with blanks before the line end", "void f(void)  \t\n{\n}\n", "", "f:11:1@"},
    // The body is then file-level text: the call in it is a prototype.
    {"brace on the header line makes a global", "main(void) {\n  g(1);\n}\n", "main:0@1", "g:1:-1@2"},
    {"prototype", "int f(int a, char *b);\nx;\n", "x:0@2", "f:1:-1@1"},
    {"prototype with blanks before the semicolon", "int f(void)  ;\nx;\n", "x:0@2", "f:1:-1@1"},
    {"prototype followed by a comma", "int f(void), g(void);\n", "", "f:1:-1@1 g:1:-1@1"},
    // The ';' after the ')' must still end the declaration: x has no type.
    {"prototype over three lines", "int f(int a,\n  int b,\n  int c);\nx;\n", "x:0@4", "f:1:-1@1"},
    {"first ')' followed by '('", "int f(int (*g)(void));\n", "f:1@1 g:1@1", ""},
    {"call in an initialiser is a prototype", "int x = f(1);\n", "x:1@1", "f:1:-1@1"},
    {"first ')' followed by an operator", "n = f(1) + 2;\n", "f:0@1 n:0@1", ""},
    {"function-like macro", "#define MAX(a,b) ((a)>(b)?(a):(b))\n", "", "MAX:8:-1@1"},
    {"object-like macro", "#define LIMIT 10\n", "LIMIT:8@1", ""},
    {"blank before the macro's '('", "#define SQ (x)\n", "SQ:8@1", ""},
    {"macro invocation taken for a definition", "DECLARE(x)\nint y;\n", "", "DECLARE:1:1@"},
    // The lookahead reads to the end: no later line is scanned, the rest of
    // the current one is.
    {"unmatched '(' ends the scan", "int a;\nb = f(1; e;\nint c;\nint d;\n", "a:1@1 b:0@2 e:0@2 f:0@2", ""},
};
INSTANTIATE_TEST_SUITE_P(FileLevel, Detect, ::testing::ValuesIn(kFileLevel));

TEST(Detect, CallsAndUsesInsideABody) {
  ScanFixture s;
  s.scan(
      "f()\n"
      "{\n"
      "  foo (x);\n"
      "  bar(x);\n"
      "  (*fp)(x);\n"
      "  p->fn(x);\n"
      "  foo(y); foo(y);\n"
      "  f();\n"
      "}\n");
  EXPECT_EQ(s.funcs(), "bar:1:0@4 f:1:1@8 foo:1:0@3,7 p->fn:1:0@6");
  EXPECT_EQ(s.record("f"), " foo bar p->fn f\n\t\t\v fp 0 5\n x 0 3     4     5     6\n y 0 7\n\n");
}

// The header's lines are scanned once each by the line loop, with their
// own line numbers, after the lookahead has put the stream back.
TEST(Detect, HeaderOverTwoLines) {
  ScanFixture s;
  s.scan(
      "int f(int a,\n"
      "      char b)\n"
      "{\n"
      "  a = b;\n"
      "}\n"
      "int n;\n");
  EXPECT_EQ(s.funcs(), "f:1:1@");
  EXPECT_EQ(s.record("f"), "\n a 1 b 2\n a 1 1     4\n b 2 2     4\n\n");
  EXPECT_EQ(s.globals(), "n:1@6");
}

TEST(Detect, TypedParametersInTheHeader) {
  ScanFixture s;
  s.scan("int f(int a, char *b)\n{\n}\n");
  EXPECT_EQ(s.record("f"), "\n a 1 b 2\n a 1 1\n b 2 1\n\n");
  EXPECT_EQ(s.decl().cur_type, 0);
  EXPECT_EQ(s.decl().in_header, 0);
}

// A parameter named on the header line and typed on the next takes the type.
TEST(Detect, OldStyleDefinition) {
  ScanFixture s;
  s.scan(
      "int main(argc, argv)\n"
      "int argc;\n"
      "char **argv;\n"
      "{\n"
      "}\n");
  EXPECT_EQ(s.funcs(), "main:1:1@");
  EXPECT_EQ(s.record("main"), "\n argc 1 argv 2\n argc 1 1     2\n argv 2 1     3\n\n");
}

// A prototype's parameter list runs over lines that are never scanned; the
// lines after it keep their numbers.
TEST(Detect, PrototypeOverThreeLinesKeepsLaterLineNumbers) {
  ScanFixture s;
  s.scan(
      "int f(int a,\n"
      "  int b,\n"
      "  int c);\n"
      "g()\n"
      "{\n"
      "  f(d);\n"
      "}\n");
  EXPECT_EQ(s.funcs(), "f:1:0@1,6 g:1:4@");
  EXPECT_EQ(s.record("g"), " f\n\t\t\v d 0 6\n\n");
}

// Member chains on a local take the local's type; the local itself gets no
// reference from them.
TEST(Detect, MemberChainsOnALocal) {
  ScanFixture s;
  s.scan(
      "f()\n"
      "{\n"
      "  struct s *p;\n"
      "  (*p).x = p->next->y;\n"
      "  q->z = 1;\n"
      "}\n");
  EXPECT_EQ(s.record("f"), "\n\t p 20 3\n p->next->y 20 4\n p.x 20 4\n\v q->z 9 5\n\n");
  EXPECT_EQ(s.globals(), "q->z:9@5");
}

// A global used before a local of the same name is declared: the uses
// after the declaration are the local's; another body still sees the global.
TEST(Detect, LocalDeclaredAfterAGlobalUse) {
  ScanFixture s;
  s.scan("int g;\nf()\n{\n  g = 1;\n  char g;\n  g = 2;\n}\nh()\n{\n  g = 3;\n}\n");
  EXPECT_EQ(s.record("f"), "\n\t g 2 5     6\n\v g 1 4\n\n");
  EXPECT_EQ(s.record("h"), "\n\t\t\v g 1 10\n\n");
  EXPECT_EQ(s.globals(), "g:1@1,4,10");
}

TEST(Detect, ArrayBoundInAParameterIsAUse) {
  ScanFixture s;
  s.scan("int f(char s[N])\n{\n}\n");
  EXPECT_EQ(s.record("f"), "\n s 2\n s 2 1\n\v N 0 1\n\n");
  EXPECT_EQ(s.globals(), "N:0@1");
}

}  // namespace
