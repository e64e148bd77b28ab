// Hostile input: binary bytes, huge lines, deep nesting, long names and
// many functions. Each must scan without a crash and give what the rules
// give; the sizes are such that work growing with the square of the input
// would take minutes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "tests/support/scan_fixture.h"

namespace {

using vorn_test::ScanFixture;
using vorn_test::line_list;

// Random bytes may end inside an open comment, literal or bracket. The second scan checks that
// nothing left over from them swallows the declaration in the next text.
TEST(BadInput, BinaryBytes) {
  // The seed is fixed and the standard defines this generator's sequence, so a failure comes back
  // with the same bytes.
  std::mt19937 rng(12345);
  std::string text(1 << 20, '\0');
  for (char& c : text) c = static_cast<char>(rng() & 0xFF);
  // Starts at 1 to count the text behind the last newline as a line too.
  int lines = 1;
  for (char c : text) lines += c == '\n';
  ScanFixture s;
  s.scan(text);
  s.scan("int after;\n");
  for (const vorn::VarNode* v : s.ctx.symbols.global_tree.in_order())
    for (const vorn::Ref& r : v->refs) ASSERT_TRUE(r.line >= 1 && r.line <= lines) << v->name;
  EXPECT_NE(s.global("after"), nullptr);
}

TEST(BadInput, NulBytesEverywhere) {
  std::string text("\0\0\n\0int a;\n\0\0\0", 14);
  text += std::string("b;\0c;\n\0", 7);
  ScanFixture s;
  s.scan(text);
  EXPECT_EQ(s.globals(), "");
  s.scan(std::string("x\0\ny;", 5));
  EXPECT_EQ(s.globals(), "x:0@1 y:0@2");
}

// One line of 10 MB: many names on it, a single line number.
TEST(BadInput, OneLineOfTenMegabytes) {
  std::string text;
  text.reserve(10'500'000);
  while (text.size() < 10'000'000) text += "a1 = f(b) + c[d] + (e) * 0x1F; ";
  text += "z;\nlast;\n";
  ScanFixture s;
  s.scan(text);
  // A name repeated on one line leaves a single reference, and the number 0x1F leaves no name.
  EXPECT_EQ(s.globals(), "a1:0@1 b:0@1 c:0@1 d:0@1 e:0@1 f:0@1 last:0@2 z:0@1");
}

TEST(BadInput, TenMegabyteCommentAndLiteral) {
  ScanFixture s;
  s.scan("/*" + std::string(10'000'000, 'x') + "\n*/ a;\ns = \"" + std::string(10'000'000, 'y') + "\"; b;\n");
  EXPECT_EQ(s.globals(), "a:0@2 b:0@3 s:0@3");
}

// The literal is not ended by the line end, so the declaration of "y" is taken as part of it and
// leaves no global.
TEST(BadInput, UnterminatedCharacterLiteral) {
  ScanFixture s;
  s.scan("c = 'x;\nint y;\n");
  EXPECT_EQ(s.globals(), "c:0@1");
}

TEST(BadInput, HundredThousandNestedBraces) {
  const int n = 100000;
  ScanFixture s;
  s.scan("f()\n" + std::string(n, '{') + " x; " + std::string(n, '}') + "\ng()\n{\n}\n");
  EXPECT_EQ(s.funcs(), "f:1:1@ g:1:3@");
  EXPECT_EQ(s.record("f"), "\n\t\t\v x 0 2\n\n");
  EXPECT_EQ(s.record("g"), "\n\t\t\n");
}

TEST(BadInput, HundredThousandNestedParenthesesInOneLine) {
  const int n = 100000;
  std::string text = "int x = ";
  for (int i = 0; i < n; ++i) text += "f(";
  text += '1';
  text.append(n, ')');
  text += ";\nint y;\n";
  ScanFixture s;
  s.scan(text);
  // f comes after the '=' of a declaration: no type.
  EXPECT_EQ(s.globals(), "f:0@1 x:1@1 y:1@2");
  EXPECT_EQ(s.funcs(), "");
}

TEST(BadInput, HundredThousandNestedParenthesesAcrossLines) {
  const int n = 100000;
  std::string text = "int x = ";
  for (int i = 0; i < n; ++i) text += "f(\n";
  text += '1';
  text.append(n, ')');
  text += ";\nint y;\n";
  ScanFixture s;
  s.scan(text);
  const vorn::VarNode* f = s.global("f");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->refs.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(f->refs.front().line, 1);
  EXPECT_EQ(f->refs.back().line, n);
  EXPECT_EQ(f->type, 0);
  EXPECT_EQ(line_list(s.global("y")->refs), std::to_string(n + 2));
  EXPECT_TRUE(s.ctx.symbols.func_tree.empty());
}

// The record names the callee once, while the callee's users get an entry for each of the n lines.
TEST(BadInput, HundredThousandNestedCallsInABody) {
  const int n = 100000;
  std::string text = "g()\n{\n  ";
  for (int i = 0; i < n; ++i) text += "f(\n";
  text += std::string(n, ')') + ";\n}\n";
  ScanFixture s;
  s.scan(text);
  EXPECT_EQ(s.record("g"), " f\n\t\t\n");
  EXPECT_EQ(s.func("f")->users.size(), static_cast<std::size_t>(n));
}

// Unmatched '(' after many names at file level: every name looks ahead.
TEST(BadInput, ManyUnmatchedParentheses) {
  const int n = 100000;
  std::string text;
  for (int i = 0; i < n; ++i) text += "f(";
  text += '\n';
  text.append(n, 'a');
  text += '\n';
  ScanFixture s;
  s.scan(text);
  EXPECT_EQ(s.globals(), "f:0@1");
}

// The chain of members has 99999 characters and is kept as one name. The callee differs from the
// global just by an "x" after 100000 equal characters, so a name cut short anywhere would make the
// two one symbol.
TEST(BadInput, IdentifierOfHundredThousandCharacters) {
  const std::string name(100000, 'q');
  std::string chain;
  for (int i = 0; i < 50000; ++i) chain += i == 0 ? "a" : ".a";
  ScanFixture s;
  s.scan("int " + name + ";\n" + chain + " = 1;\nf()\n{\n  " + name + "x(" + name + ");\n}\n");
  ASSERT_NE(s.global(name), nullptr);
  EXPECT_EQ(s.global(name)->type, 1);
  ASSERT_NE(s.global(chain), nullptr);
  EXPECT_EQ(s.global(chain)->type, 9);
  EXPECT_EQ(s.record("f"), " " + name + "x\n\t\t\v " + name + " 1 5\n\n");
}

// Names arriving in sorted order are the worst case for a search tree that does not balance
// itself: it would become a list, and each insertion would walk all of it.
TEST(BadInput, TwoHundredThousandFunctionsInSortedOrder) {
  const int n = 200000;
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 20);
  char name[16];
  for (int i = 0; i < n; ++i) {
    // Zero padding makes name order the same as number order, which the checks on the first and
    // last nodes rely on.
    std::snprintf(name, sizeof name, "f%06d", i);
    text += name;
    text += "()\n{\n}\n";
  }
  text += "main()\n{\n  f199999();\n  f000000();\n}\n";
  ScanFixture s;
  s.scan(text);
  ASSERT_EQ(s.ctx.symbols.func_tree.size(), static_cast<std::size_t>(n + 1));
  std::vector<vorn::FuncNode*> all = s.ctx.symbols.func_tree.in_order();
  EXPECT_EQ(all.front()->name, "f000000");
  EXPECT_EQ(all[n - 1]->name, "f199999");
  EXPECT_EQ(all[n - 1]->origin, 3 * (n - 1) + 1);
  // The record of an empty body is the four bytes "\n\t\t\n", so record i begins at 4 * i.
  EXPECT_EQ(all[n - 1]->record_pos, 4 * (n - 1));
  EXPECT_EQ(all.back()->name, "main");
  // Callees stand in the order of the calls, not of their names.
  EXPECT_EQ(s.record("main"), " f199999 f000000\n\t\t\n");
  EXPECT_EQ(line_list(all.front()->users), std::to_string(3 * n + 4));
}

}  // namespace
