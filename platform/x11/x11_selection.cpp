/*
 * Reads selections and serves the clipboard as state machines driven by events and timers. A read
 * queues in m_reads; start_next sends the oldest one on its property, SelectionNotify and, for
 * pieces, PropertyNotify bring the answer, and finish removes it, starts the next and calls back.
 * While we own CLIPBOARD, requests are answered from the encoded copies set_text made, long ones
 * through an entry in m_serving that moves on each time the requestor deletes the property. Timers
 * find their entry by id, because entries move or vanish while a timer runs.
 */
#include "platform/x11/x11_selection.h"

#include "platform/foreign_text.h"
#include "platform/x11/x11_properties.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace plat::x11 {
namespace {

// Answers longer than this go in pieces (INCR), as a single property that large may exceed
// what the server or the other program takes in one request.
constexpr size_t kIncrThreshold = 256 * 1024;
// A text of 300 KB goes out as four pieces of 64 KB, one of 44 KB and an empty one that ends it.
constexpr size_t kIncrChunk = 64 * 1024;
// The most targets read from another program's TARGETS.
constexpr size_t kMaxTargets = 1024;

} // namespace

X11Selections::X11Selections(X11WindowSystem &system)
    : m_system(system), m_display(system.display()) {
  int event_base = 0, error_base = 0;
  if (XFixesQueryExtension(m_display, &event_base, &error_base)) {
    XFixesSelectSelectionInput(m_display, m_system.root(), m_system.atoms().CLIPBOARD,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    m_watching_owner = true;
    // An owner that was there before us causes no notification, so its targets are asked for at
    // once.
    query_targets();
  }
}

// The timers capture this, so those still pending must be stopped before the object goes.
// Callbacks of unfinished reads are dropped without being run.
X11Selections::~X11Selections() {
  EventLoop &loop = m_system.loop();
  for (const Reading &r : m_reads) {
    if (r.timer)
      loop.stop_timer(r.timer);
    if (r.limit)
      loop.stop_timer(r.limit);
  }
  for (const Serving &s : m_serving) {
    loop.stop_timer(s.timer);
    m_system.unlisten(s.requestor, PropertyChangeMask | StructureNotifyMask);
  }
  // m_owned stays true while a SelectionClear is still queued, so the server is asked first.
  // Giving up with the time of our own claim also keeps an owner that claimed later from being
  // cleared.
  if (m_owned && XGetSelectionOwner(m_display, m_system.atoms().CLIPBOARD) == m_system.helper())
    XSetSelectionOwner(m_display, m_system.atoms().CLIPBOARD, None, m_owned_time);
}

// --- the clipboard -------------------------------------------------------------------------

void X11Selections::set_text(WideStringView text) {
  m_text = WideString(text);
  m_utf8 = WideToUtf8(m_text); // lone surrogates become U+FFFD
  m_latin1 = wide_to_latin1(m_text);
  const Atom clipboard = m_system.atoms().CLIPBOARD;
  const ::Time time = m_system.server_time();
  // This call reports no failure: the server ignores a claim older than the current owner's, so
  // ownership is read back. The time is kept because on_request compares requests with it and
  // returns it for TIMESTAMP.
  XSetSelectionOwner(m_display, clipboard, m_system.helper(), time);
  m_owned = XGetSelectionOwner(m_display, clipboard) == m_system.helper();
  m_owned_time = time;
}

// Answers at once from remembered state. For a foreign owner that is the result of the last
// query_targets, so it is false while that query is still out.
bool X11Selections::has_text() const {
  if (m_owned)
    return !m_text.empty();
  if (!m_watching_owner) // nothing tells us what another owner offers: assume text
    return XGetSelectionOwner(m_display, m_system.atoms().CLIPBOARD) != None;
  return m_foreign_has_text;
}

void X11Selections::request_text(ClipboardReply done) {
  if (!done)
    return;
  EventLoop &loop = m_system.loop();
  // The reply runs as a task of its own, never inside the event handling that got the text.
  auto reply = [loop = &loop, done](std::optional<WideString> text) {
    loop->post_task([done, text = std::move(text)] { done(text); });
  };
  const Atoms &a = m_system.atoms();
  // Our own text needs no conversion and comes back as it was set, including lone surrogates that
  // the UTF-8 copy has lost.
  if (m_owned) {
    reply(m_text);
    return;
  }
  if (XGetSelectionOwner(m_display, a.CLIPBOARD) == None) {
    reply(std::nullopt);
    return;
  }
  // Goes by the type the owner sent, not the target asked for: an owner that answers a UTF8_STRING
  // request with STRING is still read as Latin-1.
  auto decode = [](const Converted &c) -> WideString {
    return c.type == XA_STRING ? clean_foreign_latin1(c.bytes) : clean_foreign_utf8(c.bytes);
  };
  // UTF-8 first; Latin-1 (STRING) from owners that refuse it. An owner that does not answer
  // at all is not asked twice.
  convert(a.CLIPBOARD, a.UTF8_STRING, a.TAMSEL_CLIPBOARD, m_system.last_time(), 8,
          kMaxForeignTextBytes, [this, reply, decode, a](const Converted &first) {
            if (first.outcome == Outcome::Done) {
              reply(decode(first));
              return;
            }
            if (first.outcome == Outcome::TimedOut) {
              reply(std::nullopt);
              return;
            }
            convert(a.CLIPBOARD, XA_STRING, a.TAMSEL_CLIPBOARD, m_system.last_time(), 8,
                    kMaxForeignTextBytes, [reply, decode](const Converted &second) {
                      if (second.outcome == Outcome::Done)
                        reply(decode(second));
                      else
                        reply(std::nullopt);
                    });
          });
}

void X11Selections::query_targets() {
  const Atoms &a = m_system.atoms();
  const ::Window owner = XGetSelectionOwner(m_display, a.CLIPBOARD);
  // Cleared before asking, so an owner that is slow, refuses or has gone counts as offering no
  // text.
  m_foreign_has_text = false;
  if (owner == None || owner == m_system.helper())
    return;
  cancel(a.TAMSEL_TARGETS); // an older owner's answer no longer matters
  // The cap is in bytes, 4 for each 32-bit item: 1024 targets make 4096, which on_selection_notify
  // divides by 4 again. A failed request arrives with no items and leaves the flag false.
  convert(a.CLIPBOARD, a.TARGETS, a.TAMSEL_TARGETS, CurrentTime, 32, kMaxTargets * 4,
          [this, a](const Converted &c) {
            for (uint32_t t : c.items)
              if (t == a.UTF8_STRING || t == XA_STRING || t == a.TEXT || t == a.TEXT_PLAIN ||
                  t == a.TEXT_PLAIN_UTF8)
                m_foreign_has_text = true;
          });
}

void X11Selections::handle_owner_change(const XFixesSelectionNotifyEvent &event) {
  if (event.selection != m_system.atoms().CLIPBOARD)
    return;
  // The event may be older than a set_text that has run since, so a foreign owner named in it ends
  // our ownership only if the server agrees.
  if (event.owner != m_system.helper())
    m_owned = m_owned && XGetSelectionOwner(m_display, event.selection) == m_system.helper();
  query_targets();
}

// --- reading a selection -------------------------------------------------------------------

void X11Selections::convert(Atom selection, Atom target, Atom property, ::Time time, int format,
                            size_t max_bytes, ConvertDone done) {
  Reading r;
  r.id = m_next_id++;
  r.selection = selection;
  r.target = target;
  r.property = property;
  r.time = time;
  r.format = format;
  r.max_bytes = max_bytes;
  r.done = std::move(done);
  m_reads.push_back(std::move(r));
  // Goes out now only if no earlier request on this property is waiting; otherwise finish sends it
  // later. Two live requests on one property could overwrite each other's answers.
  start_next(property);
}

// Requests are kept in order of arrival, so the first match is the oldest, and the only one on its
// property that can have been started.
X11Selections::Reading *X11Selections::active(Atom property) {
  for (Reading &r : m_reads)
    if (r.property == property)
      return &r;
  return nullptr;
}

void X11Selections::restart_timer(Reading &reading) {
  EventLoop &loop = m_system.loop();
  if (reading.timer)
    loop.stop_timer(reading.timer);
  // The id is captured, not the reference, since erasing other entries can move this one. If the
  // read has ended by then, finish finds no such id and does nothing.
  const uint64_t id = reading.id;
  reading.timer = loop.start_one_shot(kForeignReplyTimeout, [this, id] {
    for (Reading &r : m_reads)
      if (r.id == id)
        r.timer = 0; // a one-shot timer is gone once it fired
    finish(id, Outcome::TimedOut);
  });
}

void X11Selections::start_next(Atom property) {
  Reading *r = active(property);
  if (!r || r->started)
    return;
  r->started = true;
  // Something left by an earlier transfer must not be taken for this answer.
  XDeleteProperty(m_display, m_system.helper(), property);
  XConvertSelection(m_display, r->selection, r->target, property, m_system.helper(), r->time);
  XFlush(m_display);
  restart_timer(*r);
  EventLoop &loop = m_system.loop();
  r->began = loop.clock().now();
  const uint64_t id = r->id;
  // The reply timer starts afresh with each piece; this one is set once and never extended, so an
  // owner that trickles out small pieces cannot keep the read open.
  r->limit = loop.start_one_shot(m_system.options().transfer_limit, [this, id] {
    for (Reading &reading : m_reads)
      if (reading.id == id)
        reading.limit = 0;
    finish(id, Outcome::TimedOut);
  });
}

// The rate is the average since the request went out, and is not judged until kForeignReplyTimeout
// has passed. After that, a transfer that has run for 20 seconds must have brought at least 20
// times kForeignTransferMinRate bytes.
bool X11Selections::too_slow(const Reading &reading) const {
  const Duration ran = m_system.loop().clock().now() - reading.began;
  if (ran <= kForeignReplyTimeout)
    return false;
  const double seconds = std::chrono::duration<double>(ran).count();
  return static_cast<double>(reading.result.bytes.size()) < kForeignTransferMinRate * seconds;
}

// Ends a started read, whether by answer, refusal or time-out. A second call with the same id
// finds nothing and returns, so the callback runs at most once.
void X11Selections::finish(uint64_t id, Outcome outcome) {
  const auto it =
      std::find_if(m_reads.begin(), m_reads.end(), [id](const Reading &r) { return r.id == id; });
  if (it == m_reads.end())
    return;
  // Taken out of the queue before anything else happens, because the callback may call convert or
  // cancel and so change m_reads.
  Reading done = std::move(*it);
  m_reads.erase(it);
  if (done.timer)
    m_system.loop().stop_timer(done.timer);
  if (done.limit)
    m_system.loop().stop_timer(done.limit);
  if (outcome != Outcome::Done) { // never a part passed on as the whole
    done.result.bytes.clear();
    done.result.items.clear();
  }
  done.result.outcome = outcome;
  if (outcome == Outcome::TimedOut)
    XDeleteProperty(m_display, m_system.helper(), done.property);
  // The next request goes out before the callback runs, so one that the callback makes on the same
  // property, such as the STRING retry in request_text, queues behind those already waiting.
  start_next(done.property);
  if (done.done)
    done.done(done.result);
}

// Queued requests go along with the one already sent, so nothing is left on this property for
// start_next to send.
void X11Selections::cancel(Atom property) {
  for (auto it = m_reads.begin(); it != m_reads.end();) {
    if (it->property != property) {
      ++it;
      continue;
    }
    if (it->timer)
      m_system.loop().stop_timer(it->timer);
    if (it->limit)
      m_system.loop().stop_timer(it->limit);
    it = m_reads.erase(it);
  }
}

void X11Selections::on_selection_notify(const XSelectionEvent &event) {
  // The reply to our request on this property (a late one to a request that timed out names
  // another target, or finds none waiting).
  Reading *r = nullptr;
  // A refusal names no property, so selection and target alone must identify the read. One that
  // already receives pieces has had its notification and is passed over.
  for (Reading &candidate : m_reads)
    if (candidate.started && !candidate.incremental && candidate.selection == event.selection &&
        candidate.target == event.target &&
        (event.property == None || candidate.property == event.property))
      r = &candidate;
  if (!r)
    return;
  if (event.property == None) {
    finish(r->id, Outcome::Refused);
    return;
  }
  Atom type = None;
  int format = 0;
  unsigned long size = 0;
  if (!peek_property(m_display, m_system.helper(), r->property, type, format, size)) {
    finish(r->id, Outcome::Refused);
    return;
  }
  if (type == m_system.atoms().INCR && r->format == 8) {
    // Pieces follow, each after we delete the one before.
    r->incremental = true;
    // Deleting the INCR property tells the owner to write the first piece. The owner wrote INCR
    // before it sent this notification, so that property event came while incremental was still
    // false and was not taken for a piece.
    XDeleteProperty(m_display, m_system.helper(), r->property);
    XFlush(m_display);
    restart_timer(*r);
    return;
  }
  if (format != r->format) {
    XDeleteProperty(m_display, m_system.helper(), r->property);
    finish(r->id, Outcome::Refused);
    return;
  }
  if (format == 32) {
    r->result.type = type;
    r->result.items =
        read_longs(m_display, m_system.helper(), r->property, AnyPropertyType, r->max_bytes / 4);
    XDeleteProperty(m_display, m_system.helper(), r->property);
    finish(r->id, Outcome::Done);
    return;
  }
  PropertyBytes bytes;
  if (!read_bytes(m_display, m_system.helper(), r->property, AnyPropertyType, r->max_bytes, true,
                  bytes)) {
    finish(r->id, Outcome::Refused);
    return;
  }
  r->result.type = bytes.type;
  // An answer longer than the cap is cut there and still counts as Done.
  r->result.bytes = std::move(bytes.bytes);
  finish(r->id, Outcome::Done);
}

void X11Selections::on_property_new_value(const XPropertyEvent &event) {
  Reading *r = nullptr;
  for (Reading &candidate : m_reads)
    if (candidate.incremental && candidate.property == event.atom)
      r = &candidate;
  if (!r)
    return;
  PropertyBytes piece;
  // With a cap of 100 and 90 bytes held, room is 10, and the rest of the piece goes when the
  // property is deleted. With no room left, one byte is still read: it tells a real piece from the
  // empty one that ends the transfer, and append then takes none of it.
  const size_t room = r->max_bytes - std::min(r->max_bytes, r->result.bytes.size());
  // Whatever is beyond the cap is still read (and dropped), so the owner can finish.
  if (!read_bytes(m_display, m_system.helper(), r->property, AnyPropertyType,
                  std::max<size_t>(room, 1), true, piece)) {
    finish(r->id, Outcome::Refused);
    return;
  }
  if (piece.bytes.empty() && !piece.truncated) {
    finish(r->id, Outcome::Done); // the empty piece ends the transfer
    return;
  }
  if (r->result.type == None)
    r->result.type = piece.type;
  r->result.bytes.append(piece.bytes, 0, room);
  // Past the cap the pieces are only drained; the limit still holds for them.
  if (r->result.bytes.size() < r->max_bytes && too_slow(*r)) {
    XDeleteProperty(m_display, m_system.helper(), r->property);
    finish(r->id, Outcome::TimedOut);
    return;
  }
  restart_timer(*r);
}

// --- serving the clipboard -----------------------------------------------------------------

void X11Selections::send_data(::Window requestor, Atom property, Atom type,
                              const std::string &data) {
  if (data.size() <= kIncrThreshold) {
    XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(data.data()),
                    static_cast<int>(data.size()));
    return;
  }
  Serving s;
  s.id = m_next_id++;
  s.requestor = requestor;
  s.property = property;
  s.type = type;
  // A copy, so this transfer carries on unchanged when set_text or a SelectionClear replaces the
  // text meanwhile.
  s.data = data;
  s.began = m_system.loop().clock().now();
  // Xlib reads 32-bit items from an array of longs, so the size has to sit in a long even where
  // that is 64 bits wide.
  const long size = static_cast<long>(data.size());
  // Listening starts before INCR is written, and on_request notifies the requestor only after
  // that, so its first deletion cannot go unseen.
  m_system.listen(requestor, PropertyChangeMask | StructureNotifyMask);
  XChangeProperty(m_display, requestor, property, m_system.atoms().INCR, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&size), 1);
  const uint64_t id = s.id;
  s.timer = m_system.loop().start_one_shot(kForeignReplyTimeout, [this, id] {
    for (Serving &serving : m_serving)
      if (serving.id == id)
        serving.timer = 0;
    drop_serving(id);
  });
  m_serving.push_back(std::move(s));
}

void X11Selections::drop_serving(uint64_t id) {
  const auto it = std::find_if(m_serving.begin(), m_serving.end(),
                               [id](const Serving &s) { return s.id == id; });
  if (it == m_serving.end())
    return;
  if (it->timer)
    m_system.loop().stop_timer(it->timer);
  // Copied out first, since the erase ends the entry. Each entry made one listen call in
  // send_data, and this is the unlisten that pairs with it.
  const ::Window requestor = it->requestor;
  m_serving.erase(it);
  m_system.unlisten(requestor, PropertyChangeMask | StructureNotifyMask);
}

void X11Selections::on_requestor_deleted(const XPropertyEvent &event) {
  for (Serving &s : m_serving) {
    if (s.requestor != event.window || s.property != event.atom)
      continue;
    // A reader as slow as this gets nothing more: the data is not held for it for ever.
    if (m_system.loop().clock().now() - s.began > m_system.options().transfer_limit) {
      // This erases the entry that s refers to, so neither s nor the loop may be used afterwards.
      drop_serving(s.id);
      return;
    }
    // Deleting INCR brings the first piece, and each later deletion the next. Once offset reaches
    // the size, piece is 0, and the empty property written then tells the requestor that the data
    // is complete.
    const size_t piece = std::min(kIncrChunk, s.data.size() - s.offset);
    XChangeProperty(m_display, s.requestor, s.property, s.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(s.data.data() + s.offset),
                    static_cast<int>(piece));
    XFlush(m_display);
    s.offset += piece;
    if (piece == 0) { // the empty piece was the last
      drop_serving(s.id);
      return;
    }
    EventLoop &loop = m_system.loop();
    loop.stop_timer(s.timer);
    const uint64_t id = s.id;
    s.timer = loop.start_one_shot(kForeignReplyTimeout, [this, id] {
      for (Serving &serving : m_serving)
        if (serving.id == id)
          serving.timer = 0;
      drop_serving(id);
    });
    return;
  }
}

void X11Selections::on_request(const XSelectionRequestEvent &request) {
  const Atoms &a = m_system.atoms();
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = m_display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  // The reply starts out as a refusal; a branch that stores data on the requestor's window names
  // the property.
  reply.property = None;
  reply.time = request.time;
  // Old clients name no property: the target is the property then.
  const Atom property = request.property != None ? request.property : request.target;
  // A request dated before our claim was meant for an earlier owner and is refused. With a claim
  // at 5000, a request at 4990 fails and one at 5000 is answered; CurrentTime carries no date and
  // is accepted.
  const bool ours = request.selection == a.CLIPBOARD && m_owned &&
                    (request.time == CurrentTime || request.time >= m_owned_time);
  if (ours) {
    const Atom t = request.target;
    if (t == a.TARGETS) {
      const long targets[] = {static_cast<long>(a.TARGETS),        static_cast<long>(a.TIMESTAMP),
                              static_cast<long>(a.UTF8_STRING),    static_cast<long>(XA_STRING),
                              static_cast<long>(a.TEXT),           static_cast<long>(a.TEXT_PLAIN),
                              static_cast<long>(a.TEXT_PLAIN_UTF8)};
      XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(targets),
                      static_cast<int>(std::size(targets)));
      reply.property = property;
    } else if (t == a.TIMESTAMP) {
      const long time = static_cast<long>(m_owned_time);
      XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(&time), 1);
      reply.property = property;
    } else if (t == a.UTF8_STRING || t == a.TEXT_PLAIN_UTF8) {
      send_data(request.requestor, property, t, m_utf8);
      reply.property = property;
    } else if (t == XA_STRING || t == a.TEXT || t == a.TEXT_PLAIN) {
      // TEXT leaves the encoding to the owner, so the data is marked STRING, not with the target
      // asked for, and the requestor can tell that it is Latin-1.
      send_data(request.requestor, property, XA_STRING, m_latin1);
      reply.property = property;
    }
    // MULTIPLE and anything else are refused (property None).
  }
  // Sent for refusals too, or the requestor would wait for nothing. It must follow the property
  // writes, because the requestor reads the property as soon as this arrives.
  XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
  XFlush(m_display);
}

bool X11Selections::handle_event(XEvent &event) {
  const ::Window helper = m_system.helper();
  switch (event.type) {
  case SelectionNotify:
    if (event.xselection.requestor != helper)
      return false;
    on_selection_notify(event.xselection);
    return true;
  case SelectionRequest:
    if (event.xselectionrequest.owner != helper)
      return false;
    on_request(event.xselectionrequest);
    return true;
  case SelectionClear:
    if (event.xselectionclear.window != helper)
      return false;
    if (event.xselectionclear.selection == m_system.atoms().CLIPBOARD) {
      m_owned = false;
      m_text.clear();
      m_utf8.clear();
      m_latin1.clear();
    }
    return true;
  case PropertyNotify:
    if (event.xproperty.window == helper) {
      if (event.xproperty.state == PropertyNewValue)
        on_property_new_value(event.xproperty);
      return true;
    }
    if (event.xproperty.state == PropertyDelete)
      for (const Serving &s : m_serving)
        if (s.requestor == event.xproperty.window) {
          // The call may erase from m_serving, so the loop must not go on after it.
          on_requestor_deleted(event.xproperty);
          return true;
        }
    return false;
  case DestroyNotify:
    for (const Serving &s : m_serving)
      if (s.requestor == event.xdestroywindow.window) {
        drop_serving(s.id);
        return false; // others may watch the window too
      }
    return false;
  default:
    return false;
  }
}

} // namespace plat::x11
