#include "bench/ratio.h"
#include "platform/registry/registry_store.h"
#include "rtl/file_stream.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// Every iteration loads this many keys in all, so time per iteration is time per key times a
// constant and the ratio of two benchmarks is the ratio of their times per key.
constexpr int kKeysPerIteration = 20000;

// A store file of Keys uninstaller-like keys, two values each, in a folder removed at exit.
const std::string &StoreFile(int keys) {
  static std::map<int, std::string> files;
  static const std::string folder = [] {
    char name[] = "/tmp/tamsel-bench-registry-XXXXXX";
    std::string made = mkdtemp(name);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return made;
  }();
  auto [it, added] = files.try_emplace(keys);
  if (added) {
    std::string text = "Tamsel registry 2\n";
    for (int i = 0; i < keys; ++i) {
      const std::string n = std::to_string(i);
      text += "\n[\"HKEY_CURRENT_USER\\\\SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\"
              "Uninstall\\\\Program " +
              n + "\"]\n\"DisplayName\"=\"Program " + n + "\"\n\"DisplayIcon\"=\"/opt/program" + n +
              "/bin/program,0\"\n";
    }
    it->second = folder + "/registry-" + std::to_string(keys) + ".reg";
    WriteFileAtomic(it->second, std::string_view(text));
  }
  return it->second;
}

void LoadStore(benchmark::State &state, int keys) {
  const std::string &file = StoreFile(keys);
  for (auto _ : state) {
    for (int loaded = 0; loaded < kKeysPerIteration; loaded += keys) {
      plat::RegistryStore store(file);
      benchmark::DoNotOptimize(store.key_exists("HKEY_CURRENT_USER\\SOFTWARE"));
    }
  }
}

// Opening a store file and reading it: 20 files of 1,000 keys, or one of 20,000.
void BM_LoadRegistry1000Keys(benchmark::State &state) { LoadStore(state, 1000); }
BENCHMARK(BM_LoadRegistry1000Keys)->Unit(benchmark::kMillisecond);
void BM_LoadRegistry20000Keys(benchmark::State &state) { LoadStore(state, 20000); }
BENCHMARK(BM_LoadRegistry20000Keys)->Unit(benchmark::kMillisecond);
// Loading keeps to linear time: per key, 20,000 keys cost at most twice what 1,000 do.
TAMSEL_BENCH_RATIO("BM_LoadRegistry20000Keys", "BM_LoadRegistry1000Keys", 2.0);

} // namespace
