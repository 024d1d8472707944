/*
 * Times making, saving and loading one form so that streaming can be compared with building the
 * same objects in code. BuildInCode makes the tree for all three: BM_BuildInCode times it together
 * with the freeing, BM_Save writes one prebuilt tree over and over, and BM_Load reads back a
 * stream filled before its timed loop. Saving and loading register both classes first. The ratios
 * pair runs of equal item count, and a last benchmark reports the size of a bare component.
 */
#include "bench/ratio.h"
#include "rtl/class_builder.h"
#include "rtl/filer.h"

#include <memory>
#include <string>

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

// The declared defaults equal the member initialisers, and must stay so: a property absent from a
// stream leaves the field as the constructor set it. The floats and Text declare no default.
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
  // Passes on owned components in index order. The items are given an owner but no parent, so
  // ownership is what makes them children here.
  void GetChildren(const TGetChildProc &proc, TComponent *) override {
    for (int i = 0; i < ComponentCount(); ++i)
      proc(Components(i));
  }
};

TAMSEL_PUBLISH(TBenchRoot, b) {}

// A form: N named components with ten properties each, under one root.
TBenchRoot *BuildInCode(int items) {
  auto *root = new TBenchRoot(nullptr);
  for (int i = 0; i < items; ++i) {
    auto *item = new TBenchItem(root);
    // Names are unique under the root, and Check looks up the last one: with 100 items that is
    // Item99, whose A must be 99.
    item->SetName("Item" + std::to_string(i));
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

// What a load must have produced; checked in every iteration of both benchmarks alike.
void Check(benchmark::State &state, TComponent *root, int items) {
  auto *last = dynamic_cast<TBenchItem *>(
      root ? root->FindComponent("Item" + std::to_string(items - 1)) : nullptr);
  // The order guards the pointers: root is tested before its count is read, and last, null when
  // the name is missing or the class differs, before its fields.
  if (!root || root->ComponentCount() != items || !last || last->A != items - 1 ||
      last->Kind != bkThree || last->Text != u"Item" || last->Visible)
    state.SkipWithError("the form was not built as written");
}

void Register() {
  RegisterClass(TBenchItem::StaticClassInfo());
  RegisterClass(TBenchRoot::StaticClassInfo());
}

void BM_BuildInCode(benchmark::State &state) {
  const int items = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TBenchRoot *root = BuildInCode(items);
    Check(state, root, items);
    root->Free();
  }
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_BuildInCode)->Arg(100)->Arg(1'000)->Unit(benchmark::kMicrosecond);

void BM_Save(benchmark::State &state) {
  Register();
  const int items = static_cast<int>(state.range(0));
  TBenchRoot *root = BuildInCode(items);
  // Each iteration writes to a fresh stream, so this ends as the size of one save, not a running
  // total.
  int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteRootComponent(root);
    bytes = stream.Size();
  }
  root->Free();
  state.counters["stream_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_Save)->Arg(100)->Arg(1'000)->Unit(benchmark::kMicrosecond);
// A goal of 0 prints the ratio with no verdict. The names must include the argument, as in /1000,
// to match the reported runs.
TAMSEL_BENCH_RATIO("BM_Save/1000", "BM_BuildInCode/1000", 0);

void BM_Load(benchmark::State &state) {
  Register();
  const int items = static_cast<int>(state.range(0));
  TMemoryStream stream;
  {
    // The inner scope destroys the writer before the first read and keeps this setup out of the
    // timing.
    TBenchRoot *root = BuildInCode(items);
    TWriter writer(stream);
    writer.WriteRootComponent(root);
    root->Free();
  }
  for (auto _ : state) {
    // The previous pass, or the initial write, left the position past the data, so each read must
    // rewind first.
    stream.SetPosition(0);
    TReader reader(stream);
    TComponent *root = reader.ReadRootComponent(nullptr);
    Check(state, root, items);
    TObject::Free(root); // freeing is part of building in code too
  }
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_Load)->Arg(100)->Arg(1'000)->Unit(benchmark::kMicrosecond);
// Met when loading takes at most four times as long as building: 200 us in code allows 800 us
// here.
TAMSEL_BENCH_RATIO("BM_Load/100", "BM_BuildInCode/100", 4.0);
TAMSEL_BENCH_RATIO("BM_Load/1000", "BM_BuildInCode/1000", 4.0);

// The memory of an empty component: the object itself; it allocates nothing until it owns
// components, is watched, or gets a name longer than the string's inline buffer.
void BM_EmptyComponentBytes(benchmark::State &state) {
  for (auto _ : state) {
    auto *c = new TComponent(nullptr);
    benchmark::DoNotOptimize(c);
    c->Free();
  }
  // A compile-time size, independent of the loop; the loop times one creation and release.
  state.counters["bytes_per_empty_component"] = static_cast<double>(sizeof(TComponent));
}
BENCHMARK(BM_EmptyComponentBytes);

} // namespace
