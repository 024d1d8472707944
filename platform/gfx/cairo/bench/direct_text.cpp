/*
 * Draws captions and whole icon pages with Cairo and Pango, in two ways. draw_page_directly scales
 * each picture and lays out each caption anew on every call; prepare_page runs that same function
 * into small pictures, one for the icon and one for the caption, which blit_page then only blends
 * over a copied background. A PreparedPage therefore goes with the tiles it was made from, in
 * their order, since blit_page takes icon positions from the tiles and caption positions from the
 * page. Surfaces are flushed after drawing, so the pixels can then be read or wrapped again.
 */
#include "platform/gfx/cairo/bench/direct_text.h"

#include "platform/gfx/cairo/cairo_surface.h"
#include "platform/gfx/cairo/pango_text.h"
#include "platform/gfx/color.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx::bench {
namespace {

void set_color(cairo_t *cr, uint32_t argb) {
  cairo_set_source_rgba(cr, red_of(argb) / 255.0, green_of(argb) / 255.0, blue_of(argb) / 255.0,
                        alpha_of(argb) / 255.0);
}

} // namespace

void draw_captions_directly(MutablePixels target, std::span<const std::string> captions,
                            std::span<const RectF> boxes, const FontSpec &font, uint32_t argb) {
  CairoSurface surface = wrap_pixels(target);
  if (!surface)
    return;
  CairoContext cr(cairo_create(surface.get()));
  set_color(cr.get(), argb);
  PangoFontDescription *description = font_description(font);
  const size_t count = std::min(captions.size(), boxes.size());
  for (size_t i = 0; i < count; ++i) {
    LayoutPtr layout(pango_layout_new(layout_context()));
    pango_layout_set_font_description(layout.get(), description);
    pango_layout_set_text(layout.get(), captions[i].data(), static_cast<int>(captions[i].size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    const RectF &box = boxes[i];
    // Half the spare room on each side centres the text: a logical width of 60 in a box of 100
    // starts 20 in. Wider text gives a negative offset and sticks out evenly on both sides.
    cairo_move_to(cr.get(), box.left + (box.width() - logical.width / double(PANGO_SCALE)) / 2,
                  box.top + (box.height() - logical.height / double(PANGO_SCALE)) / 2);
    pango_cairo_show_layout(cr.get(), layout.get());
  }
  pango_font_description_free(description);
  cairo_surface_flush(surface.get());
}

void draw_page_directly(MutablePixels target, std::span<const PageTile> tiles, const FontSpec &font,
                        const CaptionStyle &style) {
  CairoSurface surface = wrap_pixels(target);
  if (!surface)
    return;
  CairoContext context(cairo_create(surface.get()));
  cairo_t *cr = context.get();
  PangoFontDescription *description = font_description(font);
  for (const PageTile &tile : tiles) {
    if (CairoSurface picture = wrap_pixels(tile.picture)) {
      CairoPattern pattern(cairo_pattern_create_for_surface(picture.get()));
      cairo_matrix_t m;
      // A pattern matrix maps from the target to the picture, hence picture size over icon size.
      // The translation acts first: for a picture 256 wide in an icon 64 wide at left = 100, x =
      // 132 becomes 32 and then column 128.
      cairo_matrix_init_scale(&m, tile.picture.width / tile.icon.width(),
                              tile.picture.height / tile.icon.height());
      cairo_matrix_translate(&m, -tile.icon.left, -tile.icon.top);
      cairo_pattern_set_matrix(pattern.get(), &m);
      cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_GOOD);
      // Samples taken past the picture's edge repeat the edge pixels; otherwise the filter would
      // mix in transparency and soften the icon's border.
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
      cairo_set_source(cr, pattern.get());
      cairo_rectangle(cr, tile.icon.left, tile.icon.top, tile.icon.width(), tile.icon.height());
      cairo_fill(cr);
    }

    LayoutPtr layout(pango_layout_new(layout_context()));
    pango_layout_set_font_description(layout.get(), description);
    pango_layout_set_text(layout.get(), tile.caption.data(), static_cast<int>(tile.caption.size()));
    pango_layout_set_width(layout.get(), static_cast<int>(tile.caption_box.width() * PANGO_SCALE));
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_MIDDLE);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    const double x = tile.caption_box.left, y = tile.caption_box.top;
    auto show = [&](double dx, double dy, uint32_t argb) {
      cairo_move_to(cr, x + dx, y + dy);
      set_color(cr, argb);
      pango_cairo_show_layout(cr, layout.get());
    };
    const double d = style.halo_offset;
    // Later copies cover earlier ones, so the halo and shadow must come before the caption's own
    // colour.
    for (auto [dx, dy] :
         {std::pair{d, d}, {-d, -d}, {d, -d}, {-d, d}, {0.0, d}, {0.0, -d}, {d, 0.0}, {-d, 0.0}})
      show(dx, dy, style.halo_color);
    show(style.shadow_x, style.shadow_y, style.shadow_color);
    show(0, 0, style.color);
  }
  pango_font_description_free(description);
  cairo_surface_flush(surface.get());
}

PreparedPage prepare_page(std::span<const PageTile> tiles, const FontSpec &font,
                          const CaptionStyle &style) {
  PreparedPage page;
  // Room for the halo and the shadow around the caption's box.
  const double margin =
      std::ceil(std::max({style.halo_offset, std::abs(style.shadow_x), std::abs(style.shadow_y)}));
  for (const PageTile &tile : tiles) {
    const int icon_w = static_cast<int>(std::ceil(tile.icon.width())),
              icon_h = static_cast<int>(std::ceil(tile.icon.height()));
    // Starts transparent, so that blit_page can blend the icon over the background; a width of
    // 47.5 gets 48 columns, the last partly covered.
    PixelBuffer icon(icon_w, icon_h, 0);
    // The tile is moved to the origin and given an empty caption, so only its icon lands in the
    // buffer.
    const PageTile scaled{tile.picture, {0, 0, tile.icon.width(), tile.icon.height()}, "", {}};
    draw_page_directly(mutable_view(icon), {&scaled, 1}, font, style);
    page.icons.push_back(std::move(icon));

    const RectF area{tile.caption_box.left - margin, tile.caption_box.top - margin,
                     tile.caption_box.right + margin, tile.caption_box.bottom + margin};
    PixelBuffer caption(static_cast<int>(std::ceil(area.width())),
                        static_cast<int>(std::ceil(area.height())), 0);
    // Only the caption this time, its box moved in by the margin: with margin 1 a box 80 wide sits
    // at 1 to 81 in a picture 82 wide, leaving a pixel on each side for halo and shadow.
    const PageTile text{
        {},
        {},
        tile.caption,
        {margin, margin, margin + tile.caption_box.width(), margin + tile.caption_box.height()}};
    draw_page_directly(mutable_view(caption), {&text, 1}, font, style);
    page.captions.push_back(std::move(caption));
    page.caption_areas.push_back(area);
  }
  return page;
}

void copy_background(MutablePixels target, PixelsView background) {
  CairoSurface surface = wrap_pixels(target), picture = wrap_pixels(background);
  if (!surface || !picture)
    return;
  CairoContext context(cairo_create(surface.get()));
  // Takes the background's alpha along with its colour, where blending would let old target pixels
  // show through see-through ones.
  cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(context.get(), picture.get(), 0, 0);
  cairo_paint(context.get());
  cairo_surface_flush(surface.get());
}

void blit_page(MutablePixels target, PixelsView background, std::span<const PageTile> tiles,
               const PreparedPage &page) {
  copy_background(target, background);
  CairoSurface surface = wrap_pixels(target);
  if (!surface)
    return;
  CairoContext context(cairo_create(surface.get()));
  cairo_t *cr = context.get();
  auto blend = [&](const PixelBuffer &picture, double x, double y) {
    if (CairoSurface source = wrap_pixels(picture.view())) {
      cairo_set_source_surface(cr, source.get(), x, y);
      cairo_paint(cr);
    }
  };
  // prepare_page adds one icon, one caption and one area per tile, so index i means the same tile
  // in each list.
  const size_t count = std::min({tiles.size(), page.icons.size(), page.captions.size()});
  for (size_t i = 0; i < count; ++i) {
    blend(page.icons[i], tiles[i].icon.left, tiles[i].icon.top);
    blend(page.captions[i], page.caption_areas[i].left, page.caption_areas[i].top);
  }
  cairo_surface_flush(surface.get());
}

} // namespace plat::gfx::bench
