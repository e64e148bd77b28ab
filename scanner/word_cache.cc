#include "scanner/word_cache.h"

namespace vorn {

namespace {

// Insertions made straight into the tree (not through insert_word) may
// have changed any negative answer.
void sync_epoch(WordState& words) {
  if (words.word_tree.generation != words.seen_generation) {
    ++words.epoch;
    words.seen_generation = words.word_tree.generation;
  }
}

}  // namespace

WordAnswer& lookup_word_after_change(WordState& words, std::string_view word, uint64_t h) {
  sync_epoch(words);
  WordAnswer* a = words.cache.find(word, h);
  if (a != nullptr && (a->reserved || a->epoch == words.epoch)) return *a;
  return ask_word(words, word, h, a);
}

WordAnswer& ask_word(WordState& words, std::string_view word, uint64_t h, WordAnswer* a) {
  if (a == nullptr) a = words.cache.insert(word, h);
  a->reserved = check_word(words.word_tree, word, false);
  a->epoch = words.epoch;
  return *a;
}

void insert_word(WordState& words, std::string_view word) {
  sync_epoch(words);
  uint64_t before = words.word_tree.generation;
  check_word(words.word_tree, word, true);
  if (words.word_tree.generation == before) return;
  words.seen_generation = words.word_tree.generation;
  // The new node matches only its own text, unless it has a wildcard.
  if (word.find('*') != std::string_view::npos) {
    ++words.epoch;
  } else if (WordAnswer* a = words.cache.find(word)) {
    a->reserved = true;
  }
}

}  // namespace vorn
