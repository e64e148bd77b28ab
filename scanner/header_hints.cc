#include "scanner/header_hints.h"

#include "platform/spinning_lock.h"

namespace vorn {

bool HeaderHints::take(std::string_view base, uint64_t order, uint32_t pass) {
  lock_spinning(mutex_);
  std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
  if (names_.find(base) != names_.end()) return false;
  auto at = taken_.find(base);
  if (at == taken_.end()) {
    taken_.emplace(std::string(base), Taker{order, pass});
    return true;
  }
  Taker& t = at->second;
  // A later file took it first, or this one in a scan now dropped: that
  // scan of the header will go unused.
  if (order > t.order || (order == t.order && pass <= t.pass)) return false;
  t = Taker{order, pass};
  return true;
}

void HeaderHints::note(const std::vector<std::string>& table, std::size_t from) {
  // The names are copied before the lock, which the workers take for every
  // include line they meet; under it they are only linked in.
  Names news;
  for (std::size_t i = from; i < table.size(); ++i) news.insert(table[i]);
  std::lock_guard<std::mutex> lock(mutex_);
  names_.merge(news);
}

void HeaderHints::note_news(const std::vector<std::string>& table) {
  for (std::size_t i = told_; i < table.size(); ++i) pending_.insert(table[i]);
  told_ = table.size();
  if (!try_lock_spinning(mutex_)) return;
  std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
  // Those already there stay behind in a merge.
  names_.merge(pending_);
  pending_.clear();
}

}  // namespace vorn
