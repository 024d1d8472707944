/*
 * Three stateless lookups between X keysyms, virtual-key codes and UTF-16 characters. Letters,
 * digits, keypad digits and function keys form contiguous ranges, so they are converted by offset;
 * the remaining keys go through one constant table that serves both directions. Character lookup
 * uses neither the ranges' virtual keys nor the table, but works from the keysym itself. In all
 * three, 0 means there is no translation.
 */
#include "platform/x11/x11_keys.h"

#include "platform/messages.h"

#include <X11/keysym.h>

namespace plat::x11 {
namespace {

// The order of the rows matters where a vk repeats: the reverse lookup takes the first row, so
// key::Tab gives XK_Tab rather than XK_ISO_Left_Tab, and key::RMenu gives XK_Alt_R.
struct KeyPair {
  unsigned long keysym;
  int vk;
};

// Keysyms whose virtual key is not derived arithmetically below.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, key::Back},
    {XK_Tab, key::Tab},
    {XK_ISO_Left_Tab, key::Tab},
    {XK_Return, key::Return},
    {XK_KP_Enter, key::Return},
    {XK_Pause, key::Pause},
    {XK_Caps_Lock, key::Capital},
    {XK_Escape, key::Escape},
    {XK_space, key::Space},
    {XK_Prior, key::Prior},
    {XK_Next, key::Next},
    {XK_End, key::End},
    {XK_Home, key::Home},
    {XK_Left, key::Left},
    {XK_Up, key::Up},
    {XK_Right, key::Right},
    {XK_Down, key::Down},
    {XK_Print, key::Snapshot},
    {XK_Insert, key::Insert},
    {XK_Delete, key::Delete},
    {XK_Super_L, key::LWin},
    {XK_Super_R, key::RWin},
    {XK_Menu, key::Apps},
    {XK_KP_Multiply, key::Multiply},
    {XK_KP_Add, key::Add},
    {XK_KP_Subtract, key::Subtract},
    {XK_KP_Decimal, key::Decimal},
    {XK_KP_Divide, key::Divide},
    {XK_Num_Lock, key::NumLock},
    {XK_Scroll_Lock, key::Scroll},
    {XK_Shift_L, key::LShift},
    {XK_Shift_R, key::RShift},
    {XK_Control_L, key::LControl},
    {XK_Control_R, key::RControl},
    {XK_Alt_L, key::LMenu},
    {XK_Alt_R, key::RMenu},
    {XK_ISO_Level3_Shift, key::RMenu},
    {XK_semicolon, key::OemSemicolon},
    {XK_equal, key::OemPlus},
    {XK_comma, key::OemComma},
    {XK_minus, key::OemMinus},
    {XK_period, key::OemPeriod},
    {XK_slash, key::OemSlash},
    {XK_grave, key::OemTilde},
    {XK_bracketleft, key::OemOpenBracket},
    {XK_backslash, key::OemBackslash},
    {XK_bracketright, key::OemCloseBracket},
    {XK_apostrophe, key::OemQuote},
};

} // namespace

int keysym_to_vk(unsigned long keysym) {
  // Both letter cases share one code: XK_c and XK_C both become 'C' (67).
  if (keysym >= XK_a && keysym <= XK_z)
    return static_cast<int>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z)
    return static_cast<int>(keysym);
  if (keysym >= XK_0 && keysym <= XK_9)
    return static_cast<int>(keysym);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    return key::Numpad0 + static_cast<int>(keysym - XK_KP_0);
  if (keysym >= XK_F1 && keysym <= XK_F24)
    return key::F1 + static_cast<int>(keysym - XK_F1);
  for (const KeyPair &k : kKeys)
    if (k.keysym == keysym)
      return k.vk;
  return 0;
}

// Only the entries counted by the return value are written; on 0, out is left untouched. Letters
// come back as lowercase keysyms, so XK_A turned into a vk and back becomes XK_a.
int vk_to_keysyms(int vk, unsigned long out[2]) {
  if (vk >= 'A' && vk <= 'Z') {
    out[0] = XK_a + static_cast<unsigned long>(vk - 'A');
    return 1;
  }
  if (vk >= '0' && vk <= '9') {
    out[0] = static_cast<unsigned long>(vk);
    return 1;
  }
  if (vk >= key::Numpad0 && vk <= key::Numpad0 + 9) {
    out[0] = XK_KP_0 + static_cast<unsigned long>(vk - key::Numpad0);
    return 1;
  }
  if (vk >= key::F1 && vk <= key::F24) {
    out[0] = XK_F1 + static_cast<unsigned long>(vk - key::F1);
    return 1;
  }
  // The generic modifiers stand for both of their keys.
  if (vk == key::Shift || vk == key::Control || vk == key::Menu) {
    // The table lists only the left and right variants, so the generic codes must be resolved
    // before the search below.
    out[0] = vk == key::Shift ? XK_Shift_L : vk == key::Control ? XK_Control_L : XK_Alt_L;
    out[1] = vk == key::Shift ? XK_Shift_R : vk == key::Control ? XK_Control_R : XK_Alt_R;
    return 2;
  }
  for (const KeyPair &k : kKeys)
    if (k.vk == vk) {
      out[0] = k.keysym;
      return 1;
    }
  return 0;
}

char16_t keysym_to_char(unsigned long keysym) {
  switch (keysym) {
  // These keysyms lie outside the Latin-1 range tested below, so their control characters are
  // given by hand.
  case XK_BackSpace:
    return 8;
  case XK_Tab:
  case XK_ISO_Left_Tab:
    return 9;
  case XK_Return:
  case XK_KP_Enter:
    return 13;
  case XK_Escape:
    return 27;
  default:
    break;
  }
  // The gap from 0x7F to 0x9F holds control codes, which are not typed.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    return static_cast<char16_t>(keysym); // Latin-1 keysyms are their code points
  // The upper bound keeps the result within 16 bits: 0x10020AC gives 0x20AC, while 0x101F600 falls
  // through to 0.
  if (keysym >= 0x1000000 && keysym <= 0x100FFFF)
    return static_cast<char16_t>(keysym - 0x1000000); // Unicode keysyms
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
    return static_cast<char16_t>(u'0' + (keysym - XK_KP_0));
  return 0;
}

} // namespace plat::x11
