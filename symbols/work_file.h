// The work file: one detail record per closed function body.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/byte_set.h"
#include "platform/output.h"

namespace vorn {

struct FuncNode;
struct SymbolStore;

// White space as "%s" and "%d" skip it.
inline constexpr ByteSet kWorkSpace{" \t\n\v\f\r"};

// A line number of a record but its entry's last: ' ' and "%-5d", so that
// a run of them is the report's "%-6d" columns moved by a byte, which the
// report copies whole. The last goes as ' ' and "%d", where the readers of
// "%d" stop. Writes at most 9 bytes for a number of int32_t, and returns
// how many it kept.
inline std::size_t format_line_cell(long long v, char* out) {
  out[0] = ' ';
  if (v >= 0 && v < 100000) {
    std::memcpy(out + 1, Output::kBlanks, 8);
    Output::format_short(static_cast<unsigned>(v), out + 1);
    return 6;
  }
  std::size_t n = Output::format_long(v, out + 1);
  for (; n < 5; ++n) out[1 + n] = ' ';
  return 1 + n;
}

// Appends during the scan and reads back afterwards, through buffers of its
// own: positioning costs nothing when the target is already buffered.
class WorkFile {
 public:
  WorkFile() = default;
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  bool open();
  // The records kept in memory instead of a file, for tests of the scan.
  bool open_in_memory();
  bool is_open() const { return fd_ >= 0 || memory_ != nullptr; }
  // Makes this a reader of source's file, with blocks of its own, for a
  // thread of its own; source must have written out what it holds
  // (finish_writing) and write no more while this reads. A reader that
  // comes back to few places keeps fewer blocks.
  void read_from(const WorkFile& source, std::size_t blocks = kBlocks);
  // What is written so far is read through one mapping of it from here on,
  // by this and by its readers, where it is small enough (kMappedReads).
  void finish_writing();

  int64_t position() const { return written_ + static_cast<int64_t>(wlen_); }
  void put(char c) {
    if (wlen_ == kBufferSize) flush_writes();
    wbuf_[wlen_++] = c;
  }
  void put(std::string_view s) {
    if (s.size() <= kBufferSize - wlen_) {
      Output::copy_short(wbuf_.data() + wlen_, s.data(), s.size());
      wlen_ += s.size();
    } else {
      put_long(s);
    }
  }
  // Written in place where the buffer has room for any number.
  void put_int(long long v) {
    if (kBufferSize - wlen_ >= 24)
      wlen_ += Output::format_int(v, wbuf_.data() + wlen_);
    else
      put_int_slow(v);
  }
  // ' ' and the number, most of a record's fields: one test of the room.
  void put_spaced_int(long long v) {
    if (kBufferSize - wlen_ >= 25) {
      wbuf_[wlen_] = ' ';
      wlen_ += 1 + Output::format_int(v, wbuf_.data() + wlen_ + 1);
    } else {
      put(' ');
      put_int(v);
    }
  }
  // format_line_cell.
  void put_line_cell(long long v) {
    if (kBufferSize - wlen_ >= 25)
      wlen_ += format_line_cell(v, wbuf_.data() + wlen_);
    else
      put_line_cell_slow(v);
  }
  // ' ', the text and ' '.
  void put_spaced(std::string_view s) {
    if (s.size() + 2 <= kBufferSize - wlen_) {
      char* to = wbuf_.data() + wlen_;
      to[0] = ' ';
      Output::copy_short(to + 1, s.data(), s.size());
      to[1 + s.size()] = ' ';
      wlen_ += s.size() + 2;
    } else {
      put(' ');
      put(s);
      put(' ');
    }
  }
  // A write that failed (a full disk): the records after it are cut short.
  bool write_failed() const { return write_failed_; }

  // Reading. get() returns -1 at the end of the file.
  void seek(int64_t pos) { rpos_ = pos; }
  int64_t tell() const { return rpos_; }
  int get() {
    if (rpos_ >= rstart_ && rpos_ < rend_) return static_cast<unsigned char>(rcur_[rpos_++ - rstart_]);
    return refill_and_get();
  }
  void unget() { --rpos_; }
  // "%s": skips white space, then reads up to the next white space.
  bool read_name(std::string& name);
  // "%d": skips white space, then reads an optional sign and digits.
  bool read_int(long long& value);

  // Fast paths of the readers, for text that lies wholly within the block
  // in hand. Where it does not, they read nothing and return false, and the
  // readers above take the text instead.
  // read_name then read_int: the name is a view of the block, which holds
  // until the next read.
  bool name_and_int_in_block(std::string_view& name, long long& value) {
    const int64_t at = rpos_;
    std::string_view n;
    if (!name_in_block(n)) return false;
    const char* p = rcur_ + (rpos_ - rstart_);
    const char* end = rcur_ + (rend_ - rstart_);
    const char* digits;
    long long v;
    p = scan_int(p, end, digits, v);
    // The number must end within the block, and be one.
    if (p == end || p == digits) {
      rpos_ = at;
      return false;
    }
    name = n;
    value = v;
    rpos_ = rstart_ + (p - rcur_);
    return true;
  }
  // read_name alone, a view of the block as above; the name must end
  // within it.
  bool name_in_block(std::string_view& name) {
    if (rpos_ < rstart_ || rpos_ >= rend_) return false;
    const char* p = rcur_ + (rpos_ - rstart_);
    const char* end = rcur_ + (rend_ - rstart_);
    while (p < end && is_space_char(*p)) ++p;
    const char* first = p;
    p = skip_name(p, end);
    if (p == first || p == end) return false;
    name = std::string_view(first, static_cast<std::size_t>(p - first));
    rpos_ = rstart_ + (p - rcur_);
    return true;
  }
  // The block in hand from the read position to its end, for a reader
  // that takes a run of entries in place; empty where the position lies
  // outside it. skip(n) then moves past n bytes of it.
  std::string_view rest_of_block() const {
    if (rpos_ < rstart_ || rpos_ >= rend_) return {};
    return std::string_view(rcur_ + (rpos_ - rstart_), static_cast<std::size_t>(rend_ - rpos_));
  }
  void skip(std::size_t n) { rpos_ += static_cast<int64_t>(n); }
  // get() == ' ' then read_int, for a number of one to five digits, the
  // first no '0', that another character follows: its digits, a view of
  // the block as above, which is all the reports print of it.
  bool short_number_in_block(std::string_view& digits) {
    if (rpos_ < rstart_ || rpos_ + 7 > rend_) return false;
    const char* p = rcur_ + (rpos_ - rstart_);
    if (p[0] != ' ' || p[1] < '1' || p[1] > '9') return false;
    std::size_t n = 1;
    while (n < 6 && static_cast<unsigned char>(p[1 + n] - '0') < 10) ++n;
    if (n == 6) return false;
    digits = std::string_view(p + 1, n);
    rpos_ += static_cast<int64_t>(n + 1);
    return true;
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  // Reading goes through a direct-mapped cache of blocks: the call tree
  // comes back to a caller's record after each callee's, so one window
  // would be read again and again.
  static constexpr int kBlockShift = 13;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
  static constexpr std::size_t kBlocks = 128;
  // A work file up to this size is read where the page cache holds it,
  // with no copy and no call: a section read in name order comes back to
  // the blocks again and again (kernel-core's 24 MB of records were read
  // as 180 MB of blocks). A larger one is read in blocks, which bound what
  // a reader holds in memory.
  static constexpr int64_t kMappedReads = int64_t{64} << 20;
  void flush_writes();
  int refill_and_get();
  void put_long(std::string_view s);
  void put_int_slow(long long v);
  void put_line_cell_slow(long long v);
  static bool is_space_char(char c) { return kWorkSpace(c); }
  // The first white space in [p, end), or end: sixteen bytes a step where
  // the block has them. Every white space is below '!': a block with no
  // byte below it is passed whole.
  static const char* skip_name(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i bang = _mm_set1_epi8('!');
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Bytes below '!' as unsigned: min(v, '!') != '!'.
      const unsigned low =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, bang), bang))) ^ 0xFFFFu;
      if (low != 0) {
        p += __builtin_ctz(low);
        // Not white space itself: the scalar steps below take it.
        if (is_space_char(*p)) return p;
        break;
      }
      p += 16;
    }
#endif
    while (p < end && !is_space_char(*p)) ++p;
    return p;
  }
  // "%d" on the text [p, end): white space, an optional sign and digits.
  // Returns where the digits end (end when the text does), with where they
  // begin in digits and their value in value.
  static const char* scan_int(const char* p, const char* end, const char*& digits, long long& value) {
    while (p < end && is_space_char(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
      negative = *p == '-';
      ++p;
    }
    digits = p;
    long long v = 0;
    while (p < end && *p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    value = negative ? -v : v;
    return p;
  }

  int fd_ = -1;
  bool owns_fd_ = true;
  std::string memory_text_;              // the records, when kept in memory
  const std::string* memory_ = nullptr;  // that text: this one's, or its writer's for a reader
  std::vector<char> wbuf_;
  std::size_t wlen_ = 0;
  int64_t written_ = 0;
  bool write_failed_ = false;
  std::size_t blocks_ = kBlocks;
  // The mapping made by finish_writing, the writer's, and its length; read
  // before the blocks. It does not change once made, and readers are made
  // after it, so it is read on their threads without a lock.
  const char* mapped_ = nullptr;
  int64_t mapped_len_ = 0;
  bool map_tried_ = false;
  std::vector<char> cache_;          // blocks_ blocks
  std::vector<int64_t> cached_;      // block number held by each, or -1
  std::vector<uint32_t> cached_len_;  // bytes valid in each
  const char* rcur_ = nullptr;       // the block being read
  int64_t rstart_ = 0;
  int64_t rend_ = 0;
  int64_t rpos_ = 0;
};

// Detail records made ahead by a worker, from a whole function body: the
// text is final but for holes, the type of each global, which only the
// run knows.
struct PreparedRecords {
  struct Hole {
    uint32_t at;   // offset in text
    int32_t slot;  // the global's place in the body's types
  };
  struct Record {
    uint32_t text_begin, text_end;
    uint32_t hole_begin, hole_end;
    uint32_t slots;  // the body's globals
  };
  std::string text;
  std::vector<Hole> holes;
  std::vector<Record> records;

  void clear() {
    text.clear();
    holes.clear();
    records.clear();
  }
};

// Writes the detail record of cur_func and frees its collections.
void close_function(SymbolStore& s, WorkFile& w);
// The same, on a worker preparing a body: the record goes to out, and its
// index is returned.
std::size_t prepare_function_record(SymbolStore& s, PreparedRecords& out);
// The same, on the run, from record i of in made ahead; types holds the
// types of the body's globals.
void close_prepared_function(SymbolStore& s, WorkFile& w, const PreparedRecords& in, std::size_t i,
                             const int32_t* types);
// Its record alone, for f, written where the global tree is applied apart;
// the collections of f are the run's to free.
void write_prepared_record(WorkFile& w, FuncNode& f, const PreparedRecords& in, std::size_t i,
                           const int32_t* types);

}  // namespace vorn
