// One character laid out by Pango on its own: the layout's logical width is the advance, its ink
// rectangle the ink extents, and it is drawn through Cairo onto an A8 surface over the buffer.

#include "platform/gfx/glyph.h"

#include "platform/gfx/cairo/pango_text.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx {
namespace {

// Encodes by size class: the lead byte carries the top bits and each byte after it six more.
// U+20AC takes the three-byte branch and gives E2 82 AC. The value is not checked here, so
// Drawable has to run first: a surrogate would come out as a sequence that is not valid UTF-8.
std::string Utf8(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Refuses the controls below the space, DEL, the surrogates and values past the end of Unicode.
// The upper limit also keeps the four-byte branch of Utf8 within its bits.
bool Drawable(char32_t code) {
  return code >= 32 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0x7F;
}

class PangoGlyphFont final : public GlyphFont {
public:
  // Takes ownership of the description. The layout is made in the context of the constructing
  // thread and is reused for every later character.
  explicit PangoGlyphFont(PangoFontDescription *description)
      : m_description(description), m_layout(pango_layout_new(layout_context())) {
    pango_layout_set_font_description(m_layout.get(), m_description);
    // Measured once, since Lay replaces this text. The height therefore stays that of the font
    // itself, even for a character which a fallback font supplies.
    pango_layout_set_text(m_layout.get(), "Ag", -1);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(m_layout.get(), nullptr, &logical);
    m_line_height = std::max(1, logical.height);
  }
  ~PangoGlyphFont() override { pango_font_description_free(m_description); }
  PangoGlyphFont(const PangoGlyphFont &) = delete;
  PangoGlyphFont &operator=(const PangoGlyphFont &) = delete;

  int line_height() const override { return m_line_height; }

  bool extents(char32_t code, GlyphExtents &out) override {
    if (!Lay(code))
      return false;
    PangoRectangle ink, logical;
    pango_layout_get_extents(m_layout.get(), &ink, &logical);
    out.advance = static_cast<float>(logical.width) / PANGO_SCALE;
    // Ink is widened outwards to whole pixels so that no partly covered column is lost. With 1024
    // units to a pixel, ink.x -512 and width 2048 give left -1, right 2 and ink_width 3.
    const double left = std::floor(static_cast<double>(ink.x) / PANGO_SCALE);
    const double right = std::ceil(static_cast<double>(ink.x + ink.width) / PANGO_SCALE);
    out.ink_left = ink.width > 0 ? static_cast<int>(left) : 0;
    out.ink_width = ink.width > 0 ? static_cast<int>(right - left) : 0;
    out.line_height = m_line_height;
    return true;
  }

  bool draw(char32_t code, uint8_t *coverage, int width, int height, int stride, int x,
            int y) override {
    // Lay comes last, so the shared layout changes only once the buffer has passed the other
    // tests.
    if (!coverage || width <= 0 || height <= 0 || stride < width || !Lay(code))
      return false;
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(coverage, CAIRO_FORMAT_A8, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return false; // Cairo wants a stride of its own alignment
    }
    cairo_t *cr = cairo_create(surface);
    // The point is the top left corner of the layout, not the baseline.
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, m_layout.get());
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Pending drawing has to reach the caller's buffer before the surface over it goes away.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return ok;
  }

private:
  // Lays out the one character; false when the font (with its fallbacks) has no glyph for it.
  bool Lay(char32_t code) {
    if (!Drawable(code))
      return false;
    const std::string text = Utf8(code);
    pango_layout_set_text(m_layout.get(), text.c_str(), static_cast<int>(text.size()));
    return pango_layout_get_unknown_glyphs_count(m_layout.get()) == 0;
  }

  PangoFontDescription *m_description;
  LayoutPtr m_layout;
  int m_line_height = 1;
};

} // namespace

std::unique_ptr<GlyphFont> GlyphFont::open(const FontSpec &spec) {
  // The negated comparison also turns away NaN, which a plain "<= 0" would let through.
  if (!(spec.size_px > 0) || !std::isfinite(spec.size_px) || spec.size_px > 4096)
    return nullptr;
  PangoFontDescription *description = font_description(spec);
  if (!description)
    return nullptr;
  return std::make_unique<PangoGlyphFont>(description);
}

} // namespace plat::gfx
