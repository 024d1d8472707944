/*
 * Measures, places and draws a one-line hint. ActivateHint stores the text as the caption, takes
 * the size from CalcHintRect, moves the window and shows it; Paint later draws that caption.
 * Measuring and drawing share the font and padding, so a change to one must be made in the other.
 */
#include "forms/hint_window.h"

#include "forms/canvas.h"
#include "forms/screen.h"
#include "platform/gfx/text_layout.h"
#include "rtl/class_builder.h"

#include <cmath>

namespace {
const plat::gfx::FontSpec kHintFont{"DejaVu Sans", 12, 0};
constexpr int kPadding = 4;
constexpr TColor kHintColor = 0xFFFFFFE1u;
} // namespace

THintWindow::THintWindow(TComponent *owner) : TCustomForm(owner) {
  if (Screen) // not one of the program's forms
    Screen->RemoveForm(this);
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetColor(kHintColor);
}

void THintWindow::CreateParams(TCreateParams &Params) {
  Super::CreateParams(Params);
  Params.Flags = Params.Flags | plat::WindowFlags::Borderless | plat::WindowFlags::ToolWindow |
                 plat::WindowFlags::TopMost | plat::WindowFlags::NoActivate |
                 plat::WindowFlags::ClickThrough; // the pointer reaches what lies below
}

TRect THintWindow::CalcHintRect(const WideString &text) const {
  plat::gfx::TextFormat format;
  format.wrap = false;
  const plat::gfx::RectF size =
      plat::gfx::measure_text(WideToUtf8(text), kHintFont, {0, 0, 0, 0}, format);
  // Rounded up so the last pixel of text is not cut off, with padding on both sides: text of 50.2
  // by 13.5 needs 51 + 8 = 59 by 14 + 8 = 22.
  return {0, 0, static_cast<int>(std::ceil(size.width())) + 2 * kPadding,
          static_cast<int>(std::ceil(size.height())) + 2 * kPadding};
}

void THintWindow::ActivateHint(TPoint pos, const WideString &text) {
  SetCaption(text);
  const TRect size = CalcHintRect(text);
  int left = pos.X, top = pos.Y;
  if (Screen) {
    // The monitor is chosen by the pointer position, before any shift. On a monitor of 1920 by
    // 1080 at the origin, a 100 by 22 hint at (1900, 1070) moves left to 1820 and up to 1070 - 22
    // - 24 = 1024.
    const TRect area = Screen->MonitorFromPoint(pos).BoundsRect;
    if (left + size.Right > area.Right)
      left = area.Right - size.Right;
    if (top + size.Bottom > area.Bottom)
      top = pos.Y - size.Bottom - 24; // above the pointer instead
    // Applied last, so the left and top edges win: a hint larger than the monitor runs off at the
    // right or bottom and its beginning stays visible.
    left = std::max(left, area.Left);
    top = std::max(top, area.Top);
  }
  SetBounds(left, top, size.Right, size.Bottom);
  Invalidate();
  Show();
}

void THintWindow::Paint() {
  // Nothing is drawn when there is no canvas to paint on.
  if (TCanvas *canvas = PaintCanvas()) {
    canvas->FrameRect(ClientRect(), 0xFF767676u);
    canvas->TextOut(kPadding, kPadding, Caption(), 0xFF000000u, kHintFont);
  }
}

TAMSEL_PUBLISH(THintWindow, b) {}
