#pragma once
// Laying out and measuring text in a box, the way the toolkit's text operations place it. Layout
// goes through Pango; use it on the UI thread only.

#include "platform/gfx/font.h"

#include <memory>
#include <string>
#include <string_view>

namespace plat::gfx {

struct RectF {
  double left = 0, top = 0, right = 0, bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  friend bool operator==(const RectF &, const RectF &) = default;
};

enum class TextAlign { Near, Center, Far };

// With the toolkit's numbering.
enum class TextTrimming {
  None = 0,
  Character = 1,
  Word = 2,
  EllipsisCharacter = 3,
  EllipsisWord = 4,
  EllipsisPath = 5,
};

struct TextFormat {
  bool wrap = true;                           // break lines at the box's width
  TextAlign align = TextAlign::Near;          // horizontal, within the box
  TextAlign line_align = TextAlign::Near;     // vertical, within the box
  TextTrimming trimming = TextTrimming::None; // for text that does not fit (text_trimming.h)
  bool measure_trailing_spaces = false;       // spaces at the end of a line count in its width
  bool right_to_left = false; // paragraphs run right to left, and near is the box's right edge
};

// The bounds of Text (UTF-8) laid out in Box. A box without width sets every line without a
// width limit, placed to the right of Box's left edge (near), centred on it, or ending at it
// (far); a box without height does the same vertically. Empty text gives a rectangle of no size
// at the aligned point. Lines break at the box's width only when Format.wrap is set.
RectF measure_text(std::string_view utf8, const FontSpec &font, const RectF &box,
                   const TextFormat &format);

// What measure_text lays out: the text after trimming, its number of lines and its bounds.
struct LaidOutText {
  std::string text;
  int lines = 0;
  RectF bounds;
};
LaidOutText lay_out_text(std::string_view utf8, const FontSpec &font, const RectF &box,
                         const TextFormat &format);

struct PlacedLayout; // the back end's layout

// Text laid out once in Box, as measure_text places and trims it, to be drawn and outlined any
// number of times (platform/gfx/painter.h): the halo, shadow and face of a caption are copies of
// one layout. Empty for empty text or a box that is not finite.
class TextLayout {
public:
  TextLayout();
  TextLayout(std::string_view utf8, const FontSpec &font, const RectF &box,
             const TextFormat &format);
  ~TextLayout();
  TextLayout(TextLayout &&) noexcept;
  TextLayout &operator=(TextLayout &&) noexcept;

  bool empty() const { return !m_placed; }
  // The box the text was laid out in, and the text's bounds there (as measure_text gives them).
  const RectF &box() const { return m_box; }
  const RectF &bounds() const { return m_bounds; }
  // The back end's layout; null when empty.
  const PlacedLayout *placed() const { return m_placed.get(); }

private:
  std::unique_ptr<PlacedLayout> m_placed;
  RectF m_box, m_bounds;
};

} // namespace plat::gfx
