// Any text, in any box, with any trimming and direction, lays out without crashing, and trimmed
// text set without wrapping never ends up wider than a box that has room for an ellipsis.

#include "platform/gfx/text_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4)
    return 0;
  plat::gfx::TextFormat format;
  format.trimming = static_cast<plat::gfx::TextTrimming>(data[0] % 6);
  format.wrap = data[1] & 1;
  format.right_to_left = data[1] & 2;
  format.measure_trailing_spaces = data[1] & 4;
  format.align = static_cast<plat::gfx::TextAlign>(data[1] >> 3 & 1 ? 1 : 0);
  const double width = data[2], height = data[3] / 4.0;
  const std::string_view text(reinterpret_cast<const char *>(data + 4), size - 4);
  const plat::gfx::RectF box{0, 0, width, height};
  const plat::gfx::LaidOutText out =
      plat::gfx::lay_out_text(text, {"DejaVu Sans", 12}, box, format);
  const bool ellipsis = static_cast<int>(format.trimming) >= 3; // whose fallback is "…" alone
  // Blanks that end a line never make it trimmed; counted in the width they may stick out.
  if (!format.wrap && ellipsis && !format.measure_trailing_spaces && width >= 20 &&
      text.find_first_of("\r\n") == std::string_view::npos && out.bounds.width() > width + 0.01)
    std::abort();
  return 0;
}
