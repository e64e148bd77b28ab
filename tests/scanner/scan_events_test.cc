// What the scanner hands its sink, in order, scanned over its own state
// alone: no store, no work file.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scan_events.h"

namespace {

// Checks what the scanner reports to its sink, written as one line of text per event in the order
// they come. A symbol's event gives its name, line, block depth and type number: in the first case
// the body is depth 1 and the inner block 2. The table covers scans with default options, and the
// last test compares one text with and without opt_windows.
struct EventCase {
  const char* what;
  const char* text;
  const char* events;
};

TEST(ScanEvents, EachFindingGoesToTheSinkInOrder) {
  const EventCase cases[] = {
      {"definition, body and close",
       "int f(int a)\n{\n  g(a);\n  { x = 1; }\n}\n",
       "definition f 1 depth=0 type=1\nuse a 1 depth=0 type=1\ncall g 3 depth=1 type=0\nuse a 3 depth=1 type=0\n"
       "use x 4 depth=2 type=0\nclose\n"},
      {"prototype and globals at file level", "int f(void);\nlong n, m = 2;\n", "prototype f 1 depth=0 type=1\nglobal n 2 type=3\nglobal m 2 type=3\n"},
      {"include lines of both kinds, the rest of the line as written",
       "#include \"a.h\"  /* c */\n#include <b.h>\nint x;\n",
       "include \"a.h\"  /* c */\ninclude <b.h>\nglobal x 3 type=1\n"},
      {"a typedef's name is a type, not a symbol", "typedef int count_t;\ncount_t n;\n", "global n 2 type=20\n"},
      {"nothing in comments and literals", "/* f(x) */\nchar *s = \"g(y)\"; // h(z)\n", "global s 2 type=2\n"},
      {"a body left open has no close", "f()\n{\n  g();\n", "definition f 1 depth=0 type=0\ncall g 3 depth=1 type=0\n"},
  };
  for (const EventCase& c : cases) {
    // A new scan for each row, so count_t of one row is no type in another.
    vorn_test::EventScan scan;
    EXPECT_EQ(scan.run(c.text), c.events) << c.what;
  }
}

// The option adds one event and changes none: the window line comes after both uses and before the
// close.
TEST(ScanEvents, WindowProcedureIsNamedWithTheWindowsOption) {
  const char* text = "int w()\n{\n  wc.lpfnWndProc = MainProc;\n}\n";
  vorn_test::EventScan plain;
  vorn_test::EventScan windows;
  windows.options.opt_windows = 1;
  EXPECT_EQ(plain.run(text), "definition w 1 depth=0 type=1\nuse wc.lpfnWndProc 3 depth=1 type=0\nuse MainProc 3 depth=1 type=0\nclose\n");
  EXPECT_EQ(windows.run(text), "definition w 1 depth=0 type=1\nuse wc.lpfnWndProc 3 depth=1 type=0\nuse MainProc 3 depth=1 type=0\n"
            "window MainProc\nclose\n");
}

}  // namespace
