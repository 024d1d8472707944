// Keyboard and mouse input: keys become virtual-key messages and UTF-16 characters (through
// the window's input context when there is one), and go to the popup open over the window
// when there is one; buttons, wheel notches and double clicks become mouse messages.

#include "platform/foreign_text.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_keys.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <string>

namespace plat::x11 {
namespace {

// The most bytes one key press may commit (an input method's whole sentence).
constexpr int kMaxCommitBytes = 64 * 1024;

// What a key press types, as UTF-8, through the input context; Keysym gets the key's symbol.
std::string LookupText(XIC ic, XKeyEvent &event, KeySym &keysym) {
  std::string text(64, '\0');
  Status status = 0;
  int length =
      Xutf8LookupString(ic, &event, text.data(), static_cast<int>(text.size()), &keysym, &status);
  if (status == XBufferOverflow && length > 0 && length <= kMaxCommitBytes) {
    text.assign(static_cast<size_t>(length), '\0');
    length = Xutf8LookupString(ic, &event, text.data(), length, &keysym, &status);
  }
  if (status != XLookupKeySym && status != XLookupBoth)
    keysym = NoSymbol;
  if ((status != XLookupChars && status != XLookupBoth) || length <= 0)
    return {};
  text.resize(static_cast<size_t>(std::min(length, static_cast<int>(text.size()))));
  return text;
}

} // namespace

void X11Window::note_filtered_key() {
  if (m_composing)
    return;
  m_composing = true;
  X11Window *target = m_system.key_target(this);
  loop().post(target->handle(), msg::ImeStartComposition);
}

void X11Window::handle_key(XKeyEvent &event) {
  X11Window *target = m_system.key_target(this);
  EventLoop &l = loop();
  const bool down = event.type == KeyPress;
  const bool alt = (event.state & Mod1Mask) != 0;
  const bool control = (event.state & ControlMask) != 0;
  KeySym keysym = NoSymbol;
  WideString typed;
  if (down && m_ic) {
    typed = clean_foreign_utf8(LookupText(m_ic, event, keysym));
  } else {
    char bytes[32];
    XLookupString(&event, bytes, sizeof bytes, &keysym, nullptr);
    if (down) {
      if (const char16_t c = x11::keysym_to_char(keysym))
        typed.push_back(c);
      if (control && keysym >= XK_a && keysym <= XK_z)
        typed.assign(1, static_cast<char16_t>(keysym - XK_a + 1));
    }
  }
  if (const int vk = x11::keysym_to_vk(keysym)) {
    const uint32_t id =
        down ? (alt ? msg::SysKeyDown : msg::KeyDown) : (alt ? msg::SysKeyUp : msg::KeyUp);
    l.post(target->handle(), id, static_cast<uint64_t>(vk),
           PackKeyInfo(down, !down, event.keycode));
  }
  if (!down)
    return;
  // With Ctrl only the control characters come through (Ctrl+C types 3), as the system's own
  // translation does; digits and punctuation under Ctrl type nothing.
  for (const WideChar c : typed)
    if (!control || c < 0x20)
      l.post(target->handle(), alt ? msg::SysChar : msg::Char, c, PackKeyInfo(true, false));
  // A press that carried a commit (keycode 0 when the input method made it) ends the
  // composition it belonged to.
  if (m_composing && (!typed.empty() || event.keycode == 0)) {
    m_composing = false;
    set_ime_composition({});
    l.post(target->handle(), msg::ImeEndComposition);
  }
}

uint32_t mouse_flags(unsigned int state) {
  uint32_t flags = 0;
  if (state & Button1Mask)
    flags |= mk::LButton;
  if (state & Button3Mask)
    flags |= mk::RButton;
  if (state & Button2Mask)
    flags |= mk::MButton;
  if (state & ShiftMask)
    flags |= mk::Shift;
  if (state & ControlMask)
    flags |= mk::Control;
  return flags;
}

void X11Window::post_button(const XButtonEvent &event, bool down) {
  EventLoop &l = loop();
  if (event.button >= 4 && event.button <= 7) { // wheel notches come as button presses
    if (!down)
      return;
    const int delta = (event.button == 4 || event.button == 6) ? 120 : -120;
    const uint32_t id = event.button <= 5 ? msg::MouseWheel : msg::MouseHWheel;
    l.post(handle(), id, PackWheel(event.button <= 5 ? delta : -delta, mouse_flags(event.state)),
           PackPoint(event.x_root, event.y_root));
    return;
  }
  int index;
  switch (event.button) {
  case Button1:
    index = 0;
    break;
  case Button3:
    index = 1;
    break;
  case Button2:
    index = 2;
    break;
  default:
    return;
  }
  if (down && kind() != WindowKind::Popup && !HasFlag(flags(), WindowFlags::NoActivate) &&
      !m_system.has_window_manager()) {
    // With no window manager we activate on click ourselves, as the system does.
    X11Window *top = m_system.top_level_of(this);
    if (top && !m_system.holds_focus(top)) {
      XSetInputFocus(m_system.display(), top->xid(), RevertToParent, event.time);
      m_system.restack();
      m_system.update_activation(true);
    }
  }
  static constexpr uint32_t kDown[3] = {msg::LButtonDown, msg::RButtonDown, msg::MButtonDown};
  static constexpr uint32_t kUp[3] = {msg::LButtonUp, msg::RButtonUp, msg::MButtonUp};
  static constexpr uint32_t kDouble[3] = {msg::LButtonDblClk, msg::RButtonDblClk,
                                          msg::MButtonDblClk};
  static constexpr uint32_t kFlag[3] = {mk::LButton, mk::RButton, mk::MButton};
  // The state mask holds the buttons as they were before this event.
  uint32_t flags = mouse_flags(event.state);
  flags = down ? (flags | kFlag[index]) : (flags & ~kFlag[index]);
  uint32_t id = down ? kDown[index] : kUp[index];
  if (down) {
    const bool near =
        std::abs(event.x - m_last_press_at.x) <= 4 && std::abs(event.y - m_last_press_at.y) <= 4;
    if (event.button == m_last_button && near && event.time - m_last_press <= 500) {
      id = kDouble[index];
      m_last_button = 0; // a third press starts a new pair
    } else {
      m_last_button = event.button;
      m_last_press = event.time;
      m_last_press_at = {event.x, event.y};
    }
  }
  l.post(handle(), id, flags, PackPoint(event.x, event.y));
}

} // namespace plat::x11
