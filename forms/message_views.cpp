/*
 * Turns raw window messages into typed input records. Each decoder checks the message id first and
 * returns false with its output untouched when the kind is wrong, so a caller can try them in
 * turn. Mouse and wheel messages bring Shift, Ctrl and the buttons in their own flags, and just
 * Alt is polled; key and character messages take their modifiers from the polled key state.
 */
#include "forms/message_views.h"

#include "platform/messages.h"
#include "platform/window.h"

TShiftState KeyboardShiftState(const plat::WindowSystem *keys) {
  TShiftState shift;
  if (!keys)
    return shift;
  if (keys->is_key_down(plat::key::Shift))
    shift.Include(ssShift);
  if (keys->is_key_down(plat::key::Control))
    shift.Include(ssCtrl);
  if (keys->is_key_down(plat::key::Menu))
    shift.Include(ssAlt);
  return shift;
}

TShiftState MouseFlagsToShiftState(uint64_t flags) {
  TShiftState shift;
  if (flags & plat::mk::Shift)
    shift.Include(ssShift);
  if (flags & plat::mk::Control)
    shift.Include(ssCtrl);
  if (flags & plat::mk::LButton)
    shift.Include(ssLeft);
  if (flags & plat::mk::RButton)
    shift.Include(ssRight);
  if (flags & plat::mk::MButton)
    shift.Include(ssMiddle);
  return shift;
}

bool DecodeMouse(const plat::Message &m, const plat::WindowSystem *keys, TMouseInput &out) {
  using namespace plat::msg;
  struct Kind {
    uint32_t id;
    TMouseAction action;
    TMouseButton button;
  };
  // One row per message id. The mbLeft in the move row is a filler: Button has no meaning for a
  // move.
  static constexpr Kind kKinds[] = {
      {MouseMove, TMouseAction::Move, mbLeft},
      {LButtonDown, TMouseAction::Down, mbLeft},
      {LButtonUp, TMouseAction::Up, mbLeft},
      {LButtonDblClk, TMouseAction::DoubleClick, mbLeft},
      {RButtonDown, TMouseAction::Down, mbRight},
      {RButtonUp, TMouseAction::Up, mbRight},
      {RButtonDblClk, TMouseAction::DoubleClick, mbRight},
      {MButtonDown, TMouseAction::Down, mbMiddle},
      {MButtonUp, TMouseAction::Up, mbMiddle},
      {MButtonDblClk, TMouseAction::DoubleClick, mbMiddle},
  };
  for (const Kind &k : kKinds) {
    if (k.id != m.id)
      continue;
    out.Action = k.action;
    out.Button = k.button;
    out.Pos = {plat::PointX(m.lparam), plat::PointY(m.lparam)};
    out.Shift = MouseFlagsToShiftState(m.wparam);
    if (KeyboardShiftState(keys).Contains(ssAlt))
      out.Shift.Include(ssAlt);
    if (k.action == TMouseAction::DoubleClick)
      out.Shift.Include(ssDouble);
    return true;
  }
  return false;
}

bool DecodeWheel(const plat::Message &m, const plat::WindowSystem *keys, TWheelInput &out) {
  if (m.id != plat::msg::MouseWheel && m.id != plat::msg::MouseHWheel)
    return false;
  out.Delta = plat::WheelDelta(m.wparam);
  out.ScreenPos = {plat::PointX(m.lparam), plat::PointY(m.lparam)};
  // The wheel distance shares wparam with the flags, so the low 16 bits alone are tested:
  // 0x00780008 leaves 0x0008.
  out.Shift = MouseFlagsToShiftState(m.wparam & 0xFFFF);
  if (KeyboardShiftState(keys).Contains(ssAlt))
    out.Shift.Include(ssAlt);
  out.Horizontal = m.id == plat::msg::MouseHWheel;
  return true;
}

bool DecodeKey(const plat::Message &m, const plat::WindowSystem *keys, TKeyInput &out) {
  using namespace plat::msg;
  if (m.id != KeyDown && m.id != KeyUp && m.id != SysKeyDown && m.id != SysKeyUp)
    return false;
  out.Key = static_cast<uint16_t>(m.wparam & 0xFFFF);
  out.Down = m.id == KeyDown || m.id == SysKeyDown;
  out.System = m.id == SysKeyDown || m.id == SysKeyUp;
  // Bit 30 of lparam tells that the key was already down. Win32 sets it on key-up messages too, so
  // without the test of Down a release would count as a repeat.
  out.Repeat = out.Down && (m.lparam & (int64_t{1} << 30)) != 0;
  out.Shift = KeyboardShiftState(keys);
  // The message kind itself counts as Alt held, so ssAlt is set even when keys is null and the
  // polled state is empty.
  if (out.System)
    out.Shift.Include(ssAlt);
  return true;
}

bool DecodeChar(const plat::Message &m, const plat::WindowSystem *keys, TCharInput &out) {
  if (m.id != plat::msg::Char && m.id != plat::msg::SysChar)
    return false;
  out.Char = static_cast<WideChar>(m.wparam & 0xFFFF);
  out.System = m.id == plat::msg::SysChar;
  out.Shift = KeyboardShiftState(keys);
  return true;
}

bool IsInputMessage(uint32_t id) {
  using namespace plat::msg;
  // Compares ranges, so it depends on the numeric order of the ids; any id in between counts,
  // decoded here or not. MouseLeave is tested on its own, outside both ranges.
  return (id >= MouseMove && id <= MouseHWheel) || (id >= KeyDown && id <= SysChar) ||
         id == MouseLeave;
}
