// Owners that scale: creating and naming N components under one owner, then freeing the owner.
// Every run makes the same number of components in all (kTotal), as kTotal / N owners of N
// components each, so the time per iteration is the time per component times kTotal and the
// ratio of two runs is the ratio of their times per component.

#include "bench/ratio.h"
#include "rtl/component.h"

#include <string>

namespace {

constexpr int kTotal = 50'000;

void CreateAndName(int per_owner, bool named) {
  for (int owners = kTotal / per_owner; owners > 0; --owners) {
    auto *owner = new TComponent(nullptr);
    for (int i = 0; i < per_owner; ++i) {
      auto *c = new TComponent(owner);
      if (named)
        c->SetName("Component" + std::to_string(i));
    }
    benchmark::DoNotOptimize(owner->FindComponent("Component1"));
    owner->Free();
  }
}

void BM_OwnerNamed(benchmark::State &state) {
  for (auto _ : state)
    CreateAndName(static_cast<int>(state.range(0)), true);
  state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_OwnerNamed)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_OwnerNamed/50000", "BM_OwnerNamed/1000", 2.0);
TAMSEL_BENCH_RATIO("BM_OwnerNamed/10000", "BM_OwnerNamed/1000", 2.0);

void BM_OwnerUnnamed(benchmark::State &state) {
  for (auto _ : state)
    CreateAndName(static_cast<int>(state.range(0)), false);
  state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_OwnerUnnamed)->Arg(1'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_OwnerUnnamed/50000", "BM_OwnerUnnamed/1000", 2.0);

// Removal without a scan: components freed first to last (each leaves the front of the list).
void BM_OwnerFreeFirstToLast(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<TComponent *> made(static_cast<size_t>(n));
  for (auto _ : state) {
    for (int owners = kTotal / n; owners > 0; --owners) {
      auto *owner = new TComponent(nullptr);
      for (auto &c : made)
        c = new TComponent(owner);
      for (TComponent *c : made)
        c->Free();
      owner->Free();
    }
  }
  state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_OwnerFreeFirstToLast)->Arg(1'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

} // namespace
