// The text of the identifier chain the scanner has just read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

// Most chains stand in the line exactly as they are named, so the text is a
// view of the line and nothing is copied; a chain that leaves out a ')'
// before a member operator is built in storage of its own. The view holds
// while the line's bytes do: keep() moves it into the storage first. A copy
// owns its text.
class IdentText {
 public:
  IdentText() = default;
  IdentText(const IdentText& o) : own_(o.view_) { view_ = own_; }
  IdentText& operator=(const IdentText& o) {
    if (this != &o) {
      own_.assign(o.view_);
      view_ = own_;
    }
    return *this;
  }
  IdentText(IdentText&& o) noexcept { take(o); }
  IdentText& operator=(IdentText&& o) noexcept {
    if (this != &o) take(o);
    return *this;
  }

  operator std::string_view() const { return view_; }
  std::string_view view() const { return view_; }
  const char* data() const { return view_.data(); }
  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  friend bool operator==(const IdentText& a, std::string_view b) { return a.view_ == b; }

  // The chain as it stands in the line.
  void set_view(std::string_view text) { view_ = text; }
  // The storage, to build a chain in; set_owned() then takes it.
  std::string& storage() { return own_; }
  void set_owned() { view_ = own_; }

  // Before the bytes the view may show change.
  void keep() {
    if (!owned() && !view_.empty()) {
      own_.assign(view_);
      view_ = own_;
    }
  }
  // The same, where only the bytes from p on change.
  void keep_before(const char* p) {
    if (!owned() && view_.data() + view_.size() > p) keep();
  }

  std::size_t capacity() const { return own_.capacity(); }
  void reserve(std::size_t n) { own_.reserve(n); }

 private:
  bool owned() const { return view_.data() == own_.data(); }
  // A short string moves its bytes, not its buffer: a view of the storage
  // is made again.
  void take(IdentText& o) {
    const bool owned = o.owned();
    const std::size_t n = o.view_.size();
    own_ = std::move(o.own_);
    view_ = owned ? std::string_view(own_.data(), n) : o.view_;
  }

  std::string own_;
  std::string_view view_;
};

}  // namespace vorn
