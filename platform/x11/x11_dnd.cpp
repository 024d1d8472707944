/*
 * Receives drags from other X clients over the XDND protocol and passes them to the drop targets
 * of this program's windows. Enter and position messages are only noted; settle then starts the
 * drag, which asks the source for its files or text, and answers the latest position once that
 * data is ready. A drop waits for the same data. All of this works on one m_drag, and calls to a
 * target or a late reply can find it ended or replaced, so the code compares serials before going
 * on.
 */
#include "platform/x11/x11_dnd.h"

#include "platform/foreign_text.h"
#include "platform/x11/x11_properties.h"

#include <X11/Xatom.h>

namespace plat::x11 {
namespace {

// Sources below version 3 are ignored in on_enter, and higher versions than 5 are treated as 5.
constexpr int kOldestVersion = 3, kOurVersion = 5;
// The most types read from a source's XdndTypeList.
constexpr size_t kMaxTypes = 1024;

} // namespace

X11DropReceiver::X11DropReceiver(X11WindowSystem &system, X11Selections &selections)
    : m_system(system), m_selections(selections) {}

// Only a started drag has a conversion to cancel and a source being listened to.
X11DropReceiver::~X11DropReceiver() {
  if (m_drag && m_drag->started) {
    m_selections.cancel(m_system.atoms().TAMSEL_XDND);
    m_system.unlisten(m_drag->source, StructureNotifyMask);
  }
}

// Returns true for the four XDND messages even when their handler ignores them. A DestroyNotify
// returns false, so it is not claimed here.
bool X11DropReceiver::handle_event(XEvent &event) {
  if (event.type == DestroyNotify) {
    if (m_drag && event.xdestroywindow.window == m_drag->source)
      end_drag(); // the source went away in the middle of its drag
    return false;
  }
  if (event.type != ClientMessage || event.xclient.format != 32)
    return false;
  const Atoms &a = m_system.atoms();
  const XClientMessageEvent &message = event.xclient;
  if (message.message_type == a.XdndEnter)
    on_enter(message);
  else if (message.message_type == a.XdndPosition)
    on_position(message);
  else if (message.message_type == a.XdndLeave) {
    // A leave from a source other than the current one must not end the drag.
    if (m_drag && static_cast<::Window>(message.data.l[0]) == m_drag->source)
      end_drag();
  } else if (message.message_type == a.XdndDrop)
    on_drop(message);
  else
    return false;
  return true;
}

void X11DropReceiver::on_enter(const XClientMessageEvent &event) {
  const X11Window *window = m_system.by_xid(event.window);
  const ::Window source = static_cast<::Window>(event.data.l[0]);
  // The top byte holds the version and bit 0 says there are more than three types: 0x05000001 is
  // version 5 with a full list to read from XdndTypeList.
  const int version = static_cast<int>((static_cast<unsigned long>(event.data.l[1]) >> 24) & 0xFF);
  if (!window || window->kind() == WindowKind::Child || source == None || version < kOldestVersion)
    return;
  if (m_drag && m_drag->started)
    end_drag(); // a new drag without a leave for the old one
  // A drag not started yet is merely replaced: nothing of it was asked or shown.
  m_drag = Drag{};
  // Each drag gets a new number, so a reply asked for by an earlier drag can be told apart even
  // when the source is the same.
  m_drag->serial = ++m_serial;
  m_drag->source = source;
  m_drag->window = event.window;
  m_drag->version = std::min(version, kOurVersion);
  m_drag->enter_flags = event.data.l[1];
  for (int i = 0; i < 3; ++i)
    m_drag->enter_types[i] = static_cast<Atom>(event.data.l[2 + i]);
}

// Does the work that the message handlers put off. A position that comes before the data stays due
// here, and fetched answers it later.
void X11DropReceiver::settle() {
  if (!m_drag)
    return;
  if (!m_drag->started)
    start();
  if (m_drag && m_drag->answer_due && m_drag->ready)
    answer_position();
}

void X11DropReceiver::start() {
  m_drag->started = true;
  if (m_drag->enter_flags & 1) { // more than three types: the source lists them all
    for (uint32_t type : read_longs(m_system.display(), m_drag->source,
                                    m_system.atoms().XdndTypeList, XA_ATOM, kMaxTypes))
      if (type != None)
        m_drag->types.push_back(type);
  } else {
    for (Atom type : m_drag->enter_types)
      if (type != None)
        m_drag->types.push_back(type);
  }
  // Reports the source's destruction, which handle_event needs to end the drag; do_drop, end_drag
  // and the destructor undo it.
  m_system.listen(m_drag->source, StructureNotifyMask);
  const Atoms &a = m_system.atoms();
  const bool has_uris =
      std::find(m_drag->types.begin(), m_drag->types.end(), a.URI_LIST) != m_drag->types.end();
  if (has_uris)
    fetch(a.URI_LIST);
  else if (const Atom text = text_type())
    fetch(text);
  else
    m_drag->ready = true; // neither files nor text: nothing to take
}

// The order is the preference: UTF-8 types come before Latin-1 STRING, and text/plain without a
// charset comes last. None means the source offers no text we read.
Atom X11DropReceiver::text_type() const {
  const Atoms &a = m_system.atoms();
  for (Atom wanted : {a.UTF8_STRING, a.TEXT_PLAIN_UTF8, Atom{XA_STRING}, a.TEXT_PLAIN})
    if (std::find(m_drag->types.begin(), m_drag->types.end(), wanted) != m_drag->types.end())
      return wanted;
  return None;
}

void X11DropReceiver::fetch(Atom target) {
  // The callback carries the serial rather than relying on m_drag, which may belong to another
  // drag by the time it runs.
  const uint64_t serial = m_drag->serial;
  m_selections.convert(m_system.atoms().XdndSelection, target, m_system.atoms().TAMSEL_XDND,
                       CurrentTime, 8, kMaxForeignTextBytes,
                       [this, serial, target](const X11Selections::Converted &result) {
                         fetched(serial, target, result);
                       });
}

// Stores the converted data, then catches up with what arrived meanwhile: first the position, then
// the drop. The order matters, as answering the position sets the target and effect that do_drop
// uses.
void X11DropReceiver::fetched(uint64_t serial, Atom target,
                              const X11Selections::Converted &result) {
  if (!still(serial))
    return;
  const Atoms &a = m_system.atoms();
  const bool done = result.outcome == X11Selections::Outcome::Done;
  if (target == a.URI_LIST) {
    if (done)
      m_drag->data.files = files_from_uri_list(result.bytes);
    // A list without local files may still come with text; a source that did not answer is
    // not asked again.
    if (m_drag->data.files.empty() && result.outcome != X11Selections::Outcome::TimedOut)
      if (const Atom text = text_type()) {
        // The drag is not ready yet; the text reply comes back through this method and finishes
        // it.
        fetch(text);
        return;
      }
  } else if (done) {
    m_drag->data.text = result.type == XA_STRING ? clean_foreign_latin1(result.bytes)
                                                 : clean_foreign_utf8(result.bytes);
  }
  m_drag->ready = true;
  if (m_drag->positioned)
    answer_position();
  // Answering calls into the target, which may have ended the drag, so the serial is checked
  // again.
  if (still(serial) && m_drag->drop_waiting)
    do_drop();
}

void X11DropReceiver::on_position(const XClientMessageEvent &event) {
  if (!m_drag || static_cast<::Window>(event.data.l[0]) != m_drag->source)
    return;
  const auto packed = static_cast<unsigned long>(event.data.l[2]);
  // Root coordinates packed as x in the high 16 bits and y in the low 16: 0x00640032 is (100, 50).
  m_drag->point = {static_cast<int>((packed >> 16) & 0xFFFF), static_cast<int>(packed & 0xFFFF)};
  m_drag->positioned = true;
  m_drag->answer_due = true; // answered in settle, once for all positions read together
}

X11Window *X11DropReceiver::target_at(IntPoint screen) const {
  const X11Window *top = m_system.by_xid(m_drag->window);
  if (!top || !top->mapped())
    return nullptr;
  // The deepest shown window of this tree under the point that takes drops.
  X11Window *best = nullptr;
  // Starts below 0 so that the top window itself, at depth 0, can be chosen; a child at depth 1
  // then beats it.
  int best_depth = -1;
  for (const auto &[xid, w] : m_system.windows()) {
    if (!w->drop_target() || !w->screen_bounds().contains(screen))
      continue;
    int depth = 0;
    bool shown = true;
    const X11Window *up = w;
    // Climbs to the first window that isn't a child, noting whether each child on the way is
    // mapped. The limit of 64 ends the climb if the parent links form a loop.
    while (up && up->kind() == WindowKind::Child && depth < 64) {
      shown = shown && up->mapped();
      up = m_system.by_handle(up->parent());
      ++depth;
    }
    if (up == top && shown && depth > best_depth) {
      best = w;
      best_depth = depth;
    }
  }
  return best;
}

uint32_t X11DropReceiver::key_state() const {
  ::Window root, child;
  int rx, ry, wx, wy;
  unsigned int mask = 0;
  // Asks the server for the current state, since the XDND messages handled here are not read for
  // buttons or modifiers. X numbers the middle button 2 and the right one 3.
  XQueryPointer(m_system.display(), m_system.root(), &root, &child, &rx, &ry, &wx, &wy, &mask);
  uint32_t flags = 0;
  if (mask & Button1Mask)
    flags |= mk::LButton;
  if (mask & Button3Mask)
    flags |= mk::RButton;
  if (mask & Button2Mask)
    flags |= mk::MButton;
  if (mask & ShiftMask)
    flags |= mk::Shift;
  if (mask & ControlMask)
    flags |= mk::Control;
  return flags;
}

void X11DropReceiver::answer_position() {
  m_drag->answer_due = false;
  // With neither files nor text the source is refused and no target hears of the drag.
  if (m_drag->data.empty()) {
    send_status(false, None);
    return;
  }
  const uint64_t serial = m_drag->serial;
  const IntPoint point = m_drag->point;
  const DropData data = m_drag->data; // the target may end the drag while it looks
  X11Window *w = target_at(point);
  const Handle now = w ? w->handle() : 0;
  DropEffect effect = DropEffect::NoEffect;
  // When the target changes, the old one gets its leave before the new one gets its enter; the
  // same target gets only drag_over. Handles are compared, not pointers, because a window may be
  // freed between two positions.
  if (now != m_drag->target) {
    if (X11Window *old = m_system.by_handle(m_drag->target))
      if (auto target = old->drop_target_ref())
        target->drag_leave();
    if (!still(serial))
      return;
    m_drag->target = now;
    w = m_system.by_handle(now); // the leave may have freed it
    if (w)
      if (auto target = w->drop_target_ref())
        effect = target->drag_enter(data, point, key_state());
  } else if (w) {
    if (auto target = w->drop_target_ref())
      effect = target->drag_over(data, point, key_state());
  }
  if (!still(serial))
    return;
  // Kept for do_drop, which accepts or refuses by the last answer given.
  m_drag->effect = effect;
  send_status(effect != DropEffect::NoEffect, action_of(effect));
}

void X11DropReceiver::on_drop(const XClientMessageEvent &event) {
  if (!m_drag || static_cast<::Window>(event.data.l[0]) != m_drag->source)
    return;
  // Position and drop may be read together, so the drag may not be started or its last position
  // answered yet.
  settle(); // the drop ends what was noted before it
  if (!m_drag)
    return;
  m_drag->drop_waiting = true;
  if (m_drag->ready)
    do_drop();
}

void X11DropReceiver::do_drop() {
  // The drag is moved out and cleared before the target is called, so anything the target triggers
  // finds no drag in progress and can't finish this one twice.
  Drag drag = std::move(*m_drag);
  m_drag.reset();
  m_selections.cancel(m_system.atoms().TAMSEL_XDND);
  if (drag.started)
    m_system.unlisten(drag.source, StructureNotifyMask);
  // What the source is told first: the target may take its time with the drop.
  X11Window *w = m_system.by_handle(drag.target);
  auto target = w ? w->drop_target_ref() : nullptr;
  // Without a target, data or an agreed effect the source is told 0 and None, and a target that
  // was entered gets drag_leave instead of drop.
  const bool accepted = target && !drag.data.empty() && drag.effect != DropEffect::NoEffect;
  const ::Window source = drag.source, window = drag.window;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = source;
  e.xclient.message_type = m_system.atoms().XdndFinished;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(window);
  e.xclient.data.l[1] = accepted ? 1 : 0;
  e.xclient.data.l[2] = accepted ? static_cast<long>(action_of(drag.effect)) : None;
  XSendEvent(m_system.display(), source, False, NoEventMask, &e);
  XFlush(m_system.display());
  if (accepted)
    target->drop(drag.data, drag.point, key_state());
  else if (target)
    target->drag_leave();
}

void X11DropReceiver::end_drag() {
  if (!m_drag)
    return;
  // Cleared before drag_leave for the same reason as in do_drop. A target of 0 was never entered.
  const Drag drag = std::move(*m_drag);
  m_drag.reset();
  if (!drag.started)
    return; // nothing asked, nothing entered
  m_selections.cancel(m_system.atoms().TAMSEL_XDND);
  m_system.unlisten(drag.source, StructureNotifyMask);
  if (X11Window *w = m_system.by_handle(drag.target))
    if (auto target = w->drop_target_ref())
      target->drag_leave();
}

Atom X11DropReceiver::action_of(DropEffect effect) const {
  const Atoms &a = m_system.atoms();
  switch (effect) {
  case DropEffect::Copy:
    return a.XdndActionCopy;
  case DropEffect::Move:
    return a.XdndActionMove;
  case DropEffect::Link:
    return a.XdndActionLink;
  case DropEffect::NoEffect:
    break;
  }
  return None;
}

// Needs a current drag. An accepted position sends flags 3 with the action, a refused one sends 2
// with None.
void X11DropReceiver::send_status(bool accept, Atom action) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = m_drag->source;
  e.xclient.message_type = m_system.atoms().XdndStatus;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(m_drag->window);
  // Bit 1: send every position, as the target under the pointer may change anywhere.
  e.xclient.data.l[1] = (accept ? 1 : 0) | 2;
  e.xclient.data.l[2] = 0;
  e.xclient.data.l[3] = 0;
  e.xclient.data.l[4] = accept ? static_cast<long>(action) : None;
  XSendEvent(m_system.display(), m_drag->source, False, NoEventMask, &e);
  XFlush(m_system.display());
}

} // namespace plat::x11
