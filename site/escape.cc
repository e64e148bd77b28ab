/*
 * Writes text into an Output in three escaped forms: HTML text, a quoted JavaScript string and a
 * percent-encoded URL part. The HTML and string writers pass runs of plain bytes on whole and stop
 * only at a byte that needs treatment; the URL writer goes byte by byte. Only the string writer
 * checks UTF-8; the others work on bytes alone.
 */
#include "site/escape.h"

#include <cstdint>

namespace vorn {

namespace {

// Bytes that need no escape in HTML text, by table: a source line is
// mostly such bytes, copied in runs.
struct HtmlPlain {
  bool plain[256] = {};
  constexpr HtmlPlain() {
    for (int c = 0; c < 256; ++c) plain[c] = true;
    for (unsigned char c : std::string_view("&<>\"'")) plain[c] = false;
  }
};
constexpr HtmlPlain kHtmlPlain{};

// The length of the valid UTF-8 sequence at p (at most n bytes), or 0.
std::size_t utf8_length(const unsigned char* p, std::size_t n) {
  // Reads p[0] before n is looked at, so n must be at least 1.
  const unsigned char c = p[0];
  std::size_t len;
  uint32_t min;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  uint32_t v = c & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[i] & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past U+10FFFF: E0 80 80 decodes to 0, below the
  // 0x800 three bytes must reach.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  return len;
}

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

void put_html(Output& out, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* run = p;
    while (p < end && kHtmlPlain.plain[static_cast<unsigned char>(*p)]) ++p;
    if (p > run) out.put(std::string_view(run, static_cast<std::size_t>(p - run)));
    if (p == end) break;
    switch (*p) {
      case '&': out.put("&amp;"); break;
      case '<': out.put("&lt;"); break;
      case '>': out.put("&gt;"); break;
      case '"': out.put("&quot;"); break;
      // Only the single quote gets here; the table stops at no other byte.
      default: out.put("&#39;"); break;
    }
    ++p;
  }
}

void put_js_string(Output& out, std::string_view text) {
  out.put('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = i;
    while (i < n && p[i] >= 0x20 && p[i] < 0x80 && p[i] != '"' && p[i] != '\\' && p[i] != '<' && p[i] != '>') ++i;
    if (i > run) out.put(std::string_view(text.data() + run, i - run));
    if (i == n) break;
    const unsigned char c = p[i];
    if (c >= 0x80) {
      std::size_t len = utf8_length(p + i, n - i);
      if (len == 0) {
        out.put("\\ufffd");
        ++i;
      } else {
        out.put(std::string_view(text.data() + i, len));
        i += len;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out.put('\\');
      out.put(static_cast<char>(c));
    } else {
      char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.put(std::string_view(u, 6));
    }
    ++i;
  }
  out.put('"');
}

// Encodes '/', '?' and '&' too, so pass one component, not a whole URL; a two-byte character such
// as C3 A9 becomes %C3%A9.
void put_url_part(Output& out, std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.put(ch);
    } else {
      char e[3] = {'%', kHex[c >> 4], kHex[c & 15]};
      out.put(std::string_view(e, 3));
    }
  }
}

}  // namespace vorn
