#include "bench/ratio.h"
#include "rtl/text.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCommands = 100'000;
constexpr int kStrings = 100'000;

// 100,000 commands: moves, lines, curves and closes over a 1000 x 1000 area.
const std::string &PathText() {
  static const std::string text = [] {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 1000);
    auto point = [&] {
      return std::to_string(coordinate(random)) + "," + std::to_string(coordinate(random)) + " ";
    };
    std::string out;
    for (int i = 0; i < kCommands; ++i) {
      switch (i % 10) {
      case 0:
        out += "M " + point();
        break;
      case 9:
        out += "Z ";
        break;
      default:
        out += i % 2 ? "C " + point() + point() + point() : "L " + point();
        break;
      }
    }
    return out;
  }();
  return text;
}

// Baseline: a plain copy of the same text.
void BM_PathTextCopy(benchmark::State &state) {
  for (auto _ : state) {
    std::string copy = PathText();
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(PathText().size()));
}
BENCHMARK(BM_PathTextCopy)->Unit(benchmark::kMicrosecond);

void BM_PathTextParse(benchmark::State &state) {
  TkpPathData path;
  for (auto _ : state) {
    path.SetData(PathText());
    benchmark::DoNotOptimize(path.Count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(PathText().size()));
}
BENCHMARK(BM_PathTextParse)->Unit(benchmark::kMicrosecond);

// Parsing and flattening at 1 % of the smaller side (10 units here).
void BM_PathTextParseAndFlatten(benchmark::State &state) {
  TkpPathData path;
  for (auto _ : state) {
    path.SetData(PathText());
    path.Flatten(1);
    benchmark::DoNotOptimize(path.Count());
  }
  state.counters["points"] = static_cast<double>(path.Count());
}
BENCHMARK(BM_PathTextParseAndFlatten)->Unit(benchmark::kMicrosecond);

void BM_PathTextWrite(benchmark::State &state) {
  TkpPathData path;
  path.SetData(PathText());
  for (auto _ : state) {
    std::string text = path.Data();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_PathTextWrite)->Unit(benchmark::kMicrosecond);

// A copy runs at memory speed, so these ratios are large; the goals catch regressions.
TAMSEL_BENCH_RATIO("BM_PathTextParse", "BM_PathTextCopy", 600);
TAMSEL_BENCH_RATIO("BM_PathTextParseAndFlatten", "BM_PathTextCopy", 1500);
TAMSEL_BENCH_RATIO("BM_PathTextWrite", "BM_PathTextCopy", 1000);

// 100,000 words of 4 to 16 letters in mixed case, some of them outside ASCII.
const std::vector<WideString> &Words() {
  static const std::vector<WideString> words = [] {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> length(4, 16), letter(0, 51), special(0, 19);
    const WideString extra = u"\u00E4\u00C4\u00F6\u00D6\u00FC\u00DC\u0436\u0416";
    std::vector<WideString> out;
    for (int i = 0; i < kStrings; ++i) {
      WideString word;
      for (int n = length(random); n > 0; --n) {
        if (special(random) == 0) {
          word += extra[static_cast<size_t>(letter(random)) % extra.size()];
          continue;
        }
        const int l = letter(random);
        word += static_cast<char16_t>(l < 26 ? u'a' + l : u'A' + l - 26);
      }
      out.push_back(word);
    }
    return out;
  }();
  return words;
}

// Baseline: std::sort of the same strings with the list's case-insensitive comparison
// (WideCompareText); the copy it sorts is made outside the timing.
void BM_StdSortWideStrings(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<WideString> words = Words();
    state.ResumeTiming();
    std::sort(words.begin(), words.end(),
              [](const WideString &a, const WideString &b) { return WideCompareText(a, b) < 0; });
    benchmark::DoNotOptimize(words.data());
  }
}
BENCHMARK(BM_StdSortWideStrings)->Unit(benchmark::kMillisecond);

// The list's Sort on a case-insensitive list; refilled outside the timing.
void BM_WideStringListSort(benchmark::State &state) {
  TkpWideStringList source;
  source.BeginUpdate();
  for (const WideString &word : Words())
    source.Add(word);
  source.EndUpdate();
  TkpWideStringList list;
  for (auto _ : state) {
    state.PauseTiming();
    list.Assign(&source);
    state.ResumeTiming();
    list.Sort();
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_WideStringListSort)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_WideStringListSort", "BM_StdSortWideStrings", 1.5);

} // namespace
