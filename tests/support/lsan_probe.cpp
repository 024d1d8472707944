// Checks the leak suppressions of the sanitizer runs (tests/support/lsan.supp): they must hide
// only the font libraries' own process-wide caches, never a leak of ours that merely passes
// through those libraries. Run by ctest in the ASan build:
//   lsan_probe caches  uses the caches (text laid out, a font added) and leaks nothing of ours:
//                      no report may come;
//   lsan_probe leak    leaks a fontconfig pattern of its own: it must be reported.

#include "platform/gfx/font.h"
#include "platform/gfx/text_layout.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>

namespace {

void UseTheCaches() {
  plat::gfx::TextFormat format;
  plat::gfx::measure_text("Cached glyphs", {"Tahoma", 14}, {0, 0, 200, 50}, format);
  plat::gfx::resolve_font_family("Microsoft YaHei");
  plat::gfx::font_style_available("DejaVu Sans", plat::gfx::kFontBold);
  plat::gfx::add_font_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
}

[[gnu::noinline]] void LeakAPattern() {
  FcPattern *pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>("Leaked Family"));
  std::printf("leaked %p\n", static_cast<void *>(pattern));
  pattern = nullptr; // the only reference is gone
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  UseTheCaches();
  if (std::strcmp(argv[1], "leak") == 0)
    LeakAPattern();
  else if (std::strcmp(argv[1], "caches") != 0)
    return 2;
  return 0;
}
