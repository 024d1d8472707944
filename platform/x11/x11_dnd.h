#pragma once
// Drops from other programs (XDND, as a target, versions 3 to 5). The data is fetched when a
// drag enters one of our windows (the files of a text/uri-list, else UTF-8 or Latin-1 text);
// positions that come before it are answered once it is there, or once the source failed to
// give it in time. Included only under platform/x11/.

#include "platform/x11/x11_selection.h"

#include <optional>

namespace plat::x11 {

class X11DropReceiver {
public:
  X11DropReceiver(X11WindowSystem &system, X11Selections &selections);
  ~X11DropReceiver();
  X11DropReceiver(const X11DropReceiver &) = delete;
  X11DropReceiver &operator=(const X11DropReceiver &) = delete;

  // True when this took the event.
  bool handle_event(XEvent &event);

private:
  struct Drag {
    uint64_t serial = 0;
    ::Window source = None;
    ::Window window = None; // our top-level window the source talks to
    int version = 0;
    std::vector<Atom> types;
    bool ready = false; // the data is there (or will not come)
    DropData data;
    bool positioned = false;
    IntPoint point;
    bool drop_waiting = false;
    Handle target = 0; // our window whose drop target the drag entered
    DropEffect effect = DropEffect::NoEffect;
  };

  void on_enter(const XClientMessageEvent &event);
  void on_position(const XClientMessageEvent &event);
  void on_drop(const XClientMessageEvent &event);
  void fetch(Atom target);
  void fetched(uint64_t serial, Atom target, const X11Selections::Converted &result);
  Atom text_type() const;
  void answer_position();
  void do_drop();
  void end_drag();
  bool still(uint64_t serial) const { return m_drag && m_drag->serial == serial; }
  void send_status(bool accept, Atom action);
  Atom action_of(DropEffect effect) const;
  X11Window *target_at(IntPoint screen) const;
  uint32_t key_state() const;

  X11WindowSystem &m_system;
  X11Selections &m_selections;
  std::optional<Drag> m_drag;
  uint64_t m_serial = 0;
};

} // namespace plat::x11
