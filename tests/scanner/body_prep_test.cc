// A body's detail record made ahead in flat tables is the one the store
// makes from the same uses, and the notes left for the run are the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/body_prep_take.h"
#include "scanner/scan_record.h"
#include "symbols/symbol_store.h"
#include "symbols/work_file.h"

namespace {

using vorn::DeclFacts;
using vorn::SymbolKind;

// One use of a name, in the form both makers are fed from. by_store() passes a list of them
// through the symbol store and by_prep() passes the same list through BodyPrep; shown() turns each
// result into a string, so that a plain comparison covers the text, the holes, the slot count and
// the notes. In the cases, depth 0 stands for the parameters and depth 1 for the body.
struct Use {
  SymbolKind kind;
  const char* name;
  int line;
  int depth;
  DeclFacts d;
};

// The record's text with each hole shown as <slot>, then each use's note.
std::string shown(const vorn::PreparedRecords& out, const std::string& notes) {
  std::string s;
  const auto& r = out.records.at(0);
  uint32_t at = r.text_begin;
  // A hole takes up no character of the text: it is a position between two, so copying goes on
  // from the same offset after its slot number is shown.
  for (uint32_t h = r.hole_begin; h < r.hole_end; ++h) {
    s.append(out.text, at, out.holes[h].at - at);
    s.append("<").append(std::to_string(out.holes[h].slot)).append(">");
    at = out.holes[h].at;
  }
  s.append(out.text, at, r.text_end - at);
  return s + "|slots " + std::to_string(r.slots) + "|" + notes;
}

// Holds the kind of use and the slot, so a single use that is classed differently shows even where
// the finished records agree.
std::string note(vorn::AheadUse use, uint32_t slot) {
  return std::to_string(static_cast<int>(use)) + ":" + std::to_string(slot) + " ";
}

// The yardstick: the uses go one by one through record_symbol(), and the record is made from what
// the store then holds for the body.
std::string by_store(const std::vector<Use>& uses) {
  vorn::SymbolStore s;
  vorn::FuncNode body;
  std::string notes;
  for (const Use& u : uses) {
    vorn::AheadNote n;
    // Set again for each use and before the record is made, so the result does not rest on what
    // the calls in between leave there.
    s.cur_func = &body;
    vorn::record_symbol(s, u.d, 0, u.name, u.line, u.depth, u.kind, nullptr, &n);
    notes += note(n.use, n.slot);
  }
  s.cur_func = &body;
  vorn::PreparedRecords out;
  vorn::prepare_function_record(s, out);
  return shown(out, notes);
}

// The path under test. Names are interned first, since take() works with their numbers in the
// record and not with their text.
std::string by_prep(const std::vector<Use>& uses) {
  vorn::ScanRecord record;
  vorn::BodyPrep prep;
  std::string notes;
  for (const Use& u : uses) {
    // The hash has to be that of the same name, as it is handed over beside the text.
    const uint32_t name = record.intern(u.name, vorn::hash_name(u.name));
    const vorn::BodyPrep::Note n = prep.take(record, u.kind, name, u.line, u.depth, u.d);
    // A callee counts as local here too: both of these marks must go with AheadUse::local, and any
    // other mark with a different use.
    const bool local = n.ahead == vorn::ScanRecord::kLocalUse || n.ahead == vorn::ScanRecord::kCallee;
    EXPECT_EQ(local, n.use == vorn::AheadUse::local) << u.name;
    notes += note(n.use, n.slot);
  }
  // Has to follow the last use: it closes the body and adds its record to record.prepared, which
  // shown() reads.
  prep.finish(record);
  return shown(record.prepared, notes);
}

constexpr SymbolKind kUse = SymbolKind::use;
constexpr SymbolKind kCall = SymbolKind::call;
// cur_type, member_len, seen_assign, seen_brace, seen_bracket, scope_op
constexpr DeclFacts kPlain{};
constexpr DeclFacts kInt{1, 0, false, false, false, false};
// A type is in force but an '=' has been passed, as for "b" in "int a = b": the name is used, not
// declared.
constexpr DeclFacts kAssigned{1, 0, true, false, false, false};

// No expected text is written out, as the store's answer is the expectation. A rule changed in
// record_symbol() therefore has to be changed in BodyPrep as well, or these cases part. Each list
// aims at one rule, such as a name used as a global first and declared as a local two lines later.
TEST(BodyPrep, RecordAndNotesAreTheStores) {
  const struct {
    const char* what;
    std::vector<Use> uses;
  } cases[] = {
      {"parameters, one typed by a later line; a local declared; calls once each in order",
       {{kUse, "b", 1, 0, kInt},
        {kUse, "a", 1, 0, kInt},
        {kUse, "c", 1, 0, kPlain},
        {kUse, "c", 2, 0, kInt},
        {kUse, "n", 3, 1, kInt},
        {kCall, "g", 4, 1, kPlain},
        {kCall, "f", 4, 1, kPlain},
        {kCall, "g", 5, 1, kPlain},
        {kUse, "a", 5, 1, kPlain},
        {kUse, "n", 5, 1, kPlain},
        {kUse, "n", 6, 1, kAssigned}}},
      {"globals new, repeated on a line, on a later line; a local of the same name after",
       {{kUse, "g", 2, 1, kPlain},
        {kUse, "h", 2, 1, kPlain},
        {kUse, "g", 2, 1, kPlain},
        {kUse, "g", 3, 1, kPlain},
        {kUse, "g", 4, 1, kInt},
        {kUse, "g", 5, 1, kPlain}}},
      {"a member access by its leading name: a local's, a global's, past a scope operator",
       {{kUse, "p", 2, 1, kInt},
        {kUse, "p->next", 3, 1, DeclFacts{0, 1, false, false, false, false}},
        {kUse, "q->next", 3, 1, DeclFacts{0, 1, false, false, false, false}},
        {kUse, "p", 4, 1, DeclFacts{0, 0, false, false, false, true}},
        {kUse, "r.x", 5, 1, DeclFacts{0, 1, false, false, false, false}}}},
      {"names ordered by their bytes: prefixes, long names, high bytes",
       {{kUse, "abcdefgh9", 2, 1, kInt},
        {kUse, "abcdefgh10", 2, 1, kInt},
        {kUse, "abcdefgh", 2, 1, kInt},
        {kUse, "ab", 2, 1, kInt},
        {kUse, "\xc3\xa9t\xc3\xa9", 2, 1, kInt},
        {kUse, "Z", 2, 1, kInt},
        {kUse, "_", 3, 1, kPlain}}},
      {"nothing but calls", {{kCall, "f", 2, 1, kPlain}}},
  };
  for (const auto& c : cases) EXPECT_EQ(by_prep(c.uses), by_store(c.uses)) << c.what;
}

// The same record and the same BodyPrep serve both bodies. If finish() left the first body's names
// behind, the second "x" would be taken for a repeated global and not for a new one.
TEST(BodyPrep, BodiesOneAfterAnotherShareNothing) {
  vorn::ScanRecord record;
  vorn::BodyPrep prep;
  for (int body = 0; body < 2; ++body) {
    const uint32_t name = record.intern("x", vorn::hash_name("x"));
    EXPECT_EQ(prep.take(record, SymbolKind::use, name, 2, 1, kPlain).use, vorn::AheadUse::global_new);
    prep.finish(record);
  }
  ASSERT_EQ(record.prepared.records.size(), 2u);
  // Slots are counted for each record anew, so the second body has one and not two.
  EXPECT_EQ(record.prepared.records[1].slots, 1u);
}

}  // namespace
