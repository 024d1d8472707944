/*
 * Lays out each caption with a fresh Pango layout, sharing one font description, and sums the
 * logical heights without drawing anything.
 */
#include "platform/gfx/cairo/bench/direct_layout.h"

#include "platform/gfx/cairo/pango_text.h"

namespace plat::gfx::bench {

double layout_captions_directly(std::span<const std::string> captions, double width,
                                const FontSpec &font, bool two_lines) {
  PangoFontDescription *description = font_description(font);
  double total = 0;
  for (const std::string &caption : captions) {
    LayoutPtr layout(pango_layout_new(layout_context()));
    pango_layout_set_font_description(layout.get(), description);
    // Pango counts in units of 1 / PANGO_SCALE pixel, which is 1024 to the pixel: a width of 80
    // becomes 81920.
    pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
    if (two_lines) {
      pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
      // A negative height is a number of lines per paragraph; text beyond the second is what the
      // ellipsis replaces.
      pango_layout_set_height(layout.get(), -2);
    }
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_MIDDLE);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout.get(), caption.data(), static_cast<int>(caption.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    total += logical.height / double(PANGO_SCALE);
  }
  pango_font_description_free(description);
  return total;
}

} // namespace plat::gfx::bench
