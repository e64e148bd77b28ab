// Runs the whole program in-process on arbitrary bytes.
//
// Input layout:
//   byte 0    option bits: 0 -m, 1 -o, 2 -f, 3 -i, 4 -n, 5..6 report choice
//             (none, -x, -t, -s), 7 name the sources by the pattern "*.c"
//   byte 1    bit 0: the header lives in sub/ and -p sub/ is given;
//             bit 1: the word file starts with a list of C keywords;
//             bit 2: with bit 2 of byte 0, a lone -f ends the command line
//             and no source is named;
//             bit 3: -l, the learning dialogue, its keys on standard input;
//             bit 4: --modern
//   the rest  pieces separated by the line "====":
//             a.c, h.h, b.c (absent: one source file only), words for
//             res_word.txt, win_res.txt, the -f value (cut at its first NUL),
//             the keys of the dialogue
//
// Each input runs twice, at width 79 and with -w, each time in a fresh
// temporary directory with a fresh run context. res_word.txt and
// win_res.txt always exist, since a missing word file ends the run.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "driver/run_context.h"

namespace {

constexpr std::string_view kSeparator = "\n====\n";

constexpr std::string_view kKeywords =
    "* C keywords\n"
    "auto\nbreak\ncase\nchar\nconst\ncontinue\ndefault\ndefine\ndo\ndouble\n"
    "else\nendif\nenum\nerror\nextern\nfloat\nfor\ngoto\nif\nifdef\nifndef\n"
    "include\nint\nlong\npragma\nregister\nreturn\nshort\nsigned\nsizeof\n"
    "static\nstruct\nswitch\ntypedef\nunion\nunsigned\nvoid\nvolatile\nwhile\n"
    "str*\nmem*\nprintf\nNULL\n";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what);
  std::abort();
}

void write_file(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create an input file");
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n <= 0) fail("cannot write an input file");
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::vector<std::string_view> split_pieces(std::string_view rest) {
  std::vector<std::string_view> pieces;
  for (;;) {
    std::size_t at = rest.find(kSeparator);
    if (at == std::string_view::npos) {
      pieces.push_back(rest);
      return pieces;
    }
    pieces.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kSeparator.size());
  }
}

std::size_t count_lines_starting(const std::string& text, std::string_view prefix) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++n;
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return n;
}

std::string read_file(const char* path) {
  std::string text;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot read back a file");
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// The dialogue as printed: the instructions, then "\n" name "?" key for
// each name offered, up to the first 'q' or the end of the keys. The word
// file must hold what it held, then (after a line end, where it ended
// without one) exactly the names answered 'a', each on a line of its own.
void check_dialogue(const std::string& out, const std::string& words_before, const std::string& words_after) {
  constexpr std::string_view kIntro =
      "\nTo add a word to the reserved word file, press 'a'.\n"
      "To quit, press 'q'.\n"
      "To skip the word, press any other key.\n\n";
  const std::size_t summary_end = out.find("\f\n");
  if (summary_end == std::string::npos) fail("no end of the source file summary before the dialogue");
  std::string_view rest = std::string_view(out).substr(summary_end + 2);
  if (rest.empty()) return;  // no source opened: no dialogue
  if (rest.substr(0, kIntro.size()) != kIntro) fail("the dialogue does not start with its instructions");
  rest.remove_prefix(kIntro.size());
  std::string appended;
  while (!rest.empty()) {
    if (rest[0] != '\n') fail("a prompt does not start a line");
    const std::size_t mark = rest.find('?');
    if (mark == std::string_view::npos) fail("a prompt without its question mark");
    const std::string_view name = rest.substr(1, mark - 1);
    rest.remove_prefix(mark + 1);
    if (rest.empty()) break;  // the keys ran out
    const char key = rest[0];
    rest.remove_prefix(1);
    if (key == 'a' || key == 'A') {
      appended += name;
      appended += '\n';
    }
    if (key == 'q' || key == 'Q') {
      if (!rest.empty()) fail("the dialogue goes on after q");
      break;
    }
  }
  std::string want = words_before;
  if (!appended.empty() && !want.empty() && want.back() != '\n') want += '\n';
  want += appended;
  if (words_after != want) fail("the word file is not the old one and the names accepted");
}

struct Outcome {
  int status;
  std::size_t modules;
};

Outcome run_once(const uint8_t* data, std::size_t size, bool wide) {
  const uint8_t flags = data[0];
  const uint8_t more = data[1];
  std::vector<std::string_view> pieces =
      split_pieces(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  auto piece = [&](std::size_t i) { return i < pieces.size() ? pieces[i] : std::string_view(); };
  const bool two_sources = pieces.size() > 2;

  char dir_template[] = "/tmp/vorn-fuzz-XXXXXX";
  char* dir = ::mkdtemp(dir_template);
  if (dir == nullptr) fail("mkdtemp failed");
  const std::string base = std::string(dir) + "/";
  const bool header_in_sub = (more & 1) != 0;
  if (header_in_sub && ::mkdir((base + "sub").c_str(), 0755) != 0) fail("mkdir failed");

  std::string words;
  if (more & 2) words = kKeywords;
  words += piece(3);
  write_file(base + "res_word.txt", words);
  write_file(base + "win_res.txt", piece(4));
  write_file(base + "a.c", piece(0));
  write_file(base + (header_in_sub ? "sub/h.h" : "h.h"), piece(1));
  if (two_sources) write_file(base + "b.c", piece(2));
  const bool learn = (more & 8) != 0;
  write_file(base + "keys", piece(6));

  std::vector<std::string> args{"vorn"};
  if (more & 16) args.push_back("--modern");
  if (wide) args.push_back("-w");
  if (learn) args.push_back("-l");
  if (flags & 1) args.push_back("-m");
  if (flags & 2) args.push_back("-o");
  if (flags & 8) args.push_back("-i");
  if (flags & 16) args.push_back("-n");
  static const char* const kReports[] = {nullptr, "-x", "-t", "-s"};
  if (const char* r = kReports[(flags >> 5) & 3]) args.push_back(r);
  if (header_in_sub) {
    args.push_back("-p");
    args.push_back("sub/");
  }
  if ((flags & 4) && !(more & 4)) {
    args.push_back("-f");
    std::string_view value = piece(5);
    args.emplace_back(value.substr(0, value.find('\0')));
  }
  // A -f with no value ends the command line: then no source is named.
  const bool bare_f = (flags & 4) && (more & 4);
  if (bare_f) {
    args.push_back("-f");
  } else if (flags & 128) {
    args.push_back("*.c");
  } else {
    args.push_back("a.c");
    if (two_sources) args.push_back("b.c");
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int cwd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (cwd < 0 || ::chdir(dir) != 0) fail("chdir failed");
  // The dialogue reads its keys from standard input, one byte a key.
  const int saved_stdin = ::dup(0);
  const int keys = ::open("keys", O_RDONLY | O_CLOEXEC);
  if (saved_stdin < 0 || keys < 0 || ::dup2(keys, 0) < 0) fail("cannot put the keys on standard input");
  ::close(keys);
  Outcome outcome{};
  {
    vorn::RunContext ctx(-1);
    try {
      outcome.status = vorn::run(ctx, static_cast<int>(argv.size() - 1), argv.data());
    } catch (const std::bad_alloc&) {
      fail("allocation failed");
    }
    const std::string& out = ctx.out.text();
    // Whatever the input, the report has its frame: the page header first,
    // a form feed line at the end of every section (before the dialogue).
    const std::string_view head = wide ? "\n                                 Vorn C cross ref utility v3.1\n"
                                       : "\n       Vorn C cross ref utility v3.1\n";
    if (out.compare(0, head.size(), head) != 0) fail("report does not start with the page header");
    if (learn)
      check_dialogue(out, words, read_file("res_word.txt"));
    else if (out.size() < 2 || out.compare(out.size() - 2, 2, "\f\n") != 0)
      fail("report does not end with a form feed line");
    outcome.modules = count_lines_starting(out, "Module ");
    // Every source file opens, so each has its "Module" line.
    const std::size_t sources = bare_f ? 0 : two_sources ? 2 : 1;
    if (outcome.modules != sources) fail("wrong number of Module lines");
    // The source files were there to open: no message, status 0.
    if (outcome.status != 0) fail("non-zero exit status");
  }
  if (::dup2(saved_stdin, 0) < 0) fail("cannot restore standard input");
  ::close(saved_stdin);
  if (::fchdir(cwd) != 0) fail("fchdir failed");
  ::close(cwd);

  for (const char* name : {"res_word.txt", "win_res.txt", "a.c", "b.c", "h.h", "sub/h.h", "keys"})
    ::unlink((base + name).c_str());
  ::rmdir((base + "sub").c_str());
  if (::rmdir(dir) != 0) fail("temporary directory not empty");
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Outcome narrow = run_once(data, size, false);
  Outcome wide = run_once(data, size, true);
  if (narrow.modules != wide.modules) fail("the widths disagree on the source file summary");
  if (narrow.status != wide.status) fail("the widths disagree on the exit status");
  return 0;
}
