// The detail record of a function body, made on a worker as the body's
// events are recorded.
//
// It is the record the run's own store would write for the body (calls,
// parameters, locals, globals), but kept in flat tables: every name of a
// body is one of its scan record's names, so a name's entries are found by
// its index there, with no hash table per body to fill, search and empty.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "symbols/symbol_store.h"

namespace vorn {

struct ScanRecord;

class BodyPrep {
 public:
  // A new body: nothing collected.
  void begin();
  // What is left to the run of an event: its ahead, use and slot.
  struct Note {
    uint8_t ahead;  // a ScanRecord::Ahead
    AheadUse use;
    uint32_t slot;
  };
  // A call or use inside the body, of the record's name at that index,
  // taken into the body's tables before it is recorded.
  Note take(const ScanRecord& record, SymbolKind kind, uint32_t name, int line, int depth, const DeclFacts& d);
  // The body's record, appended to record.prepared; its index there. The
  // tables are empty after.
  uint32_t finish(ScanRecord& record);

 private:
  static constexpr uint32_t kNoRef = ~uint32_t{0};
  struct Ref {
    int32_t line;
    uint32_t next;  // the entry's next reference, or kNoRef
  };
  struct Entry {
    uint32_t at, len;  // the name's text in the record's names
    int32_t type;      // for a global, its place among the body's types
    uint32_t first, last;
  };
  // Parameters, locals or globals: their entries in the order made, and
  // their references, each list linked oldest first.
  struct Table {
    std::vector<Entry> entries;
    std::vector<Ref> refs;
    std::size_t name_bytes = 0;  // of the entries' names
    void clear() {
      entries.clear();
      refs.clear();
      name_bytes = 0;
    }
    // A new entry; where becomes its index plus one.
    void make(uint32_t& where, const ScanRecord& record, uint32_t name, int32_t type, int line);
    // A later reference to entry where - 1, but on the line of its newest.
    bool add_line(uint32_t where, int line);
  };
  // A name's entries in the body being made (index plus one, 0 none), good
  // while stamp is the body's.
  struct Place {
    uint32_t stamp = 0;
    uint32_t param = 0, local = 0, global = 0, callee = 0;
  };

  Place& place(uint32_t name);
  // The mode add of the store's note_variable on a parameter or local.
  static void add(Table& t, uint32_t& where, const ScanRecord& record, uint32_t name, int line, const DeclFacts& d);
  template <class Sink>
  void write(Sink& w, const ScanRecord& record, Table& t, bool with_lines, bool globals);

  std::vector<Place> places_;
  uint32_t stamp_ = 1;
  std::vector<uint32_t> calls_;  // the callees' names, in order first called
  Table params_, locals_, globals_;
  struct Keyed {
    uint64_t key;
    uint32_t entry;
  };
  std::vector<Keyed> order_;
  std::vector<char> room_;  // where a record's text is made
};

}  // namespace vorn
