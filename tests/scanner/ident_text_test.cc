// The identifier text of a scan: a view of the line that survives the line
// changing once kept, and copies and moves that own what they show.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "scanner/ident_text.h"

namespace {

TEST(IdentText, ViewKeptBeforeTheLineChanges) {
  std::string line = "  p->next = q;\n";
  vorn::IdentText id;
  id.set_view(std::string_view(line).substr(2, 7));
  EXPECT_EQ(id.data(), line.data() + 2);  // no copy while the line holds
  id.keep_before(line.data() + 9);          // the cut lies behind it
  EXPECT_EQ(id.data(), line.data() + 2);
  id.keep_before(line.data() + 5);
  line.assign("xxxxxxxxxxxxxx\n");
  EXPECT_EQ(id.view(), "p->next");

  id.set_view(std::string_view(line).substr(0, 3));
  vorn::IdentText copy = id;
  id.keep();
  line[0] = 'y';
  EXPECT_EQ(copy.view(), "xxx");
  EXPECT_EQ(id.view(), "xxx");

  // A short text built apart lives in the string's own bytes, which a move
  // copies: the moved text shows the new place.
  id.storage() = "a.b";
  id.set_owned();
  vorn::IdentText moved = std::move(id);
  vorn::IdentText assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.view(), "a.b");
  EXPECT_EQ(assigned.data(), assigned.storage().data());
}

}  // namespace
