#include "platform/gfx/cairo/bench/direct_text.h"

#include "platform/gfx/cairo/cairo_surface.h"
#include "platform/gfx/cairo/pango_text.h"
#include "platform/gfx/color.h"

#include <algorithm>

namespace plat::gfx::bench {

void draw_captions_directly(MutablePixels target, std::span<const std::string> captions,
                            std::span<const RectF> boxes, const FontSpec &font, uint32_t argb) {
  CairoSurface surface = wrap_pixels(target);
  if (!surface)
    return;
  CairoContext cr(cairo_create(surface.get()));
  cairo_set_source_rgba(cr.get(), red_of(argb) / 255.0, green_of(argb) / 255.0,
                        blue_of(argb) / 255.0, alpha_of(argb) / 255.0);
  PangoFontDescription *description = font_description(font);
  const size_t count = std::min(captions.size(), boxes.size());
  for (size_t i = 0; i < count; ++i) {
    LayoutPtr layout(pango_layout_new(layout_context()));
    pango_layout_set_font_description(layout.get(), description);
    pango_layout_set_text(layout.get(), captions[i].data(), static_cast<int>(captions[i].size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    const RectF &box = boxes[i];
    cairo_move_to(cr.get(), box.left + (box.width() - logical.width / double(PANGO_SCALE)) / 2,
                  box.top + (box.height() - logical.height / double(PANGO_SCALE)) / 2);
    pango_cairo_show_layout(cr.get(), layout.get());
  }
  pango_font_description_free(description);
  cairo_surface_flush(surface.get());
}

} // namespace plat::gfx::bench
