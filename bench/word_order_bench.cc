// Does the order of the input change the cost of a run?
//
// A word file is usually sorted by hand or by a tool, and a program's
// functions often come in name order too. Both tables must cost the same
// whatever the order their names arrive in:
//
//   Scan/sorted_words vs Scan/balanced_words: one scan of the same C text
//     with a word file of 5000 words, written in ascending order or in the
//     median-first order of a balanced tree (loading included);
//   LoadWords/...: the loading of those word files alone;
//   FunctionTree/sorted vs /shuffled: 200 000 function names entered in
//     ascending or in shuffled order, then walked in name order as the
//     reports do;
//   ScanDefinitions/sorted vs /shuffled: the same through the scanner, a
//     text that defines 200 000 functions, each using a global of its own.
//
// Each pair should report about the same time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "symbols/module_table.h"
#include "driver/run_context.h"
#include "scanner/include_stack.h"
#include "scanner/line_scanner.h"
#include "symbols/symbol_store.h"
#include "words/word_file.h"

namespace {

constexpr int kWordCount = 5000;
constexpr int kTreeNames = 200000;

// Keywords the scanner needs to read declarations; the rest are library-like
// names, all distinct from the identifiers of the text that are not reserved.
const char* const kKeywords[] = {"char", "const", "else", "for", "if", "int", "long", "return",
                                 "static", "struct", "unsigned", "void", "while"};

std::vector<std::string> sorted_words() {
  std::vector<std::string> words(std::begin(kKeywords), std::end(kKeywords));
  std::mt19937 rng(7);
  const char* const stems[] = {"buf", "str", "mem", "list", "hash", "io", "sys", "lock", "page", "dev"};
  for (int i = 0; static_cast<int>(words.size()) < kWordCount; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%c%c%d", stems[rng() % 10], static_cast<char>('a' + rng() % 26),
                  static_cast<char>('a' + rng() % 26), i);
    words.push_back(name);
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

// Median first, then the medians of each half, breadth first.
std::vector<std::string> balanced_order(const std::vector<std::string>& sorted) {
  std::vector<std::string> out;
  std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, sorted.size()}}, next;
  while (!ranges.empty()) {
    next.clear();
    for (auto [lo, hi] : ranges) {
      if (lo >= hi) continue;
      std::size_t mid = lo + (hi - lo) / 2;
      out.push_back(sorted[mid]);
      next.emplace_back(lo, mid);
      next.emplace_back(mid + 1, hi);
    }
    ranges.swap(next);
  }
  return out;
}

std::string word_file_text(const std::vector<std::string>& words) {
  std::string text = "* benchmark words\n";
  for (const std::string& w : words) text += w + "\n";
  return text;
}

// About 1.5 MB of C: functions whose bodies mix reserved calls and names
// with the program's own calls, locals and globals.
std::string c_text(const std::vector<std::string>& words) {
  std::vector<std::string> lib(words.begin(), words.end());
  std::mt19937 rng(11);
  std::string text = "#include \"missing_header.h\"\n\nstatic int table[64];\nlong counter;\n\n";
  char line[256];
  for (int f = 0; f < 3000; ++f) {
    std::snprintf(line, sizeof line, "int func_%d(char *s, int n)\n{\n  int i, total = 0;\n", f);
    text += line;
    for (int k = 0; k < 8; ++k) {
      const std::string& a = lib[rng() % lib.size()];
      const std::string& b = lib[rng() % lib.size()];
      std::snprintf(line, sizeof line, "  total += %s(s, n) + func_%d(s, i) + table[%d]; /* %s */\n", a.c_str(),
                    static_cast<int>(rng() % 3000), k, b.c_str());
      text += line;
      std::snprintf(line, sizeof line, "  if (%s(counter) > n) counter = %s(\"text %d\", s->len);\n", b.c_str(),
                    a.c_str(), k);
      text += line;
    }
    text += "  return total;\n}\n\n";
  }
  return text;
}

std::unique_ptr<vorn::RunContext> fresh_context() {
  auto ctx = std::make_unique<vorn::RunContext>(-1);
  if (!ctx->work_file.open()) std::abort();
  vorn::add_module(ctx->modules, "[unknown]");
  ctx->modules.cur_module = vorn::add_module(ctx->modules, "bench.c");
  return ctx;
}

// The text scanned as the run scans a module, applied to ctx.
void scan_file(vorn::RunContext& ctx, std::string_view text) {
  const vorn::ScanOptions options = vorn::scan_options(ctx.options);
  vorn::ApplyingSink apply(vorn::ApplyTargets{ctx.symbols, ctx.work_file, ctx.modules, ctx.out, ctx.err,
                                              ctx.missing_input, ctx.search_paths, ctx.ahead_counts},
                           ctx.scan, options);
  vorn::Scanner scanner{options, ctx.words, ctx.scan, apply};
  vorn::scan_file(scanner, text);
}

struct WordFixture {
  std::string sorted_file, balanced_file, source;
  WordFixture() {
    std::vector<std::string> sorted = sorted_words();
    sorted_file = word_file_text(sorted);
    balanced_file = word_file_text(balanced_order(sorted));
    source = c_text(sorted);
  }
};

const WordFixture& word_fixture() {
  static const WordFixture f;
  return f;
}

void scan_with_words(benchmark::State& state, bool balanced) {
  const WordFixture& f = word_fixture();
  const std::string& words = balanced ? f.balanced_file : f.sorted_file;
  for (auto _ : state) {
    state.PauseTiming();
    auto ctx = fresh_context();
    state.ResumeTiming();
    vorn::insert_words(ctx->words.word_tree, words);
    scan_file(*ctx, f.source);
    benchmark::DoNotOptimize(ctx->symbols.func_tree.size());
    state.PauseTiming();
    if (ctx->symbols.func_tree.size() < 3000 || ctx->words.word_tree.word_count < kWordCount - 10) {
      state.SkipWithError("the scan did not see the text or the words");
    }
    ctx.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.source.size()));
}

void BM_Scan_sorted_words(benchmark::State& state) { scan_with_words(state, false); }
void BM_Scan_balanced_words(benchmark::State& state) { scan_with_words(state, true); }

void load_words(benchmark::State& state, bool balanced) {
  const WordFixture& f = word_fixture();
  const std::string& words = balanced ? f.balanced_file : f.sorted_file;
  for (auto _ : state) {
    vorn::WordTree tree;
    vorn::insert_words(tree, words);
    benchmark::DoNotOptimize(tree.word_count);
  }
}

void BM_LoadWords_sorted(benchmark::State& state) { load_words(state, false); }
void BM_LoadWords_balanced(benchmark::State& state) { load_words(state, true); }

std::vector<std::string> tree_names(bool shuffled) {
  std::vector<std::string> names;
  names.reserve(kTreeNames);
  char name[32];
  for (int i = 0; i < kTreeNames; ++i) {
    std::snprintf(name, sizeof name, "fn_%06d", i);
    names.push_back(name);
  }
  if (shuffled) std::shuffle(names.begin(), names.end(), std::mt19937(3));
  return names;
}

void function_tree(benchmark::State& state, bool shuffled) {
  const std::vector<std::string> names = tree_names(shuffled);
  for (auto _ : state) {
    state.PauseTiming();
    auto ctx = fresh_context();
    state.ResumeTiming();
    for (const std::string& n : names) vorn::find_or_make_function(ctx->symbols, vorn::decl_facts(ctx->scan.decl), ctx->modules.cur_module, n);
    // A second look-up of every name, as calls after the definitions do.
    for (const std::string& n : names) benchmark::DoNotOptimize(vorn::find_function(ctx->symbols, n));
    std::vector<vorn::FuncNode*> walk = ctx->symbols.func_tree.in_order();
    benchmark::DoNotOptimize(walk.data());
    state.PauseTiming();
    if (walk.size() != names.size()) state.SkipWithError("names lost");
    ctx.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTreeNames);
}

void BM_FunctionTree_sorted(benchmark::State& state) { function_tree(state, false); }
void BM_FunctionTree_shuffled(benchmark::State& state) { function_tree(state, true); }

std::string definitions_text(bool shuffled) {
  std::vector<int> order(kTreeNames);
  for (int i = 0; i < kTreeNames; ++i) order[i] = i;
  if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(5));
  std::string text;
  char line[128];
  for (int i : order) {
    std::snprintf(line, sizeof line, "int fn_%06d(int a)\n{\n  return gv_%06d + a;\n}\n", i, i);
    text += line;
  }
  return text;
}

void scan_definitions(benchmark::State& state, bool shuffled) {
  const std::string text = definitions_text(shuffled);
  const std::string words = word_file_text({"int", "return"});
  for (auto _ : state) {
    state.PauseTiming();
    auto ctx = fresh_context();
    vorn::insert_words(ctx->words.word_tree, words);
    state.ResumeTiming();
    scan_file(*ctx, text);
    std::vector<vorn::VarNode*> walk = ctx->symbols.global_tree.in_order();
    benchmark::DoNotOptimize(walk.data());
    state.PauseTiming();
    if (ctx->symbols.func_tree.size() != kTreeNames || walk.size() != kTreeNames)
      state.SkipWithError("the scan did not find every definition and global");
    ctx.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ScanDefinitions_sorted(benchmark::State& state) { scan_definitions(state, false); }
void BM_ScanDefinitions_shuffled(benchmark::State& state) { scan_definitions(state, true); }

BENCHMARK(BM_Scan_sorted_words)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_balanced_words)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWords_sorted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadWords_balanced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FunctionTree_sorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionTree_shuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanDefinitions_sorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanDefinitions_shuffled)->Unit(benchmark::kMillisecond);

}  // namespace
