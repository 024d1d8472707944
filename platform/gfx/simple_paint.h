#pragma once
// A few direct drawing calls on pixel buffers, for programs that need a colour, a line of text
// and a PNG file before any canvas exists (the start-up demo, screenshots).

#include "platform/pixels.h"

#include <string>
#include <string_view>

namespace plat::gfx {

// Fill the whole buffer with a straight (not premultiplied) ARGB colour.
void fill(PixelBuffer &target, uint32_t argb);

// One line of text with its top-left at (x, y); Family is a fontconfig family name and the
// size is in pixels. Returns the width drawn in pixels (0 when nothing could be drawn).
int draw_text_line(PixelBuffer &target, std::string_view utf8, std::string_view family,
                   double size_px, uint32_t argb, int x, int y);

// Write the buffer as a PNG file; false on any failure.
bool save_png(const PixelBuffer &source, const std::string &path);

} // namespace plat::gfx
