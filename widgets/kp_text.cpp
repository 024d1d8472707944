/*
 * Draws a text kept in two forms, raw and formatted: a new raw text goes through FormatText, and a
 * changed result brings new effects, size, paint and a change notice. Painting first loads the
 * font into the canvas, because measuring and the kept picture read it from there, then draws the
 * text stretched, scrolling or plain. The scroll timer and the painter share the line width, which
 * the painter measures and the timer compares. The viewer reuses all this and only moves the text
 * box up by its offset. A click opens the link, if one is set.
 */
#include "widgets/kp_text.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "util/xtimer.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_font_brush.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_picture_helpers.h"
#include "vector/graphics/kp_position.h"

#include "platform/shell/shell.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Upper-cases the first character (a whole surrogate pair) and lower-cases the rest.
WideString CapitalizeFirst(const WideString &text) {
  if (text.empty())
    return text;
  const size_t first = text.size() > 1 && text[0] >= 0xD800 && text[0] <= 0xDBFF &&
                               text[1] >= 0xDC00 && text[1] <= 0xDFFF
                           ? 2
                           : 1;
  // "hELLO wORLD" becomes "Hello world": only the first character of the whole text is raised, not
  // that of each word.
  return WideUpperCase(WideStringView(text).substr(0, first)) +
         WideLowerCase(WideStringView(text).substr(first));
}

// Adds the raw bytes of each value to the key; an array goes in whole. The values must be plain
// data without pointers or padding, since keys are compared byte by byte and stray bytes would
// make equal settings look different.
template <class... T> void AppendKey(std::string &key, const T &...values) {
  (key.append(reinterpret_cast<const char *>(&values), sizeof values), ...);
}

// Canvas fill from a font's fill, its colours scaled by Opacity.
void SetFillFromFont(TkpCanvas &canvas, const TkpFontBrush &font_fill, float opacity) {
  TkpBrush &fill = *canvas.Fill();
  switch (font_fill.Style()) {
  case plFontSolid:
    fill.SetStyle(plBrushSolid);
    fill.SetSolidColor(plOpacity(font_fill.Color(), opacity));
    break;
  case plFontGradient: {
    const TkpFontGradient &from = *font_fill.Gradient();
    TkpGradient &gradient = *fill.Gradient();
    gradient.SetStyle(from.Style());
    // The canvas's own brush may still hold points from an earlier paint, so they go before the
    // two new ones are added.
    gradient.Points()->Clear();
    gradient.Points()->AddPoint(plOpacity(from.StartColor(), opacity), 0);
    gradient.Points()->AddPoint(plOpacity(from.StopColor(), opacity), 1);
    static constexpr TkpPoint kStart[] = {{0.5f, 0}, {0, 0.5f}, {0, 0}, {1, 0}};
    static constexpr TkpPoint kStop[] = {{0.5f, 1}, {1, 0.5f}, {1, 1}, {0, 1}};
    // Larger values fall back to the last entry, which keeps the index inside both tables.
    // Direction 0 runs from (0.5, 0) to (0.5, 1), direction 3 from (1, 0) to (0, 1).
    const size_t d = std::min<size_t>(static_cast<size_t>(from.Direction()), 3);
    gradient.StartPosition()->SetPoint(kStart[d]);
    gradient.StopPosition()->SetPoint(kStop[d]);
    fill.SetStyle(plBrushGradient);
    break;
  }
  case plFontTexture: {
    const TkpFontTexture &texture = *font_fill.Texture();
    fill.Bitmap()->SetWrapMode(texture.WrapMode());
    if (IsBitmapUsable(texture.Bitmap()))
      fill.Bitmap()->SetBitmap(texture.Bitmap());
    fill.SetStyle(plBrushBitmap);
    break;
  }
  case plFontPattern:
    fill.SetPatternStyle(static_cast<int32_t>(font_fill.Pattern()->Style()));
    fill.SetPatternColor(font_fill.Pattern()->Color());
    fill.SetStyle(plBrushPattern);
    break;
  }
}

} // namespace

// --- construction ------------------------------------------------------------------------------

TkeText::TkeText(TComponent *owner)
    : TkpControlAdv(owner), m_font(MakeOwned<TkpFont>()), m_hover_font(MakeOwned<TkpFont>()),
      m_outline(MakeOwned<XOutline>()), m_text_frame(MakeOwned<XTextFrame>()),
      m_flat_style(MakeOwned<TkpTextFlatStyle>()), m_text_offset(MakeOwned<TkpPosition>()) {
  // The colours are set before OnChange is bound below, so construction itself sets off no font
  // change.
  m_font->Fill()->SetColor(0xFFFFFFFFu);
  m_hover_font->Fill()->SetColor(0x000000FFu);
  for (TValueObject *v :
       std::initializer_list<TValueObject *>{m_font.get(), m_outline.get(), m_text_frame.get()})
    v->OnChange = TNotifyEvent::Bind<&TkeText::SettingsFontChanged>(this);
  m_hover_font->OnChange = TNotifyEvent::Bind<&TkeText::SettingsHoverFontChanged>(this);
  m_flat_style->OnChange = TNotifyEvent::Bind<&TkeText::SettingsAppearanceChanged>(this);
  m_text_offset->OnChange = TNotifyEvent::Bind<&TkeText::SettingsAppearanceChanged>(this);
  // The timer stays off until SetEnabledHorzScroll turns it on. Its 50 agrees with the published
  // default of HorzScrollInterval, and the two have to be changed together.
  m_timer = MakeOwned<TXTimer>(nullptr);
  m_timer->SetEnabled(false);
  m_timer->SetInterval(50);
  m_timer->OnTimer = TNotifyEvent::Bind<&TkeText::ScrollTick>(this);
}

TkeText::~TkeText() = default;

void TkeText::BeforeDestruction() {
  // The timer stops before the inherited teardown begins, so that no tick reaches a widget that is
  // being taken apart.
  Guarded([&] { m_timer->SetEnabled(false); }, this);
  TkpControlAdv::BeforeDestruction();
}

// --- pipeline ----------------------------------------------------------------------------------

WideString TkeText::FormatText(const WideString &source) {
  // Builds the shown text in a fixed order: handler, case, prefix and postfix, cut, substitutions.
  // With UpperCase, Prefix "<", Postfix ">" and Substitute "ab:x", the text "ab" goes through "AB"
  // and "<AB>" to "<x>". The handler is given this copy, not the raw text.
  WideString result = source;
  if (OnFormat && !FireHandler(
                      OnFormat, [] { return true; }, result))
    return source; // the handler freed the widget
  if (m_upper_case)
    result = WideUpperCase(result);
  if (m_upper_case_first_word)
    result = CapitalizeFirst(result);
  // Added after the case change, so the prefix and postfix keep their own spelling.
  if (!m_prefix.empty())
    result.insert(0, m_prefix);
  result += m_postfix;
  // The cut counts the prefix and postfix as part of the text. It needs both numbers above zero; a
  // start without a length leaves the text whole.
  if (m_intercept_start > 0 && m_intercept_length > 0)
    result = Copy(result, m_intercept_start, m_intercept_length);
  return ApplySubstitutions(std::move(result), m_substitutions);
}

bool TkeText::Animates() const {
  // While the widget is loading or its scene is in design time, a change takes effect directly,
  // without the animation.
  return m_enabled_animate_change && !(ComponentState() & csLoading) &&
         !(Scene() && Scene()->GetDesignTime());
}

void TkeText::SetText(const WideString &value) {
  Guarded(
      [&] {
        if (Animates())
          return AnimatedChange(value);
        // The raw text is the same, but FormatText may give another answer now, for example
        // through OnFormat. The result is refreshed without a repaint or a change notice.
        if (value == m_text) {
          m_formated_text = FormatText(m_text);
          return;
        }
        m_text = value;
        m_formated_text = FormatText(m_text);
        UpdateEffects();
        if (AutoSize())
          UpdateAutoSize();
        Repaint();
        NotifyChange();
      },
      this);
}

void TkeText::SetFormatedText(const WideString &value) {
  // Replaces the shown form only. m_text stays as it was, so the next run of FormatText over it
  // overwrites this value.
  if (!StoreChanged(m_formated_text, value))
    return;
  UpdateEffects();
  if (AutoSize())
    UpdateAutoSize();
  Repaint();
  NotifyChange();
}

// Runs FormatText again over the same raw text after an option has changed. If the result is
// equal, as with UpperCase on a text of digits, nothing is resized or repainted and no change is
// announced.
void TkeText::Reformat() {
  Guarded(
      [&] {
        if (Animates())
          return AnimatedChange(m_text);
        WideString formatted = FormatText(m_text);
        if (formatted == m_formated_text)
          return;
        m_formated_text = std::move(formatted);
        AfterChange();
      },
      this);
}

// The size is settled before the repaint, and the notice comes last because a handler may free the
// widget.
void TkeText::AfterChange() {
  UpdateEffects(); // here and on every visual ancestor
  if (AutoSize())
    UpdateAutoSize();
  Repaint();
  NotifyChange();
}

// Swaps the text between BeginAnimateChange and EndAnimateChange. Both fields are set inside that
// bracket, so the first call still finds the old text in place and the second finds the new one.
// The formatted forms are compared, since equal ones would leave nothing to animate.
void TkeText::AnimatedChange(const WideString &value) {
  WideString formatted = FormatText(value);
  if (formatted == m_formated_text)
    return;
  // With nothing visible to animate, the new text is taken over directly, with the same follow-up
  // work.
  if (!CheckParentVisible() || (Scene() && Scene()->GetDesignTime())) {
    m_text = value;
    m_formated_text = std::move(formatted);
    return AfterChange();
  }
  if (!BeginAnimateChange())
    return;
  m_text = value;
  m_formated_text = std::move(formatted);
  AfterChange();
  EndAnimateChange();
}

// Both the delegate and the named script routine hear of a change, each when set.
void TkeText::NotifyChange() {
  if (OnChange && !FireHandler(OnChange, [] { return true; }))
    return; // the handler freed the widget
  if (!HandlerName(TkpHandler::OnChange_).empty())
    RunHandler(TkpHandler::OnChange_, {ObjectToVariant(this)}, true);
}

void TkeText::SetUpperCase(bool value) {
  if (!StoreChanged(m_upper_case, value))
    return;
  // The two case options exclude each other. The other field is cleared directly and not through
  // its setter, so the text is reformatted once and not twice.
  if (value)
    m_upper_case_first_word = false;
  Reformat();
}

void TkeText::SetUpperCaseFirstWord(bool value) {
  if (!StoreChanged(m_upper_case_first_word, value))
    return;
  if (value)
    m_upper_case = false;
  Reformat();
}

void TkeText::SetInterceptStart(int32_t value) {
  if (StoreChanged(m_intercept_start, value))
    Reformat();
}

void TkeText::SetInterceptLength(int32_t value) {
  if (StoreChanged(m_intercept_length, value))
    Reformat();
}

// The field passed in has to be one that FormatText reads, because a new value shows only through
// Reformat. An unchanged value still refreshes the formatted text, but without a repaint or a
// notice.
void TkeText::StoreAffix(WideString &field, const WideString &value) {
  if (StoreChanged(field, value))
    return Reformat();
  Guarded([&] { m_formated_text = FormatText(m_text); }, this);
}

void TkeText::SetSubstitute(const WideString &value) {
  if (!StoreChanged(m_substitute, value))
    return;
  m_substitutions = ParseSubstitutions(value);
  UpdateEffects();
  Repaint();
}

// Reading gives the formatted text while writing sets the raw one. With Prefix "$", writing "5"
// reads back as "$5", so a value read here is not meant to be written back as it is.
Variant TkeText::GetData() const { return Variant(m_formated_text); }
void TkeText::SetData(const Variant &value) { SetText(value.ToWideString()); }

// --- look --------------------------------------------------------------------------------------

void TkeText::SetFont(const TkpFont *value) {
  m_font->Assign(value);
  if (AutoSize())
    UpdateAutoSize();
}

void TkeText::SetHoverFont(const TkpFont *value) {
  m_hover_font->Assign(value);
  if (AutoSize())
    UpdateAutoSize();
}

void TkeText::SetTextOffset(const TkpPosition *value) { m_text_offset->Assign(value); }

void TkeText::FontChanged() {
  UpdateEffects();
  if (AutoSize())
    UpdateAutoSize();
  Repaint();
  // Fired last, when the widget has already taken the size that goes with the new font.
  FireHandler(OnFontChanged, [] { return true; });
}

void TkeText::SetTextContrast(int32_t value) {
  // The stored values are compared, not the argument, so a value the inherited setter does not
  // take over causes no repaint.
  const int32_t before = TextContrast();
  TkpControlAdv::SetTextContrast(value);
  if (TextContrast() == before)
    return;
  UpdateEffects();
  Repaint();
}

void TkeText::MouseEnter() {
  if (m_enabled_hover_font) {
    m_hovered = true;
    FontChanged();
  }
  TkpControlAdv::MouseEnter();
}

void TkeText::MouseLeave() {
  if (m_enabled_hover_font) {
    // If the hover font was enabled while the pointer was already inside, m_hovered was never set.
    // Leaving then changes nothing on screen, so the font change is skipped.
    const bool was = m_hovered;
    m_hovered = false;
    if (was)
      FontChanged();
  }
  TkpControlAdv::MouseLeave();
}

// Loads the canvas with the font and fill that Measure, DrawKept and DrawText rely on, so it has
// to run before them. The hover font lends only its fill and style; family and size stay those of
// m_font.
void TkeText::PrepareCanvas(TkpCanvas *canvas) {
  canvas->Font()->Assign(m_font.get());
  const bool hover = m_hovered && m_enabled_hover_font;
  const TkpFont &shown = hover ? *m_hover_font : *m_font;
  SetFillFromFont(*canvas, *shown.Fill(), GetAbsoluteOpacity());
  if (hover)
    canvas->Font()->SetFontStyle(m_hover_font->FontStyle());
}

// Takes the layout area in box and replaces it with the rectangle the text fills. Without a canvas
// it returns false and leaves box alone. The font is read from the canvas, not from m_font, so a
// call without PrepareCanvas would measure whatever font was used last.
bool TkeText::Measure(TkpRect &box, bool word_wrap, TkpTextAlign h, TkpTextAlign v) {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return false;
  // Everything the answer depends on: the text, the font as drawn, the box and the format.
  const TkpFont &font = *canvas->Font();
  const int32_t style = static_cast<int32_t>(font.FontStyle()), flags = DirectionFlags();
  const float size = font.Size();
  const int32_t format[] = {word_wrap, static_cast<int32_t>(h), static_cast<int32_t>(v),
                            static_cast<int32_t>(m_trimming), flags};
  // The string is a member so that its memory is reused. DrawKept builds its key in the same one,
  // so the content holds only until the next key is built.
  std::string &key = m_key;
  key.clear();
  AppendKey(key, box, size, style, format);
  key += font.Family();
  // The zero marks where the family name ends, so the end of the name cannot be taken for the
  // start of the text.
  key += '\0';
  key.append(reinterpret_cast<const char *>(m_formated_text.data()),
             m_formated_text.size() * sizeof(char16_t));
  for (const Measured &m : m_measured)
    if (m.key == key) {
      box = m.rect;
      return true;
    }
  const TkpRect layout = box;
  canvas->CalcTextRectEx(box, layout, m_formated_text, word_wrap, h, v, m_trimming, flags);
  // Two slots are filled in turn. A stretched paint measures twice with different settings, once
  // for the line width and once for the scale, and with a single slot each would push out the
  // other on every paint.
  Measured &slot = m_measured[m_measured_next];
  m_measured_next ^= 1;
  slot.key = key;
  slot.rect = box;
  return true;
}

// --- size --------------------------------------------------------------------------------------

void TkeText::SetAutoSize(bool value) {
  if (value == AutoSize())
    return;
  TkpControlBase::SetAutoSize(value);
  UpdateEffects();
  UpdateAutoSize();
}

void TkeText::SetStretch(bool value) {
  if (!StoreChanged(m_stretch, value))
    return;
  UpdateEffects();
  // Stretching fits the text to the widget and automatic size fits the widget to the text, so the
  // first switches the second off. The inherited setter is named to skip the extra measuring in
  // TkeText::SetAutoSize.
  if (value)
    TkpControlBase::SetAutoSize(false);
  Repaint();
}

void TkeText::UpdateAutoSize() {
  // SetWidth and SetHeight below can lead back here, for example through Realign. The flag ends
  // such a nested call at once.
  if (m_sizing)
    return;
  auto applies = [&] { return AutoSize() && Canvas() && !m_formated_text.empty(); };
  if (!applies())
    return;
  m_sizing = true;
  Guarded(
      [&] {
        PrepareCanvas(Canvas());
        // Wrapped text is measured against the widget's present width and changes only the height.
        // Unwrapped text gets a wide box and sets both.
        TkpRect r{0, 0, m_word_wrap ? Width() : 1000.0f, 1000};
        if (!Measure(r, m_word_wrap, plTextAlignNear, plTextAlignNear))
          return;
        TkpRect paint;
        GetPaintRect(paint);
        const TkpRect local = GetLocalRect();
        // A text 120 wide in a widget whose local rectangle is 50 wide and paint rectangle 44
        // gives 120 + 6 + 4 = 130. The 6 is the part outside the paint rectangle, the 4 a little
        // slack.
        if (!m_word_wrap)
          SetWidth(plRectWidth(r) + (plRectWidth(local) - plRectWidth(paint)) + 4);
        SetHeight(plRectHeight(r) + (plRectHeight(local) - plRectHeight(paint)) + 4);
      },
      this);
  // Reached after the early return inside the lambda too. If the flag stayed set, the widget would
  // not size itself again.
  m_sizing = false;
  // Asked a second time because the resizing may have changed the answer; the parent is realigned
  // only for a widget that still sizes itself.
  if (applies())
    if (TkpVisualObject *parent = VisualParent())
      parent->Realign();
}

// The width the widget needs to show its text on one line, with the same margins as in
// UpdateAutoSize. Wrapped text answers the widget's own width, which makes the Width() <
// m_single_line_width test in PaintControl fail, so it does not scroll.
float TkeText::SingleLineWidth() {
  if (m_word_wrap)
    return Width();
  TkpRect r{0, 0, 1000, 1000};
  if (!Measure(r, false, plTextAlignNear, plTextAlignNear))
    return 0;
  TkpRect paint;
  GetPaintRect(paint);
  return plRectWidth(r) + (plRectWidth(GetLocalRect()) - plRectWidth(paint)) + 4;
}

// A new layout can change the width that wrapped text is measured against, so the height is worked
// out again.
void TkeText::Realign() {
  TkpControlAdv::Realign();
  if (AutoSize())
    UpdateAutoSize();
}

void TkeText::keLoaded() {
  TkpControlAdv::keLoaded();
  if (AutoSize())
    UpdateAutoSize();
}

// The box the plain and scrolling text is laid out in. The viewer overrides it to shift the text;
// PaintControl clips to the inner rectangle separately, so a shifted box does not draw outside it.
void TkeText::GetTextRect(TkpRect &r) { GetInnerRect(r); }

// --- marquee -----------------------------------------------------------------------------------

void TkeText::SetEnabledHorzScroll(bool value) {
  if (!StoreChanged(m_enabled_horz_scroll, value))
    return;
  m_timer->SetEnabled(value);
  // Scrolling starts from the beginning when it is switched on again.
  if (!value)
    m_scroll_offset = 0;
  UpdateEffects();
  Repaint();
}

void TkeText::SetHorzScrollInterval(int32_t value) {
  m_horz_scroll_interval = value;
  // The field keeps the value as given, and only the timer is held to 5 or more. The limit is
  // applied before the cast, where a negative number would turn into a huge interval.
  m_timer->SetInterval(static_cast<uint32_t>(std::max(5, value)));
  UpdateEffects();
  Repaint();
}

void TkeText::ScrollTick(TObject *) {
  if (!m_enabled_horz_scroll)
    return;
  Guarded(
      [&] {
        // Measured by the last PaintControl, which had the font loaded; a tick does not measure
        // for itself.
        const float w = m_single_line_width;
        // Nothing moves when the step is zero, the widget sizes itself or the line fits. The
        // offset returns to 0 once, and later ticks find it there and cause no repaint.
        if (m_scroll_step == 0 || AutoSize() || Width() >= w) {
          if (m_scroll_offset != 0) {
            m_scroll_offset = 0;
            UpdateEffects();
            Repaint();
          }
          return;
        }
        // With a line width of 100, a divider of 10 and an offset of -101, the second copy starts
        // at -101 + 110 = 9. The new offset is -(101 - 100 - 10) = 9, so the first copy goes on
        // from the same spot.
        m_scroll_offset -= m_scroll_step;
        // The second copy has reached the first's place: it becomes the first, without a jump.
        if (m_scroll_offset < 0 && -m_scroll_offset > w)
          m_scroll_offset = -(-m_scroll_offset - w - static_cast<float>(m_horz_scroll_divider));
        UpdateEffects();
        Repaint();
      },
      this);
}

// --- painting ----------------------------------------------------------------------------------

void TkeText::DrawText(TkpCanvas *canvas, const TkpRect &r, bool word_wrap, TkpTextAlign h,
                       TkpStringTrimming trimming, float opacity) {
  // Used for the screen and for the kept picture alike, so both come out with the same effects. A
  // setting newly passed here must also go into the key in DrawKept, or an outdated picture would
  // be shown.
  canvas->FillTextEx(r, r, m_formated_text, word_wrap, opacity, h, m_v_align, trimming,
                     DirectionFlags(), m_outline->Enabled(), static_cast<float>(m_outline->Size()),
                     m_outline->Color(), m_outline->ShowAtBack(), m_text_frame->Enabled(),
                     static_cast<float>(m_text_frame->Size()), m_text_frame->Color(),
                     m_flat_style->Enabled(), static_cast<float>(m_flat_style->OffsetX()),
                     static_cast<float>(m_flat_style->OffsetY()), m_flat_style->Color());
}

// Draws the text from a bitmap made by an earlier paint and returns true, or returns false to have
// the caller draw it directly. An unchanged text is drawn directly at the first paint, gets its
// bitmap at the second and is copied from it afterwards.
bool TkeText::DrawKept(TkpCanvas *canvas, const TkpRect &r, float opacity) {
  const TkpMatrix m = canvas->DrawingMatrix();
  const TkpBrush &fill = *canvas->Fill();
  // Only a shifted canvas qualifies: a scaled or turned one would need the bitmap resampled. The
  // key holds just the solid colour, so a change in a gradient, texture or pattern would go
  // unnoticed.
  if (m.m12 != 0 || m.m21 != 0 || m.m11 != 1 || m.m22 != 1 || fill.Style() != plBrushSolid ||
      !(opacity > 0))
    return false;
  const double x0 = static_cast<double>(r.Left) + m.m31, y0 = static_cast<double>(r.Top) + m.m32;
  // The position is split into whole pixels and a rest. Left 10.25 with a shift of 3.5 gives
  // 13.75, so 13 and 0.75. Only the rest enters the key, because it affects how the glyph edges
  // fall; a move by whole pixels keeps the bitmap.
  const double ix = std::floor(x0), iy = std::floor(y0);
  const float fx = static_cast<float>(x0 - ix), fy = static_cast<float>(y0 - iy);
  const float width = plRectWidth(r), height = plRectHeight(r);
  const TkpFont &font = *canvas->Font();
  const int32_t style = static_cast<int32_t>(font.FontStyle());
  const int32_t format[] = {m_word_wrap,
                            static_cast<int32_t>(m_h_align),
                            static_cast<int32_t>(m_v_align),
                            static_cast<int32_t>(m_trimming),
                            DirectionFlags(),
                            m_outline->Enabled(),
                            m_outline->ShowAtBack(),
                            m_outline->Size(),
                            m_text_frame->Enabled(),
                            m_text_frame->Size(),
                            m_flat_style->Enabled(),
                            m_flat_style->OffsetX(),
                            m_flat_style->OffsetY(),
                            TextContrast()};
  const TkpColor colors[] = {fill.SolidColor(), m_outline->Color(), m_text_frame->Color(),
                             m_flat_style->Color()};
  std::string &key = m_key;
  key.clear();
  AppendKey(key, format, colors, width, height, fx, fy, opacity, font.Size(), style);
  key += font.Family();
  key += '\0';
  key.append(reinterpret_cast<const char *>(m_formated_text.data()),
             m_formated_text.size() * sizeof(char16_t));
  if (key != m_picture_key) {
    // A text drawn once may change again at once (a clock, a counter): it is kept only when it
    // is painted a second time unchanged.
    m_picture_key = key;
    m_picture_made = false;
    return false;
  }
  // With a font size of 12 and an outline of 2, reach is 6 + 2 + 2 = 10. A box 100 wide with a
  // rest of 0.75 then needs ceil(100.75 + 20) = 121 pixels.
  if (!m_picture_made) {
    // Room for glyphs reaching out of the box and for every copy of them.
    const float reach = std::ceil(
        font.Size() * 0.5f + 2 +
        (m_outline->Enabled() ? static_cast<float>(m_outline->Size()) : 0) +
        (m_text_frame->Enabled() ? static_cast<float>(m_text_frame->Size()) : 0) +
        (m_flat_style->Enabled() ? static_cast<float>(std::max(std::abs(m_flat_style->OffsetX()),
                                                               std::abs(m_flat_style->OffsetY())))
                                 : 0));
    const int w = static_cast<int>(std::ceil(width + fx + 2 * reach));
    const int h = static_cast<int>(std::ceil(height + fy + 2 * reach));
    // The limit is on the area, 262144 pixels, not on a side: 1000 by 200 is kept, 600 by 500 is
    // not. The product is taken in double because two large ints could overflow.
    if (!(w > 0 && h > 0 && static_cast<double>(w) * h <= 512.0 * 512.0))
      return false; // large texts are drawn directly
    if (!m_picture)
      m_picture = MakeOwned<TkpBitmap>();
    // The bitmap object is reused for each new key, so it is cleared of the former text before
    // drawing.
    m_picture->SetSize(w, h);
    m_picture->Clear(0);
    {
      // This canvas lives only inside the block, so it is gone before the bitmap is drawn from.
      const TOwned<TkpCanvasGdiPlus> into = MakeOwned<TkpCanvasGdiPlus>(m_picture.get());
      into->Font()->Assign(&font);
      into->Fill()->Assign(&fill);
      into->SetTextContrast(TextContrast());
      // The fractional rest is added to the margin, so the glyphs sit on the pixel grid just as
      // they would when drawn directly.
      const TkpRect box{reach + fx, reach + fy, reach + fx + width, reach + fy + height};
      DrawText(into.get(), box, m_word_wrap, m_h_align, m_trimming, opacity);
    }
    m_picture_made = true;
    // The bitmap starts this far left of and above the text box. It is stored because later paints
    // skip the block that works out reach.
    m_picture_left = m_picture_top = -static_cast<int>(reach);
  }
  // The canvas adds its shift again, so it is taken off here. With 13 whole pixels, a shift of 3.5
  // and a margin of 10, left is -0.5, which lands on pixel 3 exactly and needs no resampling.
  const float left = static_cast<float>(ix - m.m31) + static_cast<float>(m_picture_left);
  const float top = static_cast<float>(iy - m.m32) + static_cast<float>(m_picture_top);
  const float w = static_cast<float>(m_picture->Width()),
              h = static_cast<float>(m_picture->Height());
  // Opacity was already applied when the bitmap was made, so the copy is drawn with 1.
  canvas->DrawBitmap(m_picture.get(), {0, 0, w, h}, {left, top, left + w, top + h}, 1, true);
  return true;
}

// An empty raw text paints nothing, even when a prefix or postfix gives the formatted one some
// content.
void TkeText::PaintControl() {
  TkpCanvas *canvas = Canvas();
  if (!canvas || m_text.empty() || m_formated_text.empty())
    return;
  PrepareCanvas(canvas);
  // Needs the font that PrepareCanvas has just loaded. ScrollTick compares against this value
  // until the next paint.
  m_single_line_width = SingleLineWidth();
  const float opacity = GetAbsoluteOpacity();
  // The clipping and the scaling below are undone by the RestoreCanvas at the end, which the early
  // returns in the lambda also reach.
  const uint32_t state = canvas->SaveCanvas();
  Guarded(
      [&] {
        TkpRect paint;
        GetPaintRect(paint);
        const bool square = Corner()->xRadius() <= 0 || Corner()->yRadius() <= 0;
        // Square corners clip to the rectangle itself; the inner rectangle below lies inside it.
        if (!square || m_stretch)
          canvas->IntersectClipWithCorners(paint, Corner()->xRadius(), Corner()->yRadius(),
                                           Corner()->Corners(), Corner()->CornerType());
        const TkpPoint shift = m_text_offset->Point();
        // The text is measured at its natural size, moved to the origin and scaled to the paint
        // rectangle by the matrix. A text of 50 by 20 in an area of 200 by 40 gets the factors 4
        // and 2. This branch returns before the inner clip, which is why the corner clip above is
        // set for it even with square corners.
        if (m_stretch) {
          TkpRect r{0, 0, 1000, 1000};
          Measure(r, false, m_h_align, m_v_align);
          plOffsetRect(r, -r.Left, -r.Top);
          if (!plIsRectEmpty(r)) {
            TkpMatrix scale;
            scale.m11 = plRectWidth(paint) / plRectWidth(r);
            scale.m22 = plRectHeight(paint) / plRectHeight(r);
            canvas->MultyMatrix(scale);
          }
          // The box grows by a third of the font size on each side only after the factors are
          // worked out, so it gives the glyphs room without changing the scale.
          const float grow = canvas->Font()->Size() / 3;
          plInflateRect(r, grow, grow);
          return DrawText(canvas, r, false, m_h_align, m_trimming, opacity);
        }
        TkpRect r, inner;
        GetTextRect(r);
        GetInnerRect(inner);
        canvas->IntersectClipRect(inner);
        // Two copies follow each other, so the second comes into view while the first leaves. Both
        // are laid out on one line, near-aligned and untrimmed, because their place is set by the
        // left edge alone.
        if (m_enabled_horz_scroll && !AutoSize() && Width() < m_single_line_width) {
          TkpRect first = r;
          first.Left += m_scroll_offset;
          plOffsetRect(first, shift.X, shift.Y);
          DrawText(canvas, first, false, plTextAlignNear, xstNone, opacity);
          TkpRect second = r;
          plOffsetRect(second, shift.X, shift.Y);
          // At offset 0, with a line width of 100 and a divider of 10, the second copy starts 110
          // to the right of the first. ScrollTick uses the same sum when it wraps around.
          second.Left +=
              m_scroll_offset + m_single_line_width + static_cast<float>(m_horz_scroll_divider);
          return DrawText(canvas, second, false, plTextAlignNear, xstNone, opacity);
        }
        plOffsetRect(r, shift.X, shift.Y);
        // Only this way of drawing tries the kept picture; it is the one where text and place tend
        // to repeat from paint to paint.
        if (!DrawKept(canvas, r, opacity))
          DrawText(canvas, r, m_word_wrap, m_h_align, m_trimming, opacity);
      },
      this);
  canvas->RestoreCanvas(state);
}

// --- link --------------------------------------------------------------------------------------

void TkeText::Click() {
  TkpControlAdv::Click();
  OpenLink();
}

// Opens a link for any widget. A text with "://" goes to the shell as it stands; anything else is
// taken as a file or folder, first as written and then through the widget's ResolvePath. A blank
// link or a path that does not exist ends quietly, without an error.
void OpenWidgetLink(TkpControlBase &widget, const WideString &link_text, const WideString &param) {
  if (TrimView(link_text).empty())
    return;
  Guarded(
      [&] {
        auto exists = [](const WideString &p) { return FileExistsWide(p) || FolderExistsWide(p); };
        const WideString link = Trim(link_text);
        namespace shell = plat::shell;
        if (Pos(u"://", link) > 0) {
          shell::CurrentShell().open(WideToUtf8(link));
          return;
        }
        WideString path = link;
        if (!exists(path)) {
          path = widget.ResolvePath(link);
          if (!exists(path))
            return; // nothing there to open
        }
        WideString folder = ExtractFilePath(path);
        // The trailing slash is cut, but a folder of just "/" is kept, since cutting it would
        // leave nothing.
        if (folder.size() > 1 && folder.back() == u'/')
          folder.pop_back();
        if (!FolderExistsWide(folder))
          folder.clear();
        // A parameter that is not blank starts the path itself, with the whole parameter as one
        // argument, unsplit, and the path's folder passed along. Without one the shell opens the
        // path.
        if (TrimView(param).empty())
          shell::CurrentShell().open(WideToUtf8(path));
        else
          shell::CurrentShell().launch({WideToUtf8(path), WideToUtf8(param)}, WideToUtf8(folder));
      },
      &widget);
}

void TkeText::OpenLink() { OpenWidgetLink(*this, m_link, m_link_param); }

// The defaults given here only describe the values a new widget starts with, so they have to be
// kept in step with its construction.
TAMSEL_PUBLISH(TkeText, b) {
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(false);
  // The hover font is stored only while it is enabled.
  b.Object("HoverFont", &Self::HoverFont, &Self::SetHoverFont).Stored([](const Self &o) {
    return o.EnabledHoverFont();
  });
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("hAlign", &Self::hAlign, &Self::SethAlign).Default(plTextAlignNear);
  b.Enum("vAlign", &Self::vAlign, &Self::SetvAlign).Default(plTextAlignNear);
  b.WideText("Text", &Self::Text, &Self::SetText);
  // Not stored, because it is derived: setting Text builds it again.
  b.WideText("FormatedText", &Self::FormatedText, &Self::SetFormatedText).Stored(false);
  b.Bool("Stretch", &Self::Stretch, &Self::SetStretch).Default(false);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false);
  b.Bool("EnabledHoverFont", &Self::EnabledHoverFont, &Self::SetEnabledHoverFont).Default(false);
  b.Enum("Trimming", &Self::Trimming, &Self::SetTrimming).Default(xstNone);
  b.Event("OnFormat", &Self::OnFormat);
  b.Bool("UpperCase", &Self::UpperCase, &Self::SetUpperCase).Default(false);
  b.Bool("UpperCaseFirstWord", &Self::UpperCaseFirstWord, &Self::SetUpperCaseFirstWord)
      .Default(false);
  b.Object("Outline", &Self::Outline, &Self::SetOutline);
  b.Object("TextFrame", &Self::TextFrame, &Self::SetTextFrame);
  b.Object("FlatStyle", &Self::FlatStyle, &Self::SetFlatStyle);
  b.Bool("EnabledHorzScroll", &Self::EnabledHorzScroll, &Self::SetEnabledHorzScroll).Default(false);
  b.Integer("HorzScrollInterval", &Self::HorzScrollInterval, &Self::SetHorzScrollInterval)
      .Default(50);
  b.Integer("HorzScrollDividerSize", &Self::HorzScrollDividerSize, &Self::SetHorzScrollDividerSize)
      .Default(10);
  b.Event("OnFontChanged", &Self::OnFontChanged);
  b.Event("OnChange", &Self::OnChange);
  b.WideText("Postfix", &Self::Postfix, &Self::SetPostfix);
  b.WideText("Prefix", &Self::Prefix, &Self::SetPrefix);
  b.Object("TextOffset", &Self::TextOffset, &Self::SetTextOffset);
  b.Bool("EnabledAnimateChange", &Self::EnabledAnimateChange, &Self::SetEnabledAnimateChange)
      .Default(false);
  b.Integer("InterceptStart", &Self::InterceptStart, &Self::SetInterceptStart).Default(0);
  b.Integer("InterceptLength", &Self::InterceptLength, &Self::SetInterceptLength).Default(0);
  b.Bool("DirectionRightToLeft", &Self::DirectionRightToLeft, &Self::SetDirectionRightToLeft)
      .Default(false);
  b.Bool("DirectionVertical", &Self::DirectionVertical, &Self::SetDirectionVertical).Default(false);
  b.WideText("Link", &Self::Link, &Self::SetLink);
  b.WideText("LinkParam", &Self::LinkParam, &Self::SetLinkParam);
  b.WideText("Substitute", &Self::Substitute, &Self::SetSubstitute);
  b.Integer("TextContrast", &Self::TextContrast, &Self::SetTextContrast).Default(0);
}

// --- viewer ------------------------------------------------------------------------------------

TkeTextViewer::TkeTextViewer(TComponent *owner) : TkeText(owner) {
  // Word wrap makes SingleLineWidth return the widget's own width, which keeps the viewer out of
  // the scrolling branch while it is on.
  SetWordWrap(true);
  SetAutoSize(false);
  SetvAlign(plTextAlignNear);
  SethAlign(plTextAlignCenter);
  SetStretch(false);
}

// Only the lower limit is applied here. The upper one depends on the height of the laid out text
// and is applied in GetTextRect when the viewer paints.
void TkeTextViewer::SetOffset(int32_t value) {
  if (StoreChanged(m_offset, std::max(0, value))) {
    UpdateEffects();
    Repaint();
  }
}

float TkeTextViewer::ContentHeight() {
  if (FormatedText().empty())
    return 0;
  TkpRect r;
  GetInnerRect(r);
  // The box is made very tall so that the whole text is measured, not just the part that fits the
  // viewer. The width stays, since it decides where the lines wrap.
  r.Bottom = 9999;
  if (TkpCanvas *canvas = Canvas())
    PrepareCanvas(canvas);
  if (!Measure(r, true, hAlign(), vAlign()))
    return 0;
  return plRectHeight(r);
}

// Moves the top of the box up by the offset, and PaintControl's inner clip hides what sticks out.
// A text that fits is not moved, and the stored offset stays as it is.
void TkeTextViewer::GetTextRect(TkpRect &r) {
  GetInnerRect(r);
  const float h = ContentHeight();
  const float height = plRectHeight(r);
  if (!(h > height))
    return;
  // Holds the offset to the end of the text. With a content of 300 in a height of 100, an offset
  // of 250 would leave only 50 to show, so it becomes 200 and the last line sits at the bottom.
  if (height > h - static_cast<float>(m_offset))
    m_offset = static_cast<int32_t>(std::nearbyint(h - height));
  r.Top -= static_cast<float>(m_offset);
}

TAMSEL_PUBLISH(TkeTextViewer, b) {
  // The viewer's own construction values.
  b.Enum("hAlign", &Self::hAlign, &Self::SethAlign).Default(plTextAlignCenter);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(true);
  b.Integer("Offset", &Self::Offset, &Self::SetOffset).Default(0);
}
