#pragma once
// The widget settings under test: a component that streams one of each settings object, and its
// trip through the binary stream form, the text form and back.

#include "rtl/component.h"
#include "widgets/kp_appearance.h"

#include <string>

class TSettingsHolder : public TComponent {
  TAMSEL_CLASS(TSettingsHolder, TComponent)
public:
  explicit TSettingsHolder(TComponent *owner);
  ~TSettingsHolder() override;
  XBackGround *Background() const { return m_background.get(); }
  XCorner *Corner() const { return m_corner.get(); }
  XBorder *Border() const { return m_border.get(); }
  XHighlight *Highlight() const { return m_highlight.get(); }
  TkpGridSettings *Grid() const { return m_grid.get(); }
  TkpControlAnimation *Animation() const { return m_animation.get(); }
  TkpColorize *Colorize() const { return m_colorize.get(); }
  TkpMask *Mask() const { return m_mask.get(); }
  XOutline *Outline() const { return m_outline.get(); }
  XTextFrame *TextFrame() const { return m_text_frame.get(); }
  TkpTextFlatStyle *FlatStyle() const { return m_flat_style.get(); }

private:
  TOwned<XBackGround> m_background;
  TOwned<XCorner> m_corner;
  TOwned<XBorder> m_border;
  TOwned<XHighlight> m_highlight;
  TOwned<TkpGridSettings> m_grid;
  TOwned<TkpControlAnimation> m_animation;
  TOwned<TkpColorize> m_colorize;
  TOwned<TkpMask> m_mask;
  TOwned<XOutline> m_outline;
  TOwned<XTextFrame> m_text_frame;
  TOwned<TkpTextFlatStyle> m_flat_style;
};

namespace widget_test {

// The component in the text form, written through the binary form.
std::string TextOf(TComponent &root);
// Reads the text form (converted to the binary form) into Root; false when anything failed.
bool ReadText(const std::string &text, TComponent &root);

} // namespace widget_test
