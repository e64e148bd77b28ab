#include "scanner/parameter_lookahead.h"

#include <algorithm>
#include <string_view>

#include "scanner/char_class.h"

namespace vorn {

namespace {

// The rest of the current line, then the lines of the stream after it, at
// most kMaxLookaheadBytes of them: the text past the bound reads as the end
// of the file, so a name costs no more however long its line is.
class Reader {
 public:
  Reader(const FileScan& fs, std::size_t at)
      : fs_(&fs), text_(fs.line_buf.c_str()), len_(std::min(fs.line_buf.size(), at + kMaxLookaheadBytes)), i_(at),
        next_(fs.stream.pos), line_no_(fs.line_no), bytes_left_(kMaxLookaheadBytes - (len_ - at)) {}

  // '\0' past the end of the line's text.
  char peek(std::size_t k = 0) const { return i_ + k < len_ ? text_[i_ + k] : '\0'; }
  void advance(std::size_t n = 1) { i_ += n; }
  void back() { --i_; }
  std::size_t index() const { return i_; }
  int line_no() const { return line_no_; }
  bool on_current_line() const { return line_no_ == fs_->line_no; }
  const SourceStream::Line& line() const { return line_; }
  bool crossed_directive() const { return crossed_directive_; }

  // Only the lines of the directive being read: its text ends with the
  // first line that no backslash continues (a comment may go on past it).
  void keep_to_directive() { directive_only_ = true; }

  // To the start of the next line: false at the end of the file or past
  // the bound. A directive line found there is passed over with its
  // continuation lines.
  bool next_line(bool skip_directives = true) {
    if (directive_only_) {
      if (skip_directives && !ends_with_backslash()) return false;
      return raw_next_line();
    }
    for (;;) {
      if (!raw_next_line()) return false;
      if (!skip_directives) return true;
      std::string_view word;
      if (!directive(word)) return true;
      crossed_directive_ = true;
      if (word == "if" || word == "ifdef" || word == "ifndef") {
        ++conditionals_;
      } else if (word == "endif") {
        if (conditionals_ > 0) --conditionals_;
      } else if (conditionals_ == 0 && (word == "else" || word == "elif" || word == "elifdef" || word == "elifndef")) {
        // Only the first branch is read, as the scan reads it.
        if (!skip_to_endif()) return false;
        continue;
      }
      if (!skip_continuation()) return false;
    }
  }

 private:
  bool raw_next_line() {
    if (next_ >= fs_->stream.size || ++lines_ > kMaxLookaheadLines || bytes_left_ == 0) return false;
    line_ = fs_->stream.line_at(next_);
    text_ = fs_->stream.data + line_.start;
    len_ = std::min(line_.text_len, bytes_left_);
    bytes_left_ -= len_;
    i_ = 0;
    next_ = line_.next;
    ++line_no_;
    return true;
  }

  // Whether the line is a directive, and its word.
  bool directive(std::string_view& word) const {
    std::size_t j = 0;
    while (j < len_ && is_blank(text_[j])) ++j;
    if (j >= len_ || text_[j] != '#') return false;
    ++j;
    while (j < len_ && is_blank(text_[j])) ++j;
    const std::size_t start = j;
    while (j < len_ && is_ident_char(text_[j])) ++j;
    word = std::string_view(text_ + start, j - start);
    return true;
  }

  bool skip_continuation() {
    while (ends_with_backslash())
      if (!raw_next_line()) return false;
    return true;
  }

  // From an #else or #elif to the line after its group's #endif.
  bool skip_to_endif() {
    int nested = 0;
    for (;;) {
      if (!skip_continuation() || !raw_next_line()) return false;
      std::string_view word;
      if (!directive(word)) continue;
      if (word == "if" || word == "ifdef" || word == "ifndef") {
        ++nested;
      } else if (word == "endif") {
        if (nested == 0) return skip_continuation();
        --nested;
      }
    }
  }

 public:
  bool ends_with_backslash() const { return vorn::ends_with_backslash(std::string_view(text_, len_)); }

  std::string_view word() {
    const std::size_t start = i_;
    while (i_ < len_ && is_ident_char(text_[i_])) ++i_;
    return std::string_view(text_ + start, i_ - start);
  }

 private:
  const FileScan* fs_;
  const char* text_;
  std::size_t len_;
  std::size_t i_;
  std::size_t next_;
  int line_no_;
  int lines_ = 0;
  std::size_t bytes_left_;
  SourceStream::Line line_{};
  bool crossed_directive_ = false;
  bool directive_only_ = false;
  int conditionals_ = 0;  // groups opened since the lookahead began
};

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Declarators nested this deep around a function's name are not followed.
constexpr int kMaxDeclaratorNesting = 8;
// Attribute words between the list and what decides, at most.
constexpr int kMaxTrailingWords = 16;

// Over blanks, line ends, comments and directive lines; false when the
// text runs out first.
bool skip_space(Reader& r) {
  for (;;) {
    const char c = r.peek();
    if (c == '\0') {
      if (!r.next_line()) return false;
    } else if (is_space(c)) {
      r.advance();
    } else if (c == '/' && r.peek(1) == '*') {
      r.advance(2);
      for (;;) {
        const char e = r.peek();
        if (e == '*' && r.peek(1) == '/') {
          r.advance(2);
          break;
        }
        if (e == '\0') {
          if (!r.next_line(false)) return false;
        } else {
          r.advance();
        }
      }
    } else if (c == '/' && r.peek(1) == '/') {
      bool continues = r.ends_with_backslash();
      while (continues) {
        if (!r.next_line(false)) return false;
        continues = r.ends_with_backslash();
      }
      if (!r.next_line()) return false;
    } else {
      return true;
    }
  }
}

// Over a literal; one that is not closed ends with its line.
void skip_literal(Reader& r) {
  const char quote = r.peek();
  r.advance();
  for (;;) {
    const char c = r.peek();
    if (c == '\0' || c == '\n') return;
    if (c == '\\') {
      r.advance(r.peek(1) == '\0' ? 1 : 2);
    } else {
      r.advance();
      if (c == quote) return;
    }
  }
}

// The names of a parameter list that holds nothing else: the K&R form.
struct Params {
  static constexpr int kMax = 32;
  std::string_view names[kMax];
  int count = 0;
  bool plain = true;      // only names and commas
  bool after_name = false;

  void name(std::string_view w) {
    if (after_name || count == kMax) plain = false;
    else names[count++] = w;
    after_name = true;
  }
  void comma() { after_name = false; }
  bool identifier_list() const { return plain && count > 0 && !(count == 1 && names[0] == "void"); }
  bool has(std::string_view w) const {
    for (int i = 0; i < count; ++i)
      if (names[i] == w) return true;
    return false;
  }
};

// From a '(' over its list to the ')' that pairs with it.
bool skip_group(Reader& r, Params* params) {
  r.advance();
  int depth = 1;
  for (;;) {
    if (!skip_space(r)) return false;
    const char c = r.peek();
    if (is_ident_start(c)) {
      std::string_view w = r.word();
      if (params != nullptr && depth == 1) params->name(w);
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        r.advance();
        return true;
      }
    } else if (c == '"' || c == '\'') {
      skip_literal(r);
      if (params != nullptr) params->plain = false;
      continue;
    } else if (c == ',' && depth == 1) {
      if (params != nullptr) params->comma();
    } else if (params != nullptr) {
      params->plain = false;
    }
    r.advance();
  }
}

// A K&R declaration list from the first word of its first declaration: each
// declaration names a parameter and ends with ';', and '{' follows the last.
bool kr_declarations(Reader& r, const Params& params) {
  constexpr int kMaxDeclarations = 64;
  for (int n = 0; n < kMaxDeclarations; ++n) {
    bool names_param = false;
    int depth = 0;
    for (;;) {
      if (!skip_space(r)) return false;
      const char c = r.peek();
      if (is_ident_start(c)) {
        if (params.has(r.word())) names_param = true;
        continue;
      }
      if (c == ';' && depth == 0) {
        r.advance();
        break;
      }
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth < 0) return false;
      } else if (c != '*' && c != ',' && c != '[' && c != ']' && !is_digit(c)) {
        return false;
      }
      r.advance();
    }
    if (!names_param || !skip_space(r)) return false;
    if (r.peek() == '{') return true;
    if (!is_ident_start(r.peek())) return false;
  }
  return false;
}

// From "[[" over a standard attribute to its "]]".
bool skip_group_of_brackets(Reader& r) {
  r.advance(2);
  for (;;) {
    if (!skip_space(r)) return false;
    if (r.peek() == ']' && r.peek(1) == ']') {
      r.advance(2);
      return true;
    }
    if (r.peek() == '"' || r.peek() == '\'') skip_literal(r);
    else r.advance();
  }
}

bool has_lower_case(std::string_view name) {
  for (char c : name)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

// A prototype whose follower is the character at the reader.
ParameterEnd prototype_at(const Reader& r) {
  ParameterEnd end;
  end.kind = ParameterEnd::kPrototype;
  end.line = r.line();
  end.index = r.index();
  end.line_no = r.line_no();
  end.crossed_directive = r.crossed_directive();
  return end;
}

}  // namespace

bool is_attribute_keyword(std::string_view name) {
  return name == "__attribute__" || name == "__attribute" || name == "__declspec" || name == "__asm__" ||
         name == "__asm" || name == "asm" || name == "_Pragma" || name == "__pragma" || name == "_Alignas" ||
         name == "alignas";
}

ParameterEnd find_list_end(const FileScan& fs, std::size_t open) {
  ParameterEnd end;
  Reader r(fs, open);
  r.keep_to_directive();
  if (!skip_group(r, nullptr)) return end;
  r.back();  // onto the ')'
  return prototype_at(r);
}

ParameterEnd look_past_parameters(const FileScan& fs, std::size_t open, std::string_view name) {
  ParameterEnd end;
  Reader r(fs, open);
  // The list may begin on a later line than the name.
  if (!skip_space(r) || r.peek() != '(') return end;
  Params params;
  if (!skip_group(r, &params)) return end;
  if (r.on_current_line()) end.close_in_line = r.index() - 1;
  // A function that returns a pointer to a function, void (*f(int a))(void):
  // the declarator's own ')' and the parameters of the type returned.
  int close_line = r.line_no();
  for (int n = 0; n < kMaxDeclaratorNesting; ++n) {
    Reader past = r;
    if (!skip_space(past) || past.peek() != ')') break;
    past.advance();
    if (!skip_space(past) || past.peek() != '(' || !skip_group(past, nullptr)) return end;
    r = past;
    close_line = r.line_no();
  }
  // A name a macro makes, FN(Name)(int a): the list after the macro's.
  for (int n = 0; n < kMaxDeclaratorNesting; ++n) {
    Reader past = r;
    if (!skip_space(past) || past.peek() != '(') break;
    if (!skip_group(past, &params)) return end;
    r = past;
    close_line = r.line_no();
  }
  const bool macro_name = !has_lower_case(name);
  // A K&R list begins right after the ')' or after an attribute or two: it
  // is looked for once, so that a run of words does not read it again at
  // each of them.
  bool kr_tried = false;
  for (int words = 0;; ++words) {
    if (!skip_space(r)) return end;
    const char c = r.peek();
    if (c == '{') {
      end.kind = ParameterEnd::kDefinition;
      return end;
    }
    if (c == ';' || c == ',') {
      const std::size_t close_in_line = end.close_in_line;
      end = prototype_at(r);
      end.close_in_line = close_in_line;
      return end;
    }
    if (c == '[' && r.peek(1) == '[') {
      // A standard attribute.
      if (!skip_group_of_brackets(r)) return end;
      continue;
    }
    if (!is_ident_start(c) || words == kMaxTrailingWords) return end;
    const Reader at_word = r;
    std::string_view w = r.word();
    if (!skip_space(r)) return end;
    if (r.peek() == '(') {
      // A name with its own list: either this name is a macro attribute in
      // front of the real one, or the list is an attribute after it.
      if (macro_name && !is_attribute_keyword(w)) {
        end.kind = ParameterEnd::kPassOver;
        return end;
      }
      if (!skip_group(r, nullptr)) return end;
      continue;
    }
    if (!kr_tried && params.identifier_list()) {
      kr_tried = true;
      Reader k = at_word;
      if (kr_declarations(k, params)) {
        end.kind = ParameterEnd::kDefinition;
        return end;
      }
    }
    // A plain attribute macro stands on the line of the ')'; a word on a
    // later line begins something else.
    if (at_word.line_no() != close_line && w.substr(0, 2) != "__") return end;
  }
}

}  // namespace vorn
