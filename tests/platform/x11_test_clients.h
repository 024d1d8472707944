/*
 * Plays the other side of selection transfers and drags against the X server, with no thread of
 * its own: events are handled only while serve() runs. serve() drains the queue through handle(),
 * which answers requests from m_owned and marks INCR transfers in m_sending, and then writes the
 * pieces that are due. read() goes the other way, alternating the caller's pump with serve() so
 * that owner and reader both progress in one thread. The drag source offers its data through a
 * client as owner of XdndSelection, sends its messages over that client's connection and collects
 * the replies serve() passes on.
 */
#pragma once
// Other programs for the X11 tests: a second connection to the server that owns and reads
// selections (with INCR both ways) and drags like an XDND source. Everything is served from
// the test's own pump, one thread.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace x11_test {

class OtherClient {
public:
  // Without a server display stays null, so a test has to check it before any other call. The
  // window is never mapped, as selections and properties do not need a visible one;
  // PropertyChangeMask lets read() see INCR pieces arrive on it.
  OtherClient() : display(XOpenDisplay(nullptr)) {
    if (!display)
      return;
    root = DefaultRootWindow(display);
    window = XCreateSimpleWindow(display, root, -20, -20, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
  }
  ~OtherClient() {
    if (display)
      XCloseDisplay(display);
  }
  OtherClient(const OtherClient &) = delete;
  OtherClient &operator=(const OtherClient &) = delete;

  Atom A(const char *name) { return XInternAtom(display, name, False); }

  // Selections this client owns: target -> data (served as 8-bit items of the target's type,
  // in INCR pieces of piece_size when longer than incr_above, each piece piece_delay after the
  // reader took the one before). A stalled owner never answers.
  struct Owned {
    std::map<Atom, std::string> data;
    bool stalled = false;
    size_t incr_above = 1 << 20;
    size_t piece_size = 4096;
    std::chrono::milliseconds piece_delay{0};
  };
  // Replaces what was offered for this selection before; a transfer under way keeps its own copy
  // of the bytes. The XSync puts the claim in force before returning, so a later request from
  // another connection finds this owner.
  void own(Atom selection, Owned owned) {
    m_owned[selection] = std::move(owned);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    XSync(display, False);
  }

  // Hands every event waiting for this client to its handlers, and sends the pieces due.
  void serve() {
    // Waits for the server to process what was sent, so that the resulting events are queued
    // before XPending counts them.
    XSync(display, False);
    while (XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      handle(e);
    }
    const auto now = std::chrono::steady_clock::now();
    // Comes after the queue is drained, so with no piece_delay a deletion just seen gets its next
    // piece in this same call.
    for (Sending &s : m_sending)
      if (s.piece_due && now >= s.due) {
        s.piece_due = false;
        // 10000 bytes in pieces of 4096 go out as 4096, 4096, 1808 and 0. The empty piece is the
        // end mark of INCR and sets done, so its own deletion asks for nothing more. piece_size
        // must be above 0, or the first piece would already end the transfer.
        const size_t piece = std::min(s.piece_size, s.data.size() - s.offset);
        XChangeProperty(display, s.requestor, s.property, s.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(s.data.data() + s.offset),
                        static_cast<int>(piece));
        XFlush(display);
        s.offset += piece;
        s.done = piece == 0;
      }
  }

  // Reads a selection's target as another program would, pumping Pump between steps;
  // nothing when refused or when nothing came in time. INCR answers are followed.
  std::optional<std::string> read(Atom selection, Atom target, const std::function<void()> &pump,
                                  Atom *type_out = nullptr) {
    const Atom property = A("TEST_READ");
    // A value left by an earlier read must not be taken for this answer.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, selection, target, property, window, CurrentTime);
    XSync(display, False);
    std::optional<XSelectionEvent> notified;
    // Holds a reference to a local, so it is cleared before read() returns.
    m_on_notify = [&](const XSelectionEvent &e) { notified = e; };
    // Bounded by rounds, not by time: a stalled owner costs 300 calls of pump.
    for (int i = 0; i < 300 && !notified; ++i) {
      pump();
      serve();
    }
    m_on_notify = nullptr;
    // An owner refuses by notifying with property None.
    if (!notified || notified->property == None)
      return std::nullopt;
    Atom type = None;
    // take() deletes the property as it reads; for an INCR answer that deletion asks the owner for
    // the first piece.
    std::string bytes = take(property, type);
    if (type == A("INCR")) {
      bytes.clear();
      bool done = false;
      // Set only now, because the INCR marker raises a new-value event too, which an owner causes
      // before it notifies and which has therefore passed unheard. A piece arriving meanwhile
      // waits in the queue for serve().
      m_on_new_value = [&](const XPropertyEvent &e) {
        if (e.atom != property)
          return;
        Atom piece_type = None;
        const std::string piece = take(property, piece_type);
        if (piece.empty())
          done = true;
        else {
          type = piece_type;
          bytes += piece;
        }
      };
      for (int i = 0; i < 1000 && !done; ++i) {
        pump();
        serve();
      }
      m_on_new_value = nullptr;
      if (!done)
        return std::nullopt;
    }
    if (type_out)
      *type_out = type;
    return bytes;
  }

  // Client messages that reach this client's window (XdndStatus, XdndFinished).
  std::function<void(const XClientMessageEvent &)> on_client_message;

  Display *display = nullptr;
  ::Window root = 0;
  ::Window window = 0;

private:
  std::string take(Atom property, Atom &type) {
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so up to 64 MiB are read at once. The server deletes the
    // property only when the whole value was returned.
    XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                       &items, &after, &data);
    std::string out;
    if (data && format == 8)
      out.assign(reinterpret_cast<char *>(data), items);
    // Other values of format 32, such as a list of atoms, give an empty string; type still tells
    // what they were.
    if (data && format == 32 && type == A("INCR"))
      out = "INCR";
    if (data)
      XFree(data);
    return out;
  }

  // One INCR transfer to one reader, with its own copy of the data and settings, so a new own()
  // does not disturb it.
  struct Sending {
    ::Window requestor;
    Atom property, type;
    std::string data;
    size_t piece_size;
    std::chrono::milliseconds piece_delay;
    size_t offset = 0;
    bool done = false;
    bool piece_due = false; // the reader took the last piece; the next goes out at Due
    std::chrono::steady_clock::time_point due{};
  };

  void handle(XEvent &e) {
    switch (e.type) {
    case SelectionRequest:
      answer(e.xselectionrequest);
      break;
    case SelectionNotify:
      if (m_on_notify)
        m_on_notify(e.xselection);
      break;
    case PropertyNotify:
      if (e.xproperty.window == window && e.xproperty.state == PropertyNewValue && m_on_new_value)
        m_on_new_value(e.xproperty);
      // These deletions happen on the reader's window, not on this client's, so there is no check
      // against window. Window and property together pick the transfer, as several may run at
      // once.
      if (e.xproperty.state == PropertyDelete)
        for (Sending &s : m_sending)
          if (!s.done && s.requestor == e.xproperty.window && s.property == e.xproperty.atom) {
            s.piece_due = true;
            s.due = std::chrono::steady_clock::now() + s.piece_delay;
          }
      break;
    case ClientMessage:
      if (on_client_message)
        on_client_message(e.xclient);
      break;
    default:
      break;
    }
  }

  void answer(const XSelectionRequestEvent &r) {
    const auto it = m_owned.find(r.selection);
    // Sends no reply at all, unlike a refusal, so the reader has to give up by itself.
    if (it == m_owned.end() || it->second.stalled)
      return;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    // Stays None, a refusal, unless the target is found below.
    reply.property = None;
    const Owned &owned = it->second;
    if (r.target == A("TARGETS")) {
      // Xlib takes items of format 32 as longs, so the atoms are copied into that type.
      std::vector<long> targets;
      for (const auto &[target, data] : owned.data)
        targets.push_back(static_cast<long>(target));
      XChangeProperty(display, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(targets.data()),
                      static_cast<int>(targets.size()));
      reply.property = r.property;
    } else if (const auto d = owned.data.find(r.target); d != owned.data.end()) {
      // Strictly longer: by default 1048576 bytes still go in one property and 1048577 go by INCR.
      if (d->second.size() > owned.incr_above) {
        // Selected before the marker is written; a deletion that came earlier would go unseen and
        // the transfer would never start.
        XSelectInput(display, r.requestor, PropertyChangeMask);
        const long size = static_cast<long>(d->second.size());
        XChangeProperty(display, r.requestor, r.property, A("INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&size), 1);
        m_sending.push_back(
            {r.requestor, r.property, r.target, d->second, owned.piece_size, owned.piece_delay});
      } else {
        XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(d->second.data()),
                        static_cast<int>(d->second.size()));
      }
      reply.property = r.property;
    }
    // Sent after the property is written, so the reader finds the value when notified. With
    // NoEventMask the event goes to the client that created the window.
    XSendEvent(display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
    XFlush(display);
  }

  std::map<Atom, Owned> m_owned;
  std::vector<Sending> m_sending;
  std::function<void(const XSelectionEvent &)> m_on_notify;
  std::function<void(const XPropertyEvent &)> m_on_new_value;
};

// A drag source after the XDND protocol (version 5), talking to one target window.
class XdndSource {
public:
  // The types are collected first, since the move empties offered; they come in the map's order,
  // by atom value. The client must outlive this source and serve one source at a time, as its
  // single message handler is taken over.
  XdndSource(OtherClient &client, ::Window target, OtherClient::Owned offered)
      : m_client(client), m_target(target) {
    for (const auto &[type, data] : offered.data)
      m_types.push_back(type);
    client.own(client.A("XdndSelection"), std::move(offered));
    client.on_client_message = [this](const XClientMessageEvent &e) {
      // Bit 0 of the second item says yes or no in both replies, but the action is in item 4 of a
      // status and in item 2 of a finish.
      if (e.message_type == m_client.A("XdndStatus"))
        statuses.push_back({(e.data.l[1] & 1) != 0, static_cast<Atom>(e.data.l[4])});
      else if (e.message_type == m_client.A("XdndFinished"))
        finished.push_back({(e.data.l[1] & 1) != 0, static_cast<Atom>(e.data.l[2])});
    };
  }
  // The handler holds this object's address, so it must not outlast it.
  ~XdndSource() { m_client.on_client_message = nullptr; }

  struct Answer {
    bool accepted;
    Atom action;
  };
  std::vector<Answer> statuses, finished;

  void enter() {
    // The top byte of l[1] carries the protocol version.
    long l[5] = {static_cast<long>(m_client.window), 5L << 24, 0, 0, 0};
    // The message has room for three types; bit 0 sends the target to XdndTypeList on the source
    // window for the full list. That property is written before the message goes out, so the
    // target can read it at once.
    if (m_types.size() > 3) {
      l[1] |= 1;
      std::vector<long> list(m_types.begin(), m_types.end());
      XChangeProperty(m_client.display, m_client.window, m_client.A("XdndTypeList"), XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char *>(list.data()),
                      static_cast<int>(list.size()));
    }
    for (size_t i = 0; i < m_types.size() && i < 3; ++i)
      l[2 + i] = static_cast<long>(m_types[i]);
    send("XdndEnter", l);
  }
  void position(int x, int y) {
    // Root coordinates share one item, x in the high 16 bits: (10, 15) becomes 655375.
    const long l[5] = {static_cast<long>(m_client.window), 0, (static_cast<long>(x) << 16) | y,
                       CurrentTime, static_cast<long>(m_client.A("XdndActionCopy"))};
    send("XdndPosition", l);
  }
  void leave() {
    const long l[5] = {static_cast<long>(m_client.window), 0, 0, 0, 0};
    send("XdndLeave", l);
  }
  void drop() {
    const long l[5] = {static_cast<long>(m_client.window), 0, CurrentTime, 0, 0};
    send("XdndDrop", l);
  }

private:
  void send(const char *type, const long (&l)[5]) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = m_target;
    e.xclient.message_type = m_client.A(type);
    e.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
      e.xclient.data.l[i] = l[i];
    // Goes to the creator of the target window whatever events it selected. The flush is needed
    // because XSendEvent only buffers the request.
    XSendEvent(m_client.display, m_target, False, NoEventMask, &e);
    XFlush(m_client.display);
  }

  OtherClient &m_client;
  ::Window m_target;
  std::vector<Atom> m_types;
};

} // namespace x11_test
