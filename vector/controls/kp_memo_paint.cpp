// TkpMemo: positions on screen, the content's size, scrolling to the caret, painting and style.
//
// The text is painted in the scroll box's content, whose coordinates are the text's own: line i
// starts at y = LineHeight x i, and the box moves the content under its viewport by the bars'
// values. The caret object lives in the content too.

#include "vector/controls/kp_memo.h"

#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "vector/core/kp_resource_objects.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>

// --- positions -----------------------------------------------------------------------------------

TkpRect TkpMemo::ViewportRect() const {
  // Without a viewport the whole control counts as the view, so callers get a usable rectangle
  // either way.
  TkpVisualObject *viewport = Viewport();
  if (!viewport)
    return {0, 0, Width(), Height()};
  TkpPoint origin{};
  // Sums the positions of the viewport and of each parent below the memo. The memo's own position
  // is left out, so the result is in the memo's coordinates.
  for (TkpVisualObject *o = viewport; o && o != this; o = o->VisualParent()) {
    origin.X += o->Position()->X();
    origin.Y += o->Position()->Y();
  }
  return {origin.X, origin.Y, origin.X + viewport->Width(), origin.Y + viewport->Height()};
}

TkpPoint TkpMemo::ContentOrigin() const {
  if (TkpScrollContent *content = Content(); content && Viewport())
    return {content->Position()->X(), content->Position()->Y()};
  const TkpRect view = ViewportRect();
  return {view.Left, view.Top};
}

// The negated test also turns a NaN room into 0, and a line wider than the client keeps its start
// at the left edge. With a client width of 200 and a line of 140 the shift is 30 when centred and
// 60 for the far alignment.
float TkpMemo::AlignShift(int line) const {
  if (m_text_align == plTextAlignNear)
    return 0;
  const float room = ClientWidth() - lineWidth(line);
  if (!(room > 0))
    return 0;
  return m_text_align == plTextAlignCenter ? room / 2 : room;
}

// GetLine drops the line break, so a Pos that counts break characters lands at the end of the
// visible text. Neither coordinate depends on scrolling.
TkpPoint TkpMemo::ContentPoint(TCaretPosition pos) const {
  const int count = GetLineCount();
  const int line = count > 0 ? std::clamp(pos.Line, 0, count - 1) : 0;
  const WideString text = GetLine(line);
  const int chars = std::clamp(pos.Pos, 0, static_cast<int>(text.size()));
  return {AlignShift(line) + TextWidth(WideStringView(text).substr(0, chars)),
          static_cast<float>(LineHeight()) * static_cast<float>(line)};
}

TkpPoint TkpMemo::GetPositionPoint(TCaretPosition pos) {
  const TkpPoint origin = ContentOrigin();
  const TkpPoint point = ContentPoint(pos);
  return {origin.X + point.X, origin.Y + point.Y};
}

// The first character is passed at half its width, each later one a quarter of the font size
// beyond its left edge. With size 12 and characters 8 wide the thresholds are 4, 11 and 19, so x =
// 12 gives position 2. The walk also ends at the text's end or once the threshold reaches right.
int TkpMemo::PosAtX(int line, float x, float right) const {
  const WideString text = GetLine(line);
  const int length = static_cast<int>(text.size());
  if (length == 0)
    return 0;
  x -= AlignShift(line);
  const WideStringView view(text);
  const float quarter = m_font->Size() / 4;
  float threshold = TextWidth(view.substr(0, 1)) / 2;
  int pos = 0;
  while (x > threshold && pos < length && threshold < right) {
    ++pos;
    threshold = TextWidth(view.substr(0, pos)) + quarter;
  }
  return pos;
}

TCaretPosition TkpMemo::PointToPosition(const TkpPoint &point) {
  const int count = GetLineCount();
  if (count == 0)
    return {};
  const TkpRect view = ViewportRect();
  // NaN falls back to the view's left or top edge, and a point outside the view counts as the
  // nearest point on its border.
  const float x = std::isnan(point.X) ? view.Left : std::clamp(point.X, view.Left, view.Right);
  const float y = std::isnan(point.Y) ? view.Top : std::clamp(point.Y, view.Top, view.Bottom);
  const TkpPoint origin = ContentOrigin();
  const float line_height = static_cast<float>(LineHeight());
  const double row = std::floor((y - origin.Y) / line_height);
  const int line = static_cast<int>(std::clamp<double>(row, 0, count - 1));
  return {line, PosAtX(line, x - origin.X, view.Right - origin.X)};
}

float TkpMemo::VisibleLineCount() const {
  return ClientHeight() / static_cast<float>(LineHeight());
}

// --- content size and caret ----------------------------------------------------------------------

void TkpMemo::Rewrap() {
  // The indexes must be taken before UpdateLines: a line and Pos pair names a different character
  // once the starts have changed.
  const int caret = PosToTextPos(m_caret);
  const int anchor = PosToTextPos(m_anchor);
  const int moving = PosToTextPos(m_moving_end);
  // Remembers the width used for breaking, so GetContentBounds breaks the text again only when the
  // client width differs.
  m_wrapped_at = ClientWidth();
  m_lines.SetWrapWidth(m_wrapped_at);
  m_lines.UpdateLines();
  // Caret and selection keep their text indexes while the lines are broken anew.
  m_caret = m_lines.TextPosToPos(caret);
  m_anchor = m_lines.TextPosToPos(anchor);
  m_moving_end = m_lines.TextPosToPos(moving);
}

void TkpMemo::GetContentBounds(TkpRect &bounds) {
  const float width = ClientWidth();
  bounds = {0, 0, width, ClientHeight()};
  // Rewrapping comes before the lines are counted, since the height below depends on the new
  // count.
  if (m_lines.WordWrap() && width != m_wrapped_at)
    Rewrap();
  if (const int count = GetLineCount(); count > 0)
    bounds.Bottom = static_cast<float>(LineHeight()) * static_cast<float>(count);
  if (!m_lines.WordWrap()) {
    // Only unwrapped text can widen the content. A widest line of 300 in a client 200 wide gives a
    // right edge of 310; a line that fits leaves the client width.
    const float widest = lineWidth(m_lines.WidestLine());
    if (widest > width)
      bounds.Right = widest + 10;
  }
}

void TkpMemo::UpdateCaret(bool scroll) {
  TkpScrollContent *content = Content();
  if (!content)
    return;
  const TWeakRef<TkpMemo> self(this);
  const float line_height = static_cast<float>(LineHeight());
  // This point stays valid while the bars move below, because it is in content coordinates.
  const TkpPoint point = ContentPoint(m_caret);
  if (scroll) {
    if (TkpScrollBar *bar = VScrollBar(); bar && bar->Visible()) {
      const float offset = bar->Value();
      const float top = point.Y, bottom = point.Y + line_height;
      if (offset > top)
        bar->SetValue(top);
      else if (bottom > offset + ClientHeight())
        bar->SetValue(bottom - ClientHeight());
    }
    // Setting a bar's value may run code that frees the memo, so self is checked before members
    // are used again.
    if (!self.Get())
      return;
    if (TkpScrollBar *bar = HScrollBar(); bar && bar->Visible()) {
      const float offset = bar->Value(), width = ClientWidth();
      // Goes a third of the width further than needed, so that the next few characters don't
      // scroll again. The 2 is the caret's width: at offset 0 and width 300, a caret at 350 sets
      // the bar to 152 and then stands 198 into the view.
      if (point.X < offset)
        bar->SetValue(std::max(0.0f, point.X - width / 3));
      else if (point.X + 2 > offset + width)
        bar->SetValue(point.X + 2 - width + width / 3);
    }
    if (!self.Get())
      return;
  }
  SetCaretSize({2, line_height});
  SetCaretPos(point);
  SetCaretColor(m_font_fill->SolidColor());
}

// --- painting ------------------------------------------------------------------------------------

bool TkpMemo::ShowSelection() const {
  return m_selected && SelLength() > 0 && (IsFocused() || !m_hide_selection);
}

// Fills area with one rectangle per selected line in view, in the memo's coordinates; it stays
// empty when nothing is selected.
void TkpMemo::GetSelArea(TSelArea &area) {
  area.clear();
  if (!m_selected || GetLineCount() == 0)
    return;
  const TCaretPosition begin = SelectionBegin(), end = SelectionEnd();
  if (PosToTextPos(begin) == PosToTextPos(end))
    return;
  const float line_height = static_cast<float>(LineHeight());
  const TkpRect view = ViewportRect();
  const TkpPoint origin = ContentOrigin();
  const int first_in_view =
      std::max(0, static_cast<int>(std::floor((view.Top - origin.Y) / line_height)));
  const int last_in_view = std::min(
      GetLineCount() - 1, static_cast<int>(std::floor((view.Bottom - origin.Y) / line_height)));
  // Limits the work to the lines in view, however long the selection is. If the selection lies
  // wholly outside, first exceeds last and the loop doesn't run.
  const int first = std::max(begin.Line, first_in_view);
  const int last = std::min(end.Line, last_in_view);
  for (int line = first; line <= last; ++line) {
    TkpPoint left = GetPositionPoint({line, 0});
    TkpPoint right = GetPositionPoint({line, m_lines.LineLength(line)});
    if (line == begin.Line)
      left = GetPositionPoint(begin);
    if (line == end.Line)
      right = GetPositionPoint(end);
    area.push_back({left.X, left.Y, right.X, left.Y + line_height});
  }
}

void TkpMemo::ContentPaint(TkpCanvas *canvas, const TkpRect &) {
  TkpScrollContent *content = Content();
  const int count = GetLineCount();
  if (!canvas || !content || count == 0)
    return;
  // The clip rectangle is in content coordinates, so dividing by the line height gives line
  // numbers directly.
  const TkpRect window = content->GetClipRect();
  const float line_height = static_cast<float>(LineHeight());
  const float opacity = GetAbsoluteOpacity();
  // The early returns stand above this call, so each saved state is restored at the end.
  const uint32_t state = canvas->SaveCanvas();
  canvas->Font()->Assign(m_font.get());
  canvas->Fill()->Assign(m_font_fill.get());
  const int first =
      std::clamp(static_cast<int>(std::floor(window.Top / line_height)), 0, count - 1);
  const int last =
      std::clamp(static_cast<int>(std::floor(window.Bottom / line_height)), 0, count - 1);
  for (int line = first; line <= last; ++line) {
    const WideString text = GetLine(line);
    if (text.empty())
      continue;
    const float y = line_height * static_cast<float>(line);
    // AlignShift has already placed the line, so the text is drawn with near alignment, in a
    // rectangle reaching far to the right.
    const TkpRect r{AlignShift(line), y, 65535, y + line_height * 1.25f};
    canvas->FillText(r, r, text, false, opacity, plTextAlignNear, plTextAlignNear);
  }
  // The selection is filled after the text and so lies over the glyphs; an opaque selection fill
  // would hide them.
  if (ShowSelection()) {
    // Clipped to the viewport's window by the content, wherever the selection lies.
    canvas->Fill()->Assign(m_selection_fill.get());
    TSelArea area;
    GetSelArea(area);
    // GetSelArea added this same origin, and subtracting it returns the rectangles to content
    // coordinates for this canvas.
    const TkpPoint origin = ContentOrigin();
    for (const TkpRect &r : area)
      canvas->FillRect(
          {r.Left - origin.X, r.Top - origin.Y, r.Right - origin.X, r.Bottom - origin.Y}, 0, 0,
          AllCorners, opacity);
  }
  canvas->RestoreCanvas(state);
}

// --- style ---------------------------------------------------------------------------------------

void TkpMemo::ApplyStyle() {
  if (m_applying_style)
    return; // the font's colour set below comes back here through FontChanged
  m_applying_style = true;
  const TWeakRef<TkpMemo> self(this);
  TkpScrollBox::ApplyStyle();
  // Leaves the flag alone here, since the memo it belongs to is gone.
  if (!self.Get())
    return;
  // A style without this resource leaves the present selection fill in place.
  if (auto *selection = dynamic_cast<TkpBrushObject *>(FindResource("selection")))
    m_selection_fill->Assign(selection->Brush());
  if (auto *foreground = dynamic_cast<TkpBrushObject *>(FindResource("foreground"))) {
    m_font_fill->Assign(foreground->Brush());
    // Decides which side gives the colour: the font's own colour overrides the style's, or the
    // style's colour is written into the font.
    if (m_use_font_color)
      m_font_fill->SetSolidColor(m_font->Color());
    else
      m_font->SetColor(m_font_fill->SolidColor());
  }
  if (!self.Get())
    return;
  m_applying_style = false;
  // The caret takes its colour from the font fill, so it is refreshed after the fill has changed,
  // without scrolling.
  UpdateCaret(false);
}
