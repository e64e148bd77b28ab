// Telling the scans ahead about headers: which of them the run has read
// already, and which file in flight is to read each one ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorn {

// The names the run has put in its module table, as far as the scans ahead
// have been told: a header among them is not followed again. And the
// headers the scans ahead took on: of the files in flight that include one
// header, only the first in the run's order has use for a scan of it ahead,
// since the run reads the header while applying that file.
class HeaderHints {
 public:
  // Whether the file at place order in the run's order, scanned for the
  // pass-th time, is to read and scan the header ahead; if so, later files
  // and earlier passes leave it alone.
  bool take(std::string_view base, uint64_t order, uint32_t pass = 0);
  // The names of table from index from on.
  void note(const std::vector<std::string>& table, std::size_t from);
  // The names table has gained since the last call: told by one thread
  // only, the run's, which alone adds to the table. The workers take the
  // lock at every include line they meet; where it stays busy, the names
  // wait for a later call rather than the run for the lock (a worker then
  // at worst scans ahead a header the run has read, and the run passes
  // that scan over).
  bool has_news(const std::vector<std::string>& table) const { return told_ != table.size() || !pending_.empty(); }
  void note_news(const std::vector<std::string>& table);

 private:
  // Looked up by a view of the text, without a string made for it.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  using Equal = std::equal_to<>;

  using Names = std::unordered_set<std::string, Hash, Equal>;

  std::mutex mutex_;
  Names names_;
  struct Taker {
    uint64_t order;
    uint32_t pass;
  };
  std::unordered_map<std::string, Taker, Hash, Equal> taken_;  // the earliest file to take each
  std::size_t told_ = 0;  // names of the run's table noted so far (the run's thread alone)
  Names pending_;         // of those, the ones not yet linked in (the same)
};


}  // namespace vorn
