// record_symbol and note_variable driven directly, with the declaration
// state set by hand as the scanner would leave it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scan_fixture.h"

namespace {

using vorn::NoteMode;
using vorn::SymbolKind;
using vorn_test::ScanFixture;
using vorn_test::line_list;
using vorn_test::var_list;

class Recording : public ::testing::Test {
 protected:
  ScanFixture s;
  void record(const char* name, int line, int depth, SymbolKind kind) {
    vorn::record_symbol(s.ctx.symbols, vorn::decl_facts(s.decl()), s.ctx.modules.cur_module, name, line, depth, kind);
  }
  void define(const char* name, int line) { record(name, line, 0, SymbolKind::definition); }
  void prototype(const char* name, int line) { record(name, line, 0, SymbolKind::prototype); }
  void call(const char* name, int line) { record(name, line, 1, SymbolKind::call); }
  void use(const char* name, int line, int depth = 1) { record(name, line, depth, SymbolKind::use); }
  int note(vorn::VarTable& tree, const char* name, int line, NoteMode mode) {
    return vorn::note_variable(s.ctx.symbols, vorn::decl_facts(s.decl()), s.ctx.modules.cur_module, tree, name, line,
                               mode);
  }
  std::string params() { return var_list(s.ctx.symbols.param_tree); }
  // Closes the body of cur_func and gives back its detail record.
  std::string close() {
    vorn::close_function(s.ctx.symbols, s.ctx.work_file);
    return s.record(s.ctx.symbols.cur_func);
  }
};

TEST_F(Recording, FindFunctionOnAnEmptyTree) {
  EXPECT_EQ(vorn::find_function(s.ctx.symbols, "f"), nullptr);
  EXPECT_TRUE(s.ctx.symbols.func_tree.empty());
  vorn::FuncNode* f =
      vorn::find_or_make_function(s.ctx.symbols, vorn::decl_facts(s.decl()), s.ctx.modules.cur_module, "f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->origin, 0);
  EXPECT_EQ(f->record_pos, -1);
  EXPECT_EQ(f->module, 1);
  EXPECT_EQ(f->type, 1);
  EXPECT_EQ(vorn::find_function(s.ctx.symbols, "f"), f);
  EXPECT_EQ(vorn::find_function(s.ctx.symbols, "F"), nullptr);
}

TEST_F(Recording, OriginTransitions) {
  prototype("p", 3);
  EXPECT_EQ(s.func("p")->origin, -1);
  define("p", 10);
  EXPECT_EQ(s.func("p")->origin, 10);
  prototype("p", 12);
  EXPECT_EQ(s.func("p")->origin, 10);
  EXPECT_EQ(line_list(s.func("p")->users), "3,12");

  // Called, then declared, never defined: ends at -1; a later call gives 0.
  define("main", 20);
  call("u", 21);
  EXPECT_EQ(s.func("u")->origin, 0);
  prototype("u", 22);
  EXPECT_EQ(s.func("u")->origin, -1);
  EXPECT_EQ(s.ctx.symbols.cur_func, s.func("u"));
  define("main", 20);
  call("u", 23);
  EXPECT_EQ(s.func("u")->origin, 0);
  EXPECT_EQ(line_list(s.func("u")->users), "21,22,23");
}

TEST_F(Recording, FunctionTypeIsFixedAtCreation) {
  define("main", 1);
  call("f", 2);  // no type active
  s.decl().cur_type = 11;
  define("f", 5);
  EXPECT_EQ(s.func("f")->type, 1);
  EXPECT_EQ(s.func("f")->origin, 5);
  s.decl().cur_type = 2;
  prototype("g", 6);
  EXPECT_EQ(s.func("g")->type, 2);
}

TEST_F(Recording, LetterCaseMakesDifferentFunctions) {
  define("fn", 1);
  define("Fn", 2);
  std::vector<std::string> names;
  for (const vorn::FuncNode* f : s.ctx.symbols.func_tree.in_order()) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Fn", "fn"}));
}

TEST_F(Recording, DefinitionInASecondModuleWins) {
  define("f", 4);
  s.next_module("b.c");
  define("f", 9);
  EXPECT_EQ(s.ctx.symbols.func_tree.size(), 1u);
  EXPECT_EQ(s.func("f")->origin, 9);
  EXPECT_EQ(s.func("f")->module, 2);
}

// Calls compare line and module, prototypes the line only.
TEST_F(Recording, RepeatedReferencesAreLeftOut) {
  define("main", 1);
  call("f", 2);
  call("f", 2);
  call("f", 3);
  s.next_module("b.c");
  call("f", 3);
  EXPECT_EQ(close(), " f\n\t\t\n");
  EXPECT_EQ(line_list(s.func("f")->users), "2,3,3");
  EXPECT_EQ(s.func("f")->users.back().module, 2);

  prototype("p", 7);
  s.next_module("c.c");
  prototype("p", 7);
  prototype("p", 8);
  prototype("p", 8);
  EXPECT_EQ(line_list(s.func("p")->users), "7,8");
}

TEST_F(Recording, CallsKeepTheOrderOfFirstCall) {
  define("main", 1);
  call("b", 2);
  s.next_module("h.h");
  call("a", 3);
  call("b", 4);
  call("main", 5);
  EXPECT_EQ(close(), " b a main\n\t\t\n");
  EXPECT_EQ(line_list(s.func("main")->users), "5");
}

TEST_F(Recording, NoteVariableRepetitionAndModules) {
  vorn::VarTable& g = s.ctx.symbols.global_tree;
  EXPECT_EQ(note(g, "v", 5, NoteMode::find), 0);
  EXPECT_TRUE(g.empty());
  EXPECT_EQ(note(g, "v", 5, NoteMode::add), 0);
  EXPECT_EQ(note(g, "v", 5, NoteMode::add), 1);
  s.next_module("b.c");
  note(g, "v", 5, NoteMode::add);
  EXPECT_EQ(line_list(s.global("v")->refs), "5,5");
  EXPECT_EQ(vorn_test::refs_of(s.global("v")->refs)[1].module, 2);
  EXPECT_EQ(note(g, "v", 6, NoteMode::find), 1);
  EXPECT_EQ(line_list(s.global("v")->refs), "5,5");
}

TEST_F(Recording, NoteVariableTypeRules) {
  vorn::VarTable& g = s.ctx.symbols.global_tree;
  vorn::DeclState& d = s.decl();
  // New entries.
  d.cur_type = 2;
  note(g, "c", 1, NoteMode::add);
  d.seen_assign = 1;
  note(g, "assigned", 1, NoteMode::add);
  d.seen_assign = 0;
  d.seen_bracket = 1;
  note(g, "bound", 1, NoteMode::add);
  d.seen_bracket = 0;
  d.cur_type = 0;
  d.member_len = 1;
  note(g, "p->x", 1, NoteMode::add);
  d.member_len = 0;
  note(g, "z", 1, NoteMode::add);
  EXPECT_EQ(var_list(g), "assigned:0@1 bound:0@1 c:2@1 p->x:9@1 z:0@1");

  // Existing entries: 0 takes the type, others keep theirs unless a member
  // access; nothing changes while an initialiser or bound is open, or for a
  // repeated reference.
  d.cur_type = 3;
  note(g, "z", 2, NoteMode::add);
  note(g, "c", 2, NoteMode::add);
  d.member_len = 1;
  note(g, "p->x", 2, NoteMode::add);
  d.member_len = 0;
  d.seen_assign = 1;
  note(g, "assigned", 2, NoteMode::add);
  d.seen_assign = 0;
  note(g, "bound", 1, NoteMode::add);
  EXPECT_EQ(var_list(g), "assigned:0@1,2 bound:0@1 c:2@1,2 p->x:3@1,2 z:3@1,2");

  // A search finds without entering.
  d.cur_type = 0;
  EXPECT_EQ(note(g, "c", 3, NoteMode::find), 1);
  EXPECT_EQ(note(g, "absent", 3, NoteMode::find), 0);
  EXPECT_EQ(g.find("absent"), nullptr);
  EXPECT_EQ(var_list(g), "assigned:0@1,2 bound:0@1 c:2@1,2 p->x:3@1,2 z:3@1,2");
}

TEST_F(Recording, HeaderNamesGoToParametersAndLocals) {
  define("f", 1);
  s.decl().cur_type = 2;
  use("c", 1, 0);
  s.decl().cur_type = 0;
  use("old", 1, 0);
  s.decl().cur_type = 1;
  use("old", 2, 0);
  EXPECT_EQ(params(), "c:2@1 old:1@1,2");
  // A bound inside the brackets of a header declaration is a use.
  s.decl().seen_bracket = 1;
  use("N", 2, 0);
  EXPECT_EQ(params(), "c:2@1 old:1@1,2");
  EXPECT_EQ(s.decl().cur_type, 1);
  EXPECT_EQ(close(), "\n c 2 old 1\n c 2 1\n old 1 1     2\n\v N 0 2\n\n");
  EXPECT_EQ(params(), "");
}

TEST_F(Recording, LocalsAndMemberAccess) {
  define("f", 1);
  vorn::DeclState& d = s.decl();
  d.cur_type = 5;
  use("p", 3);  // a declaration in the body
  d.cur_type = 0;
  use("q", 3);  // a use of an unknown name
  use("u", 1, 0);  // an untyped parameter, also a local
  d.member_len = 1;
  use("p->next", 4);
  use("u->next", 4);
  d.seen_assign = 1;
  use("p->prev", 5);
  d.seen_assign = 0;
  d.member_len = 0;
  EXPECT_EQ(var_list(s.ctx.symbols.global_tree), "q:0@3");
  EXPECT_EQ(close(), "\n u 0\n p 5 3\n p->next 5 4\n p->prev 0 5\n u 0 1\n u->next 9 4\n\v q 0 3\n\n");
}

TEST_F(Recording, ScopeOperatorMakesALocalNameAGlobalUse) {
  define("f", 1);
  s.decl().cur_type = 1;
  use("x", 2);
  s.decl().cur_type = 0;
  s.decl().scope_op = 1;
  use("x", 3);
  s.decl().scope_op = 0;
  EXPECT_EQ(close(), "\n\t x 1 2\n\v x 0 3\n\n");
}

// Where the global tree is applied on a thread of its own, the run waits
// for it before a use that would reach the tree: the test must say so of
// exactly the uses that do.
TEST_F(Recording, UseReachesGlobalsExactlyWhereTheUseTouchesTheGlobalTree) {
  const auto global_refs = [&] {
    std::size_t n = 0;
    for (const vorn::VarNode* v : s.ctx.symbols.global_tree.in_order()) n += v->refs.size();
    return n;
  };
  struct Case {
    const char* name;
    int depth, cur_type, member_len, seen_bracket, scope_op;
  };
  const Case cases[] = {
      {"before_any_function", 1, 0, 0, 0, 0},
      {"f", -1, 0, 0, 0, 0},  // the definition
      {"first", 1, 0, 0, 0, 0},  // before the body has collected anything
      {"param", 0, 2, 0, 0, 0},  // a name of the header
      {"bound", 0, 0, 0, 1, 0},  // in the brackets of a header declaration
      {"local", 1, 5, 0, 0, 0},  // declared in the body
      {"local", 1, 0, 0, 0, 0},
      {"local->next", 1, 0, 5, 0, 0},
      {"local", 1, 0, 0, 0, 1},  // after a scope operator
      {"unknown", 1, 0, 0, 0, 0},
      {"unknown.m", 1, 0, 7, 0, 0},
      {"param", 1, 0, 0, 0, 0},
  };
  int line = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.depth < 0) {
      define(c.name, line++);
      continue;
    }
    vorn::DeclState& d = s.decl();
    d.cur_type = c.cur_type;
    d.member_len = c.member_len;
    d.seen_bracket = c.seen_bracket;
    d.scope_op = c.scope_op;
    const bool reaches = vorn::use_reaches_globals(s.ctx.symbols, vorn::decl_facts(d), c.name,
                                                   vorn::hash_name(c.name), c.depth);
    const std::size_t before = global_refs();
    use(c.name, line++, c.depth);
    EXPECT_EQ(reaches, global_refs() != before);
  }
}

TEST_F(Recording, GlobalUseTypes) {
  vorn::VarTable& g = s.ctx.symbols.global_tree;
  vorn::DeclState& d = s.decl();
  d.cur_type = 2;
  note(g, "ch", 1, NoteMode::add);
  d.cur_type = 7;
  note(g, "fp", 1, NoteMode::add);
  d.cur_type = 0;
  define("f", 2);
  // Inside an initialiser: new global entries are forced to 0, the
  // function's own entries are not.
  d.cur_type = 1;
  d.seen_assign = 1;
  use("ch", 3);
  use("ENUMC", 3);
  d.member_len = 2;
  use("fp->_cnt", 3);
  use("sx.y", 3);
  d.member_len = 0;
  d.seen_assign = 0;
  EXPECT_EQ(d.cur_type, 1);
  d.cur_type = 0;
  d.member_len = 2;
  use("zz.w", 4);
  d.member_len = 0;
  EXPECT_EQ(var_list(g), "ENUMC:0@3 ch:2@1,3 fp:7@1 fp->_cnt:0@3 sx.y:0@3 zz.w:9@4");
  EXPECT_EQ(close(), "\n\t\t\v ENUMC 0 3\n ch 2 3\n fp->_cnt 7 3\n sx.y 9 3\n zz.w 9 4\n\n");
}

// A definition starts with empty collections: what a body that never
// closed left behind is dropped.
TEST_F(Recording, LeftoversOfAnUnclosedBodyAreDropped) {
  define("f", 1);
  use("a", 1, 0);
  call("g", 2);
  s.decl().cur_type = 1;
  use("loc", 3);
  s.decl().cur_type = 0;
  use("glob", 4);
  define("f", 10);  // the same function again, its body never closed
  EXPECT_EQ(params(), "");
  EXPECT_EQ(close(), "\n\t\t\n");
  // Another function's definition drops the parameters too.
  define("f", 30);
  use("b", 30, 0);
  define("h", 40);
  EXPECT_EQ(params(), "");
  EXPECT_EQ(close(), "\n\t\t\n");
  EXPECT_EQ(s.record("f"), "\n\t\t\n");
  // What stays: the users of g and the global entry.
  EXPECT_EQ(line_list(s.func("g")->users), "2");
  EXPECT_EQ(var_list(s.ctx.symbols.global_tree), "glob:0@4");
}

TEST(RecordingScan, BodyLeftOpenAtTheEndOfAModule) {
  ScanFixture s;
  s.scan("f(a)\n{\n  g(a);\n  int loc;\n");
  s.next_module("b.c");
  s.scan("h()\n{\n}\n");
  EXPECT_EQ(s.func("f")->record_pos, -1);
  EXPECT_EQ(s.record("h"), "\n\t\t\n");
}

}  // namespace
