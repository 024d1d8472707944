// Conversion between the binary component stream and its text form, for a stream of 10,000
// small components with ten properties each, against a plain copy of the same bytes.

#include "bench/ratio.h"
#include "rtl/object_text.h"
#include "rtl/stream_format_writer.h"

#include <cstring>
#include <string>

namespace {

constexpr int kComponents = 10'000;

// Built on the first call and shared afterwards. The benchmarks call it before their timed loops,
// so the building is not measured.
const TBytes &Binary() {
  static const TBytes bytes = [] {
    TStreamFormatWriter w;
    w.WriteSignature();
    w.WriteComponentHeader({0, 0, "TkpLayout", "Root"});
    // Each component is a header, its properties, an end mark, its children and a second end mark.
    // The root has no properties, so its first list closes at once; its second closes after the
    // loop.
    w.WriteListEnd();
    for (int i = 0; i < kComponents; ++i) {
      w.WriteComponentHeader({0, 0, "TkpRectangle", "Rectangle" + std::to_string(i)});
      w.WritePropName("Position.X");
      // Positions form a grid 640 wide. For i = 1000, X is 360 + 0.5 = 360.5, and Y is 1 * 24.25,
      // as i / 640 is an integer division done before the cast.
      w.WriteFloat(static_cast<float>(i % 640) + 0.5f);
      w.WritePropName("Position.Y");
      w.WriteFloat(static_cast<float>(i / 640) * 24.25f);
      w.WritePropName("Width");
      w.WriteFloat(120);
      w.WritePropName("Opacity");
      w.WriteFloat(0.6f);
      w.WritePropName("Fill.Color");
      w.WriteString("#FF303030");
      w.WritePropName("Align");
      w.WriteIdent("vaCenter");
      w.WritePropName("Visible");
      w.WriteBoolean(i % 3 != 0);
      w.WritePropName("Tag");
      w.WriteInteger(i);
      w.WritePropName("Corners");
      // The set has its own end mark after the two names; the component's property list stays open
      // for Hint.
      w.WriteSetBegin();
      w.WriteStr("plCornerTopLeft");
      w.WriteStr("plCornerBottomRight");
      w.WriteListEnd();
      w.WritePropName("Hint");
      w.WriteWideString(u"Rectangle");
      // Two marks in a row: the first ends the properties, the second the empty list of children.
      w.WriteListEnd();
      w.WriteListEnd();
    }
    w.WriteListEnd();
    return w.TakeBytes();
  }();
  return bytes;
}

// Derived from Binary(), so both conversions work on the same components. The first call may build
// both buffers.
const std::string &Text() {
  static const std::string text = [] {
    std::string out;
    ObjectBinaryToText(Binary(), out);
    return out;
  }();
  return text;
}

// The copy is allocated and zero-filled in each iteration before memcpy, so the baseline's time
// includes all three steps.
template <typename Buffer> void CopyBytes(benchmark::State &state, const Buffer &source) {
  for (auto _ : state) {
    Buffer copy(source.size(), 0);
    std::memcpy(copy.data(), source.data(), source.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void BM_CopyBinary(benchmark::State &state) { CopyBytes(state, Binary()); }
BENCHMARK(BM_CopyBinary)->Unit(benchmark::kMillisecond);

void BM_CopyText(benchmark::State &state) { CopyBytes(state, Text()); }
BENCHMARK(BM_CopyText)->Unit(benchmark::kMillisecond);

void BM_BinaryToText(benchmark::State &state) {
  const TBytes &binary = Binary();
  for (auto _ : state) {
    // A new string each time, so growing the output counts as part of the conversion.
    std::string text;
    if (!ObjectBinaryToText(binary, text))
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(text.data());
  }
  // Throughput counts input bytes, not the text produced.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * binary.size()));
}
BENCHMARK(BM_BinaryToText)->Unit(benchmark::kMillisecond);
// The baseline copies the conversion's input. If that copy takes 1 ms, the goal is met up to 300
// ms.
TAMSEL_BENCH_RATIO("BM_BinaryToText", "BM_CopyBinary", 300);

void BM_TextToBinary(benchmark::State &state) {
  const std::string &text = Text();
  for (auto _ : state) {
    TBytes binary;
    if (!ObjectTextToBinary(text, binary))
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(binary.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextToBinary)->Unit(benchmark::kMillisecond);
// Compared with copying the text, since text is the input in this direction.
TAMSEL_BENCH_RATIO("BM_TextToBinary", "BM_CopyText", 300);

} // namespace
