// The lines of a file list as specifications.
#include "driver/source_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Split {
  std::vector<std::string> specs;
  std::string error;
};

Split split(const std::string& text) {
  std::vector<char> data(text.begin(), text.end());
  std::vector<const char*> specs{"first.c"};
  Split s;
  s.error = vorn::split_list(data, specs);
  for (const char* name : specs) s.specs.emplace_back(name);
  return s;
}

TEST(FileSpecs, LinesAreTakenWhole) {
  struct Case {
    const char* text;
    std::vector<std::string> specs;  // after the one already there
  } cases[] = {
      {"", {}},
      {"a.c\nb.c\n", {"a.c", "b.c"}},
      {"a.c\nlast.c", {"a.c", "last.c"}},         // no line end after the last line
      {"\n\na.c\n\n", {"a.c"}},                   // empty lines skipped
      {"  spaced name.c \n", {"  spaced name.c "}},  // spaces kept
      {"a.c\r\nb.c\r\n\r\n", {"a.c", "b.c"}},     // CR LF is a line end
      {"a\r.c\nb.c\r\r\n", {"a\r.c", "b.c\r"}},   // any other CR is part of the name
      {"dir/*.c\n", {"dir/*.c"}},                 // wildcards left to the search
  };
  for (const Case& c : cases) {
    Split s = split(c.text);
    std::vector<std::string> want{"first.c"};
    want.insert(want.end(), c.specs.begin(), c.specs.end());
    EXPECT_EQ(s.specs, want) << c.text;
    EXPECT_EQ(s.error, "") << c.text;
  }
}

TEST(FileSpecs, NulByteRefusesTheWholeList) {
  Split s = split(std::string("a.c\nb.c\nc.c\0d.c\0", 16));
  EXPECT_EQ(s.error, "line 3 holds a NUL byte (the list takes one name a line)");
  EXPECT_EQ(s.specs, std::vector<std::string>{"first.c"});
}

}  // namespace
