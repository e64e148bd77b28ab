// The reserved word tree against a plain unbalanced tree that follows the
// comparison rule literally.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/numbered.h"
#include "words/word_file.h"
#include "words/word_tree.h"

namespace {

struct PlainNode {
  std::string word;
  std::unique_ptr<PlainNode> left, right;
};

// check_word as a walk down an unbalanced tree in insertion order.
bool plain_check(std::unique_ptr<PlainNode>& root, const std::string& word, bool insert) {
  std::unique_ptr<PlainNode>* link = &root;
  while (*link) {
    int c = vorn::compare_word(word, (*link)->word);
    if (c == 0) return true;
    link = c < 0 ? &(*link)->left : &(*link)->right;
  }
  if (insert) {
    *link = std::make_unique<PlainNode>();
    (*link)->word = word;
  }
  return false;
}

TEST(CompareWord, SignedCharactersAndWildcard) {
  EXPECT_EQ(vorn::compare_word("abc", "abc"), 0);
  EXPECT_LT(vorn::compare_word("abb", "abc"), 0);
  EXPECT_GT(vorn::compare_word("abd", "abc"), 0);
  EXPECT_EQ(vorn::compare_word("ab", "ab*"), 0);
  EXPECT_EQ(vorn::compare_word("abzz", "ab*"), 0);
  EXPECT_LT(vorn::compare_word("a", "ab*"), 0);
  // A byte above 127 counts as negative, below the end of a word.
  EXPECT_GT(vorn::compare_word("a", "a\xC8"), 0);
  EXPECT_LT(vorn::compare_word("a\xC8", "a"), 0);
  // A '*' in the looked-up word is the ordinary character 42.
  EXPECT_LT(vorn::compare_word("ab*", "abc"), 0);
}

TEST(CheckWord, FileOrderDecidesWhatAWildcardCovers) {
  vorn::WordTree later;  // abc, then ab*
  vorn::check_word(later, "abc", true);
  vorn::check_word(later, "ab*", true);
  EXPECT_TRUE(vorn::check_word(later, "abb", false));
  EXPECT_TRUE(vorn::check_word(later, "ab", false));
  EXPECT_TRUE(vorn::check_word(later, "abc", false));
  EXPECT_FALSE(vorn::check_word(later, "abd", false));

  vorn::WordTree first;  // ab*, then abc: abc is not stored
  vorn::check_word(first, "ab*", true);
  vorn::check_word(first, "abc", true);
  EXPECT_EQ(first.word_count, 1u);
  EXPECT_TRUE(vorn::check_word(first, "abd", false));
  EXPECT_FALSE(vorn::check_word(first, "ac", false));
}

TEST(CheckWord, AgreesWithAPlainTreeOnRandomWords) {
  // Few letters, short words, wildcards and high bytes: many shared paths;
  // from seed 21 on, words past the eight bytes a key is made in at a time.
  const std::string alphabet = "ab*\xC8z";
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    auto random_word = [&] {
      std::string w;
      std::size_t len = rng() % (seed > 20 ? 20 : 5);
      for (std::size_t i = 0; i < len; ++i) w.push_back(alphabet[rng() % alphabet.size()]);
      return w;
    };
    vorn::WordTree tree;
    std::unique_ptr<PlainNode> plain;
    for (int op = 0; op < 400; ++op) {
      std::string w = random_word();
      // Odd seeds insert often, so lookups go to the map; even seeds insert
      // rarely, so long runs of lookups go to the array made from it.
      bool insert = rng() % (seed % 2 != 0 ? 3 : 40) == 0;
      ASSERT_EQ(vorn::check_word(tree, w, insert), plain_check(plain, w, insert))
          << "seed " << seed << " op " << op << " word '" << w << "' insert " << insert;
    }
  }
}

// Lookups first pass a sieve of the stored words' lengths and end bytes and
// of the prefixes' first bytes: each kind of word must still be found, and
// near misses of it still refused by the full search. "w*z" covers the
// w-names whose search passes it ("whale" but not "wq").
TEST(CheckWord, EachKindOfWordIsFoundPastTheSieve) {
  vorn::WordTree tree;
  for (const char* w : {"while", "x", "", "\xC8\xC9", "Q*", "FLT_*", "w*z"}) vorn::check_word(tree, w, true);
  const struct {
    const char* word;
    bool reserved;
  } cases[] = {
      {"while", true},   {"whale", true},   {"whil", true}, {"x", true},       {"y", false},
      {"", true},        {"\xC8\xC9", true}, {"\xC8", false}, {"Q", true},        {"Qzz", true},
      {"q", false},      {"FLT_", true},    {"FLT_MAX", true}, {"FLT", false},    {"FLTX", false},
      {"w", true},       {"wq", false},      {"FL", false},   {"xy", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vorn::check_word(tree, c.word, false), c.reserved) << "'" << c.word << "'";
  vorn::WordTree all;
  vorn::check_word(all, "*", true);
  for (const char* w : {"", "a", "zz", "\xFF"}) EXPECT_TRUE(vorn::check_word(all, w, false)) << "'" << w << "'";
}

TEST(InsertWords, LinesCommentsBlanksAndNul) {
  vorn::WordTree tree;
  static const char kText[] = "* comment int\nint \nchar\n\nlong\0tail\nlast";
  vorn::insert_words(tree, std::string_view(kText, sizeof kText - 1));
  EXPECT_FALSE(vorn::check_word(tree, "comment", false));
  EXPECT_FALSE(vorn::check_word(tree, "int", false));  // the word is "int "
  EXPECT_TRUE(vorn::check_word(tree, "int ", false));
  EXPECT_TRUE(vorn::check_word(tree, "char", false));
  EXPECT_TRUE(vorn::check_word(tree, "", false));  // the empty line
  EXPECT_TRUE(vorn::check_word(tree, "long", false));
  EXPECT_FALSE(vorn::check_word(tree, "longtail", false));
  EXPECT_TRUE(vorn::check_word(tree, "last", false));  // no line end after it
  EXPECT_FALSE(vorn::check_word(tree, "Char", false));
}

TEST(InsertWords, LongLinesAreOneWord) {
  vorn::WordTree tree;
  std::string word(100000, 'x');
  vorn::insert_words(tree, word + "\n");
  EXPECT_TRUE(vorn::check_word(tree, word, false));
  EXPECT_FALSE(vorn::check_word(tree, word.substr(0, 80), false));
  EXPECT_EQ(tree.word_count, 1u);
}

TEST(CheckWord, SortedInsertionOfManyWordsStaysExact) {
  vorn::WordTree tree;
  std::vector<std::string> words;
  for (int i = 0; i < 100000; ++i) words.push_back(vorn_test::numbered("w", 1000000 + i));
  for (const std::string& w : words) vorn::check_word(tree, w, true);
  EXPECT_EQ(tree.word_count, words.size());
  EXPECT_TRUE(vorn::check_word(tree, "w1050000", false));
  EXPECT_FALSE(vorn::check_word(tree, "w2", false));
}

}  // namespace
