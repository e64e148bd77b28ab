#include "symbols/work_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/address_space.h"
#include "platform/output.h"
#include "platform/temp_file.h"
#include "symbols/symbol_store.h"

namespace vorn {

WorkFile::~WorkFile() {
  if (mapped_ != nullptr && owns_fd_) ::munmap(const_cast<char*>(mapped_), static_cast<std::size_t>(mapped_len_));
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
}

void WorkFile::finish_writing() {
  if (wlen_ != 0) flush_writes();
  // Once only: a reader may hold the mapping while more is written. Not
  // under an address space limit, where the room may be the run's.
  if (map_tried_ || !owns_fd_ || fd_ < 0 || written_ == 0) return;
  map_tried_ = true;
  if (written_ > kMappedReads || address_space_limited()) return;
  void* p = ::mmap(nullptr, static_cast<std::size_t>(written_), PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return;
  mapped_ = static_cast<const char*>(p);
  mapped_len_ = written_;
  rstart_ = rend_ = 0;
}

void WorkFile::read_from(const WorkFile& source, std::size_t blocks) {
  blocks_ = blocks < 1 ? 1 : blocks;
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
  fd_ = source.fd_;
  owns_fd_ = false;
  memory_ = source.memory_;
  mapped_ = source.mapped_;
  mapped_len_ = source.mapped_len_;
  map_tried_ = true;
  written_ = source.written_;
  write_failed_ = source.write_failed_;
  wlen_ = 0;
  cached_.clear();
  cache_.clear();
  rstart_ = rend_ = 0;
}

bool WorkFile::open_in_memory() {
  memory_ = &memory_text_;
  wbuf_.resize(kBufferSize);
  return true;
}

bool WorkFile::open() {
  fd_ = open_anonymous_temp_file();
  if (fd_ < 0) return false;
  wbuf_.resize(kBufferSize);
  return true;
}

void WorkFile::flush_writes() {
  if (memory_ == &memory_text_) {
    memory_text_.append(wbuf_.data(), wlen_);
    written_ += static_cast<int64_t>(wlen_);
    wlen_ = 0;
    // The text may have moved.
    rstart_ = rend_ = 0;
    return;
  }
  std::size_t done = 0;
  while (done < wlen_ && !write_failed_) {
    ssize_t n = ::pwrite(fd_, wbuf_.data() + done, wlen_ - done, written_ + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      write_failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // After a failure the file ends where the disk stopped taking it; the
  // readers stop at that end.
  written_ += static_cast<int64_t>(done);
  wlen_ = 0;
  // Blocks read before this write may now be short.
  if (!cached_.empty()) std::fill(cached_.begin(), cached_.end(), -1);
  rstart_ = rend_ = 0;
}

void WorkFile::put_long(std::string_view s) {
  while (!s.empty()) {
    if (wlen_ == kBufferSize) flush_writes();
    std::size_t n = s.size() < kBufferSize - wlen_ ? s.size() : kBufferSize - wlen_;
    std::memcpy(wbuf_.data() + wlen_, s.data(), n);
    wlen_ += n;
    s.remove_prefix(n);
  }
}

void WorkFile::put_int_slow(long long v) {
  char digits[24];
  put(std::string_view(digits, Output::format_int(v, digits)));
}

void WorkFile::put_line_cell_slow(long long v) {
  char cell[32];
  put(std::string_view(cell, format_line_cell(v, cell)));
}

int WorkFile::refill_and_get() {
  if (wlen_ != 0) flush_writes();
  if (memory_ != nullptr) {
    if (rpos_ < 0 || rpos_ >= written_) return -1;
    rcur_ = memory_->data();
    rstart_ = 0;
    rend_ = written_;
    return static_cast<unsigned char>(rcur_[rpos_++]);
  }
  if (fd_ < 0 || rpos_ < 0 || rpos_ >= written_) return -1;
  if (rpos_ < mapped_len_) {
    rcur_ = mapped_;
    rstart_ = 0;
    rend_ = mapped_len_;
    return static_cast<unsigned char>(rcur_[rpos_++]);
  }
  if (cache_.empty()) {
    cache_.resize(blocks_ * kBlockSize);
    cached_.assign(blocks_, -1);
    cached_len_.assign(blocks_, 0);
  }
  const int64_t block = rpos_ >> kBlockShift;
  const std::size_t slot = static_cast<std::size_t>(block) % blocks_;
  char* data = cache_.data() + slot * kBlockSize;
  if (cached_[slot] != block) {
    ssize_t n;
    do {
      n = ::pread(fd_, data, kBlockSize, block << kBlockShift);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return -1;
    cached_[slot] = block;
    cached_len_[slot] = static_cast<uint32_t>(n);
  }
  rcur_ = data;
  rstart_ = block << kBlockShift;
  rend_ = rstart_ + cached_len_[slot];
  if (rpos_ >= rend_) return -1;
  return static_cast<unsigned char>(rcur_[rpos_++ - rstart_]);
}

namespace {

// c: a character as get() gives it, or -1 at the end.
bool is_space(int c) { return c >= 0 && kWorkSpace.is[c]; }

}  // namespace

bool WorkFile::read_name(std::string& name) {
  name.clear();
  for (;;) {
    if (rpos_ < rstart_ || rpos_ >= rend_) {
      // Outside the block in hand: one character through get(), which
      // brings in the block that holds it.
      int c = get();
      if (c < 0) return !name.empty();
      if (is_space(c)) {
        if (!name.empty()) {
          unget();
          return true;
        }
        continue;
      }
      name.push_back(static_cast<char>(c));
      continue;
    }
    // Within the block: white space before the name, then the name, in runs.
    const char* p = rcur_ + (rpos_ - rstart_);
    const char* end = rcur_ + (rend_ - rstart_);
    if (name.empty())
      while (p < end && is_space(static_cast<unsigned char>(*p))) ++p;
    const char* q = p;
    while (q < end && !is_space(static_cast<unsigned char>(*q))) ++q;
    name.append(p, static_cast<std::size_t>(q - p));
    rpos_ = rstart_ + (q - rcur_);
    if (q < end && !name.empty()) return true;
  }
}

bool WorkFile::read_int(long long& value) {
  if (rpos_ >= rstart_ && rpos_ < rend_) {
    // Within the block in hand the number is read in place, when it ends
    // there; else it is read as below, from where it begins.
    const char* p = rcur_ + (rpos_ - rstart_);
    const char* end = rcur_ + (rend_ - rstart_);
    const char* digits;
    long long v;
    p = scan_int(p, end, digits, v);
    if (p < end) {
      // The character after it stays to be read, as after unget().
      rpos_ = rstart_ + (p - rcur_);
      if (p == digits) return false;
      value = v;
      return true;
    }
  }
  int c;
  do {
    c = get();
  } while (is_space(c));
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    c = get();
  }
  if (c < '0' || c > '9') {
    if (c >= 0) unget();
    return false;
  }
  long long v = 0;
  while (c >= '0' && c <= '9') {
    v = v * 10 + (c - '0');
    c = get();
  }
  if (c >= 0) unget();
  value = negative ? -v : v;
  return true;
}

namespace {

// Where a record goes: the work file itself.
struct FileSink {
  WorkFile& w;
  void put(char c) { w.put(c); }
  void put(std::string_view s) { w.put(s); }
  void put_int(long long v) { w.put_int(v); }
  void put_spaced_int(long long v) { w.put_spaced_int(v); }
  void put_line_cell(long long v) { w.put_line_cell(v); }
  void put_spaced(std::string_view s) { w.put_spaced(s); }
  void put_global_type(int32_t type) { w.put_int(type); }
};

// Or a record made ahead, where a global's type field holds its slot. The
// text is gathered in a buffer of its own and appended a buffer at a time:
// appending each piece, most of a few bytes, cost more than writing it.
class PreparedSink {
 public:
  explicit PreparedSink(PreparedRecords& r) : r_(r) {}
  PreparedSink(const PreparedSink&) = delete;
  PreparedSink& operator=(const PreparedSink&) = delete;

  void put(char c) {
    if (len_ == kBuffer) flush();
    buf_[len_++] = c;
  }
  void put(std::string_view s) {
    if (kBuffer - len_ < s.size()) {
      flush();
      if (s.size() > kBuffer) {
        r_.text.append(s);
        return;
      }
    }
    Output::copy_short(buf_ + len_, s.data(), s.size());
    len_ += s.size();
  }
  void put_int(long long v) {
    if (kBuffer - len_ < 24) flush();
    len_ += Output::format_int(v, buf_ + len_);
  }
  void put_spaced_int(long long v) {
    put(' ');
    put_int(v);
  }
  void put_line_cell(long long v) {
    if (kBuffer - len_ < 24) flush();
    len_ += format_line_cell(v, buf_ + len_);
  }
  void put_spaced(std::string_view s) {
    put(' ');
    put(s);
    put(' ');
  }
  void put_global_type(int32_t slot) { hole(slot); }
  // What is gathered goes to the text; the text is complete once this is done.
  void flush() {
    r_.text.append(buf_, len_);
    len_ = 0;
  }

 private:
  void hole(int32_t slot) {
    r_.holes.push_back(PreparedRecords::Hole{static_cast<uint32_t>(r_.text.size() + len_), slot});
  }

  static constexpr std::size_t kBuffer = 512;
  PreparedRecords& r_;
  std::size_t len_ = 0;
  char buf_[kBuffer];
};

// Entries in ascending name order, each " name type", then with lines its
// line numbers oldest first (format_line_cell) and a line feed.
template <class Sink>
void write_var_tree(Sink& w, VarTable& tree, bool with_lines, bool globals) {
  for (const VarNode* v : tree.in_order()) {
    w.put_spaced(v->name);
    if (globals)
      w.put_global_type(v->type);
    else
      w.put_int(v->type);
    if (with_lines) {
      int last = 0;
      bool any = false;
      for (const Ref& r : v->refs) {
        if (any) w.put_line_cell(last);
        last = r.line;
        any = true;
      }
      if (any) w.put_spaced_int(last);
      w.put('\n');
    }
  }
  tree.clear();
}

// The record of f, from its details and the parameter tree, which it frees.
template <class Sink>
void write_record(Sink& w, SymbolStore& s, FuncNode& f) {
  FuncDetails& d = open_details(s, f);
  // Each callee as ' ' and its name: no reader takes a callee's module.
  for (const CallNode& c : d.calls) {
    w.put(' ');
    w.put(c.name);
  }
  w.put('\n');
  if (s.param_tree.empty()) {
    w.put('\t');
  } else {
    write_var_tree(w, s.param_tree, false, false);
    w.put('\n');
  }
  if (d.locals.empty())
    w.put('\t');
  else
    write_var_tree(w, d.locals, true, false);
  if (!d.globals.empty()) {
    w.put('\v');
    write_var_tree(w, d.globals, true, true);
  }
  w.put('\n');
  release_details(s, f);
}

}  // namespace

void close_function(SymbolStore& s, WorkFile& w) {
  FuncNode* f = s.cur_func;
  if (f == nullptr) return;
  f->record_pos = w.position();
  FileSink sink{w};
  write_record(sink, s, *f);
}

std::size_t prepare_function_record(SymbolStore& s, PreparedRecords& out) {
  PreparedRecords::Record r{};
  r.text_begin = static_cast<uint32_t>(out.text.size());
  r.hole_begin = static_cast<uint32_t>(out.holes.size());
  r.slots = s.cur_func->details ? static_cast<uint32_t>(s.cur_func->details->globals.size()) : 0;
  PreparedSink sink{out};
  write_record(sink, s, *s.cur_func);
  sink.flush();
  r.text_end = static_cast<uint32_t>(out.text.size());
  r.hole_end = static_cast<uint32_t>(out.holes.size());
  out.records.push_back(r);
  return out.records.size() - 1;
}

void close_prepared_function(SymbolStore& s, WorkFile& w, const PreparedRecords& in, std::size_t i,
                             const int32_t* types) {
  FuncNode* f = s.cur_func;
  if (f == nullptr) return;
  write_prepared_record(w, *f, in, i, types);
  release_details(s, *f);
}

void write_prepared_record(WorkFile& w, FuncNode& f, const PreparedRecords& in, std::size_t i,
                           const int32_t* types) {
  f.record_pos = w.position();
  const PreparedRecords::Record& r = in.records[i];
  const char* text = in.text.data();
  uint32_t at = r.text_begin;
  for (uint32_t h = r.hole_begin; h < r.hole_end; ++h) {
    const PreparedRecords::Hole& hole = in.holes[h];
    w.put(std::string_view(text + at, hole.at - at));
    w.put_int(types[hole.slot]);
    at = hole.at;
  }
  w.put(std::string_view(text + at, r.text_end - at));
}

}  // namespace vorn
