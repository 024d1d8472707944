#pragma once
// Internal: Pango wraps a run of text without break opportunities in time growing with the
// square of its length (every line it breaks off shapes the rest of the run again), so a long
// unbroken line, pasted or dropped, would stall the UI. Such runs are cut into lines before
// Pango sees them, at the characters where its own character wrapping breaks them, and a run
// that makes more lines than the box can show is cut off there. Only sources under
// platform/gfx/cairo/ include this header.

#include "platform/gfx/text_layout.h"

#include <pango/pango.h>

#include <optional>
#include <string>
#include <string_view>

namespace plat::gfx {

// Text wrapped at Width (layout units of Like's context, font and attributes) inside every run
// of more than a few hundred characters without a break opportunity: a line break before each
// character that begins a new line under character wrapping. When such a run alone makes more
// lines than Height (layout units; 0 for no limit) holds, the text ends after the lines that
// fill it, and one more. Nothing when there is no such run (the common case costs one scan of
// the bytes). Broken UTF-8 in a text that may hold such a run comes back with U+FFFD in place.
std::optional<std::string> split_long_runs(std::string_view text, PangoLayout *like, int width,
                                           int height);

} // namespace plat::gfx
