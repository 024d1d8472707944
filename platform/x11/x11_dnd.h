#pragma once
// Drops from other programs (XDND, as a target, versions 3 to 5). The data is fetched when a
// drag enters one of our windows (the files of a text/uri-list, else UTF-8 or Latin-1 text);
// positions that come before it are answered once it is there, or once the source failed to
// give it in time. Enter and position messages are only noted as they come; what they ask
// (the source's type list, the data, the answer to the latest position) is done once the events
// read so far are handled, so a flood of them costs no round trip to the server each.
// Included only under platform/x11/.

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
  // Does what the messages noted since the last call ask for; called once the events read so
  // far are handled.
  void settle();

private:
  struct Drag {
    // Declared, so that std::optional finds a drag constructible while the receiver is still
    // incomplete (clang checks that before it has read the member initialisers).
    Drag() {}
    uint64_t serial = 0;
    ::Window source = None;
    ::Window window = None; // our top-level window the source talks to
    int version = 0;
    long enter_flags = 0;     // the enter message's second item
    Atom enter_types[3] = {}; // the types the enter message names
    bool started = false;     // the types are read and the data asked for
    std::vector<Atom> types;
    bool ready = false; // the data is there (or will not come)
    DropData data;
    bool positioned = false;
    bool answer_due = false; // a position came that is not answered yet
    IntPoint point;
    bool drop_waiting = false;
    Handle target = 0; // our window whose drop target the drag entered
    DropEffect effect = DropEffect::NoEffect;
  };

  void on_enter(const XClientMessageEvent &event);
  void on_position(const XClientMessageEvent &event);
  void on_drop(const XClientMessageEvent &event);
  void start();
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
