#pragma once
// Selections: the clipboard (CLIPBOARD) both ways, and reading any selection's target for the
// drops (x11_dnd.cpp). Everything runs on events: a request never waits for the other program,
// and one that it does not answer in time ends as timed out. A transfer in pieces (INCR) ends so
// too when the whole takes longer than the transfer limit, or once it has run for a reply
// time-out, when it brings less than the least rate; nothing of it is passed on then. Included
// only under platform/x11/.

#include "platform/x11/x11_internal.h"

#include <X11/extensions/Xfixes.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace plat::x11 {

class X11Selections {
public:
  explicit X11Selections(X11WindowSystem &system);
  ~X11Selections();
  X11Selections(const X11Selections &) = delete;
  X11Selections &operator=(const X11Selections &) = delete;

  // The clipboard.
  void set_text(WideStringView text);
  bool has_text() const;
  void request_text(ClipboardReply done);

  enum class Outcome { Done, Refused, TimedOut };
  struct Converted {
    Outcome outcome = Outcome::Refused;
    Atom type = None;
    std::string bytes;           // 8-bit targets, at most the cap asked for
    std::vector<uint32_t> items; // 32-bit targets (TARGETS)
  };
  using ConvertDone = std::function<void(const Converted &)>;
  // Asks the selection's owner for a target into a property of our helper window; Format is
  // the width expected (8 or 32). Requests on one property run one after another.
  void convert(Atom selection, Atom target, Atom property, ::Time time, int format,
               size_t max_bytes, ConvertDone done);
  // Forgets the requests on a property; their callbacks never run.
  void cancel(Atom property);

  // Events: true when this took the event.
  bool handle_event(XEvent &event);
  void handle_owner_change(const XFixesSelectionNotifyEvent &event);

private:
  struct Reading {
    uint64_t id = 0;
    Atom selection = None, target = None, property = None;
    ::Time time = CurrentTime;
    int format = 8;
    size_t max_bytes = 0;
    ConvertDone done;
    bool started = false;
    bool incremental = false;
    Converted result;
    Duration began{};  // when the request went out, on the loop's clock
    TimerId timer = 0; // the reply time-out, restarted by each piece
    TimerId limit = 0; // the whole transfer's limit
  };
  // An answer to another program sent in pieces (INCR) as it deletes each one.
  struct Serving {
    uint64_t id = 0;
    ::Window requestor = None;
    Atom property = None, type = None;
    std::string data;
    size_t offset = 0;
    Duration began{};
    TimerId timer = 0;
  };

  void start_next(Atom property);
  void finish(uint64_t id, Outcome outcome);
  Reading *active(Atom property);
  void restart_timer(Reading &reading);
  bool too_slow(const Reading &reading) const;
  void on_selection_notify(const XSelectionEvent &event);
  void on_property_new_value(const XPropertyEvent &event);
  void on_request(const XSelectionRequestEvent &request);
  void send_data(::Window requestor, Atom property, Atom type, const std::string &data);
  void on_requestor_deleted(const XPropertyEvent &event);
  void drop_serving(uint64_t id);
  void query_targets();

  X11WindowSystem &m_system;
  Display *m_display;
  std::deque<Reading> m_reads;
  std::vector<Serving> m_serving;
  uint64_t m_next_id = 1;
  // Ours on the clipboard.
  bool m_owned = false;
  ::Time m_owned_time = CurrentTime;
  WideString m_text;
  std::string m_utf8, m_latin1;
  // Another program's clipboard offers text (learnt from its targets).
  bool m_foreign_has_text = false;
  bool m_watching_owner = false;
};

} // namespace plat::x11
