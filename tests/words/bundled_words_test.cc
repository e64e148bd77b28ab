// The bundled word files examples/res_word.txt and examples/win_res.txt:
// every word and every prefix family they list is reserved once loaded,
// ordinary program names are not, and the file order gives a balanced tree.
//
// A small reference tree, written here straight from the lookup rule (one
// node per stored word, one search path per lookup), measures the height and
// cross-checks check_word's answers.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"
#include "words/word_tree.h"

namespace {

// The words of a word file in file order: every line that is not a comment,
// without its line end.
std::vector<std::string> read_words(const std::string& name) {
  std::string text = vorn_test::read_file(std::string(VORN_SOURCE_DIR) + "/examples/" + name);
  EXPECT_FALSE(text.empty()) << "cannot read examples/" << name;
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '*') continue;
    words.push_back(line);
  }
  return words;
}

// The prefix of a wildcard word ("FLT_" for "FLT_*"), empty for a plain word.
std::string_view prefix_of(std::string_view word) {
  std::size_t star = word.find('*', 1);
  return star == std::string_view::npos ? std::string_view() : word.substr(0, star);
}

// Unbalanced search tree with the lookup rule of word files.
class ReferenceTree {
 public:
  // True when a node on the search path of word matches it; otherwise, when
  // insert is set, word becomes a new leaf at the end of that path.
  bool check(std::string_view word, bool insert) {
    int parent = -1;
    bool left = false;
    int depth = 1;
    for (int at = root_; at >= 0; ++depth) {
      int c = compare(word, nodes_[at].word);
      if (c == 0) return true;
      parent = at;
      left = c < 0;
      at = left ? nodes_[at].left : nodes_[at].right;
    }
    if (insert) {
      int index = static_cast<int>(nodes_.size());
      nodes_.push_back({std::string(word)});
      (parent < 0 ? root_ : left ? nodes_[parent].left : nodes_[parent].right) = index;
      if (depth > height_) height_ = depth;
    }
    return false;
  }
  int height() const { return height_; }
  std::size_t size() const { return nodes_.size(); }

 private:
  struct Node {
    std::string word;
    int left = -1;
    int right = -1;
  };
  static int compare(std::string_view w, std::string_view s) {
    for (std::size_t i = 0;; ++i) {
      if (i > 0 && i < s.size() && s[i] == '*') return 0;
      signed char a = i < w.size() ? static_cast<signed char>(w[i]) : 0;
      signed char b = i < s.size() ? static_cast<signed char>(s[i]) : 0;
      if (a != b) return a - b;
      if (a == 0) return 0;
    }
  }
  std::vector<Node> nodes_;
  int root_ = -1;
  int height_ = 0;
};

struct BundledFile {
  const char* name;
  std::vector<std::string> reserved;  // real names, beyond the listed words
  std::vector<std::string> free;      // names that must stay cross-referenced
};

// Names every program may use for itself, in either file.
const std::vector<std::string> kCommonFree = {
    "main", "count", "my_helper", "lpfnWndProc", "WinMain", "Error", "intx", "x", "", "buffer_size"};

void PrintTo(const BundledFile& file, std::ostream* os) { *os << file.name; }

class BundledWords : public testing::TestWithParam<BundledFile> {
 protected:
  void SetUp() override {
    words_ = read_words(GetParam().name);
    ASSERT_FALSE(words_.empty());
    for (const std::string& w : words_) {
      vorn::check_word(tree_, w, true);
      reference_.check(w, true);
    }
  }
  // Both trees must give the same answer; returns check_word's.
  bool reserved(const std::string& name) {
    bool answer = vorn::check_word(tree_, name, false);
    EXPECT_EQ(answer, reference_.check(name, false)) << "check_word disagrees with the reference on '" << name << "'";
    return answer;
  }

  std::vector<std::string> words_;
  vorn::WordTree tree_;
  ReferenceTree reference_;
};

// A word with a blank, a tab, a CR or anything but an identifier (with an
// optional trailing '*') would silently reserve nothing useful.
TEST_P(BundledWords, EveryLineIsAnIdentifierOrAPrefix) {
  for (const std::string& w : words_) {
    std::string_view body = prefix_of(w).empty() ? std::string_view(w) : prefix_of(w);
    bool ok = !body.empty() && (body.size() == w.size() || body.size() + 1 == w.size());
    for (std::size_t i = 0; ok && i < body.size(); ++i) {
      char c = body[i];
      ok = c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (i > 0 && c >= '0' && c <= '9');
    }
    EXPECT_TRUE(ok) << "bad line '" << w << "' in " << GetParam().name;
  }
}

TEST_P(BundledWords, EveryWordAndFamilyIsReserved) {
  for (const std::string& w : words_) {
    std::string prefix(prefix_of(w));
    if (prefix.empty()) {
      EXPECT_TRUE(reserved(w)) << w;
      // Neighbours in the word order: the answers only have to agree.
      reserved(w + "_");
      reserved(w.substr(0, w.size() - 1));
      continue;
    }
    // The bare prefix and names at both ends of the family's range.
    for (const char* tail : {"", "0", "9Z", "A", "Zz", "_", "_a1", "a", "zzz9"}) {
      EXPECT_TRUE(reserved(prefix + tail)) << prefix + tail << " (family " << w << ")";
    }
    reserved(prefix.substr(0, prefix.size() - 1));
  }
  for (const std::string& name : GetParam().reserved) EXPECT_TRUE(reserved(name)) << name;
}

TEST_P(BundledWords, ProgramNamesAreNotReserved) {
  for (const std::vector<std::string>* names : {&kCommonFree, &GetParam().free}) {
    for (const std::string& name : *names) EXPECT_FALSE(reserved(name)) << "'" << name << "'";
  }
}

TEST_P(BundledWords, FileOrderGivesABalancedTree) {
  std::size_t n = reference_.size();
  int bound = static_cast<int>(std::ceil(std::log2(static_cast<double>(n) + 1))) + 1;
  EXPECT_LE(reference_.height(), bound) << n << " stored words";
  // Each line adds a node: no word is already covered by an earlier one.
  EXPECT_EQ(n, words_.size());
}

INSTANTIATE_TEST_SUITE_P(
    bundled, BundledWords,
    testing::Values(
        BundledFile{"res_word.txt",
                    {"int", "define", "FILE", "include", "pragma", "error", "_Static_assert", "typeof_unqual",
                     "__STDC_VERSION__", "__VA_OPT__", "PRId64", "PRIxPTR", "SCNuMAX", "FLT_MAX", "LDBL_EPSILON",
                     "INT_LEAST8_MAX", "UINT64_C", "INTMAX_WIDTH", "atomic_int", "ATOMIC_VAR_INIT",
                     "memory_order_seq_cst", "mtx_lock", "thrd_create", "tss_get", "cnd_wait", "stdc_bit_width_ui",
                     "FE_TONEAREST", "FP_NAN", "int_fast16_t", "printf", "strtok", "wcstombs", "iswalpha", "size_t",
                     "va_arg", "SIGINT", "EXIT_SUCCESS", "CHAR_BIT", "offsetof", "nullptr_t", "ckd_add"},
                    {"Int", "FLT", "PRI", "PRIORITY", "SCN", "str", "string", "atomic", "thrd", "stdc", "INT",
                     "INT_VALUE", "SIG", "SIGNAL", "E", "EBUSY", "fe", "WM_PAINT", "HWND"}},
        BundledFile{"win_res.txt",
                    {"WM_PAINT", "WM_DESTROY", "WS_OVERLAPPEDWINDOW", "WS_EX_CLIENTEDGE", "CS_HREDRAW",
                     "CW_USEDEFAULT", "SW_SHOWNORMAL", "MB_OK", "IDC_ARROW", "IDI_APPLICATION", "COLOR_WINDOW",
                     "BS_PUSHBUTTON", "VK_ESCAPE", "GWL_STYLE", "SWP_NOSIZE", "LB_ADDSTRING", "LBN_SELCHANGE",
                     "CreateWindowEx", "RegisterClassEx", "DefWindowProc", "GetMessage", "TranslateMessage",
                     "DispatchMessage", "PostQuitMessage", "BeginPaint", "TextOut", "MessageBox", "DialogBox",
                     "HWND", "HINSTANCE", "WPARAM", "LPARAM", "LRESULT", "WNDCLASSEX", "MSG", "PAINTSTRUCT",
                     "CALLBACK", "WINAPI", "APIENTRY", "PASCAL", "FAR", "TRUE", "NULL", "IDOK", "IDCANCEL"},
                    {"WM", "WS", "HT", "HTML_TAG", "ID", "IDM_EXIT", "WndProc", "hInstance", "hwnd", "msg", "printf",
                     "int"}}),
    [](const testing::TestParamInfo<BundledFile>& info) {
      std::string name = info.param.name;
      return name.substr(0, name.find('.'));
    });

}  // namespace
