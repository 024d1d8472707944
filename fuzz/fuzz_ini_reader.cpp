// The settings ini reader must take any bytes, and what it writes must read back unchanged.

#include "util/wide_ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Loads the input, reads each key as integer and float, edits two keys, then saves and loads the
// result into a second object, whose own save must give the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TWideIniFile ini;
  ini.LoadFromBytes(std::string_view(reinterpret_cast<const char *>(data), size));
  for (const WideString &section : ini.ReadSections())
    for (const WideString &key : ini.ReadSection(section)) {
      ini.ReadInteger(section, key, 0);
      ini.ReadFloat(section, key, 0);
    }
  ini.ReadString(u"Root", u"LangName", u"Default");
  // Written raw, the line break would open a section; the check below expects one space each for
  // CR and LF.
  ini.WriteString(u"Root", u"IconSize", u"60\r\n[Evil]");
  ini.DeleteKey(u"root", u"AppTitle");
  const std::string saved = ini.SaveToBytes();
  TWideIniFile again;
  again.LoadFromBytes(saved);
  if (again.SaveToBytes() != saved || again.lossyLoad() ||
      again.ReadString(u"ROOT", u"iconsize", u"") != u"60  [Evil]")
    std::abort();
  return 0;
}
