/*
 * Reads one long option per call into LongOptions: the argument is split at '=', the name looked
 * up in a table that says whether it takes a value, the value fetched from the next argument where
 * needed, and the field set. Errors come back as a message, and only an unknown name also asks for
 * the usage text. The index moves only when a separate value is taken, so the caller steps past
 * the last argument itself.
 */
#include "driver/long_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vorn {

namespace {

enum class Takes { kNothing, kValue };

struct LongOptionSpec {
  const char* name;
  Takes takes;
};

// Keep in step with kLongOptionsHelp and the manual page.
constexpr LongOptionSpec kSpecs[] = {
    {"help", Takes::kNothing},        {"version", Takes::kNothing},
    {"modern", Takes::kNothing},      {"html", Takes::kValue},
    {"files-from", Takes::kValue},    {"tree-root", Takes::kValue},
    {"tree-depth", Takes::kValue},    {"tree-once", Takes::kNothing},
    {"words", Takes::kValue},         {"windows-words", Takes::kValue},
};

// A depth beyond any real tree is no depth limit at all.
constexpr long kMaxTreeDepth = 1000000000L;

// Returns the error text, empty on success; *depth is written only on success, so a refused value
// leaves the earlier setting.
std::string read_depth(std::string_view value, long* depth) {
  std::string text(value);
  errno = 0;
  char* end = nullptr;
  long n = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
  // strtol alone would let leading blanks and a sign through, so " 5" and "+5" are refused here. 0
  // fails the n < 1 test: it means no limit, which is had by leaving the option out.
  bool digits_only = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits_only || end == nullptr || *end != '\0' || n < 1)
    return "vorn: --tree-depth needs a whole number of 1 or more, not '" + text + "'";
  // Too large a number is no error: 99999999999999999999 makes strtol set ERANGE, and the depth
  // becomes 1000000000.
  if (errno == ERANGE || n > kMaxTreeDepth) n = kMaxTreeDepth;
  *depth = n;
  return std::string();
}

}  // namespace

const char kLongOptionsHelp[] =
    "  Long options, before the file specifications:\n"
    "     --help               Print this text and end.\n"
    "     --version            Print the version and end.\n"
    "     --modern             Read today's C: comments and literals as a compiler\n"
    "                          sees them, '{' after ')' anywhere, #if branches,\n"
    "                          extern \"C\", attributes, headers by their path.\n"
    "     --html DIR           Write a browsable site to DIR instead of the report.\n"
    "     --files-from FILE    Read more file specifications, one a line, from FILE\n"
    "                          ('-' is standard input).\n"
    "     --tree-root NAME     Start the call tree at NAME (may be repeated).\n"
    "     --tree-depth N       List callees down to N levels below a root.\n"
    "     --tree-once          List a function's callees at its first place only.\n"
    "     --words FILE         Read the reserved words from FILE, not res_word.txt.\n"
    "     --windows-words FILE Read the windows words (-m) from FILE, not win_res.txt.\n";

OptionError read_long_option(LongOptions& opts, int argc, char** argv, int* index) {
  std::string_view arg(argv[*index]);
  arg.remove_prefix(2);
  std::string_view name = arg;
  std::string_view value;
  bool has_value = false;
  // Only the first '=' splits: --html=a=b has the value "a=b".
  if (std::size_t eq = arg.find('='); eq != std::string_view::npos) {
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    has_value = true;
  }
  const LongOptionSpec* known = nullptr;
  for (const LongOptionSpec& s : kSpecs)
    if (name == s.name) known = &s;
  if (known == nullptr) return {"vorn: unknown option '--" + std::string(name) + "'", true};
  const std::string shown = "--" + std::string(name);
  if (known->takes == Takes::kNothing) {
    // Tests has_value and not the value itself, so that "--help=" is refused too.
    if (has_value) return {"vorn: option '" + shown + "' takes no value"};
  } else if (!has_value) {
    if (*index + 1 >= argc) return {"vorn: option '" + shown + "' needs a value"};
    // The next argument is taken even if it begins with '-', which lets "--files-from -" name
    // standard input.
    ++*index;
    value = argv[*index];
  }

  // The options without a value are matched first: theirs is empty, and the test for an empty
  // value further down would refuse them. The branches after that test can count on a nonempty
  // value.
  if (name == "help") {
    opts.help = true;
  } else if (name == "version") {
    opts.version = true;
  } else if (name == "modern") {
    opts.modern = true;
  } else if (name == "tree-once") {
    opts.tree_once = true;
  } else if (value.empty()) {
    return {"vorn: option '" + shown + "' needs a value"};
  } else if (name == "html") {
    opts.html_dir = value;
  } else if (name == "files-from") {
    opts.files_from.emplace_back(value);
  } else if (name == "tree-root") {
    opts.tree_roots.emplace_back(value);
  } else if (name == "tree-depth") {
    return {read_depth(value, &opts.tree_depth)};
  } else if (name == "words") {
    opts.words_file = value;
  } else if (name == "windows-words") {
    opts.windows_words_file = value;
  }
  return {};
}

}  // namespace vorn
