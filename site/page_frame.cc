/*
 * Writes the fixed HTML around a page's own content: put_page_head leaves the body open and
 * put_page_end closes it, so they are called as a pair.
 */
#include "site/page_frame.h"

#include "site/escape.h"

namespace vorn {

// Only title is escaped; root and kind must hold no spaces or quotes.
void put_page_head(Output& out, std::string_view title, std::string_view root, std::string_view kind) {
  out.put("<!DOCTYPE html>\n<html lang=en>\n<head>\n<meta charset=utf-8>\n<title>");
  put_html(out, title);
  out.put("</title>\n<link rel=stylesheet href=");
  out.put(root);
  out.put("assets/site.css>\n<script src=");
  out.put(root);
  out.put("assets/site.js></script>\n</head>\n<body data-root=\"");
  out.put(root);
  out.put("\" data-page=");
  out.put(kind);
  out.put(">\n<nav class=bar><a href=");
  out.put(root);
  out.put("index.html>Index</a> <a href=");
  out.put(root);
  out.put("tree.html>Call tree</a> <span class=find></span></nav>\n");
}

void put_page_end(Output& out) { out.put("</body>\n</html>\n"); }

}  // namespace vorn
