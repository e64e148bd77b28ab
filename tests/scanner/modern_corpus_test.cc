// Generated files full of what --modern reads differently: '{' after ')',
// "//" in literals and comments, escapes, continued comments, #if groups
// with unbalanced braces, #if 0, extern "C", typedefs of function types,
// K&R lists, attributes, and stray pieces of all of these. Without the
// option the scan of each file must stay what it was when the option came
// (the digest below was taken then); with it, every file must be read to
// its end without harm.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/scan_fixture.h"

namespace {

using vorn_test::ScanFixture;

// The same numbers on every platform and library.
struct Rng {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  uint32_t below(uint32_t n) { return next() % n; }
};

const char* const kPieces[] = {
    "int f(int a) {\n", "}\n", "{\n", "static void g(void)\n", "x = h(1);\n", "if (p(a)\n  && q(b)) {\n",
    "const char *u = \"http://x/{\";\n", "/* see http://y/ } */\n", "char c = '{';\n", "char d = '\\'';\n",
    "s = \"a\\\"b{\";\n", "// note \\\n  goes on {\n", "// plain }\n", "#if A\n", "#ifdef B\n", "#ifndef C\n",
    "#if 0\n", "#elif D\n", "#else\n", "#endif\n", "extern \"C\" {\n", "extern \"C\" int e(void);\n",
    "typedef size_t (*F)(void *opaque, const void *src, size_t n);\n", "typedef struct t { int m; } T, *TP;\n",
    "int old(a, b)\nint a;\nchar *b;\n{\n", "int k(void) __attribute__((cold));\n",
    "static void ATTR(3,0)\nnamed(int x)\n{\n", "int w(int (*cb)(int v), int z)\n", "DECL(y)\n",
    "#define M(a) ((a) + 1)\n", "#include \"none.h\"\n", "n = m(1, (2), 3);\n", "return r(x);\n", "(", ")", ";\n",
    "\"", "'", "/*", "*/", "\\\n", "L\"w\"", "a->b.c = d;\n", "enum { E1, E2 };\n", "int v[] = { f(1), f(2) };\n",
};
constexpr uint32_t kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);

std::string make_file(Rng& rng) {
  std::string text;
  const uint32_t n = 5 + rng.below(60);
  for (uint32_t i = 0; i < n; ++i) text += kPieces[rng.below(kPieceCount)];
  return text;
}

uint64_t fold(uint64_t h, const std::string& s) {
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
  return (h ^ 0xff) * 0x100000001b3ULL;
}

constexpr int kFiles = 400;

TEST(ModernCorpus, DefaultScanUnchanged) {
  Rng rng{0x9e3779b97f4a7c15ULL};
  uint64_t digest = 0xcbf29ce484222325ULL;
  for (int i = 0; i < kFiles; ++i) {
    const std::string text = make_file(rng);
    ScanFixture s;
    s.scan(text);
    digest = fold(digest, s.globals());
    digest = fold(digest, s.funcs());
  }
  EXPECT_EQ(digest, 14882232502888695433ULL);
}

// Every line a reference or a definition names is one of the file's: the
// lookahead consumes and numbers lines as the line loop does.
TEST(ModernCorpus, ModernScanNumbersItsLines) {
  Rng rng{0x9e3779b97f4a7c15ULL};
  for (int i = 0; i < kFiles; ++i) {
    const std::string text = make_file(rng);
    int lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    ScanFixture s;
    s.ctx.options.modern = true;
    s.scan(text);
    for (const vorn::VarNode* v : s.ctx.symbols.global_tree.in_order())
      for (const vorn::Ref& r : v->refs) ASSERT_TRUE(r.line >= 1 && r.line <= lines) << v->name << "\n" << text;
    for (const vorn::FuncNode* f : s.ctx.symbols.func_tree.in_order()) {
      ASSERT_LE(f->origin, lines) << f->name << "\n" << text;
      for (const vorn::Ref& r : f->users) ASSERT_TRUE(r.line >= 1 && r.line <= lines) << f->name << "\n" << text;
    }
  }
}

}  // namespace
