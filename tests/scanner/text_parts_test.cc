// A text scanned in parts, each from the state a file starts in, joins into
// the record one scan of the whole text makes: where a cut falls in the
// middle of something, the proof of that cut fails and the part before goes
// on over the next part's lines.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scanner/include_stack.h"
#include "scanner/text_parts.h"
#include "scanner/word_cache.h"
#include "tests/support/scan_events.h"
#include "words/word_file.h"

namespace {

// What a thread holds for the scan of one part.
struct Tools {
  vorn::WordState words;
  vorn::ScanState scan;
  vorn::BodyPrep prep;
  std::vector<std::string> paths;

  explicit Tools(bool full_types) {
    vorn::insert_words(words.word_tree, vorn_test::kBaseWords);
    // Filled as a run's table is once files are scanned ahead: no typedef
    // adds a name then.
    while (full_types && scan.type_count() < vorn::kTypeTableSize)
      scan.type_table.push_back(std::string("filler_t").append(std::to_string(scan.type_count())));
  }
  vorn::PartTools part(const vorn::ScanOptions& options) {
    return vorn::PartTools{options, words, scan, vorn::AheadScan{paths, "", nullptr, 0, 0, prep, true}};
  }
};

// Written through a stream: g++ 12 at -O3 takes a literal added to a string
// for an overlap.
std::string facts(const vorn::DeclFacts& d) {
  std::ostringstream o;
  o << d.cur_type << '/' << d.member_len << '/' << d.seen_assign << d.seen_brace << d.seen_bracket << d.scope_op;
  return o.str();
}

std::string state(const vorn::DeclState& d) {
  std::ostringstream o;
  o << facts(vorn::decl_facts(d)) << '/' << d.typedef_pending << d.tag_pending << d.tag_type << d.in_header
    << d.in_directive << d.in_parens;
  return o.str();
}

// Everything the run reads of a record, as text.
std::string shown(const vorn::ScanRecord& r) {
  std::ostringstream o;
  for (const vorn::ScanRecord::Event& e : r.events) {
    o << int{e.op} << ' ' << static_cast<int>(e.kind) << ' ';
    if (e.op != vorn::ScanRecord::kClose && e.op != vorn::ScanRecord::kInclude) o << r.name_of(e);
    o << ' ' << e.line << ' ' << e.depth << ' ' << facts(e.decl) << " ahead " << int{e.ahead};
    if (e.ahead != vorn::ScanRecord::kPlain && e.ahead != vorn::ScanRecord::kLocalUse)
      o << " use " << static_cast<int>(e.use) << " slot " << e.slot;
    o << '\n';
  }
  // A joined record may list a name once for each part it is met in.
  std::set<std::string_view> listed;
  for (const vorn::ScanRecord::NameEntry& n : r.name_list)
    if (listed.insert(std::string_view(r.names).substr(n.at, n.len)).second)
      o << std::string_view(r.names).substr(n.at, n.len) << ' ';
  o << '\n';
  for (const vorn::ScanRecord::IncludePoint& at : r.includes)
    o << "include" << at.rest << ' ' << state(at.decl) << " line " << at.scan.line_no << " at " << at.scan.stream.pos
      << (at.scan.stream.stop == ~std::size_t{0} ? " to the end\n" : " cut\n");
  o << "bodies " << r.prepared.text << '\n';
  for (const vorn::PreparedRecords::Hole& h : r.prepared.holes) o << "hole " << h.at << ' ' << h.slot << '\n';
  for (const vorn::PreparedRecords::Record& b : r.prepared.records)
    o << "body " << b.text_begin << '-' << b.text_end << ' ' << b.hole_begin << '-' << b.hole_end << ' ' << b.slots
      << '\n';
  o << "run";
  for (uint32_t i : r.run_events) o << ' ' << i;
  o << "\nstage";
  for (uint32_t i : r.stage_events) o << ' ' << i;
  o << "\nstart " << state(r.start) << " end " << state(r.end) << '\n';
  return o.str();
}

std::string whole_scan(const std::string& text, const vorn::ScanOptions& options, bool full_types) {
  Tools t(full_types);
  vorn::ScanRecord r;
  const vorn::PartTools tools = t.part(options);
  vorn::RecordingSink sink(r, options, t.words, t.scan, tools.ahead);
  vorn::Scanner scanner{options, t.words, t.scan, sink};
  scan_file(scanner, text);
  r.end = t.scan.decl;
  sink.finish();
  return shown(r);
}

struct PartCase {
  const char* what;
  const char* text;  // each '@' at a line start is a cut, and is not in the text
  std::size_t held;  // the cuts proved
  bool modern = false;
  bool full_types = true;
};

TEST(TextParts, JoinedRecordIsTheWholeScans) {
  const PartCase cases[] = {
      {"a table of definitions, cut at plain line starts",
       "/* registers */\n#define A_BASE 0x10\n#define A_MASK 0x1f\n@#define B_BASE 0x20 /* b */\n"
       "@#define C_BASE(x) ((x) + 1)\n// end\n",
       2},
      {"a cut inside a comment", "/* a comment\n@#define IN_COMMENT 1\n*/\n#define AFTER 2\n", 0},
      {"a cut inside a continued macro", "#define M(x) \\\n@  ((x) + other)\nint after;\n", 0},
      {"a cut inside a function body",
       "int f(int a)\n{\n  g(a);\n@#define INNER 1\n  h(a, glob);\n}\n#define TAIL 3\n", 0},
      {"bodies on both sides of a cut, names of both", "int f(int a)\n{\n  g(a, x);\n}\n@#define MID 1\nint h(int b)\n{\n  g(b, x);\n}\n",
       1},
      {"a call's ')' read ahead across the cut", "int f(a,\n@#define X 1\n  b);\nint after;\n", 0},
      {"an include line between cuts", "#define A 1\n@#include \"h.h\"\nint x;\n@#define B 2\n", 2},
      {"a typedef before the cut, the type table full", "typedef int count_t;\n@count_t n;\n", 1},
      {"a typedef before the cut, its name new to the table", "typedef int count_t;\n@count_t n;\nint m;\n", 0, false,
       false},
      {"a conditional open across the cut, its other branch's brace put back", "#if X\n@#else\n{\n#endif\n}\nint after;\n",
       0, true},
      {"a conditional closed before the cut", "#if X\nint a;\n#endif\n@#define B 2\nint b;\n", 1, true},
      {"one cut of three in a comment", "#define A 1\n@/* open\n@ still */\n@#define D 4\nint d;\n", 2},
  };
  for (const PartCase& c : cases) {
    std::string text;
    std::vector<std::size_t> cuts;
    for (const char* p = c.text; *p != '\0'; ++p) {
      if (*p == '@')
        cuts.push_back(text.size());
      else
        text += *p;
    }
    vorn::ScanOptions options;
    options.modern = c.modern;
    vorn::ScanRecord first;
    vorn::PartedScan parted(text, cuts, vorn::DeclState{}, first);
    std::vector<std::unique_ptr<Tools>> tools;
    // Scanned last part first: no part may lean on another's scan.
    for (std::size_t i = parted.parts(); i-- > 0;) {
      tools.push_back(std::make_unique<Tools>(c.full_types));
      parted.scan(i, tools.back()->part(options));
    }
    EXPECT_EQ(parted.join(), c.held) << c.what;
    EXPECT_EQ(shown(first), whole_scan(text, options, c.full_types)) << c.what;
    // Its table of names is made again for the next name.
    for (const vorn::ScanRecord::Event& e : first.events) {
      if (e.op == vorn::ScanRecord::kSymbol || e.op == vorn::ScanRecord::kGlobal) {
        EXPECT_EQ(first.name_text(first.intern(first.name_of(e), first.hash_of(e))), first.name_of(e)) << c.what;
      }
    }
  }
}

TEST(TextParts, CutsFallAtDirectiveLinesNotContinued) {
  struct CutCase {
    const char* what;
    std::string text;
    std::size_t parts;
    std::vector<std::size_t> cuts;
  };
  const std::string table = "#define A 1\n#define B 2\n#define C 3\n#define D 4\n";  // lines of 12 bytes
  const CutCase cases[] = {
      {"near equal parts", table, 2, {24}},
      {"each part at least a line", table, 4, {12, 24, 36}},
      {"not after a continued line", "#define A \\\n#define B 2\n#define C 3\n", 3, {24}},
      {"not at other lines", "int a;\nint b;\nint c;\n", 2, {}},
      {"none with a NUL", std::string("#define A 1\n#define B 2\n\0#define C\n", 35), 2, {}},
      {"one part", table, 1, {}},
  };
  for (const CutCase& c : cases) EXPECT_EQ(vorn::find_cuts(c.text, c.parts), c.cuts) << c.what;
}

}  // namespace
