// A memo holding about a megabyte of word-wrapped text in paragraphs of about 500 characters:
// one character typed in the middle (and taken back by the next iteration) against breaking the
// whole text again, which the edit must not do (goal: at most 1%); and that full break against
// measuring every character of the text once, reported without a goal.

#include "bench/ratio.h"
#include "vector/controls/kp_memo.h"
#include "vector/graphics/kp_font.h"

namespace {

const WideString &MegabyteText() {
  static const WideString text = [] {
    static const char *const kWords[] = {"launcher",   "tile", "the", "of",      "scene", "a",
                                         "translated", "page", "and", "credits", "for",   "memo"};
    WideString out;
    size_t word = 0, paragraph = 0;
    while (out.size() < 1'000'000) {
      out += W(kWords[word++ % std::size(kWords)]);
      out += u' ';
      if (out.size() - paragraph >= 500) {
        out += u"\r\n";
        paragraph = out.size();
      }
    }
    return out;
  }();
  return text;
}

void SetUp(TkpMemo &memo) {
  memo.Font()->SetFamily("DejaVu Sans");
  memo.Font()->SetSize(12);
  memo.SetWidth(400);
  memo.SetWordWrap(true);
}

void BM_MemoTypeInMiddle(benchmark::State &state) {
  TLocal<TkpMemo> memo(nullptr);
  SetUp(memo);
  memo.SetText(MegabyteText());
  const int middle = static_cast<int>(MegabyteText().size() / 2);
  bool typed = false;
  for (auto _ : state) {
    if (!typed)
      memo.InsertAfter(memo.TextPosToPos(middle), W("x"), ioMoveCaret | ioCanUndo);
    else
      memo.DeleteFrom(memo.TextPosToPos(middle), 1, doMoveCaret | doCanUndo);
    typed = !typed;
    benchmark::DoNotOptimize(memo.GetLineCount());
  }
}
BENCHMARK(BM_MemoTypeInMiddle)->Unit(benchmark::kMillisecond);

void BM_MemoFullWrap(benchmark::State &state) {
  TLocal<TkpMemo> memo(nullptr);
  SetUp(memo);
  TkpMemoLineModel model;
  model.SetWidthFunction([&](WideStringView s) { return memo.TextWidth(s); });
  model.SetWordWrap(true);
  model.SetWrapWidth(memo.ClientWidth());
  for (auto _ : state) {
    model.SetText(MegabyteText());
    benchmark::DoNotOptimize(model.GetLineCount());
  }
}
BENCHMARK(BM_MemoFullWrap)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MemoMeasureEachChar(benchmark::State &state) {
  TLocal<TkpMemo> memo(nullptr);
  SetUp(memo);
  const WideStringView text(MegabyteText());
  for (auto _ : state) {
    float sum = 0;
    for (size_t i = 0; i < text.size(); ++i)
      sum += memo.TextWidth(text.substr(i, 1));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MemoMeasureEachChar)->Unit(benchmark::kMillisecond)->Iterations(2);

// Each full pass takes seconds: two iterations are enough.
TAMSEL_BENCH_RATIO("BM_MemoTypeInMiddle", "BM_MemoFullWrap/iterations:2", 0.01);
TAMSEL_BENCH_RATIO("BM_MemoFullWrap/iterations:2", "BM_MemoMeasureEachChar/iterations:2", 0);

} // namespace
