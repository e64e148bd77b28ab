// Detail records: their exact bytes, their positions, and what closing a
// body frees.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/symbol_store.h"
#include "symbols/work_file.h"
#include "tests/support/numbered.h"
#include "tests/support/scan_fixture.h"

namespace {

using vorn_test::ScanFixture;

struct RecordCase {
  const char* what;
  const char* text;
  const char* function;
  const char* record;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.what; }

class Records : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Records, HaveTheExactBytes) {
  const RecordCase& c = GetParam();
  ScanFixture s;
  s.scan(c.text);
  EXPECT_EQ(s.record(c.function), c.record);
}

const RecordCase kRecords[] = {
    {"nothing at all", "f()\n{\n}\n", "f", "\n\t\t\n"},
    {"global uses only", "int g;\nf()\n{\n  g = 1;\n}\n", "f", "\n\t\t\v g 1 4\n\n"},
    {"calls only, each callee once, in order of first call",
     "f()\n{\n  b();\n  a();\n  b();\n}\n", "f", " b a\n\t\t\n"},
    {"parameters without lines, then again among the locals",
     "int f(int b, char a)\n{\n  int c;\n  c = a + b;\n}\n", "f",
     "\n a 2 b 1\n a 2 1     4\n b 1 1     4\n c 1 3     4\n\n"},
    {"locals in byte order", "f()\n{\n  int ab, a, _u, Zed;\n  a = ab;\n}\n", "f",
     "\n\t Zed 1 3\n _u 1 3\n a 1 3     4\n ab 1 3     4\n\n"},
    {"everything", "int g;\nint f(int a)\n{\n  char c;\n  c = h(a, g);\n}\n", "f",
     " h\n a 1\n a 1 2     5\n c 2 4     5\n\v g 1 5\n\n"},
};
INSTANTIATE_TEST_SUITE_P(Bytes, Records, ::testing::ValuesIn(kRecords));

TEST(Records, PositionsFollowTheOrderOfClosing) {
  ScanFixture s;
  s.scan("f()\n{\n}\ng()\n{\n  x;\n}\nf()\n{\n  y;\n}\nh();\n");
  // f closes twice: its first record stays in the file, unread.
  EXPECT_EQ(s.func("g")->record_pos, 4);
  EXPECT_EQ(s.record("g"), "\n\t\t\v x 0 6\n\n");
  EXPECT_EQ(s.func("f")->record_pos, 4 + 12);
  EXPECT_EQ(s.record("f"), "\n\t\t\v y 0 10\n\n");
  EXPECT_EQ(s.func("h")->record_pos, -1);
  EXPECT_EQ(s.ctx.work_file.position(), 4 + 12 + 13);
  EXPECT_EQ(s.func("f")->origin, 8);

  s.ctx.work_file.seek(0);
  std::string all;
  for (int c = s.ctx.work_file.get(); c >= 0; c = s.ctx.work_file.get()) all += static_cast<char>(c);
  EXPECT_EQ(all, "\n\t\t\n\n\t\t\v x 0 6\n\n\n\t\t\v y 0 10\n\n");
}

TEST(Records, ClosingFreesTheDetailsOnly) {
  ScanFixture s;
  s.scan("int f(int a)\n{\n  g(a);\n  int l;\n  n = l;\n}\n");
  vorn::FuncNode* f = s.func("f");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(s.ctx.symbols.param_tree.empty());
  EXPECT_EQ(s.ctx.symbols.cur_func, f);
  // Closing again finds nothing left to write.
  vorn::close_function(s.ctx.symbols, s.ctx.work_file);
  EXPECT_EQ(s.record(f), "\n\t\t\n");
  EXPECT_EQ(s.funcs(), "f:1:1@ g:1:0@3");
  EXPECT_EQ(s.globals(), "n:0@5");
}

// Each record holds its own function's names only, also after a body with
// thousands of locals and across modules.
TEST(Records, BigBodiesDoNotLeakIntoLaterRecords) {
  std::string big = "f()\n{\n";
  for (int i = 0; i < 5000; ++i) big += "  int v" + std::to_string(i) + ";\n";
  big += "  g(); x;\n}\nh(int a)\n{\n  int b;\n  k(); y;\n}\n";  // f's last line is 5003
  std::string big2 = "m()\n{\n";
  for (int i = 0; i < 5000; ++i) big2 += "  int w" + std::to_string(i) + ";\n";
  big2 += "}\nn()\n{\n  int c;\n}\n";
  ScanFixture s;
  s.scan(big);
  s.next_module("b.c");
  s.scan(big2);
  EXPECT_EQ(s.record("h"), " k\n a 1\n a 1 5005\n b 1 5007\n\v y 0 5008\n\n");
  EXPECT_EQ(s.record("n"), "\n\t c 1 5006\n\n");
  const std::string f = s.record("f");
  EXPECT_EQ(f.substr(0, 12), " g\n\t v0 1 3\n");
  EXPECT_EQ(f.substr(f.size() - 12), "\v x 0 5003\n\n");
  const std::string m = s.record("m");
  EXPECT_EQ(m.substr(0, 10), "\n\t w0 1 3\n");
  EXPECT_EQ(m.find(" v"), std::string::npos);
  EXPECT_EQ(m.find('\v'), std::string::npos);
}

// Line numbers past 32767 are written in full; a callee is its name alone,
// whatever module it was called from.
TEST(Records, LargeNumbersAreWrittenWhole) {
  ScanFixture s;
  for (int i = 2; i < 40; ++i) s.next_module(vorn_test::numbered("m", i, ".c"));
  s.scan(std::string(40000, '\n') + "f()\n{\n  g();\n}\n");
  EXPECT_EQ(s.record("f"), " g\n\t\t\n");
  EXPECT_EQ(s.func("f")->origin, 40001);
  EXPECT_EQ(s.func("g")->users.back().line, 40003);
}

}  // namespace

namespace {

// The reader's blocks: far positions, reads across a block's end, and a
// block read before more was written.
TEST(WorkFileReads, BlocksStayTrueToTheFile) {
  vorn::WorkFile w;
  ASSERT_TRUE(w.open());
  std::string first;
  for (int i = 0; i < 3000; ++i) first += " name" + std::to_string(i) + " " + std::to_string(i % 7);
  w.put(first);
  std::string name;
  long long n = 0;
  w.seek(0);
  ASSERT_EQ(w.get(), ' ');
  ASSERT_TRUE(w.read_name(name));
  EXPECT_EQ(name, "name0");
  // An entry that straddles the end of the first block reads whole.
  int64_t at = static_cast<int64_t>(first.find(" name", 8180));
  w.seek(at + 1);
  ASSERT_TRUE(w.read_name(name));
  EXPECT_EQ(" " + name, first.substr(static_cast<std::size_t>(at), name.size() + 1));
  // In place, a name is taken where the block holds it and its end, and
  // left to read_name where the block's end cuts it.
  std::string_view in_place;
  w.seek(0);
  ASSERT_EQ(w.get(), ' ');
  ASSERT_TRUE(w.name_in_block(in_place));
  EXPECT_EQ(in_place, "name0");
  const int64_t cut = static_cast<int64_t>(first.find(" name", 8186));  // its blank before 8192, the name after
  w.seek(cut);
  ASSERT_EQ(w.get(), ' ');
  EXPECT_FALSE(w.name_in_block(in_place));
  ASSERT_TRUE(w.read_name(name));
  EXPECT_EQ(" " + name, first.substr(static_cast<std::size_t>(cut), name.size() + 1));
  // The last block was read while short; what is written after it is seen.
  const int64_t end = w.position();
  w.seek(end - 1);
  EXPECT_EQ(w.get(), '0' + 2999 % 7);  // caches the last, short block
  w.put(" tail_name_after_reading 42");
  w.seek(end + 1);
  ASSERT_TRUE(w.read_name(name));
  EXPECT_EQ(name, "tail_name_after_reading");
  ASSERT_TRUE(w.read_int(n));
  EXPECT_EQ(n, 42);
  EXPECT_EQ(w.get(), -1);
}

// Once writing is finished the text is read through a mapping, by the file
// and by its readers; what is written after that, and a name across the
// mapping's end, still read as written.
TEST(WorkFileReads, MappedTextAndWhatFollowsIt) {
  vorn::WorkFile w;
  ASSERT_TRUE(w.open());
  std::string first;
  for (int i = 0; i < 3000; ++i) first += " name" + std::to_string(i) + " " + std::to_string(i % 7);
  w.put(first);
  w.put(" across");
  w.finish_writing();
  w.put("_the_end 42");
  std::string later;
  for (int i = 0; i < 2000; ++i) later += " later" + std::to_string(i);
  w.put(later + " after 7");
  w.finish_writing();
  for (int who = 0; who < 2; ++who) {
    SCOPED_TRACE(who == 0 ? "file" : "reader");
    vorn::WorkFile reader;
    reader.read_from(w);
    vorn::WorkFile& r = who == 0 ? w : reader;
    std::string name;
    long long n = 0;
    r.seek(static_cast<int64_t>(first.find(" name2999 ")));
    ASSERT_TRUE(r.read_name(name));
    EXPECT_EQ(name, "name2999");
    ASSERT_TRUE(r.read_int(n));
    EXPECT_EQ(n, 2999 % 7);
    ASSERT_TRUE(r.read_name(name));
    EXPECT_EQ(name, "across_the_end");
    ASSERT_TRUE(r.read_int(n));
    EXPECT_EQ(n, 42);
    for (int i = 0; i < 2000; ++i) {
      ASSERT_TRUE(r.read_name(name));
      ASSERT_EQ(name, "later" + std::to_string(i));
    }
    ASSERT_TRUE(r.read_name(name));
    EXPECT_EQ(name, "after");
    ASSERT_TRUE(r.read_int(n));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(r.get(), -1);
    r.seek(1);
    ASSERT_TRUE(r.read_name(name));
    EXPECT_EQ(name, "name0");
  }
}

// A name and the number after it read in the block, as read_name and
// read_int would: names of every length around the sixteen bytes passed at
// a time, and bytes below '!' that are no white space, which are the name's.
TEST(WorkFileReads, NamesAndNumbersInTheBlock) {
  const std::string names[] = {"a",
                               std::string(15, 'b'),
                               std::string(16, 'c'),
                               std::string(17, 'd'),
                               std::string(40, 'e'),
                               "x\x01y",
                               std::string(20, 'f') + "\x7f\x80g",
                               std::string(18, 'h') + "\x1fi" + std::string(14, 'j')};
  std::string text;
  // Appended piece by piece: g++ 12 at -O3 warns of an overlap, wrongly,
  // on " " + a string.
  for (std::size_t i = 0; i < std::size(names); ++i) {
    text += ' ';
    text += names[i];
    text += i % 2 == 0 ? ' ' : '\t';
    text += std::to_string(i);
  }
  text += ' ';
  text.append(64, 'z');
  text += " 99\n";
  vorn::WorkFile w;
  ASSERT_TRUE(w.open());
  w.put(text);
  w.seek(0);
  ASSERT_EQ(w.get(), ' ');  // the block is in hand
  w.unget();
  for (std::size_t i = 0; i < std::size(names); ++i) {
    std::string_view name;
    long long n = -1;
    ASSERT_TRUE(w.name_and_int_in_block(name, n)) << i;
    EXPECT_EQ(name, names[i]);
    EXPECT_EQ(n, static_cast<long long>(i));
  }
}

// A record made ahead, its holes filled, is the record the run writes:
// long names, many entries and references, past any buffer on the way.
TEST(PreparedRecords, FilledAreTheRecordsWritten) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back(std::string(static_cast<std::size_t>(i * 37 % 700), 'n') + std::to_string(i));
  const auto fill = [&](vorn::SymbolStore& s) {
    vorn::DeclFacts d;
    d.cur_type = 1;
    s.cur_func = vorn::find_or_make_function(s, d, 3, "body");
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int line = static_cast<int>(10 + i);
      vorn::record_symbol(s, d, 3, names[i], line, i % 4 == 0 ? 0 : 1, vorn::SymbolKind::use);
      if (i % 3 == 0) vorn::record_symbol(s, d, 3, names[i], line, 1, vorn::SymbolKind::call);
    }
    for (int line = 100; line < 400; ++line)
      vorn::record_symbol(s, d, 3, names[static_cast<std::size_t>(line) % names.size()], line, 1, vorn::SymbolKind::use);
  };
  const auto text_of = [](vorn::WorkFile& w) {
    std::string t;
    w.seek(0);
    for (int c = w.get(); c >= 0; c = w.get()) t += static_cast<char>(c);
    return t;
  };
  vorn::SymbolStore direct;
  fill(direct);
  vorn::WorkFile written;
  ASSERT_TRUE(written.open_in_memory());
  vorn::close_function(direct, written);
  vorn::SymbolStore ahead;
  fill(ahead);
  vorn::PreparedRecords prepared;
  const std::size_t i = vorn::prepare_function_record(ahead, prepared);
  vorn::WorkFile filled;
  ASSERT_TRUE(filled.open_in_memory());
  vorn::write_prepared_record(filled, *ahead.cur_func, prepared, i, nullptr);
  const std::string expected = text_of(written);
  EXPECT_GT(expected.size(), 10000u);
  EXPECT_EQ(text_of(filled), expected);
}

// Numbers read back whole wherever they fall: in a block, across a block's
// end, signed; a sign with no digit after it is taken and nothing is read.
TEST(WorkFileReads, NumbersReadWholeAcrossBlocks) {
  vorn::WorkFile w;
  ASSERT_TRUE(w.open());
  std::vector<long long> values;
  std::string text;
  for (long long i = 0; text.size() < 20000; ++i) {
    const long long v = (i % 3 == 0 ? -1 : 1) * (i * 7919 % 1000003);
    values.push_back(v);
    text += (i % 5 == 0 ? "\n  " : " ") + std::string(i % 11 == 0 && v >= 0 ? "+" : "") + std::to_string(v);
  }
  w.put(text);
  w.put(" -x 5");
  w.seek(0);
  long long n = 0;
  for (long long v : values) {
    ASSERT_TRUE(w.read_int(n));
    ASSERT_EQ(n, v);
  }
  EXPECT_FALSE(w.read_int(n));
  EXPECT_EQ(w.get(), 'x');
  ASSERT_TRUE(w.read_int(n));
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(w.read_int(n));
}

}  // namespace
