#pragma once
// Captioned and plain controls. TkpTextControl owns a caption with its font, fill, alignments and
// wrapping and hands them to the part "text" of its style each time the style is applied,
// translating the caption on the way when AutoTranslate is on. Beside it: the label (which can
// size itself to its text), the value label, the group box, the panel, the tool and status bars,
// the selection item, the callout panel and the HUD-look variants, which differ from their
// parents only by class name, hence by the style they look up.

#include "vector/controls/kp_callout.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_scene_seams.h"

class TkpBrush;
class TkpFont;
class TkpText;

class TkpTextControl : public TkpControl, public IkpTextControl {
  TAMSEL_CLASS(TkpTextControl, TkpControl)
public:
  explicit TkpTextControl(TComponent *owner);
  ~TkpTextControl() override;

  WideString Text() const override { return m_text; }
  // Nothing when unchanged; otherwise shown through the "text" part (or a style that is a text
  // itself), and the control's effects are rebuilt.
  void SetText(const WideString &value) override;
  TkpFont *Font() const { return m_font.get(); }
  void SetFont(const TkpFont *value);
  TkpBrush *FontFill() const { return m_font_fill.get(); }
  void SetFontFill(const TkpBrush *value);
  TkpTextAlign TextAlign() const { return m_text_align; }
  void SetTextAlign(TkpTextAlign value);
  TkpTextAlign VertTextAlign() const { return m_vert_text_align; }
  void SetVertTextAlign(TkpTextAlign value);
  virtual bool WordWrap() const { return m_word_wrap; }
  virtual void SetWordWrap(bool value);

  // The caption as a wide text.
  Variant GetData() const override;
  // Null empties the caption, a date shows the locale's date-and-time text, an event becomes the
  // click handler, anything else is shown as its text (an object id that names nothing any more
  // included).
  void SetData(const Variant &value) override;
  // The control base's steps, then the "foreground" brush into FontFill, the caption's settings
  // into the "text" part, and the translated caption.
  void ApplyStyle() override;
  // Public: the script binding calls it by name after changing Font's fields.
  virtual void FontChanged();

protected:
  virtual void FontFillChanged();
  // The "text" part when it is a text shape.
  TkpText *TextPart();

private:
  void FontNotify(TObject *) { FontChanged(); }
  void FontFillNotify(TObject *) { FontFillChanged(); }

  WideString m_text;
  TOwned<TkpFont> m_font;
  TOwned<TkpBrush> m_font_fill;
  TkpTextAlign m_text_align = plTextAlignCenter;
  TkpTextAlign m_vert_text_align = plTextAlignCenter;
  bool m_word_wrap = false;
};

// A caption that wraps by its own flag, or sizes itself to a one-line text (AutoSize; turning it
// on turns WordWrap off for good). It takes no hits.
class TkpLabel : public TkpTextControl {
  TAMSEL_CLASS(TkpLabel, TkpTextControl)
public:
  explicit TkpLabel(TComponent *owner);
  void ApplyStyle() override;
  void SetText(const WideString &value) override;
  bool WordWrap() const override { return m_label_word_wrap; }
  void SetWordWrap(bool value) override;
  bool AutoSize() const { return m_auto_size; }
  void SetAutoSize(bool value);

private:
  bool m_label_word_wrap = true;
  bool m_auto_size = false;
};

// A label for values: shown untranslated on one line.
class TkpValueLabel : public TkpLabel {
  TAMSEL_CLASS(TkpValueLabel, TkpLabel)
public:
  explicit TkpValueLabel(TComponent *owner);
};

class TkpHudLabel : public TkpLabel {
  TAMSEL_CLASS(TkpHudLabel, TkpLabel)
public:
  using TkpLabel::TkpLabel;
};

class TkpGroupBox : public TkpTextControl {
  TAMSEL_CLASS(TkpGroupBox, TkpTextControl)
public:
  explicit TkpGroupBox(TComponent *owner);
};

class TkpHudGroupBox : public TkpGroupBox {
  TAMSEL_CLASS(TkpHudGroupBox, TkpGroupBox)
public:
  using TkpGroupBox::TkpGroupBox;
};

class TkpPanel : public TkpControl {
  TAMSEL_CLASS(TkpPanel, TkpControl)
public:
  explicit TkpPanel(TComponent *owner);
};

class TkpHudPanel : public TkpPanel {
  TAMSEL_CLASS(TkpHudPanel, TkpPanel)
public:
  using TkpPanel::TkpPanel;
};

class TkpToolBar : public TkpControl {
  TAMSEL_CLASS(TkpToolBar, TkpControl)
public:
  explicit TkpToolBar(TComponent *owner);
};

// A bar docked at the bottom whose style may hold a size grip (the part "sizegrip"), shown
// and made to take the mouse by ShowSizeGrip.
class TkpStatusBar : public TkpControl {
  TAMSEL_CLASS(TkpStatusBar, TkpControl)
public:
  explicit TkpStatusBar(TComponent *owner);
  void ApplyStyle() override;
  bool ShowSizeGrip() const { return m_show_size_grip; }
  void SetShowSizeGrip(bool value);

private:
  bool m_show_size_grip = true;
};

class TkpHudStatusBar : public TkpStatusBar {
  TAMSEL_CLASS(TkpHudStatusBar, TkpStatusBar)
public:
  using TkpStatusBar::TkpStatusBar;
};

// A plain control that ignores the mouse.
class TkpSelectionItem : public TkpControl {
  TAMSEL_CLASS(TkpSelectionItem, TkpControl)
public:
  explicit TkpSelectionItem(TComponent *owner);
};

// A panel whose style's callout rectangle (the part "Backgound", else the style's root) takes
// the panel's callout settings.
class TkpCalloutPanel : public TkpPanel {
  TAMSEL_CLASS(TkpCalloutPanel, TkpPanel)
public:
  using TkpPanel::TkpPanel;
  void ApplyStyle() override;
  float CalloutWidth() const { return m_callout_width; }
  void SetCalloutWidth(float value) { StoreReapply(m_callout_width, value); }
  float CalloutLength() const { return m_callout_length; }
  void SetCalloutLength(float value) { StoreReapply(m_callout_length, value); }
  TkpCalloutPosition CalloutPosition() const { return m_callout_position; }
  void SetCalloutPosition(TkpCalloutPosition value) { StoreReapply(m_callout_position, value); }
  float CalloutOffset() const { return m_callout_offset; }
  void SetCalloutOffset(float value) { StoreReapply(m_callout_offset, value); }

private:
  template <class T, class V> void StoreReapply(T &field, V value) {
    if (StoreChanged(field, value))
      ApplyStyle();
  }
  float m_callout_width = 23, m_callout_length = 11, m_callout_offset = 0;
  TkpCalloutPosition m_callout_position = plCalloutTop;
};
