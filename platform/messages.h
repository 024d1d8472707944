#pragma once
// Message numbers, virtual-key codes and parameter packing. The values are the ones the
// system's own code relies on (WM_TIMER is 0x0113, F12 is 0x7B, ...), under our own names.

#include <cstdint>

namespace plat {

namespace msg {
inline constexpr uint32_t Null = 0x0000;
inline constexpr uint32_t Create = 0x0001;
inline constexpr uint32_t Destroy = 0x0002;
inline constexpr uint32_t Move = 0x0003;
inline constexpr uint32_t Size = 0x0005;
inline constexpr uint32_t Activate = 0x0006;
inline constexpr uint32_t SetFocus = 0x0007;
inline constexpr uint32_t KillFocus = 0x0008;
inline constexpr uint32_t Paint = 0x000F;
inline constexpr uint32_t Close = 0x0010;
inline constexpr uint32_t Quit = 0x0012;
inline constexpr uint32_t EraseBkgnd = 0x0014;
inline constexpr uint32_t ShowWindow = 0x0018;
inline constexpr uint32_t CopyData = 0x004A;
inline constexpr uint32_t KeyDown = 0x0100;
inline constexpr uint32_t KeyUp = 0x0101;
inline constexpr uint32_t Char = 0x0102;
inline constexpr uint32_t SysKeyDown = 0x0104;
inline constexpr uint32_t SysKeyUp = 0x0105;
inline constexpr uint32_t SysChar = 0x0106;
inline constexpr uint32_t ImeStartComposition = 0x010D;
inline constexpr uint32_t ImeEndComposition = 0x010E;
inline constexpr uint32_t ImeComposition = 0x010F;
inline constexpr uint32_t Timer = 0x0113;
inline constexpr uint32_t MouseMove = 0x0200;
inline constexpr uint32_t LButtonDown = 0x0201;
inline constexpr uint32_t LButtonUp = 0x0202;
inline constexpr uint32_t LButtonDblClk = 0x0203;
inline constexpr uint32_t RButtonDown = 0x0204;
inline constexpr uint32_t RButtonUp = 0x0205;
inline constexpr uint32_t RButtonDblClk = 0x0206;
inline constexpr uint32_t MButtonDown = 0x0207;
inline constexpr uint32_t MButtonUp = 0x0208;
inline constexpr uint32_t MButtonDblClk = 0x0209;
inline constexpr uint32_t MouseWheel = 0x020A;
inline constexpr uint32_t MouseHWheel = 0x020E;
inline constexpr uint32_t MouseLeave = 0x02A3;
inline constexpr uint32_t User = 0x0400;
inline constexpr uint32_t App = 0x8000;
} // namespace msg

// Flags carried in the wParam of mouse messages.
namespace mk {
inline constexpr uint32_t LButton = 0x0001;
inline constexpr uint32_t RButton = 0x0002;
inline constexpr uint32_t Shift = 0x0004;
inline constexpr uint32_t Control = 0x0008;
inline constexpr uint32_t MButton = 0x0010;
} // namespace mk

// wParam of msg::Activate; its lParam is the native id of the window that lost or takes the
// activation (ours or another program's; 0 when unknown).
namespace wa {
inline constexpr uint32_t Inactive = 0;
inline constexpr uint32_t Active = 1;
inline constexpr uint32_t ClickActive = 2;
} // namespace wa

// lParam of msg::ImeComposition: what changed.
namespace ime {
inline constexpr uint32_t CompStr = 0x0008; // the text being composed
} // namespace ime

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
namespace key {
inline constexpr int LButton = 0x01;
inline constexpr int RButton = 0x02;
inline constexpr int MButton = 0x04;
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Menu = 0x12; // Alt
inline constexpr int Pause = 0x13;
inline constexpr int Capital = 0x14;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21; // Page Up
inline constexpr int Next = 0x22;  // Page Down
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Snapshot = 0x2C;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int LWin = 0x5B;
inline constexpr int RWin = 0x5C;
inline constexpr int Apps = 0x5D;
inline constexpr int Numpad0 = 0x60;
inline constexpr int Multiply = 0x6A;
inline constexpr int Add = 0x6B;
inline constexpr int Subtract = 0x6D;
inline constexpr int Decimal = 0x6E;
inline constexpr int Divide = 0x6F;
inline constexpr int F1 = 0x70;
inline constexpr int F12 = 0x7B;
inline constexpr int F24 = 0x87;
inline constexpr int NumLock = 0x90;
inline constexpr int Scroll = 0x91;
inline constexpr int LShift = 0xA0;
inline constexpr int RShift = 0xA1;
inline constexpr int LControl = 0xA2;
inline constexpr int RControl = 0xA3;
inline constexpr int LMenu = 0xA4;
inline constexpr int RMenu = 0xA5;
inline constexpr int OemSemicolon = 0xBA;
inline constexpr int OemPlus = 0xBB;
inline constexpr int OemComma = 0xBC;
inline constexpr int OemMinus = 0xBD;
inline constexpr int OemPeriod = 0xBE;
inline constexpr int OemSlash = 0xBF;
inline constexpr int OemTilde = 0xC0;
inline constexpr int OemOpenBracket = 0xDB;
inline constexpr int OemBackslash = 0xDC;
inline constexpr int OemCloseBracket = 0xDD;
inline constexpr int OemQuote = 0xDE;
} // namespace key

// lParam of mouse messages: x in the low 16 bits, y in the high 16 bits, both signed.
inline constexpr int64_t PackPoint(int x, int y) {
  return static_cast<int64_t>(static_cast<uint32_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 |
                                                    (static_cast<uint32_t>(x) & 0xFFFF)));
}
inline constexpr int PointX(int64_t lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
inline constexpr int PointY(int64_t lparam) {
  return static_cast<int16_t>((lparam >> 16) & 0xFFFF);
}
// wParam of the wheel messages: the signed delta (120 per notch) high, mouse flags low.
inline constexpr uint64_t PackWheel(int delta, uint32_t flags) {
  return (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | (flags & 0xFFFF);
}
inline constexpr int WheelDelta(uint64_t wparam) {
  return static_cast<int16_t>((wparam >> 16) & 0xFFFF);
}
// lParam of key messages: repeat count 1, scan code, previous state and transition bits.
inline constexpr int64_t PackKeyInfo(bool down, bool was_down, uint32_t scan_code = 0) {
  return static_cast<int64_t>(1u | (scan_code & 0xFF) << 16 | (was_down ? 1u << 30 : 0u) |
                              (down ? 0u : 1u << 31));
}

} // namespace plat
