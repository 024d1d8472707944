/*
 * Fills a TMenuLook from a template in the default style and serves it to the forms layer through
 * a look source. Installing registers one shared object whose read call forwards to
 * ReadToolkitMenuLook. Each part that is found overwrites its own fields, so a missing part leaves
 * the caller's value there.
 */
#include "vector/controls/kp_menu_look.h"

#include "forms/drawn_menu.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_shape.h"
#include "vector/core/kp_text.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"

#include <cmath>

namespace {

class ToolkitMenuLook final : public TMenuLookSource {
public:
  bool ReadMenuLook(TMenuLook &look) override { return ReadToolkitMenuLook(look); }
};

ToolkitMenuLook &Source() {
  // A function-local static lives until the program exits, so the registered pointer doesn't
  // dangle.
  static ToolkitMenuLook source;
  return source;
}

} // namespace

bool ReadToolkitMenuLook(TMenuLook &look) {
  if (!LoadDefaultStyle())
    return false;
  auto *menu = dynamic_cast<TkpVisualObject *>(FindInDefaultStyle("menustyle"));
  if (!menu)
    return false;
  auto fill = [&](const char *part, TColor &color) {
    if (auto *shape = dynamic_cast<TkpShape *>(menu->FindResource(part)))
      color = shape->Fill()->SolidColor();
  };
  fill("background", look.Background);
  fill("text", look.Text);
  fill("disabledtext", look.DisabledText);
  fill("highlight", look.Highlight);
  fill("highlighttext", look.HighlightText);
  fill("separator", look.Separator);
  // A highlighted disabled item gets the plain background, so its highlight doesn't show.
  look.DisabledHighlight = look.Background;
  if (auto *background = dynamic_cast<TkpShape *>(menu->FindResource("background"))) {
    look.Frame = background->Stroke()->SolidColor();
    const float pad = background->Padding()->Rect().Left;
    // Converting NaN or infinity to int is undefined, hence the test; fractions are cut, so 7.9
    // becomes 7.
    if (std::isfinite(pad))
      look.Padding = static_cast<int>(pad);
  }
  if (auto *text = dynamic_cast<TkpText *>(menu->FindResource("text"))) {
    if (!text->Font()->Family().empty())
      look.FontFamily = text->Font()->Family();
    if (std::isfinite(text->Font()->Size()))
      look.FontSize = static_cast<int>(text->Font()->Size());
  }
  if (std::isfinite(menu->Height()))
    look.ItemHeight = static_cast<int>(menu->Height());
  return true;
}

void InstallToolkitMenuLook() { SetMenuLookSource(&Source()); }

void RemoveToolkitMenuLook() {
  // The source goes first, so the reset can't read the toolkit's look again.
  SetMenuLookSource(nullptr);
  ResetMenuLook();
}
