/*
 * Times opening Settings.ini and looking up its 500 keys, against just reading the file's bytes.
 * Both benchmarks use one generated file, which SettingsPath writes on its first call. The
 * settings routines take their file from the global SettingsFile, so that is set before
 * OpenSettings.
 */
#include "bench/ratio.h"
#include "rtl/file_stream.h"
#include "util/settings.h"
#include "util/text_file.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kKeys = 500;

// A Settings.ini of 500 keys of the launcher's kinds: integers, floats, booleans, paths.
const std::string &SettingsPath() {
  static const std::string path = [] {
    char folder[] = "/tmp/tamsel-bench-settings-XXXXXX";
    std::string file = std::string(mkdtemp(folder)) + "/Settings.ini";
    std::u16string text = u"[Root]\r\n";
    for (int i = 0; i < kKeys; ++i) {
      const std::u16string key = u"Setting" + Utf8ToWide(std::to_string(i));
      const char16_t *values[] = {u"60", u"0.600000023841858", u"1",
                                  u"/home/user/Pictures/Wallpapers/evening.jpg"};
      // The four values take turns by i % 4, so each kind fills 125 of the 500 keys.
      text += key + u"=" + values[i % 4] + u"\r\n";
    }
    WriteFileAtomic(file, EncodeUtf16LeWithBom(text));
    return file;
  }();
  return path;
}

// Baseline: only reading the file's bytes.
void BM_ReadSettingsFileBytes(benchmark::State &state) {
  std::string bytes;
  for (auto _ : state) {
    ReadWholeFile(SettingsPath(), bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadSettingsFileBytes)->Unit(benchmark::kMicrosecond);

// Opening Settings.ini and reading every one of its 500 keys through the settings routines.
void BM_OpenAndReadSettings500Keys(benchmark::State &state) {
  SettingsFile = Utf8ToWide(SettingsPath());
  std::vector<std::u16string> keys;
  // The file spells these keys with a capital S, so finding them takes a lookup that ignores case.
  for (int i = 0; i < kKeys; ++i)
    keys.push_back(u"setting" + Utf8ToWide(std::to_string(i)));
  for (auto _ : state) {
    OpenSettings();
    int64_t sum = 0;
    for (const auto &key : keys)
      sum += ReadSettingStr(u"Root", key, u"").size();
    benchmark::DoNotOptimize(sum);
  }
  SettingsIni.reset();
}
BENCHMARK(BM_OpenAndReadSettings500Keys)->Unit(benchmark::kMicrosecond);
// A goal of 0 sets no limit; the ratio is only printed.
TAMSEL_BENCH_RATIO("BM_OpenAndReadSettings500Keys", "BM_ReadSettingsFileBytes", 0);

} // namespace
