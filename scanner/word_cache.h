// The scanner's view of the reserved words: one cached answer per
// identifier text, with what the scanner keeps about that text.
#pragma once

#include <cstdint>
#include <string_view>

#include "symbols/name_index.h"
#include "symbols/symbol_store.h"
#include "words/word_tree.h"

namespace vorn {

// One cached answer per identifier text. Half a cache line each, never
// across two: a lookup touches its slot and this record only.
struct alignas(32) WordAnswer {
  Name name;
  // Where the symbol store keeps this name.
  NameHints hints;
  uint32_t epoch = 0;
  // Index of the word in the type table; kTypeNotLooked until the scanner
  // looks it up, -1 when it is no type keyword.
  int16_t type_index = kTypeNotLooked;
  bool reserved = false;
  static constexpr int kTypeNotLooked = -2;
};

struct WordState {
  WordTree word_tree;
  NameTable<WordAnswer> cache;
  // Cached negative answers hold while their epoch is the current one.
  uint32_t epoch = 0;
  uint64_t seen_generation = 0;  // of word_tree, when epoch was last checked
};

// check_word without insertion, remembered per text. A positive answer stays
// true after later insertions (the search path to a matching node never
// changes); a negative one is asked again after an insertion that may have
// changed it.
// The parts of it out of line: the whole lookup once the tree has changed,
// and the answer asked of the tree for a text not cached yet (cached null)
// or whose negative answer is stale.
WordAnswer& lookup_word_after_change(WordState& words, std::string_view word, uint64_t hash);
WordAnswer& ask_word(WordState& words, std::string_view word, uint64_t hash, WordAnswer* cached);

// Inline, in the identifier step: most lookups find an answer that holds.
inline WordAnswer& lookup_word(WordState& words, std::string_view word, uint64_t hash) {
  if (words.word_tree.generation != words.seen_generation) return lookup_word_after_change(words, word, hash);
  WordAnswer* a = words.cache.find(word, hash);
  if (a != nullptr && (a->reserved || a->epoch == words.epoch)) return *a;
  return ask_word(words, word, hash, a);
}
// The same for a word followed by at least eight readable bytes.
inline WordAnswer& lookup_word_padded(WordState& words, std::string_view word, uint64_t hash) {
  if (words.word_tree.generation != words.seen_generation) return lookup_word_after_change(words, word, hash);
  WordAnswer* a = words.cache.find_padded(word, hash);
  if (a != nullptr && (a->reserved || a->epoch == words.epoch)) return *a;
  return ask_word(words, word, hash, a);
}
inline WordAnswer& lookup_word(WordState& words, std::string_view word) {
  return lookup_word(words, word, hash_name(word));
}

// check_word with insertion, keeping the cache: a word without '*' changes
// no answer but its own, so only a wildcard makes the negative answers stale.
void insert_word(WordState& words, std::string_view word);

}  // namespace vorn
