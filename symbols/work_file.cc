#include "symbols/work_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/run_context.h"
#include "platform/temp_file.h"

namespace vorn {

WorkFile::~WorkFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool WorkFile::open() {
  fd_ = open_anonymous_temp_file();
  if (fd_ < 0) return false;
  wbuf_.resize(kBufferSize);
  return true;
}

void WorkFile::flush_writes() {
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
}

void WorkFile::put(std::string_view s) {
  while (!s.empty()) {
    if (wlen_ == kBufferSize) flush_writes();
    std::size_t n = s.size() < kBufferSize - wlen_ ? s.size() : kBufferSize - wlen_;
    std::memcpy(wbuf_.data() + wlen_, s.data(), n);
    wlen_ += n;
    s.remove_prefix(n);
  }
}

void WorkFile::put_int(long long v) {
  char tmp[24];
  char* end = tmp + sizeof tmp;
  char* p = end;
  unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) *--p = '-';
  put(std::string_view(p, static_cast<std::size_t>(end - p)));
}

int WorkFile::refill_and_get() {
  if (wlen_ != 0) flush_writes();
  if (fd_ < 0 || rpos_ < 0 || rpos_ >= written_) return -1;
  if (rbuf_.size() < kBufferSize) rbuf_.resize(kBufferSize);
  ssize_t n;
  do {
    n = ::pread(fd_, rbuf_.data(), rbuf_.size(), rpos_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return -1;
  rstart_ = rpos_;
  rlen_ = static_cast<std::size_t>(n);
  return static_cast<unsigned char>(rbuf_[rpos_++ - rstart_]);
}

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool WorkFile::read_name(std::string& name) {
  name.clear();
  int c;
  do {
    c = get();
  } while (is_space(c));
  if (c < 0) return false;
  while (c >= 0 && !is_space(c)) {
    name.push_back(static_cast<char>(c));
    c = get();
  }
  if (c >= 0) unget();
  return true;
}

bool WorkFile::read_int(long long& value) {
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

// Entries in ascending name order, each " name type", then with lines its
// line numbers oldest first and a line feed.
void write_var_tree(WorkFile& w, VarTree& tree, bool with_lines) {
  for (const var_node* v : tree.in_order()) {
    w.put(' ');
    w.put(v->name);
    w.put(' ');
    w.put_int(v->type);
    if (with_lines) {
      for (const Ref& r : v->refs) {
        w.put(' ');
        w.put_int(r.line);
      }
      w.put('\n');
    }
  }
  tree.clear();
}

}  // namespace

void close_function(RunContext& ctx) {
  SymbolStore& s = ctx.symbols;
  WorkFile& w = ctx.work_file;
  func_node* f = s.cur_func;
  if (f == nullptr) return;
  f->record_pos = w.position();
  FuncDetails& d = open_details(s, *f);
  for (const call_node& c : d.calls) {
    w.put(' ');
    w.put(c.name);
    w.put(' ');
    w.put_int(c.module);
  }
  w.put('\n');
  if (s.param_tree.empty()) {
    w.put('\t');
  } else {
    write_var_tree(w, s.param_tree, false);
    w.put('\n');
  }
  if (d.locals.empty())
    w.put('\t');
  else
    write_var_tree(w, d.locals, true);
  if (!d.globals.empty()) {
    w.put('\v');
    write_var_tree(w, d.globals, true);
  }
  w.put('\n');
  release_details(s, *f);
}

}  // namespace vorn
