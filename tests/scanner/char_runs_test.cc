// Runs passed a block at a time stop where the character tables say: at
// every byte value, at every place in a block and past a block's end.
#include <gtest/gtest.h>

#include <string>

#include "scanner/char_class.h"
#include "scanner/char_runs.h"

namespace {

TEST(CharRuns, StopWhereTheTablesDo) {
  struct Run {
    const char* what;
    const char* (*skip)(const char*);
    bool (*passes)(unsigned char);
    char filler;  // a character every run passes
  } runs[] = {
      {"name", vorn::skip_ident_chars, [](unsigned char c) { return vorn::is_ident_char(static_cast<char>(c)); }, 'a'},
      // A '*' or a '/' that makes no pair with the next character does
      // nothing in a comment.
      {"comment", vorn::skip_comment_noops,
       [](unsigned char c) { return vorn::kNoop.comment[c] || c == '*' || c == '/'; }, ' '},
      {"literal", vorn::skip_literal_noops, [](unsigned char c) { return vorn::kNoop.literal[c]; }, ' '},
  };
  for (const Run& r : runs) {
    for (int c = 0; c < 256; ++c) {
      for (std::size_t at : {0u, 5u, 15u, 16u, 37u}) {
        // The text as a line's copy holds it: a NUL at its end and a block
        // of room behind.
        std::string text(at, r.filler);
        text += static_cast<char>(c);
        text += std::string(3, r.filler);
        text.append(17, '\0');
        const char* stop = r.skip(text.data());
        const std::size_t want = r.passes(static_cast<unsigned char>(c)) ? at + 4 : at;
        EXPECT_EQ(static_cast<std::size_t>(stop - text.data()), want) << r.what << " byte " << c << " at " << at;
      }
    }
  }
  // In a comment the pairs stop the run at their first character, also
  // across the end of a block.
  for (const char* pair : {"*/", "//", "/*"}) {
    for (std::size_t at : {0u, 7u, 15u}) {
      std::string text = std::string(at, ' ') + "* / " + pair + "  ";
      text.append(18, '\0');
      EXPECT_EQ(static_cast<std::size_t>(vorn::skip_comment_noops(text.data()) - text.data()), at + 4)
          << pair << " at " << at;
    }
  }
}

}  // namespace
