/*
 * Lends helpers under one lock, building them on demand and reusing them: free_ counts those that
 * may still go out, built or not, and spare_ holds the built ones at rest.
 */
#include "driver/part_crew.h"

#include <new>

namespace vorn {

void PartCrew::open(std::size_t helpers) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Room for all of them, so that giving them back allocates nothing.
  try {
    spare_.reserve(helpers);
    free_ = helpers;
  } catch (const std::bad_alloc&) {
    free_ = 0;
  }
}

std::vector<std::unique_ptr<PartHelper>> PartCrew::take(std::size_t n, const WordState& words,
                                                        const ScanState& like) {
  std::vector<std::unique_ptr<PartHelper>> out;
  std::lock_guard<std::mutex> lock(mutex_);
  // With four opened and three out, a request for two gets one.
  if (n > free_) n = free_;
  if (n == 0) return out;
  out.reserve(n);
  try {
    while (out.size() < n) {
      if (!spare_.empty()) {
        out.push_back(std::move(spare_.back()));
        spare_.pop_back();
        continue;
      }
      // Words and types are copied only here; a spare helper keeps those of its first take.
      auto h = std::make_unique<PartHelper>();
      h->words.word_tree = words.word_tree;
      h->scan.type_table = like.type_table;
      out.push_back(std::move(h));
    }
  } catch (const std::bad_alloc&) {
    for (auto& h : out) spare_.push_back(std::move(h));
    throw;
  }
  // Lowered last, so that a throw above leaves the count as it was.
  free_ -= n;
  return out;
}

void PartCrew::give(std::vector<std::unique_ptr<PartHelper>>& helpers) {
  // Joined before locking, so that a helper still running holds up no other take.
  for (auto& h : helpers) h->thread.join();
  std::lock_guard<std::mutex> lock(mutex_);
  free_ += helpers.size();
  // Kept for the next file, within the room open made.
  for (auto& h : helpers) spare_.push_back(std::move(h));
  helpers.clear();
}

}  // namespace vorn
