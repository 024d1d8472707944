#pragma once
// TkeText: one piece of text in a scene: captions, titles and dialog texts. The stored Text goes
// through a formatting pipeline (OnFormat, case, prefix and postfix, a cut-out, substitutions)
// into FormatedText, which painting draws with the canvas's FillTextEx: a normal and a hover
// font, outline, frame and flat shadow, automatic size, stretching, and a marquee for a single
// line wider than the widget. A click opens Link through the desktop's shell.
//
// The pipeline runs once per change; painting only measures, and a measurement whose text,
// font, box and format are unchanged is taken from the last one. TkeTextViewer scrolls a long
// word-wrapped text up by a pixel Offset.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_enums.h"
#include "widgets/kp_control_base.h"
#include "widgets/kp_substitute.h"

#include <cstdint>
#include <string>
#include <vector>

class TkpBitmap;
class TkpFont;
class TkpPosition;
class TXTimer;

using TkpFormatEvent = TDelegate<void(TObject *Sender, WideString &Text)>;

// Opens Link as TkeText::OpenLink does, with relative names resolved by Widget; every widget
// with a link opens it through here.
void OpenWidgetLink(TkpControlBase &widget, const WideString &link, const WideString &param);

class TkeText : public TkpControlAdv {
  TAMSEL_CLASS(TkeText, TkpControlAdv)
public:
  explicit TkeText(TComponent *owner);
  ~TkeText() override;
  void BeforeDestruction() override;

  // --- text and pipeline -----------------------------------------------------------------------
  const WideString &Text() const { return m_text; }
  void SetText(const WideString &value);
  const WideString &FormatedText() const { return m_formated_text; }
  void SetFormatedText(const WideString &value);
  // The pipeline applied to Source with the widget's current settings.
  WideString FormatText(const WideString &source);
  bool UpperCase() const { return m_upper_case; }
  void SetUpperCase(bool value);
  bool UpperCaseFirstWord() const { return m_upper_case_first_word; }
  void SetUpperCaseFirstWord(bool value);
  const WideString &Prefix() const { return m_prefix; }
  void SetPrefix(const WideString &value) { StoreAffix(m_prefix, value); }
  const WideString &Postfix() const { return m_postfix; }
  void SetPostfix(const WideString &value) { StoreAffix(m_postfix, value); }
  int32_t InterceptStart() const { return m_intercept_start; }
  void SetInterceptStart(int32_t value);
  int32_t InterceptLength() const { return m_intercept_length; }
  void SetInterceptLength(int32_t value);
  const WideString &Substitute() const { return m_substitute; }
  void SetSubstitute(const WideString &value);
  const std::vector<TkpSubstitution> &Substitutions() const { return m_substitutions; }
  bool EnabledAnimateChange() const { return m_enabled_animate_change; }
  void SetEnabledAnimateChange(bool value) { m_enabled_animate_change = value; }

  // --- look ------------------------------------------------------------------------------------
  TkpFont *Font() const { return m_font.get(); }
  void SetFont(const TkpFont *value);
  TkpFont *HoverFont() const { return m_hover_font.get(); }
  void SetHoverFont(const TkpFont *value);
  bool EnabledHoverFont() const { return m_enabled_hover_font; }
  void SetEnabledHoverFont(bool value) { StoreRepaint(m_enabled_hover_font, value); }
  bool Hovered() const { return m_hovered; }
  XOutline *Outline() const { return m_outline.get(); }
  void SetOutline(const XOutline *value) { m_outline->Assign(value); }
  XTextFrame *TextFrame() const { return m_text_frame.get(); }
  void SetTextFrame(const XTextFrame *value) { m_text_frame->Assign(value); }
  TkpTextFlatStyle *FlatStyle() const { return m_flat_style.get(); }
  void SetFlatStyle(const TkpTextFlatStyle *value) { m_flat_style->Assign(value); }
  TkpPosition *TextOffset() const { return m_text_offset.get(); }
  void SetTextOffset(const TkpPosition *value);
  TkpTextAlign hAlign() const { return m_h_align; }
  void SethAlign(TkpTextAlign value) { StoreReshape(m_h_align, value); }
  TkpTextAlign vAlign() const { return m_v_align; }
  void SetvAlign(TkpTextAlign value) { StoreReshape(m_v_align, value); }
  TkpStringTrimming Trimming() const { return m_trimming; }
  void SetTrimming(TkpStringTrimming value) { StoreResize(m_trimming, value); }
  bool WordWrap() const { return m_word_wrap; }
  void SetWordWrap(bool value) { StoreResize(m_word_wrap, value); }
  bool DirectionRightToLeft() const { return m_right_to_left; }
  void SetDirectionRightToLeft(bool value) { StoreResize(m_right_to_left, value, false); }
  bool DirectionVertical() const { return m_vertical; }
  void SetDirectionVertical(bool value) { StoreResize(m_vertical, value, false); }
  // The canvas's direction flags: 1 right to left, 2 vertical.
  int32_t DirectionFlags() const { return (m_right_to_left ? 1 : 0) | (m_vertical ? 2 : 0); }
  void SetTextContrast(int32_t value) override;

  // --- size ------------------------------------------------------------------------------------
  bool AutoSize() const { return TkpControlBase::AutoSize(); }
  void SetAutoSize(bool value);
  bool Stretch() const { return m_stretch; }
  void SetStretch(bool value);
  // Sizes the widget to its text while AutoSize is on (measured height + insets + 4; the width
  // too without WordWrap); an empty text keeps the size.
  void UpdateAutoSize();
  // The width of the text on one line plus the insets and 4 (the widget's Width with WordWrap).
  float SingleLineWidth();

  // --- marquee ---------------------------------------------------------------------------------
  bool EnabledHorzScroll() const { return m_enabled_horz_scroll; }
  void SetEnabledHorzScroll(bool value);
  int32_t HorzScrollInterval() const { return m_horz_scroll_interval; }
  void SetHorzScrollInterval(int32_t value);
  int32_t HorzScrollDividerSize() const { return m_horz_scroll_divider; }
  void SetHorzScrollDividerSize(int32_t value) { StoreReshape(m_horz_scroll_divider, value); }
  TXTimer *ScrollTimer() const { return m_timer.get(); }
  float ScrollOffset() const { return m_scroll_offset; }
  // One marquee step (the timer's tick).
  void ScrollTick(TObject *sender = nullptr);

  // --- link ------------------------------------------------------------------------------------
  const WideString &Link() const { return m_link; }
  void SetLink(const WideString &value) { m_link = value; }
  const WideString &LinkParam() const { return m_link_param; }
  void SetLinkParam(const WideString &value) { m_link_param = value; }
  // Opens Link: an address or an existing file or folder (found beside the program, else under
  // RootPath) with its default program; with LinkParam, the file is started with LinkParam as
  // its one argument, in its folder. A missing target opens nothing.
  void OpenLink();

  TkpFormatEvent OnFormat;
  TNotifyEvent OnFontChanged;
  TNotifyEvent OnChange;

  // --- overrides -------------------------------------------------------------------------------
  Variant GetData() const override;
  void SetData(const Variant &value) override;
  void Click() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void keLoaded() override;
  void Realign() override;
  // The rectangle the text is laid out in: the inner rectangle here.
  virtual void GetTextRect(TkpRect &r);
  virtual void FontChanged();
  virtual void HoverFontChanged() {}

protected:
  void PaintControl() override;
  // Sets the canvas font and fill for drawing and measuring: Font, then the hover font's style
  // and fill while hovering.
  void PrepareCanvas(TkpCanvas *canvas);
  // CalcTextRectEx of FormatedText in Box with the current font; the last answer is kept under
  // its inputs. False without a canvas.
  bool Measure(TkpRect &box, bool word_wrap, TkpTextAlign h, TkpTextAlign v);
  bool Animates() const;

private:
  template <class T> void StoreResize(T &field, const T &value, bool reshape = true) {
    if (!StoreChanged(field, value))
      return;
    if (reshape)
      UpdateEffects();
    if (AutoSize())
      UpdateAutoSize();
    Repaint();
  }
  void StoreAffix(WideString &field, const WideString &value);
  void Reformat();
  void AnimatedChange(const WideString &value);
  void AfterChange();
  void NotifyChange();
  void SettingsFontChanged(TObject *) { FontChanged(); }
  void SettingsHoverFontChanged(TObject *) { HoverFontChanged(); }
  void SettingsAppearanceChanged(TObject *) { AppearanceChanged(); }
  void DrawText(TkpCanvas *canvas, const TkpRect &r, bool word_wrap, TkpTextAlign h,
                TkpStringTrimming trimming, float opacity);
  // Draws the text at R from the widget's own picture of it, made at the second paint with
  // nothing changed that the pixels depend on; false (nothing drawn) at a first paint, when the
  // canvas turns or scales, or when the fill is not solid.
  bool DrawKept(TkpCanvas *canvas, const TkpRect &r, float opacity);

  WideString m_text, m_formated_text, m_prefix, m_postfix, m_substitute, m_link, m_link_param;
  std::vector<TkpSubstitution> m_substitutions;
  TOwned<TkpFont> m_font, m_hover_font;
  TOwned<XOutline> m_outline;
  TOwned<XTextFrame> m_text_frame;
  TOwned<TkpTextFlatStyle> m_flat_style;
  TOwned<TkpPosition> m_text_offset;
  TOwned<TXTimer> m_timer;
  TkpTextAlign m_h_align = plTextAlignNear, m_v_align = plTextAlignNear;
  TkpStringTrimming m_trimming = xstNone;
  bool m_stretch = false, m_word_wrap = false, m_enabled_hover_font = false;
  bool m_upper_case = false, m_upper_case_first_word = false;
  bool m_enabled_horz_scroll = false, m_enabled_animate_change = false;
  bool m_right_to_left = false, m_vertical = false;
  bool m_hovered = false, m_sizing = false;
  int32_t m_horz_scroll_interval = 50, m_horz_scroll_divider = 10;
  int32_t m_intercept_start = 0, m_intercept_length = 0;
  float m_scroll_offset = 0, m_scroll_step = 1, m_single_line_width = 0;
  // The last two measurements (painting measures one line, sizing the box): inputs and result.
  struct Measured {
    std::string key;
    TkpRect rect{};
  };
  Measured m_measured[2];
  int m_measured_next = 0;
  std::string m_key; // kept, so a warm measurement allocates nothing
  // The last drawn text as a picture, its inputs, and where it lies from the text rectangle's
  // whole-pixel origin.
  TOwned<TkpBitmap> m_picture;
  std::string m_picture_key;
  int m_picture_left = 0, m_picture_top = 0;
  bool m_picture_made = false; // m_picture holds the text of m_picture_key
};

class TkeTextViewer : public TkeText {
  TAMSEL_CLASS(TkeTextViewer, TkeText)
public:
  explicit TkeTextViewer(TComponent *owner);
  int32_t Offset() const { return m_offset; }
  // Negative values become 0.
  void SetOffset(int32_t value);
  // The height of the whole text wrapped in the inner rectangle; 0 for an empty text.
  float ContentHeight();
  // The inner rectangle moved up by Offset while the text is taller; an Offset past the last
  // page is pulled back to it first.
  void GetTextRect(TkpRect &r) override;

private:
  int32_t m_offset = 0;
};
