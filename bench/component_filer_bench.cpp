#include "bench/ratio.h"
#include "rtl/class_builder.h"
#include "rtl/filer.h"

#include <memory>

namespace {

TAMSEL_ENUM(TBenchKind, bkOne, bkTwo, bkThree);

// A small component with ten published properties, all set away from their defaults.
class TBenchItem : public TComponent {
  TAMSEL_CLASS(TBenchItem, TComponent)
public:
  using TComponent::TComponent;
  int32_t A = 0, B = 0, C = 0;
  float X = 0, Y = 0, W = 0, H = 0;
  bool Visible = true;
  TBenchKind Kind = bkOne;
  WideString Text;
};

TAMSEL_PUBLISH(TBenchItem, b) {
  b.Integer("A", &Self::A, &Self::A).Default(0);
  b.Integer("B", &Self::B, &Self::B).Default(0);
  b.Integer("C", &Self::C, &Self::C).Default(0);
  b.Float("X", &Self::X, &Self::X);
  b.Float("Y", &Self::Y, &Self::Y);
  b.Float("W", &Self::W, &Self::W);
  b.Float("H", &Self::H, &Self::H);
  b.Bool("Visible", &Self::Visible, &Self::Visible).Default(true);
  b.Enum("Kind", &Self::Kind, &Self::Kind).Default(bkOne);
  b.WideText("Text", &Self::Text, &Self::Text);
}

class TBenchRoot : public TComponent {
  TAMSEL_CLASS(TBenchRoot, TComponent)
public:
  using TComponent::TComponent;
  void GetChildren(const TGetChildProc &proc, TComponent *) override {
    for (int i = 0; i < ComponentCount(); ++i)
      proc(Components(i));
  }
};

TAMSEL_PUBLISH(TBenchRoot, b) {}

constexpr int kItems = 10'000;

TBenchRoot *BuildInCode() {
  auto *root = new TBenchRoot(nullptr);
  for (int i = 0; i < kItems; ++i) {
    auto *item = new TBenchItem(root);
    item->A = i;
    item->B = -i;
    item->C = 7;
    item->X = static_cast<float>(i) * 0.5f;
    item->Y = 1.25f;
    item->W = 64;
    item->H = 48;
    item->Visible = false;
    item->Kind = bkThree;
    item->Text = u"Item";
  }
  return root;
}

void Register() {
  RegisterClass(TBenchItem::StaticClassInfo());
  RegisterClass(TBenchRoot::StaticClassInfo());
}

void BM_BuildInCode(benchmark::State &state) {
  for (auto _ : state) {
    TBenchRoot *root = BuildInCode();
    benchmark::DoNotOptimize(root);
    root->Free();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BuildInCode)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state) {
  Register();
  TBenchRoot *root = BuildInCode();
  int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteRootComponent(root);
    bytes = stream.Size();
  }
  root->Free();
  state.counters["stream_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_Save", "BM_BuildInCode", 0);

void BM_Load(benchmark::State &state) {
  Register();
  TMemoryStream stream;
  {
    TBenchRoot *root = BuildInCode();
    TWriter writer(stream);
    writer.WriteRootComponent(root);
    root->Free();
  }
  for (auto _ : state) {
    stream.SetPosition(0);
    TReader reader(stream);
    TComponent *root = reader.ReadRootComponent(nullptr);
    benchmark::DoNotOptimize(root);
    root->Free(); // freeing is part of building in code too
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_Load", "BM_BuildInCode", 4.0);

// The memory of an empty component: the object itself; it allocates nothing until it owns
// components, is watched, or gets a name longer than the string's inline buffer.
void BM_EmptyComponentBytes(benchmark::State &state) {
  for (auto _ : state) {
    auto *c = new TComponent(nullptr);
    benchmark::DoNotOptimize(c);
    c->Free();
  }
  state.counters["bytes_per_empty_component"] = static_cast<double>(sizeof(TComponent));
}
BENCHMARK(BM_EmptyComponentBytes);

} // namespace
