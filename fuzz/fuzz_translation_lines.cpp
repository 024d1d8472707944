// Translation files are texts anyone can edit: any lines load, and every text translates to
// something without harm.

#include "vector/graphics/kp_translation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> lines;
  while (!input.empty() && lines.size() < 4096) {
    const size_t end = std::min(input.find('\n'), input.size());
    lines.emplace_back(input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  LoadLangFromStrings(lines);
  for (const std::string &line : lines) {
    const WideString text = Utf8ToWide(line.substr(0, line.find('=')));
    Translate(text);
    TranslateText(text);
  }
  Translate(u"");
  ResetLang();
  FreeTranslationTables();
  return 0;
}
