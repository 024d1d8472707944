#pragma once
// Internal: trimming of text that does not fit its box, the way string formats trim. Only
// sources under platform/gfx/cairo/ include this header; place_text applies it, so measured,
// drawn and outlined text are trimmed alike.
//
// A line is trimmed when it is wider than the box (lines set without wrapping), and the last
// line that fits the box's height is trimmed when lines had to be dropped below it. With
// trimming, only lines that fit the height entirely are kept (at least one). A side of the box
// that is 0 sets no limit in that direction.
//   Character: as many characters as fit.
//   Word: as many whole words as fit (characters when not even the first word fits).
//   EllipsisCharacter, EllipsisWord: the same, followed by "…" and fitting with it.
//   EllipsisPath: the middle is replaced by "…", keeping as much as possible of the last
//   segment after "/" or "\" (of the start and the end alike when there is no separator).
// When not even one character fits, the first character (or the "…" alone) is kept.

#include "platform/gfx/text_layout.h"

#include <pango/pango.h>

#include <optional>
#include <string>
#include <string_view>

namespace plat::gfx {

// The text to lay out instead of the text Layout holds, laid out in Box with Format's wrapping
// and no trimming; nothing when it fits or Format asks for no trimming.
std::optional<std::string> trimmed_text(PangoLayout *layout, const FontSpec &font, const RectF &box,
                                        const TextFormat &format);

} // namespace plat::gfx
