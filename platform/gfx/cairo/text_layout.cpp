/*
 * Turns a string, a font and a box into a Pango layout with the position to draw it at and its
 * bounds. Measuring, line counting and TextLayout all go through place_text, which settles
 * direction and context, lays the text out, and lays it out again if trimming yields another
 * string. Pango works in integer units of 1/PANGO_SCALE pixel, while boxes and results are in
 * pixels. The two contexts are kept per thread and shared by the layouts made there.
 */
#include "platform/gfx/cairo/pango_text.h"

#include "platform/gfx/cairo/long_runs.h"
#include "platform/gfx/cairo/text_trimming.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace plat::gfx {
namespace {

constexpr double kScale = PANGO_SCALE;

// The result is negative when the text is larger than the room: 140 centred in 100 gives -20, so
// it overhangs both sides equally, and Far gives -40.
double aligned_offset(TextAlign align, double room, double size) {
  switch (align) {
  case TextAlign::Near:
    return 0;
  case TextAlign::Center:
    return (room - size) / 2;
  case TextAlign::Far:
    return room - size;
  }
  return 0;
}

PangoAlignment pango_alignment(TextAlign align) {
  switch (align) {
  case TextAlign::Near:
    return PANGO_ALIGN_LEFT;
  case TextAlign::Center:
    return PANGO_ALIGN_CENTER;
  case TextAlign::Far:
    return PANGO_ALIGN_RIGHT;
  }
  return PANGO_ALIGN_LEFT;
}

bool is_trailing_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether a blank stands before a line break or at the end of the text.
bool ends_lines_with_blanks(std::string_view text) {
  // Starts at 1 so that text[i - 1] exists; an empty text never enters the loop. In "a \nb" the
  // blank is found at i = 2.
  for (size_t i = 1; i <= text.size(); ++i)
    if ((i == text.size() || text[i] == '\n' || text[i] == '\r') &&
        (text[i - 1] == ' ' || text[i - 1] == '\t'))
      return true;
  return false;
}

// The union of the lines' ink-independent extents in layout units, each line without its
// trailing white space.
PangoRectangle extents_without_trailing_spaces(PangoLayout *layout) {
  // Line indices are byte offsets into this text, which may differ from the string first passed
  // in.
  const char *text = pango_layout_get_text(layout);
  PangoRectangle result{0, 0, 0, 0};
  bool first = true;
  PangoLayoutIter *iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine *line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    int end = line->start_index + line->length;
    // Going back byte by byte is sound in UTF-8, as these ASCII values never occur inside a longer
    // character.
    while (end > line->start_index && is_trailing_space(text[end - 1]))
      --end;
    // A line of blanks alone keeps zero width at its start, but still counts with its full height.
    int left = logical.x, right = logical.x;
    if (end > line->start_index) {
      int *ranges = nullptr, count = 0;
      // A line of mixed direction can give several pairs of left and right. Ranges 0 to 10 and 30
      // to 40 are joined to 0 to 40.
      pango_layout_line_get_x_ranges(line, line->start_index, end, &ranges, &count);
      if (count > 0) {
        left = ranges[0], right = ranges[1];
        for (int i = 1; i < count; ++i)
          left = std::min(left, ranges[2 * i]), right = std::max(right, ranges[2 * i + 1]);
      }
      g_free(ranges);
    }
    // The first line replaces the zero rectangle rather than joining it; otherwise a centred line
    // starting at 50 would have bounds reaching back to 0.
    if (first) {
      result = {left, logical.y, right - left, logical.height};
      first = false;
    } else {
      // The far edges are taken from the old rectangle, so they must be computed before x and y
      // are overwritten.
      const int x0 = std::min(result.x, left), x1 = std::max(result.x + result.width, right);
      const int y1 = std::max(result.y + result.height, logical.y + logical.height);
      result.x = x0, result.width = x1 - x0;
      result.y = std::min(result.y, logical.y), result.height = y1 - result.y;
    }
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return result;
}

} // namespace

PangoFontDescription *font_description(const FontSpec &font) {
  PangoFontDescription *d = pango_font_description_new();
  pango_font_description_set_family(d, font.family.empty() ? "sans-serif" : font.family.c_str());
  double size = font.size_px;
  // NaN and infinity end up here as well, so an infinite size becomes the smallest one, not the
  // 10000 limit below.
  if (!std::isfinite(size) || size < 0.1)
    size = 0.1; // Pango needs a positive size; nothing readable is drawn at this one
  pango_font_description_set_absolute_size(d, std::min(size, 10000.0) * kScale);
  pango_font_description_set_weight(d, font.style & kFontBold ? PANGO_WEIGHT_BOLD
                                                              : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, font.style & kFontItalic ? PANGO_STYLE_ITALIC
                                                               : PANGO_STYLE_NORMAL);
  return d;
}

void set_layout_options(PangoContext *context) {
  cairo_font_options_t *options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  // Without this, glyphs would still snap to whole pixels: ten advances of 7.4 would add up to 70
  // instead of 74.
  pango_context_set_round_glyph_positions(context, FALSE);
}

// The context stays owned by the thread: callers borrow the pointer and must neither release it
// nor pass it to another thread.
PangoContext *layout_context() {
  thread_local std::unique_ptr<PangoContext, GObjectDeleter> context = [] {
    PangoContext *c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    set_layout_options(c);
    return std::unique_ptr<PangoContext, GObjectDeleter>(c);
  }();
  return context.get();
}

namespace {

// Layout for paragraphs that run right to left whatever their characters say.
PangoContext *right_to_left_context() {
  // Base direction belongs to the context, so setting it on the shared one would turn every other
  // layout of the thread as well.
  thread_local std::unique_ptr<PangoContext, GObjectDeleter> context = [] {
    PangoContext *c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    set_layout_options(c);
    pango_context_set_base_dir(c, PANGO_DIRECTION_RTL);
    return std::unique_ptr<PangoContext, GObjectDeleter>(c);
  }();
  return context.get();
}

// With automatic direction off, Pango takes left and right literally, so Near and Far are
// exchanged here for text running right to left.
TextAlign mirrored(TextAlign align) {
  return align == TextAlign::Near  ? TextAlign::Far
         : align == TextAlign::Far ? TextAlign::Near
                                   : align;
}

// Text laid out in Box without trimming.
PlacedLayout place_untrimmed(std::string_view utf8, const FontSpec &font, const RectF &box,
                             const TextFormat &format, PangoContext *context) {
  PlacedLayout out;
  out.layout.reset(pango_layout_new(context));
  PangoLayout *layout = out.layout.get();
  PangoFontDescription *description = font_description(font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  if (format.right_to_left)
    pango_layout_set_auto_dir(layout, FALSE);
  if (font.style & (kFontUnderline | kFontStrikeout)) {
    PangoAttrList *attributes = pango_attr_list_new();
    if (font.style & kFontUnderline)
      pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.style & kFontStrikeout)
      pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    // The layout takes its own reference, so ours is dropped next. New attributes span the whole
    // text, which is why they can be set before there is any.
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  pango_layout_set_alignment(layout, pango_alignment(format.align));

  const double box_width = std::max(0.0, box.width()), box_height = std::max(0.0, box.height());
  // A box without width does not wrap at all, rather than breaking after each character.
  const bool limited = box_width > 0 && format.wrap;
  // Pango takes lengths as int; the cap keeps the casts below in range.
  utf8 = utf8.substr(0, std::min<size_t>(utf8.size(), 1u << 30));
  std::optional<std::string> split;
  if (limited) {
    // The cap keeps the product within int; 1e9 units are close to a million pixels.
    const int width = static_cast<int>(std::min(box_width * kScale, 1e9));
    pango_layout_set_width(layout, width);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Must follow the font, attribute and direction settings, because the pieces are measured with
    // what this layout holds. A box height of 0 means no limit on lines.
    split =
        split_long_runs(utf8, layout, width, static_cast<int>(std::min(box_height * kScale, 1e9)));
  }
  // This view may point into the local split; that is enough, since Pango copies the text.
  const std::string_view shown = split ? std::string_view(*split) : utf8;
  pango_layout_set_text(layout, shown.data(), static_cast<int>(shown.size()));

  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Lines laid out within the box's width are aligned by Pango; otherwise the whole block is
  // placed against the box.
  const double width = logical.width / kScale, height = logical.height / kScale;
  // Without wrapping, a text 40 wide centred in a box 100 wide at left 10 starts at 40.
  // Subtracting logical.x cancels any offset the layout has of its own.
  out.x = box.left +
          (limited ? 0 : aligned_offset(format.align, box_width, width) - logical.x / kScale);
  // Pango has no vertical alignment, so this is done here in both cases.
  out.y = box.top + aligned_offset(format.line_align, box_height, height) - logical.y / kScale;
  // Pango gives even an empty text the height of a line. The bounds are reduced to the aligned
  // point instead: x is 50 when centred between 0 and 100.
  if (utf8.empty()) {
    const double x = box.left + aligned_offset(format.align, box_width, 0);
    const double y = box.top + aligned_offset(format.line_align, box_height, 0);
    out.bounds = {x, y, x, y};
    return out;
  }
  // Lines end only at line breaks and at the end when nothing wraps; without blanks there, the
  // lines' extents are the layout's own.
  const bool blank_line_ends = limited || ends_lines_with_blanks(pango_layout_get_text(layout));
  const PangoRectangle r = format.measure_trailing_spaces || !blank_line_ends
                               ? logical
                               : extents_without_trailing_spaces(layout);
  out.bounds = {out.x + r.x / kScale, out.y + r.y / kScale, out.x + (r.x + r.width) / kScale,
                out.y + (r.y + r.height) / kScale};
  return out;
}

} // namespace

PlacedLayout place_text(std::string_view utf8, const FontSpec &font, const RectF &box,
                        const TextFormat &format, PangoContext *context) {
  TextFormat effective = format;
  if (format.right_to_left) {
    // Replaces even a context the caller passed in.
    context = right_to_left_context();
    effective.align = mirrored(format.align);
  } else if (!context) {
    context = layout_context();
  }
  PlacedLayout placed = place_untrimmed(utf8, font, box, effective, context);
  if (format.trimming == TextTrimming::None)
    return placed;
  // The second pass does not trim again, and it uses the same mirrored alignment and context as
  // the first.
  if (std::optional<std::string> trimmed = trimmed_text(placed.layout.get(), font, box, effective))
    placed = place_untrimmed(*trimmed, font, box, effective, context);
  return placed;
}

RectF measure_text(std::string_view utf8, const FontSpec &font, const RectF &box,
                   const TextFormat &format) {
  return place_text(utf8, font, box, format).bounds;
}

LaidOutText lay_out_text(std::string_view utf8, const FontSpec &font, const RectF &box,
                         const TextFormat &format) {
  const PlacedLayout placed = place_text(utf8, font, box, format);
  const char *text = pango_layout_get_text(placed.layout.get());
  // Pango counts one line even in an empty text, so that case is given as 0. The text is read back
  // from the layout and so includes inserted line breaks and trimming.
  return {text, *text ? pango_layout_get_line_count(placed.layout.get()) : 0, placed.bounds};
}

TextLayout::TextLayout() = default;

TextLayout::TextLayout(std::string_view utf8, const FontSpec &font, const RectF &box,
                       const TextFormat &format)
    : m_box(box) {
  // On this return no layout is held. Coordinates that are not finite would otherwise reach the
  // casts to int in place_untrimmed.
  if (utf8.empty() || !std::isfinite(box.left) || !std::isfinite(box.top) ||
      !std::isfinite(box.right) || !std::isfinite(box.bottom))
    return;
  m_placed = std::make_unique<PlacedLayout>(place_text(utf8, font, box, format));
  m_bounds = m_placed->bounds;
}

// Defined here because destroying the held PlacedLayout needs its complete type.
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout &&) noexcept = default;
TextLayout &TextLayout::operator=(TextLayout &&) noexcept = default;

} // namespace plat::gfx
