// BodyPrep::take, inlined at its one caller: it runs for every name a body
// uses, and a call of its own, with its saved registers and copied
// arguments, cost a fifth of its work.
#pragma once

#include "scanner/body_prep.h"
#include "scanner/scan_record.h"
#include "symbols/name_index.h"

namespace vorn {

[[gnu::always_inline]] inline BodyPrep::Place& BodyPrep::place(uint32_t name) {
  Place& p = places_[name];
  if (p.stamp != stamp_) p = Place{stamp_};
  return p;
}

[[gnu::always_inline]] inline void BodyPrep::Table::make(uint32_t& where, const ScanRecord& record, uint32_t name,
                                                         int32_t type, int line) {
  const auto ref = static_cast<uint32_t>(refs.size());
  refs.push_back(Ref{line, kNoRef});
  const ScanRecord::NameEntry& n = record.name_list[name];
  entries.push_back(Entry{n.at, n.len, type, ref, ref});
  name_bytes += n.len;
  where = static_cast<uint32_t>(entries.size());
}

[[gnu::always_inline]] inline bool BodyPrep::Table::add_line(uint32_t where, int line) {
  Entry& v = entries[where - 1];
  if (refs[v.last].line == line) return false;
  const auto ref = static_cast<uint32_t>(refs.size());
  refs.push_back(Ref{line, kNoRef});
  refs[v.last].next = ref;
  v.last = ref;
  return true;
}

// Inline at its few uses: most uses of a body are a local's, met again.
[[gnu::always_inline]] inline void BodyPrep::add(Table& t, uint32_t& where, const ScanRecord& record, uint32_t name,
                                                 int line, const DeclFacts& d) {
  if (where == 0)
    t.make(where, record, name, type_when_made(d, false), line);
  else if (t.add_line(where, line))
    retype(t.entries[where - 1].type, d);
}

// The rules are record_use's and record_call's in symbols/recording.cc, for
// a body of no module yet: a change there is a change here.
[[gnu::always_inline]] inline BodyPrep::Note BodyPrep::take(const ScanRecord& record, SymbolKind kind, uint32_t name, int line, int depth,
                              const DeclFacts& facts) {
  if (places_.size() < record.name_list.size()) places_.resize(record.name_list.size() * 2);
  Place& p = place(name);
  if (kind == SymbolKind::call) {
    if (p.callee == 0) {
      p.callee = 1;
      calls_.push_back(name);
    }
    return Note{ScanRecord::kCallee, AheadUse::local, 0};
  }
  const Note local{ScanRecord::kLocalUse, AheadUse::local, 0};
  DeclFacts d = facts;
  switch (use_place(d, depth)) {
    case UsePlace::header:
      add(params_, p.param, record, name, line, d);
      add(locals_, p.local, record, name, line, d);
      return local;
    case UsePlace::declared:
      add(locals_, p.local, record, name, line, d);
      return local;
    case UsePlace::looked_up:
      break;
  }
  d.cur_type = 0;
  // A member access is looked up by its leading name, which can be a local
  // only when the record has it as a name of its own.
  uint32_t lead = p.local;
  if (d.member_len != 0) {
    const std::string_view key = record.name_text(name).substr(0, static_cast<std::size_t>(d.member_len));
    const uint32_t at = record.find(key, hash_name(key));
    lead = at == ScanRecord::kNoName ? 0 : place(at).local;
  }
  if (lead != 0 && d.scope_op == 0) {
    d.cur_type = locals_.entries[lead - 1].type;
    add(locals_, p.local, record, name, line, d);
    return local;
  }
  // A global: the function's entry for it, whose type only the run gives;
  // the entry's type holds its place among the body's types.
  AheadUse use = AheadUse::global_new;
  if (p.global == 0)
    globals_.make(p.global, record, name, static_cast<int32_t>(globals_.entries.size()), line);
  else
    use = globals_.add_line(p.global, line) ? AheadUse::global_update : AheadUse::global_repeat;
  return Note{ScanRecord::kGlobalUse, use, static_cast<uint32_t>(globals_.entries[p.global - 1].type)};
}

}  // namespace vorn
