// Checks the leak suppressions of the sanitizer runs (tests/support/lsan.supp): they must hide
// only the font libraries' own process-wide caches, never a leak of ours that merely passes
// through those libraries. Run by ctest in the ASan build:
//   lsan_probe caches  uses the caches (text laid out, a font added) and leaks nothing of ours:
//                      no report may come;
//   lsan_probe leak    leaks a fontconfig pattern of its own: it must be reported;
//   lsan_probe fonts   loads fonts from a font map of its own and never releases them (the map
//                      goes): they must be reported, though Pango made them.

#include "platform/gfx/font.h"
#include "platform/gfx/text_layout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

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

[[gnu::noinline]] void LeakFontsOfAPrivateMap() {
  PangoFontMap *map = pango_cairo_font_map_new();
  PangoContext *context = pango_font_map_create_context(map);
  for (int size = 8; size < 208; ++size) {
    PangoFontDescription *description = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    PangoFont *font = pango_font_map_load_font(map, context, description);
    std::printf("leaked %p\n", static_cast<void *>(font)); // its reference is never given back
    pango_font_description_free(description);
  }
  g_object_unref(context);
  g_object_unref(map);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  UseTheCaches();
  if (std::strcmp(argv[1], "leak") == 0)
    LeakAPattern();
  else if (std::strcmp(argv[1], "fonts") == 0)
    LeakFontsOfAPrivateMap();
  else if (std::strcmp(argv[1], "caches") != 0)
    return 2;
  return 0;
}
