// The scanner's cache of reserved word answers.
#include "scanner/word_cache.h"

#include <gtest/gtest.h>

namespace {

TEST(LookupWord, CachedNegativeAnswerSeesLaterInsertion) {
  vorn::WordState words;
  EXPECT_FALSE(vorn::lookup_word(words, "COUNT").reserved);
  vorn::check_word(words.word_tree, "COUNT", true);
  EXPECT_TRUE(vorn::lookup_word(words, "COUNT").reserved);
}

}  // namespace
