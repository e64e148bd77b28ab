// The line scanner: comments and literals in combination, directive lines,
// braces, line numbering, line ends and NUL bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/text_file.h"
#include "tests/support/scan_fixture.h"

namespace {

using vorn_test::ScanCase;
using vorn_test::ScanFixture;

class ScanText : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanText, RecordsWhatTheRulesGive) {
  const ScanCase& c = GetParam();
  ScanFixture s;
  vorn_test::expect_scan(s, c);
}

const ScanCase kCommentsAndLiterals[] = {
    {"line comment hides the rest", "x = y; // z\n", "x:0@1 y:0@1", ""},
    // The string stays open into line 2; the quote right after c ends the
    // identifier and is never tested as a quote, so u is code.
    {"line comment inside a string ends the line, the string stays open",
     "s = \"a//b\";\nt = \"c\";\nu;\n", "c:0@2 s:0@1 u:0@3", ""},
    {"a quote that ends an identifier opens no literal", "a = b\"; c;\n", "a:0@1 b:0@1 c:0@1", ""},
    {"block comment then code", "/* a */ b;\n", "b:0@1", ""},
    {"slash star slash ends at once", "/*/ a */ b;\n", "a:0@1 b:0@1", ""},
    {"line comment inside a block comment hides its end",
     "/* a // */ b;\nc; */ d;\n", "d:0@2", ""},
    {"block comment over lines", "/* a\nb\nc */ d;\n", "d:0@3", ""},
    {"comment opener in a string closes at the quote", "s = \"/*\"; t;\n", "s:0@1 t:0@1", ""},
    {"identifier touching a block comment", "a/* b */;\n", "a:0@1 b:0@1", ""},
    {"identifier touching a line comment", "a// b\n", "a:0@1 b:0@1", ""},
    {"escaped single quote", "c = '\\''; d;\n", "c:0@1 d:0@1", ""},
    {"escaped double quote", "s = \"x\\\"y\"; t;\n", "s:0@1 t:0@1", ""},
    {"other quote inside a literal", "s = \"it's\"; t;\n", "s:0@1 t:0@1", ""},
    {"backslash before the line end continues a string",
     "s = \"ab\\\ncd\" ; t;\n", "s:0@1 t:0@2", ""},
    // The comment that a string's "/*" opens ends at a double quote only: in
    // a character literal it runs to "*/", and the literal is still open.
    {"comment opener in a character literal", "c = '/*'; d;\ne; */ f; ' g;\n", "c:0@1 g:0@2", ""},
    {"the slash of a comment end can open the next comment", "/* a */* b */ c;\n", "c:0@1", ""},
    {"unterminated string hides the rest of the file", "s = \"abc\nint x;\ny;\n", "s:0@1", ""},
    {"unterminated comment hides the rest of the file", "a; /* b\nint x;\ny;\n", "a:0@1", ""},
};
INSTANTIATE_TEST_SUITE_P(CommentsAndLiterals, ScanText, ::testing::ValuesIn(kCommentsAndLiterals));

const ScanCase kDirectives[] = {
    // A '#' anywhere makes the line a preprocessor line: no blank before '('.
    {"hash in a string makes a directive line", "s = \"#\"; f (x);\n", "f:0@1 s:0@1 x:0@1", ""},
    {"same line without the hash", "s = \"\"; f (x);\n", "s:0@1", "f:1:-1@1"},
    {"hash in a comment makes a directive line", "/* # */ f (x);\n", "f:0@1 x:0@1", ""},
    // After the backslash no character reaches the declaration state: the
    // ';' does not end the declaration and c takes its type.
    {"backslash outside literals stops the declaration state", "int a \\ ; b;\nc;\nd;\n",
     "a:1@1 b:1@1 c:1@2 d:0@3", ""},
    {"two-line function-like macro", "#define F(a) \\\n  g(a)\nx;\n", "x:0@3", "F:8:-1@1 g:8:-1@2"},
    // A backslash that ends an identifier is stepped over untested.
    {"backslash touching a name continues nothing", "#define A\\\n  B\n", "A:8@1 B:0@2", ""},
    {"macro parameters over two lines", "#define F(a, \\\n  b) a\nx;\n", "a:8@2 x:0@3", "F:8:-1@1"},
    {"continued directive line", "#define A \\\n  B (x)\n", "A:8@1 B:8@2", ""},
    {"continued define keeps its type into the next line", "#define A \\\n  B\nC;\n",
     "A:8@1 B:8@2 C:0@3", ""},
    {"define line end clears the type", "#define A 1\nB;\n", "A:8@1 B:0@2", ""},
    {"pragma ends its line", "#pragma x y\nz;\n", "z:0@2", ""},
    {"error on a directive line ends it", "#error bad thing\nz;\n", "z:0@2", ""},
    {"error elsewhere is a type keyword", "error e;\n", "e:19@1", ""},
    {"a reserved word on a directive line after error", "error e\n#if X\nY;\n", "Y:0@3 e:19@1", ""},
    {"include ends its line", "#include <nofile.h> y\nz;\n", "z:0@2", ""},
};
INSTANTIATE_TEST_SUITE_P(Directives, ScanText, ::testing::ValuesIn(kDirectives));

const ScanCase kLineNumbers[] = {
    {"last line without line end", "a;\nb;\nc;", "a:0@1 b:0@2 c:0@3", ""},
    {"last line with line end", "a;\nb;\nc;\n", "a:0@1 b:0@2 c:0@3", ""},
    {"empty lines count", "\n\n\na;\n\nb;\n", "a:0@4 b:0@6", ""},
    {"a line of 300 characters is one line",
     "x = " + std::string(290, '+') + " z;\ny;\n", "x:0@1 y:0@2 z:0@1", ""},
    {"a lone CR is an ordinary character", "a\rb;\nc;\n", "a:0@1 b:0@1 c:0@2", ""},
};
INSTANTIATE_TEST_SUITE_P(LineNumbers, ScanText, ::testing::ValuesIn(kLineNumbers));

// A NUL ends the text of its line, its line end included.
const ScanCase kNul[] = {
    {"text after a NUL is not scanned", std::string("int a;\0 b;\nc;\n", 14), "a:1@1 c:0@2", ""},
    {"nor a ')' after it in a line read by blocks", std::string("f(\0);\nx;\nx;\nx;\nx;\nx;\nx;\n", 24), "f:0@1", ""},
    {"the line end after a NUL does not end a define", std::string("#define X 1\0\nY;\nZ;\n", 19),
     "X:8@1 Y:8@2 Z:0@3", ""},
    {"no definition when a NUL follows the ')'", std::string("f()\0\n{\n}\n", 9), "f:0@1", ""},
    {"a ')' after a NUL in a looked-ahead line is not seen",
     std::string("f(\n\0)\n);\ng;\n", 12), "g:0@4", "f:1:-1@1"},
    {"a NUL inside a block comment hides its end", std::string("/* \0 */\nx;\n*/ y;\n", 17),
     "y:0@3", ""},
};
INSTANTIATE_TEST_SUITE_P(Nul, ScanText, ::testing::ValuesIn(kNul));

TEST(ScanFile, EmptyFileChangesNothing) {
  ScanFixture s;
  s.scan("");
  EXPECT_TRUE(s.ctx.symbols.global_tree.empty());
  EXPECT_TRUE(s.ctx.symbols.func_tree.empty());
  EXPECT_EQ(s.ctx.work_file.position(), 0);
  EXPECT_EQ(s.ctx.symbols.cur_func, nullptr);
}

// Braces in comments and literals do not count: if one did, f would close
// early and the stray '}' would keep g from ever closing.
TEST(ScanFile, BracesInCommentsAndLiteralsDoNotCount) {
  ScanFixture s;
  s.scan(
      "f()\n"
      "{\n"
      "  s = \"}\"; /* } */ c = '}'; // }\n"
      "}\n"
      "g()\n"
      "{\n"
      "}\n");
  EXPECT_EQ(s.funcs(), "f:1:1@ g:1:5@");
  EXPECT_EQ(s.record("f"), "\n\t\t\v c 0 3\n s 0 3\n\n");
  EXPECT_EQ(s.record("g"), "\n\t\t\n");
}

// A brace that ends an identifier counts: without it the body would close
// on line 3 and d would be a global of the file.
TEST(ScanFile, BraceRightAfterANameCounts) {
  ScanFixture s;
  s.scan("f()\n{\n  if (a) b; else{ c; } d;\n}\n");
  EXPECT_EQ(s.record("f"), "\n\t\t\v a 0 3\n b 0 3\n c 0 3\n d 0 3\n\n");
}

TEST(ScanFile, BracesAfterABackslashCount) {
  ScanFixture s;
  s.scan("f()\n\\ {\n}\ng()\n{\n}\n");
  EXPECT_EQ(s.record("f"), "\n\t\t\n");
  EXPECT_EQ(s.record("g"), "\n\t\t\n");
}

TEST(ScanFile, BracesOnDirectiveLinesCount) {
  ScanFixture s;
  s.scan(
      "#define BEGIN {\n"
      "f()\n"
      "{\n"
      "}\n");
  ASSERT_NE(s.func("f"), nullptr);
  EXPECT_EQ(s.func("f")->origin, 2);
  EXPECT_EQ(s.func("f")->record_pos, -1);
}

// A stray '}' makes the depth negative: f never closes, and g, met while f
// is still open, is a call.
TEST(ScanFile, StrayClosingBraceKeepsLaterBodiesOpen) {
  ScanFixture s;
  s.scan("}\nf()\n{\n}\ng()\n{\n}\n");
  EXPECT_EQ(s.funcs(), "f:1:2@ g:1:0@5");
  EXPECT_EQ(s.func("f")->record_pos, -1);
  EXPECT_EQ(s.ctx.work_file.position(), 0);
}

// The scope operator inside a body makes the next name a global use, and
// only that one; the ':' that ends an identifier is no scope operator.
TEST(ScanFile, ScopeOperatorMarksTheNextIdentifierOnly) {
  ScanFixture s;
  s.scan(
      "f()\n"
      "{\n"
      "  int x;\n"
      "  y = ::x + x;\n"
      "  y = :: (x);\n"
      "  :: static x;\n"
      "  A::x;\n"
      "}\n");
  EXPECT_EQ(s.record("f"), "\n\t x 1 3     4     6     7\n\v A 0 7\n x 0 4     5\n y 0 4     5\n\n");
}

TEST(ScanFile, LineNumbersStayExactOver40000Lines) {
  std::string text;
  for (int i = 1; i <= 39995; ++i) text += (i % 7 == 0) ? "/* c */ v;\n" : "v;\n";
  text += "f()\n{\n  int x;\n  x = v;\n}\n";  // lines 39996 to 40000
  ScanFixture s;
  s.scan(text);
  const vorn::VarNode* v = s.global("v");
  ASSERT_NE(v, nullptr);
  const std::vector<vorn::Ref> refs = vorn_test::refs_of(v->refs);
  ASSERT_EQ(refs.size(), 39996u);
  EXPECT_EQ(refs[32766].line, 32767);
  EXPECT_EQ(refs[32767].line, 32768);
  EXPECT_EQ(refs[39994].line, 39995);
  EXPECT_EQ(v->refs.back().line, 39999);
  EXPECT_EQ(s.func("f")->origin, 39996);
  EXPECT_EQ(s.record("f"), "\n\t x 1 39998 39999\n\v v 0 39999\n\n");
}

// CR LF line ends read as LF: a definition is still recognised, a
// continued line still continues and a define still ends at its line end.
TEST(ScanFile, CrLfInputGivesTheSameResultAsLf) {
  const std::string lf =
      "#define A \\\n"
      "  B\n"
      "#define C 1\n"
      "int f(int a)\n"
      "{\n"
      "  s = \"x\\\n"
      "y\"; g(a);\n"
      "}\n"
      "int n;\n";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vorn_crlf_XXXXXX";
  int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, crlf.data(), crlf.size()), static_cast<ssize_t>(crlf.size()));
  close(fd);
  vorn::TextBuffer data;
  ASSERT_TRUE(vorn::read_text_file(path, data));
  unlink(path.c_str());
  ASSERT_EQ(std::string(data.begin(), data.end()), lf);

  ScanFixture from_lf, from_crlf;
  from_lf.scan(lf);
  from_crlf.scan(std::string_view(data.data(), data.size()));
  EXPECT_EQ(from_lf.globals(), "A:8@1 B:8@2 C:8@3 n:1@9 s:0@6");
  EXPECT_EQ(from_lf.funcs(), "f:1:4@ g:1:0@7");
  EXPECT_EQ(from_lf.record("f"), " g\n a 1\n a 1 4     7\n\v s 0 6\n\n");
  EXPECT_EQ(from_crlf.globals(), from_lf.globals());
  EXPECT_EQ(from_crlf.funcs(), from_lf.funcs());
  EXPECT_EQ(from_crlf.record("f"), from_lf.record("f"));
}

}  // namespace
