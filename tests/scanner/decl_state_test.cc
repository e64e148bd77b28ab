// update_declaration_state, character by character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/decl_state.h"

namespace {

using vorn::DeclState;

// The fields that are not 0, "-" when all are.
std::string show(const DeclState& d) {
  // The order of the calls below is the order of the words in the expected strings, so moving one
  // breaks the traces that show both fields. A field left out here would go unchecked in all of
  // them.
  std::string s;
  auto field = [&](const char* name, int v) {
    // Leaving out zeros keeps an expectation down to what is set, and makes a field that was set
    // by mistake show up as an extra word.
    if (v == 0) return;
    if (!s.empty()) s += ' ';
    s += std::string(name) + "=" + std::to_string(v);
  };
  field("cur_type", d.cur_type);
  field("member_len", d.member_len);
  field("seen_assign", d.seen_assign);
  field("seen_brace", d.seen_brace);
  field("seen_bracket", d.seen_bracket);
  field("typedef_pending", d.typedef_pending);
  field("tag_pending", d.tag_pending);
  field("tag_type", d.tag_type);
  field("in_header", d.in_header);
  field("in_directive", d.in_directive);
  field("scope_op", d.scope_op);
  field("in_parens", d.in_parens);
  return s.empty() ? "-" : s;
}

// One step of a trace: optionally set cur_type (what a type keyword of the
// identifier step would do), feed characters, then expect the state.
struct Step {
  // 0 is a real setting, which takes the type away, so -1 has to stand for no change.
  int set_type;  // -1: leave cur_type alone
  const char* chars;
  const char* expect;
};

// The state starts as given and is carried from step to step, so a step's expectation also depends
// on the steps before it.
struct Trace {
  const char* what;
  DeclState start;
  std::vector<Step> steps;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside Trace. Without it a
// failing case would be printed as raw bytes.
void PrintTo(const Trace& t, std::ostream* os) { *os << t.what; }

class DeclTrace : public ::testing::TestWithParam<Trace> {};

// The type is set before the characters are fed, so they already see it. The state is compared
// once a step, after its last character; to check a state in between, split the step.
TEST_P(DeclTrace, EachCharacterAppliesItsRule) {
  const Trace& t = GetParam();
  DeclState d = t.start;
  for (const Step& step : t.steps) {
    if (step.set_type >= 0) d.cur_type = step.set_type;
    for (const char* p = step.chars; *p != '\0'; ++p) vorn::update_declaration_state(d, *p);
    EXPECT_EQ(show(d), step.expect) << "after \"" << step.chars << "\"";
  }
}

// Shorthand for the start states; what is not passed stays as DeclState makes it. Cases that need
// other fields build theirs in a lambda.
DeclState with(int cur_type, int typedef_pending = 0, int tag_type = 0, int in_header = 0) {
  DeclState d;
  d.cur_type = cur_type;
  d.typedef_pending = typedef_pending;
  d.tag_type = tag_type;
  d.in_header = in_header;
  return d;
}

// The closers' case shows how uneven the rules are: with type 1, "=[{" sets three flags. The type
// is then put to 0, and "]", "}" and "," still clear one flag each, though with type 0 an opening
// character sets nothing.
const Trace kTraces[] = {
    {"int a = 1, b;", with(1),
     {{-1, " a ", "cur_type=1"},
      {-1, "=", "cur_type=1 seen_assign=1"},
      {-1, " 1", "cur_type=1 seen_assign=1"},
      {-1, ",", "cur_type=1"},
      {-1, " b", "cur_type=1"},
      {-1, ";", "-"}}},
    {"int v[N];", with(1),
     {{-1, "[", "cur_type=1 seen_bracket=1"}, {-1, "]", "cur_type=1"}, {-1, ";", "-"}}},
    {"a bracket with no declaration sets nothing", with(0), {{-1, "[", "-"}, {-1, "={", "-"}}},
    {"closers clear whatever cur_type is", with(1),
     {{-1, "=[{", "cur_type=1 seen_assign=1 seen_brace=1 seen_bracket=1"},
      {0, "]", "seen_assign=1 seen_brace=1"},
      {-1, "}", "seen_assign=1"},
      {-1, ",", "-"}}},
    {"parentheses are a flag, not a count", with(0),
     {{-1, "f(g(", "in_parens=1"}, {-1, "x)", "-"}, {-1, ", y)", "-"}}},
    {"define ends at the line end", with(8), {{-1, "\n", "-"}}},
    {"other declarations run over line ends", with(1), {{-1, "\n", "cur_type=1"}}},
    {"typedef int COUNT;", with(10, 1),
     {{1, " COUNT", "cur_type=1 typedef_pending=1"}, {-1, ";", "-"}}},
    // struct s { int a; } x;  with s added as type 20
    {"struct tag across its braces", with(9, 0, 20),
     {{-1, " {", "cur_type=9 seen_brace=1 tag_type=20"},
      {1, " a;", "seen_brace=1 tag_type=20"},
      {-1, " }", "tag_type=20"},
      {20, " x", "cur_type=20 tag_type=20"},
      {-1, ";", "-"}}},
    {"header of a definition", with(0, 0, 0, 1),
     {{-1, "(", "in_header=1 in_parens=1"},
      {2, "c", "cur_type=2 in_header=1 in_parens=1"},
      {-1, ")", "-"}}},
    // Only the first rule of the last group applies: the ';' that drops a
    // pending typedef keeps seen_assign.
    {"pending typedef dropped before seen_assign", [] {
       DeclState d = with(0, 1);
       d.seen_assign = 1;
       return d;
     }(),
     {{-1, ";", "seen_assign=1"}, {-1, ";", "-"}}},
    {"seen_assign cleared before the brace", [] {
       // One thing goes at a time: the first ';' drops seen_assign alone, '}' drops seen_brace,
       // and not until the second ';' does tag_type go.
       DeclState d = with(0, 0, 5);
       d.seen_assign = 1;
       d.seen_brace = 1;
       return d;
     }(),
     {{-1, ";", "seen_brace=1 tag_type=5"}, {-1, "}", "tag_type=5"}, {-1, ";", "-"}}},
    {"seen_assign kept over a closing brace", [] {
       // The '}' takes back its own flag and no other, so an '=' passed before the braces still
       // counts after them.
       DeclState d;
       d.seen_assign = 1;
       d.seen_brace = 1;
       return d;
     }(),
     {{-1, "}", "seen_assign=1"}}},
    {"directive, scope and member marks are left alone", [] {
       // The start has no type, so '{', '=' and '[' set nothing, and the one flag that '(' sets is
       // cleared by the ')' behind it. What remains is what the state began with.
       DeclState d;
       d.in_directive = 1;
       d.scope_op = 1;
       d.member_len = 3;
       d.tag_pending = 1;
       return d;
     }(),
     {{-1, ";{}()=,[]\n:#", "member_len=3 tag_pending=1 in_directive=1 scope_op=1"}}},
};
// Makes a test of its own out of each trace, so one that fails does not stop the others.
INSTANTIATE_TEST_SUITE_P(Traces, DeclTrace, ::testing::ValuesIn(kTraces));

}  // namespace
