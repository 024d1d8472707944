#pragma once
// Internal: the Pango layout behind text_layout.h, shared by measuring and drawing so that text
// lands where it was measured. Only sources under platform/gfx/cairo/ include this header.

#include "platform/gfx/text_layout.h"

#include <pango/pangocairo.h>

#include <memory>

namespace plat::gfx {

struct GObjectDeleter {
  void operator()(void *object) const { g_object_unref(object); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;

// The font description of a spec: family, absolute size in pixels, weight and slant (underline
// and strikeout are attributes of the layout). The caller frees it.
PangoFontDescription *font_description(const FontSpec &font);

// Gives a context the options every layout of ours uses: resolution-independent metrics (no
// hinting of glyph positions), so measured widths do not depend on where the text is drawn. A
// painter that makes a context for its own surface applies them too.
void set_layout_options(PangoContext *context);

// The Pango context of this thread for layout, with those options.
PangoContext *layout_context();

struct PlacedLayout {
  LayoutPtr layout;
  double x = 0, y = 0; // where the layout's origin goes so that the text sits in the box
  RectF bounds;        // the text's bounds in box coordinates
};

// Text laid out in Box with Format, for Context (the thread's layout context when null; text
// running right to left always uses a context of its own).
PlacedLayout place_text(std::string_view utf8, const FontSpec &font, const RectF &box,
                        const TextFormat &format, PangoContext *context = nullptr);

} // namespace plat::gfx
