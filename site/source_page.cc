#include "site/source_page.h"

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
  LineWriter(Output& out, const SourceLinks& links) : out_(out), links_(links), in_(links.input()) {}

  void line(std::string_view text, LexState& st) {
    t_ = text.data();
    n_ = text.size();
    i_ = 0;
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
        put_html(out_, std::string_view(t_ + i_, n_ - i_));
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
      put_html(out_, std::string_view(t_ + i_, n_ - i_));
      out_.put("</i>");
      i_ = n_;
      return;
    }
    const std::size_t end = static_cast<std::size_t>(hit - t_) + 2;
    put_html(out_, std::string_view(t_ + i_, end - i_));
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
    put_html(out_, std::string_view(t_ + i_, k - i_));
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
  // knows as a whole (a global such as s.field, a call through p->ops->open)
  // links as a whole, else the first name alone.
  void name() {
    std::size_t b = i_;
    while (i_ < n_ && ident_char(t_[i_])) ++i_;
    const std::size_t head_end = i_;
    std::size_t chain_end = i_;
    for (;;) {
      std::size_t k = chain_end;
      if (k < n_ && t_[k] == '.')
        k += 1;
      else if (k + 1 < n_ && t_[k] == '-' && t_[k + 1] == '>')
        k += 2;
      else
        break;
      if (k >= n_ || !ident_start(t_[k])) break;
      while (k < n_ && ident_char(t_[k])) ++k;
      chain_end = k;
    }
    if (chain_end > head_end) {
      // A call through a member (p->ops->open) is a function of that name.
      std::string_view chain(t_ + b, chain_end - b);
      const char* page = in_.functions.find(chain) != nullptr ? "f" : in_.globals.find(chain) != nullptr ? "g" : nullptr;
      if (page != nullptr) {
        link(page, chain);
        i_ = chain_end;
        return;
      }
    }
    std::string_view head(t_ + b, head_end - b);
    const func_node* f = in_.functions.find(head);
    const var_node* g = f == nullptr ? nullptr : in_.globals.find(head);
    if (f != nullptr && g != nullptr) {
      // Both: a call goes to the function, anything else to the variable.
      std::size_t k = head_end;
      while (k < n_ && (t_[k] == ' ' || t_[k] == '\t')) ++k;
      if (k >= n_ || t_[k] != '(') f = nullptr;
    } else if (f == nullptr) {
      g = in_.globals.find(head);
    }
    if (f != nullptr)
      link("f", head);
    else if (g != nullptr)
      link("g", head);
    else
      out_.put(head);
    if (chain_end > head_end) put_html(out_, std::string_view(t_ + head_end, chain_end - head_end));
    i_ = chain_end;
  }

  void link(const char* page, std::string_view name) {
    out_.put("<a href=../");
    out_.put(page);
    out_.put(".html#");
    put_url_part(out_, name);
    out_.put('>');
    put_html(out_, name);
    out_.put("</a>");
  }

  Output& out_;
  const SourceLinks& links_;
  const SiteInput& in_;
  const char* t_ = nullptr;
  std::size_t n_ = 0;
  std::size_t i_ = 0;
};

}  // namespace

SourceLinks::SourceLinks(const SiteInput& in) : in_(in) {
  for (std::size_t m = 1; m < in.module_names.size(); ++m) {
    const std::string& name = in.module_names[m];
    if (modules_.find(name) == nullptr) modules_.insert(name)->module = static_cast<int32_t>(m);
  }
}

int SourceLinks::module_named(std::string_view name) const {
  const module_entry* e = modules_.find(name);
  return e == nullptr ? 0 : e->module;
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
  LineWriter writer(out, links);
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
    writer.line(std::string_view(p, static_cast<std::size_t>(stop - p)), st);
    out.put("</span>\n");
    if (nl == nullptr) break;
    p = stop + 1;
  }
  out.put("</pre>\n");
  put_page_end(out);
}

}  // namespace vorn
