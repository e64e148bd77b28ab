#include "site/source_page.h"

#include <algorithm>
#include <cstring>

#include "site/escape.h"
#include "site/page_frame.h"

namespace vorn {

namespace {

enum : uint8_t { kPlain = 0, kSpecial = 1 };

// Bytes of code that end a run copied as it is: markup, comment and literal
// openers, names and numbers.
struct CodeClass {
  uint8_t bits[256] = {};
  constexpr CodeClass() {
    for (unsigned char c : "&<>\"'/#") bits[c] = kSpecial;
    for (int c = 'a'; c <= 'z'; ++c) bits[c] = kSpecial;
    for (int c = 'A'; c <= 'Z'; ++c) bits[c] = kSpecial;
    for (int c = '0'; c <= '9'; ++c) bits[c] = kSpecial;
    bits[static_cast<unsigned char>('_')] = kSpecial;
    bits[0] = kPlain;
  }
};
constexpr CodeClass kCode{};

bool is_directive(std::string_view w) {
  static constexpr std::string_view kWords[] = {"include", "define", "undef",  "if",   "ifdef",   "ifndef", "elif",
                                                "else",    "endif",  "pragma", "error", "warning", "line",   "import"};
  for (std::string_view k : kWords)
    if (w == k) return true;
  return false;
}

bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

// What is open at the end of a line and goes on in the next.
struct LexState {
  bool in_comment = false;
  char quote = 0;
};

class LineWriter {
 public:
  LineWriter(Output& out, const SourceLinks& links, const std::vector<SourceLinks::LineRef>& refs)
      : out_(out), links_(links), in_(links.input()), refs_(refs) {}

  // Lines come in ascending order, number first.
  void line(std::string_view text, LexState& st, uint32_t number) {
    t_ = text.data();
    n_ = text.size();
    i_ = 0;
    lo_ = hi_;
    while (lo_ < refs_.size() && refs_[lo_].line < number) ++lo_;
    hi_ = lo_;
    while (hi_ < refs_.size() && refs_[hi_].line == number) ++hi_;
    if (st.in_comment) {
      out_.put("<i>");
      comment_rest(st);
    } else if (st.quote != 0) {
      out_.put("<u>");
      literal_rest(st);
    }
    std::size_t first = i_;
    while (first < n_ && (t_[first] == ' ' || t_[first] == '\t')) ++first;
    while (i_ < n_) {
      std::size_t run = i_;
      while (i_ < n_ && kCode.bits[static_cast<unsigned char>(t_[i_])] == kPlain) ++i_;
      if (i_ > run) out_.put(std::string_view(t_ + run, i_ - run));
      if (i_ == n_) break;
      const char c = t_[i_];
      if (c == '/' && i_ + 1 < n_ && t_[i_ + 1] == '*') {
        out_.put("<i>/*");
        i_ += 2;
        st.in_comment = true;
        comment_rest(st);
      } else if (c == '/' && i_ + 1 < n_ && t_[i_ + 1] == '/') {
        out_.put("<i>");
        put_marked(std::string_view(t_ + i_, n_ - i_));
        out_.put("</i>");
        i_ = n_;
      } else if (c == '"' || c == '\'') {
        out_.put("<u>");
        out_.put(c == '"' ? "&quot;" : "&#39;");
        ++i_;
        st.quote = c;
        literal_rest(st);
      } else if (c == '#' && i_ == first) {
        directive();
      } else if (ident_start(c)) {
        name();
      } else if (c >= '0' && c <= '9') {
        // A number with its letters and dots: 0x1F, 10UL, 1.5e3.
        std::size_t b = i_;
        while (i_ < n_ && (ident_char(t_[i_]) || t_[i_] == '.')) ++i_;
        out_.put(std::string_view(t_ + b, i_ - b));
      } else {
        put_html(out_, std::string_view(t_ + i_, 1));
        ++i_;
      }
    }
  }

 private:
  void comment_rest(LexState& st) {
    const char* hit = nullptr;
    for (std::size_t k = i_; k + 1 < n_; ++k) {
      if (t_[k] == '*' && t_[k + 1] == '/') {
        hit = t_ + k;
        break;
      }
    }
    if (hit == nullptr) {
      put_marked(std::string_view(t_ + i_, n_ - i_));
      out_.put("</i>");
      i_ = n_;
      return;
    }
    const std::size_t end = static_cast<std::size_t>(hit - t_) + 2;
    put_marked(std::string_view(t_ + i_, end - i_));
    out_.put("</i>");
    i_ = end;
    st.in_comment = false;
  }

  // A literal goes on to its closing quote, or to the line end; a backslash
  // before the line end keeps it open on the next line.
  void literal_rest(LexState& st) {
    std::size_t k = i_;
    bool closed = false;
    while (k < n_) {
      if (t_[k] == '\\') {
        k += 2;
        continue;
      }
      if (t_[k] == st.quote) {
        ++k;
        closed = true;
        break;
      }
      ++k;
    }
    if (k > n_) k = n_;
    put_marked(std::string_view(t_ + i_, k - i_));
    out_.put("</u>");
    if (closed || n_ == 0 || t_[n_ - 1] != '\\') st.quote = 0;
    i_ = k;
  }

  // "#", blanks and the directive's word; after include, the header's name
  // links to its page when it was read. A '#' before any other word (the
  // "#name" of a macro's text) is plain, and the word a name.
  void directive() {
    std::size_t b = i_;
    std::size_t w = i_ + 1;
    while (w < n_ && (t_[w] == ' ' || t_[w] == '\t')) ++w;
    std::size_t word_end = w;
    while (word_end < n_ && ident_char(t_[word_end])) ++word_end;
    std::string_view word(t_ + w, word_end - w);
    if (!is_directive(word)) {
      out_.put('#');
      ++i_;
      return;
    }
    i_ = word_end;
    out_.put("<b>");
    out_.put(std::string_view(t_ + b, i_ - b));
    out_.put("</b>");
    if (word != "include") return;
    std::size_t k = i_;
    while (k < n_ && (t_[k] == ' ' || t_[k] == '\t')) ++k;
    if (k >= n_ || (t_[k] != '<' && t_[k] != '"')) return;
    const char close = t_[k] == '<' ? '>' : '"';
    const void* e = std::memchr(t_ + k + 1, close, n_ - k - 1);
    if (e == nullptr) return;
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(e) - t_);
    std::string_view target(t_ + k + 1, end - k - 1);
    std::size_t slash = target.rfind('/');
    std::string_view base = slash == std::string_view::npos ? target : target.substr(slash + 1);
    int module = base.empty() ? 0 : links_.module_named(base);
    if (module == 0) return;
    put_html(out_, std::string_view(t_ + i_, k + 1 - i_));
    out_.put("<a href=");
    out_.put_int(module);
    out_.put(".html>");
    put_html(out_, target);
    out_.put("</a>");
    out_.put(close == '>' ? "&gt;" : "&quot;");
    i_ = end + 1;
  }

  // A name, with the members that follow it; a chain the cross reference
  // has as a whole on this line (a global such as s.field, a call through
  // p->ops->open) links as a whole, else the first name alone, if the line
  // has it.
  void name() {
    std::size_t b = i_;
    while (i_ < n_ && ident_char(t_[i_])) ++i_;
    const std::size_t head_end = i_;
    // Members join as the scanner joins them: ".", "->", and the ')' of
    // ")." and ")->" left out, so that f(p)->open is the name p->open.
    std::size_t chain_end = i_;
    for (;;) {
      const std::size_t k = chain_end;
      std::size_t skip = 0, op = 0;
      if (k < n_ && t_[k] == '.')
        op = 1;
      else if (k + 1 < n_ && t_[k] == '-' && t_[k + 1] == '>')
        op = 2;
      else if (k + 1 < n_ && t_[k] == ')' && t_[k + 1] == '.')
        skip = 1, op = 1;
      else if (k + 2 < n_ && t_[k] == ')' && t_[k + 1] == '-' && t_[k + 2] == '>')
        skip = 1, op = 2;
      else
        break;
      const std::size_t m = k + skip + op;
      if (m >= n_ || !ident_start(t_[m])) break;
      std::size_t e = m;
      while (e < n_ && ident_char(t_[e])) ++e;
      if (chain_end == head_end) chain_.assign(t_ + b, head_end - b);
      chain_.append(t_ + k + skip, op);
      chain_.append(t_ + m, e - m);
      chain_end = e;
    }
    if (chain_end > head_end) {
      if (const char* page = page_of(chain_, called(chain_end))) {
        link(page, chain_, std::string_view(t_ + b, chain_end - b));
        i_ = chain_end;
        return;
      }
    }
    // Else each name of the chain alone, the members too: the scanner
    // meets a member alone where it skipped what came before it.
    for (std::size_t k = b; k < chain_end;) {
      if (!ident_start(t_[k])) {
        std::size_t e = k;
        while (e < chain_end && !ident_start(t_[e])) ++e;
        put_html(out_, std::string_view(t_ + k, e - k));
        k = e;
        continue;
      }
      std::size_t e = k;
      while (e < chain_end && ident_char(t_[e])) ++e;
      std::string_view word(t_ + k, e - k);
      if (const char* page = page_of(word, called(e)))
        link(page, word, word);
      else
        out_.put(word);
      k = e;
    }
    i_ = chain_end;
  }

  // Whether a '(' follows at k, blanks apart.
  bool called(std::size_t k) const {
    while (k < n_ && (t_[k] == ' ' || t_[k] == '\t')) ++k;
    return k < n_ && t_[k] == '(';
  }

  bool on_line(uint32_t id) const {
    for (std::size_t k = lo_; k < hi_; ++k)
      if (refs_[k].id == id) return true;
    return false;
  }

  // The page of a name this line has, "f" or "g", or null. A name that is
  // both goes to the function when it is called.
  const char* page_of(std::string_view name, bool call) const {
    if (lo_ == hi_) return nullptr;
    const uint64_t h = hash_name(name);
    const std::size_t fi = in_.functions.find_index(name, h);
    const std::size_t gi = in_.globals.find_index(name, h);
    const bool f = fi != FuncTable::kAbsent && on_line(static_cast<uint32_t>(fi) | SourceLinks::kFunction);
    const bool g = gi != VarTable::kAbsent && on_line(static_cast<uint32_t>(gi));
    if (f && g) return call ? "f" : "g";
    return f ? "f" : g ? "g" : nullptr;
  }

  // Text of a comment or literal. The scanner takes some of that text for
  // code (what follows "//" in a literal, for one): a name the line has is
  // linked there too.
  void put_marked(std::string_view text) {
    if (lo_ == hi_) {
      put_html(out_, text);
      return;
    }
    std::size_t run = 0;
    for (std::size_t j = 0; j < text.size();) {
      if (!ident_start(text[j]) || (j > 0 && ident_char(text[j - 1]))) {
        ++j;
        continue;
      }
      std::size_t e = j;
      while (e < text.size() && ident_char(text[e])) ++e;
      const std::string_view word = text.substr(j, e - j);
      if (const char* page = page_of(word, false)) {
        put_html(out_, text.substr(run, j - run));
        link(page, word, word);
        run = e;
      }
      j = e;
    }
    put_html(out_, text.substr(run));
  }

  // text, a link to the page of name.
  void link(const char* page, std::string_view name, std::string_view text) {
    out_.put("<a href=../");
    out_.put(page);
    out_.put(".html#");
    put_url_part(out_, name);
    out_.put('>');
    put_html(out_, text);
    out_.put("</a>");
  }

  Output& out_;
  const SourceLinks& links_;
  const SiteInput& in_;
  const std::vector<SourceLinks::LineRef>& refs_;
  std::string chain_;   // the name of a chain of members, built for its lookup
  std::size_t lo_ = 0;  // the names of the line: refs_[lo_ .. hi_)
  std::size_t hi_ = 0;
  const char* t_ = nullptr;
  std::size_t n_ = 0;
  std::size_t i_ = 0;
};

}  // namespace

SourceLinks::SourceLinks(const SiteInput& in) : in_(in) {
  const std::size_t n = in.module_names.size();
  for (std::size_t m = 1; m < n; ++m) {
    const std::string& name = in.module_names[m];
    if (modules_.find(name) == nullptr) modules_.insert(name)->module = static_cast<int32_t>(m);
  }
  // Counted by module, then placed: two walks over every reference.
  auto each = [&](auto&& take) {
    for (std::size_t i = 0; i < in.globals.size(); ++i)
      for (const Ref& r : in.globals.at(i).refs) take(r.module, r.line, static_cast<uint32_t>(i));
    for (std::size_t i = 0; i < in.functions.size(); ++i) {
      const FuncNode& f = in.functions.at(i);
      const uint32_t id = static_cast<uint32_t>(i) | kFunction;
      for (const Ref& r : f.users) take(r.module, r.line, id);
      if (f.origin >= 1) take(f.module, f.origin, id);
    }
  };
  ref_begin_.assign(n + 1, 0);
  each([&](int32_t m, int32_t, uint32_t) {
    if (m >= 0 && static_cast<std::size_t>(m) < n) ++ref_begin_[static_cast<std::size_t>(m) + 1];
  });
  for (std::size_t m = 0; m < n; ++m) ref_begin_[m + 1] += ref_begin_[m];
  refs_.resize(ref_begin_[n]);
  std::vector<uint32_t> next(ref_begin_.begin(), ref_begin_.end() - 1);
  each([&](int32_t m, int32_t line, uint32_t id) {
    if (m >= 0 && static_cast<std::size_t>(m) < n)
      refs_[next[static_cast<std::size_t>(m)]++] = LineRef{static_cast<uint32_t>(line), id};
  });
}

int SourceLinks::module_named(std::string_view name) const {
  const module_entry* e = modules_.find(name);
  return e == nullptr ? 0 : e->module;
}

std::vector<SourceLinks::LineRef> SourceLinks::module_refs(int32_t m) const {
  if (m < 0 || static_cast<std::size_t>(m) + 1 >= ref_begin_.size()) return {};
  std::vector<LineRef> out(refs_.begin() + ref_begin_[static_cast<std::size_t>(m)],
                           refs_.begin() + ref_begin_[static_cast<std::size_t>(m) + 1]);
  std::sort(out.begin(), out.end());
  return out;
}

void put_source_page(Output& out, const SourceLinks& links, const ListedFile& file, std::string_view text,
                     bool opened) {
  const SiteInput& in = links.input();
  const std::string& name = in.module_names[static_cast<std::size_t>(file.module)];
  put_page_head(out, name, "../", "source");
  out.put("<main><h1>");
  put_html(out, name);
  out.put("</h1>\n<p class=path>");
  put_html(out, file.path);
  out.put(file.kind == ListedFile::Kind::module ? " &middot; module " : " &middot; header, module ");
  out.put_int(file.module);
  out.put("</p></main>\n");
  if (!opened) {
    out.put("<p class=note>The file could not be read again when the site was written.</p>\n");
    put_page_end(out);
    return;
  }
  out.put("<pre class=src>");
  const std::vector<SourceLinks::LineRef> refs = links.module_refs(file.module);
  LineWriter writer(out, links, refs);
  LexState st;
  const char* p = text.data();
  const char* end = p + text.size();
  int line = 0;
  while (p < end) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* stop = nl != nullptr ? static_cast<const char*>(nl) : end;
    ++line;
    out.put("<span id=L");
    out.put_int(line);
    out.put("><a href=#L");
    out.put_int(line);
    out.put('>');
    out.put_int(line);
    out.put("</a>");
    writer.line(std::string_view(p, static_cast<std::size_t>(stop - p)), st, static_cast<uint32_t>(line));
    out.put("</span>\n");
    if (nl == nullptr) break;
    p = stop + 1;
  }
  out.put("</pre>\n");
  put_page_end(out);
}

}  // namespace vorn
