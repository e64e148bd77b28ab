// The site's escaping, and the source page's lines: what is marked and what
// is linked.
#include "site/source_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/output.h"
#include "site/escape.h"
#include "symbols/work_file.h"

namespace {

using vorn::Output;

// Checks the bytes that the escaping functions and put_source_page produce, collected in an Output
// and taken back as text. The fixture fills the function and global tables by hand, lines()
// renders a source text against them and cuts out the part between the pre tags, and line() builds
// the markup expected for one line. A name is linked only where the tables have it on that line.
std::string collected(void (*put)(Output&, std::string_view), std::string_view text) {
  Output out(-1);
  put(out, text);
  return out.take_text();
}

TEST(SiteEscape, HtmlJsAndUrl) {
  EXPECT_EQ("a&lt;/script&gt;&amp;&quot;&#39;\xc3\xa9", collected(vorn::put_html, "a</script>&\"'\xc3\xa9"));
  // A NUL in a comment is a byte like any other, not a quote.
  EXPECT_EQ(std::string("a\0b", 3), collected(vorn::put_html, std::string_view("a\0b", 3)));
  struct Case {
    std::string_view text, js;
  } cases[] = {
      {"plain", "\"plain\""},
      {"</script>", "\"\\u003C/script\\u003E\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {std::string_view("\n\t\0", 3), "\"\\u000A\\u0009\\u0000\""},
      {"\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""},  // valid UTF-8 stays
      {"\xe9t\xc3", "\"\\ufffdt\\ufffd\""},                  // Latin-1 and a cut sequence do not
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},         // nor a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(c.js, collected(vorn::put_js_string, c.text)) << c.text;
  // Escaping goes byte by byte, so the two bytes of one accented letter become %C3%A9, while '-',
  // '_', '.' and '~' stay.
  EXPECT_EQ("p-%3Enext%20%23%3F%25%C3%A9_.~", collected(vorn::put_url_part, "p->next #?%\xc3\xa9_.~"));
}

class SourcePage : public ::testing::Test {
 protected:
  // Every name is met on lines 1 to 3 of module 1, and nowhere else.
  SourcePage() {
    // "both" goes into the two tables, so that the page has to choose between f.html and g.html by
    // how the name is used.
    for (const char* f : {"call_me", "both", "p->ops->open"}) met(functions.insert(f)->users);
    for (const char* g : {"g", "both", "cfg.size"}) met(globals.insert(g)->refs);
  }
  void met(vorn::RefList& refs) {
    for (int32_t line = 1; line <= 3; ++line) refs.push_back(vorn::Ref{line, 1}, pool);
  }

  // The lines of the page of text, between <pre> and </pre>.
  std::string lines(std::string_view text) {
    vorn::SiteInput in{functions, globals, modules, listing, types, 0, work, false, procs, 1};
    vorn::SourceLinks links(in);
    Output out(-1);
    vorn::put_source_page(out, links, listing[0], text, true);
    std::string page = out.take_text();
    // 15 is the length of "<pre class=src>". The first "</pre>" is the page's own, since markup in
    // the source text comes out escaped.
    std::size_t b = page.find("<pre class=src>");
    std::size_t e = page.find("</pre>");
    return page.substr(b + 15, e - b - 15);
  }

  // Declared before the tables, so it is destroyed after them and their lists of references.
  vorn::RefPool pool;
  vorn::FuncTable functions;
  vorn::VarTable globals;
  // The index is the module's number: Ref{line, 1} means a.c, and an include of defs.h links to
  // 2.html.
  std::vector<std::string> modules{"[unknown]", "a.c", "defs.h"};
  vorn::FileListing listing{{vorn::ListedFile::Kind::module, 1, 0, "a.c", "a.c"}};
  std::vector<std::string> types;
  std::vector<std::string> procs;
  vorn::WorkFile work;
};

// The body goes in as it is, so callers pass it already escaped and linked.
std::string line(int n, std::string_view body) {
  return "<span id=L" + std::to_string(n) + "><a href=#L" + std::to_string(n) + ">" + std::to_string(n) + "</a>" +
         std::string(body) + "</span>\n";
}

TEST_F(SourcePage, MarksAndLinks) {
  struct Case {
    const char* what;
    std::string_view text;
    std::string want;
  } cases[] = {
      {"names the cross reference knows", "g = call_me(x);",
       line(1, "<a href=../g.html#g>g</a> = <a href=../f.html#call_me>call_me</a>(x);")},
      {"a name both called and used", "both (both)",
       line(1, "<a href=../f.html#both>both</a> (<a href=../g.html#both>both</a>)")},
      {"a chain known whole, and one known by its head", "cfg.size g->next",
       line(1, "<a href=../g.html#cfg.size>cfg.size</a> <a href=../g.html#g>g</a>-&gt;next")},
      {"a call through members", "p->ops->open(g)",
       line(1, "<a href=../f.html#p-%3Eops-%3Eopen>p-&gt;ops-&gt;open</a>(<a href=../g.html#g>g</a>)")},
      {"a member of a call's result, as the scanner joins it", "OPS(p)->ops->open(x)",
       line(1, "OPS(<a href=../f.html#p-%3Eops-%3Eopen>p)-&gt;ops-&gt;open</a>(x)")},
      {"a member the line has alone", "(x)->g h.g",
       line(1, "(x)-&gt;<a href=../g.html#g>g</a> h.<a href=../g.html#g>g</a>")},
      {"a '#' before a word that is no directive", "#define S(g) #g",
       line(1, "<b>#define</b> S(<a href=../g.html#g>g</a>) #<a href=../g.html#g>g</a>")},
      {"numbers keep their letters", "0x1Fg 1e5 g",
       line(1, "0x1Fg 1e5 <a href=../g.html#g>g</a>")},
      {"a comment over two lines", "a /* h <\n h */ g",
       line(1, "a <i>/* h &lt;</i>") + line(2, "<i> h */</i> <a href=../g.html#g>g</a>")},
      {"line comments and literals", "s = \"h\\\"<\"; // h\nc = '\\'';",
       line(1, "s = <u>&quot;h\\&quot;&lt;&quot;</u>; <i>// h</i>") + line(2, "c = <u>&#39;\\&#39;&#39;</u>;")},
      {"a literal continued by a backslash", "\"h \\\nh\" g",
       line(1, "<u>&quot;h \\</u>") + line(2, "<u>h&quot;</u> <a href=../g.html#g>g</a>")},
      {"a header read links to its page", "  #  include \"sub/defs.h\"\n#include <stdio.h>",
       line(1, "  <b>#  include</b> &quot;<a href=2.html>sub/defs.h</a>&quot;") +
           line(2, "<b>#include</b> &lt;stdio.h&gt;")},
      {"markup in the source is text", "</script><img src=x onerror=alert(1)>",
       line(1, "&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;")},
      {"a name on a line where the cross reference does not have it", "g\n\n\ng call_me()",
       line(1, "<a href=../g.html#g>g</a>") + line(2, "") + line(3, "") + line(4, "g call_me()")},
      {"a name the scanner met inside a literal", "\"a // g\" g",
       line(1, "<u>&quot;a // <a href=../g.html#g>g</a>&quot;</u> <a href=../g.html#g>g</a>")},
      {"the last line without its line end", "a\n\nb", line(1, "a") + line(2, "") + line(3, "b")},
      {"an empty file has no line", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, lines(c.text)) << c.what;
}

}  // namespace
