#pragma once
// Typed views of input messages, decoded in one place so that no control unpacks wParam and
// lParam itself. Modifier keys the message does not carry (Alt for mouse input, every modifier
// for key input) are read from the window system's key state; without one they count as up.

#include "forms/forms_types.h"
#include "platform/event_loop.h"
#include "rtl/wide_string.h"

namespace plat {
class WindowSystem;
}

enum class TMouseAction : uint8_t { Move, Down, Up, DoubleClick };

struct TMouseInput {
  TMouseAction Action = TMouseAction::Move;
  TMouseButton Button = mbLeft; // for Down, Up and DoubleClick
  TPoint Pos;                   // client pixels of the window
  TShiftState Shift;            // DoubleClick adds ssDouble
};

struct TWheelInput {
  int Delta = 0;    // 120 per notch, positive away from the user
  TPoint ScreenPos; // the pointer, in screen pixels
  TShiftState Shift;
  bool Horizontal = false;
};

struct TKeyInput {
  uint16_t Key = 0; // virtual-key code
  bool Down = true;
  bool Repeat = false; // the key was already down
  bool System = false; // sent with Alt held (the system-key messages)
  TShiftState Shift;
};

struct TCharInput {
  WideChar Char = 0;
  bool System = false;
  TShiftState Shift;
};

// Each returns false for a message of another kind.
bool DecodeMouse(const plat::Message &m, const plat::WindowSystem *keys, TMouseInput &out);
bool DecodeWheel(const plat::Message &m, const plat::WindowSystem *keys, TWheelInput &out);
bool DecodeKey(const plat::Message &m, const plat::WindowSystem *keys, TKeyInput &out);
bool DecodeChar(const plat::Message &m, const plat::WindowSystem *keys, TCharInput &out);

// The modifier keys held now, from the window system (empty without one).
TShiftState KeyboardShiftState(const plat::WindowSystem *keys);
// Mouse-message flags as shift keys and buttons.
TShiftState MouseFlagsToShiftState(uint64_t flags);
// True for the messages of the mouse, the wheel and the keyboard.
bool IsInputMessage(uint32_t id);
