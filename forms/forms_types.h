#pragma once
// The class library's small types: sets of enumeration values, shift states and mouse buttons,
// alignment, modal results, form settings, control styles, dialog codes and shortcuts.

#include "rtl/enum_info.h"
#include "rtl/types.h"

#include <cstdint>
#include <initializer_list>

// A set of values of a TAMSEL_ENUM enumeration (bit n for value n), as the class library's
// sets are.
template <class E> class TSetOf {
public:
  constexpr TSetOf() = default;
  constexpr TSetOf(std::initializer_list<E> values) {
    for (E v : values)
      m_bits |= Bit(v);
  }
  static constexpr TSetOf FromBits(uint32_t bits) {
    TSetOf set;
    set.m_bits = bits;
    return set;
  }
  constexpr uint32_t Bits() const { return m_bits; }
  constexpr bool Contains(E v) const { return (m_bits & Bit(v)) != 0; }
  constexpr bool Empty() const { return m_bits == 0; }
  constexpr TSetOf &Include(E v) {
    m_bits |= Bit(v);
    return *this;
  }
  constexpr TSetOf &Exclude(E v) {
    m_bits &= ~Bit(v);
    return *this;
  }
  friend constexpr TSetOf operator+(TSetOf a, TSetOf b) { return FromBits(a.m_bits | b.m_bits); }
  friend constexpr TSetOf operator-(TSetOf a, TSetOf b) { return FromBits(a.m_bits & ~b.m_bits); }
  friend constexpr TSetOf operator*(TSetOf a, TSetOf b) { return FromBits(a.m_bits & b.m_bits); }
  friend constexpr bool operator==(TSetOf a, TSetOf b) { return a.m_bits == b.m_bits; }

private:
  static constexpr uint32_t Bit(E v) { return uint32_t{1} << static_cast<int>(v); }
  uint32_t m_bits = 0;
};

// Shift keys and mouse buttons held, in bit order 0 to 6.
TAMSEL_ENUM(TShiftStateElem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble);
using TShiftState = TSetOf<TShiftStateElem>;
TAMSEL_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle);

// Where a control sits in its parent's client area.
TAMSEL_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);

// What a control is and does.
TAMSEL_ENUM(TControlStyleElem, csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque,
            csDoubleClicks);
using TControlStyle = TSetOf<TControlStyleElem>;

TAMSEL_ENUM(TDragMode, dmManual, dmAutomatic);
TAMSEL_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove);

// Forms.
TAMSEL_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
TAMSEL_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp);
using TBorderIcons = TSetOf<TBorderIcon>;
TAMSEL_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop);
TAMSEL_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
            poDesktopCenter, poMainFormCenter, poOwnerFormCenter);
TAMSEL_ENUM(TDefaultMonitor, dmDesktop, dmPrimary, dmMainForm, dmActiveForm);
TAMSEL_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized);
TAMSEL_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize);

using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

// The keys a focused control handles itself, so that the form does not use them to move the
// focus or as dialog keys (the system's values).
using TDialogCodes = uint32_t;
constexpr TDialogCodes dlgcWantArrows = 0x01;  // Left, Right, Up, Down
constexpr TDialogCodes dlgcWantTab = 0x02;     // Tab
constexpr TDialogCodes dlgcWantAllKeys = 0x04; // Enter, Esc and every other key
constexpr TDialogCodes dlgcWantChars = 0x80;   // characters

// A key with its modifiers: the virtual-key code in the low byte, scShift, scCtrl, scAlt.
using TShortCut = uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// Colours of forms and controls: straight ARGB.
using TColor = uint32_t;

// Coordinates and sizes of controls are kept in this range; anything beyond (and NaN, for the
// float conversions) is clamped before it reaches layout.
constexpr int kMinCoord = -32768;
constexpr int kMaxCoord = 32767;
constexpr int ClampCoord(int64_t v) {
  return v < kMinCoord ? kMinCoord : v > kMaxCoord ? kMaxCoord : static_cast<int>(v);
}
constexpr int ClampExtent(int64_t v) { return v < 0 ? 0 : v > kMaxCoord ? kMaxCoord : int(v); }
// A float coordinate truncated and clamped; NaN gives 0.
int ClampCoord(double v);

// Small geometry helpers on the class library's records.
constexpr TRect Rect(int left, int top, int right, int bottom) {
  return {left, top, right, bottom};
}
constexpr TRect Bounds(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}
constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr bool PtInRect(const TRect &r, TPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
constexpr bool IsRectEmpty(const TRect &r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
TRect IntersectRect(const TRect &a, const TRect &b);
TRect UnionRect(const TRect &a, const TRect &b);
constexpr TRect OffsetRect(const TRect &r, int dx, int dy) {
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}
