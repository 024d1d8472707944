// Language files come from wherever the user got them: any bytes must load without harm, and
// a lookup gives a translation or the text itself.

#include "util/lang.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The file the bytes are loaded from, in the temporary folder and removed at exit.
const std::string &TempFile() {
  static const std::string path = [] {
    const char *tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/tamsel-fuzz-lang-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd >= 0)
      close(fd);
    std::atexit([] { unlink(TempFile().c_str()); });
    return name;
  }();
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &path = TempFile();
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  LoadLangFile(Utf8ToWide(path));
  if (LanguageDisplayName().empty() && size == 0)
    std::abort(); // an empty file has no name of its own: "LangName" stays
  GetLangText(u"&Exit", u"Lang", u"");
  GetLangText(u"Tamsel", u"Lang", u"DesktopRightClickMenuItemName");
  IsChineseLanguage();
  return 0;
}
