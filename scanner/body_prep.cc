#include "scanner/body_prep.h"

#include <algorithm>
#include <cstring>

#include "platform/output.h"
#include "scanner/scan_record.h"
#include "symbols/name_index.h"

namespace vorn {

namespace {

// The record's text, written in place into room made for all of it at
// once: the body's entries and references bound its length, so that no
// piece of it looks for room. A global's type is a hole the run fills. The room is the preparation's own, kept from body
// to body, and the text is appended from it once: made in the record's
// text, the room was filled with zeros for each body, twice what it took.
class RecordText {
 public:
  // Room for the longest a number of the record is, with the blank before.
  static constexpr std::size_t kNumber = 12;

  RecordText(PreparedRecords& r, std::vector<char>& room, std::size_t bound) : r_(r), begin_(r.text.size()) {
    if (room.size() < bound) room.resize(std::max(bound, room.size() * 2));
    base_ = room.data();
    p_ = base_;
  }
  RecordText(const RecordText&) = delete;
  RecordText& operator=(const RecordText&) = delete;

  void put(char c) { *p_++ = c; }
  // ' ' and s.
  void put_blank_and(std::string_view s) {
    *p_ = ' ';
    Output::copy_short(p_ + 1, s.data(), s.size());
    p_ += s.size() + 1;
  }
  // Where the text goes on, for a run of writes from a pointer of the
  // caller's own: one the compiler need not read again after each byte
  // written.
  char*& cursor() { return p_; }
  void hole(int32_t slot) {
    r_.holes.push_back(PreparedRecords::Hole{static_cast<uint32_t>(begin_ + static_cast<std::size_t>(p_ - base_)), slot});
  }
  // The text, to the record's.
  void flush() { r_.text.append(base_, static_cast<std::size_t>(p_ - base_)); }

 private:
  PreparedRecords& r_;
  std::size_t begin_;
  char* base_;
  char* p_;
};

}  // namespace

void BodyPrep::begin() {
  calls_.clear();
  params_.clear();
  locals_.clear();
  globals_.clear();
  // Every name's places of the body before are stale at once.
  if (++stamp_ == 0) {
    std::fill(places_.begin(), places_.end(), Place{});
    stamp_ = 1;
  }
}

// Entries in ascending name order, each " name type", then with lines its
// line numbers oldest first and a line feed: the store's own layout
// (symbols/work_file.cc).
template <class Sink>
void BodyPrep::write(Sink& w, const ScanRecord& record, Table& t, bool with_lines, bool globals) {
  const char* names = record.names.data();
  const auto text = [&](const Entry& v) { return std::string_view(names + v.at, v.len); };
  // The keys in room that only grows: no test of capacity per entry.
  const std::size_t n = t.entries.size();
  if (order_.size() < n) order_.resize(std::max(n, order_.size() * 2));
  Keyed* const order = order_.data();
  for (std::size_t i = 0; i < n; ++i)
    order[i] = Keyed{text_order_key(text(t.entries[i])), static_cast<uint32_t>(i)};
  const auto before = [&](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return text(t.entries[a.entry]) < text(t.entries[b.entry]);
  };
  // Most tables of a body hold one or two entries.
  if (n == 2) {
    if (before(order[1], order[0])) std::swap(order[0], order[1]);
  } else if (n > 2) {
    std::sort(order, order + n, before);
  }
  // The entries from a pointer of this function's own, as cursor() says.
  char* p = w.cursor();
  const Ref* const refs = t.refs.data();
  for (const Keyed* k = order; k != order + n; ++k) {
    const Entry& v = t.entries[k->entry];
    *p = ' ';
    Output::copy_short(p + 1, names + v.at, v.len);
    p[v.len + 1] = ' ';
    p += v.len + 2;
    if (globals) {
      w.cursor() = p;
      w.hole(v.type);
    } else {
      p += Output::format_int(v.type, p);
    }
    if (with_lines) {
      Ref r = refs[v.first];
      for (; r.next != kNoRef; r = refs[r.next]) p += format_line_cell(r.line, p);
      *p = ' ';
      p += 1 + Output::format_int(r.line, p + 1);
      *p++ = '\n';
    }
  }
  w.cursor() = p;
}

uint32_t BodyPrep::finish(ScanRecord& record) {
  PreparedRecords& out = record.prepared;
  PreparedRecords::Record r{};
  r.text_begin = static_cast<uint32_t>(out.text.size());
  r.hole_begin = static_cast<uint32_t>(out.holes.size());
  r.slots = static_cast<uint32_t>(globals_.entries.size());
  // The line feeds, tabs and the vertical tab between the parts, then each
  // callee with its blank; each entry with its blanks, type and line feed;
  // each reference with its blank.
  std::size_t bound = 8;
  for (uint32_t name : calls_) bound += record.name_list[name].len + 1;
  for (const Table* t : {&params_, &locals_, &globals_})
    bound += t->name_bytes + t->entries.size() * (3 + RecordText::kNumber) + t->refs.size() * RecordText::kNumber;
  RecordText w(out, room_, bound);
  // Each callee as ' ' and its name: no reader takes a callee's module.
  for (uint32_t name : calls_) w.put_blank_and(record.name_text(name));
  w.put('\n');
  if (params_.entries.empty()) {
    w.put('\t');
  } else {
    write(w, record, params_, false, false);
    w.put('\n');
  }
  if (locals_.entries.empty())
    w.put('\t');
  else
    write(w, record, locals_, true, false);
  if (!globals_.entries.empty()) {
    w.put('\v');
    write(w, record, globals_, true, true);
  }
  w.put('\n');
  w.flush();
  r.text_end = static_cast<uint32_t>(out.text.size());
  r.hole_end = static_cast<uint32_t>(out.holes.size());
  out.records.push_back(r);
  begin();
  return static_cast<uint32_t>(out.records.size() - 1);
}

}  // namespace vorn
