/*
 * Holds the connection to the X server and routes what arrives on it. The event loop calls
 * drain_events when the socket is readable and before it sleeps; each event gives its timestamp,
 * passes the input method, and goes through dispatch to selections, drops, tray icons or the
 * window it names. The map from X ids to window objects is the shared state behind the lookups by
 * id, handle, parent and owner, and it must follow each creation, re-creation and destruction. The
 * rest answers questions about keys, pointer, screen pixels and clipboard text.
 */
#include "platform/x11/x11_window_system.h"

#include "platform/x11/x11_dnd.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_keys.h"
#include "platform/x11/x11_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <string>

namespace plat {
namespace x11 {

namespace {

// Requests on windows that went away meanwhile (another program's, or a stale wallpaper pixmap)
// fail with protocol errors; those must not end the program, as Xlib's default handler does.
// Errors are counted by serial so ErrorTrap can tell whether its requests failed.
std::atomic<unsigned long> g_last_error_serial{0};

// Returning lets the program go on. Xlib calls this from within its own reading of the connection,
// so it must make no X requests itself.
int RecordError(Display *, XErrorEvent *event) {
  g_last_error_serial.store(event->serial);
  return 0;
}

} // namespace

// The atom list is expanded twice, first into names and then into assignments, so both run in the
// same order and values[i] belongs to the i-th field. Asking for all at once costs a single round
// trip.
Atoms intern_atoms(Display *display) {
  static const char *const kNames[] = {
#define TAMSEL_X11_ATOM_NAME(field, name) name,
      TAMSEL_X11_ATOMS(TAMSEL_X11_ATOM_NAME)
#undef TAMSEL_X11_ATOM_NAME
  };
  constexpr int kCount = sizeof kNames / sizeof kNames[0];
  Atom values[kCount] = {};
  // False for only_if_exists: names the server does not know yet are created instead of coming
  // back as None.
  XInternAtoms(display, const_cast<char **>(kNames), kCount, False, values);
  Atoms atoms;
  int i = 0;
#define TAMSEL_X11_ATOM_STORE(field, name) atoms.field = values[i++];
  TAMSEL_X11_ATOMS(TAMSEL_X11_ATOM_STORE)
#undef TAMSEL_X11_ATOM_STORE
  return atoms;
}

// NextRequest is the serial the next request will carry, so the trap covers only what is issued
// after it. If that is 120, an error at 123 counts and one at 90 does not.
ErrorTrap::ErrorTrap(Display *display) : m_display(display), m_first_serial(NextRequest(display)) {}

ErrorTrap::~ErrorTrap() = default;

bool ErrorTrap::failed() {
  // Errors arrive asynchronously; the round trip makes sure those of all requests so far have
  // reached RecordError.
  XSync(m_display, False);
  return g_last_error_serial.load() >= m_first_serial;
}

void image_to_pixels(const XImage &image, PixelBuffer &out) {
  out = PixelBuffer(image.width, image.height);
  // Scales each channel from the visual's masks to 8 bits.
  auto channel = [](unsigned long p, unsigned long mask) -> uint32_t {
    // A mask without bits would keep the shift loop below from ending.
    if (mask == 0)
      return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
      ++shift;
    // For a 16-bit visual with red mask 0xF800, shift is 11 and max 31, so a red of 31 becomes 255
    // and one of 16 becomes 16 * 255 / 31 = 131.
    const unsigned long max = mask >> shift;
    return static_cast<uint32_t>(((p & mask) >> shift) * 255 / max);
  };
  XImage &img = const_cast<XImage &>(image);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned long p = XGetPixel(&img, x, y);
      // Alpha is set to opaque whatever the image holds in its spare bits.
      out.at(x, y) = 0xFF000000u | channel(p, image.red_mask) << 16 |
                     channel(p, image.green_mask) << 8 | channel(p, image.blue_mask);
    }
}

// --- the connection ------------------------------------------------------------------------

X11WindowSystem::X11WindowSystem(EventLoop &loop, Display *display, const Options &options)
    : WindowSystem(loop), m_loop(loop), m_display(display), m_options(options),
      m_screen(DefaultScreen(display)), m_atoms(intern_atoms(display)) {
  m_has_argb = XMatchVisualInfo(display, m_screen, 32, TrueColor, &m_argb) != 0;

  // Shared memory works only when the server runs on this machine; an attach that fails
  // says so.
  int shm_major = 0, shm_minor = 0;
  Bool pixmaps = False;
  if (options.shared_memory && XShmQueryVersion(display, &shm_major, &shm_minor, &pixmaps)) {
    m_shm = true;
    // The server assigns extension event numbers at run time, so the type is computed here once
    // and compared in dispatch.
    m_shm_completion = XShmGetEventBase(display) + ShmCompletion;
  }
  int xfixes_error = 0;
  if (XFixesQueryExtension(display, &m_xfixes_event, &xfixes_error)) {
    int major = 5, minor = 0;
    XFixesQueryVersion(display, &major, &minor);
  } else {
    // A negative base switches off both the selection watching below and the matching test in
    // dispatch.
    m_xfixes_event = -1;
  }
  // Whether a compositing manager blends our layered windows, followed as its owner changes.
  m_cm_selection = atom(("_NET_WM_CM_S" + std::to_string(m_screen)).c_str());
  if (m_xfixes_event >= 0)
    XFixesSelectSelectionInput(display, root(), m_cm_selection,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  // Asked after selecting for changes: a compositing manager that starts in between is then
  // reported by an event instead of being missed.
  m_compositing = XGetSelectionOwner(display, m_cm_selection) != None;

  // A hidden window of our own: requestor and owner of selections, source of timestamps.
  XSetWindowAttributes attrs{};
  // server_time waits for a PropertyNotify on this window, which the server sends only if it was
  // selected.
  attrs.event_mask = PropertyChangeMask;
  m_helper = XCreateWindow(display, root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, CWEventMask, &attrs);
  // Activation changes under a window manager come as a root property; a new tray host
  // announces itself to the root's structure listeners.
  XSelectInput(display, root(), PropertyChangeMask | StructureNotifyMask);
  // Created before the drop receiver, which is given a reference to it; the destructor takes them
  // down in the opposite order.
  m_selections = std::make_unique<X11Selections>(*this);
  m_drops = std::make_unique<X11DropReceiver>(*this, *m_selections);

  m_fd_watch = loop.watch_fd(ConnectionNumber(display), [this] { drain_events(); });
  // Xlib may already hold events read from the socket; those would not wake poll().
  m_prepare_hook = loop.add_prepare_hook([this] {
    // Requests still in Xlib's buffer would otherwise stay there while the loop sleeps.
    XFlush(m_display);
    return drain_events();
  });
}

X11WindowSystem::~X11WindowSystem() {
  // The loop's callbacks hold this object and go first. All else is released while the connection
  // is open, and XCloseDisplay comes last. Our windows must be gone by now, since their
  // destructors use both this object and the display.
  m_loop.unwatch_fd(m_fd_watch);
  m_loop.remove_prepare_hook(m_prepare_hook);
  m_drops.reset();
  m_selections.reset();
  for (Cursor c : m_cursors)
    if (c)
      XFreeCursor(m_display, c);
  m_font_sets.reset();
  if (m_im)
    XCloseIM(m_im);
  if (m_helper)
    XDestroyWindow(m_display, m_helper);
  release_gpu_display(m_display);
  XCloseDisplay(m_display);
}

void X11WindowSystem::note_time(const XEvent &event) {
  ::Time t = CurrentTime;
  switch (event.type) {
  case KeyPress:
  case KeyRelease:
    t = event.xkey.time;
    break;
  case ButtonPress:
  case ButtonRelease:
    t = event.xbutton.time;
    break;
  case MotionNotify:
    t = event.xmotion.time;
    break;
  case EnterNotify:
  case LeaveNotify:
    t = event.xcrossing.time;
    break;
  case PropertyNotify:
    t = event.xproperty.time;
    break;
  default:
    break;
  }
  // CurrentTime is zero and here means that the event carries no time; the last known one is then
  // kept.
  if (t != CurrentTime)
    m_last_time = t;
}

::Time X11WindowSystem::server_time() {
  // Appending nothing to a property of our own makes the server stamp a PropertyNotify.
  XChangeProperty(m_display, m_helper, m_atoms.TAMSEL_TIME, m_atoms.TAMSEL_TIME, 8, PropModeAppend,
                  nullptr, 0);
  // After the round trip the stamp is in Xlib's queue; False keeps the other queued events.
  XSync(m_display, False);
  XEvent event;
  // Xlib takes a plain function pointer, so the lambda captures nothing and gets this object
  // through the argument.
  auto is_stamp = [](Display *, XEvent *e, XPointer arg) -> Bool {
    const auto *system = reinterpret_cast<const X11WindowSystem *>(arg);
    return e->type == PropertyNotify && e->xproperty.window == system->m_helper &&
           e->xproperty.atom == system->m_atoms.TAMSEL_TIME;
  };
  // Takes out the stamp alone and leaves the other events in order for drain_events. If none is
  // found, the last noted time is returned.
  if (XCheckIfEvent(m_display, &event, is_stamp, reinterpret_cast<XPointer>(this)))
    m_last_time = event.xproperty.time;
  return m_last_time;
}

bool X11WindowSystem::drain_events() {
  bool any = false;
  // XPending does not block, and asking again each time also picks up events that arrive while
  // earlier ones are handled.
  while (XPending(m_display) > 0) {
    XEvent event;
    XNextEvent(m_display, &event);
    any = true;
    // Before the filter, so that keys kept by the input method still advance the time.
    note_time(event);
    if (event.type == KeyPress || event.type == KeyRelease)
      ensure_input_method();
    // The input method sees every event first; what it keeps is not ours to handle, but a key
    // it keeps means a composition is under way.
    if (XFilterEvent(&event, None)) {
      // Only presses count: a filtered release does not say that a composition is going on.
      if (event.type == KeyPress)
        if (X11Window *w = by_xid(event.xkey.window))
          w->note_filtered_key();
      continue;
    }
    dispatch(event);
  }
  // What the drag messages just read ask for, done once for all of them.
  m_drops->settle();
  return any;
}

// Events whose type depends on an extension are tested first, then those of helpers, and our
// windows come last. Whoever takes an event ends the search.
void X11WindowSystem::dispatch(XEvent &event) {
  if (m_shm && event.type == m_shm_completion) {
    const auto &done = reinterpret_cast<const XShmCompletionEvent &>(event);
    if (X11Window *w = by_xid(done.drawable))
      w->shm_completed();
    return;
  }
  if (m_xfixes_event >= 0 && event.type == m_xfixes_event + XFixesSelectionNotify) {
    const auto &change = reinterpret_cast<const XFixesSelectionNotifyEvent &>(event);
    if (change.selection == m_cm_selection) {
      // The server is asked for the present owner, as the event may be out of date by now. Windows
      // hear of it only when the answer flips, not when one manager replaces another.
      const bool now = XGetSelectionOwner(m_display, m_cm_selection) != None;
      if (now != m_compositing) {
        m_compositing = now;
        for (const auto &[xid, w] : m_windows)
          w->compositing_changed();
      }
      return;
    }
    m_selections->handle_owner_change(change);
    return;
  }
  if (event.type == MappingNotify) {
    // Refreshes the tables Xlib caches, which XKeysymToKeycode in is_key_down relies on.
    XRefreshKeyboardMapping(&event.xmapping); // the keyboard layout changed
    return;
  }
  if (m_selections->handle_event(event) || m_drops->handle_event(event))
    return;
  bool tray_event = false;
  // Walks a copy, so a handler may change the list. handle_event stands before the || so that
  // every icon sees the event even after one has taken it.
  for (X11TrayIcon *icon : std::vector<X11TrayIcon *>(m_tray_icons))
    tray_event = icon->handle_event(event) || tray_event;
  if (tray_event)
    return;
  if (event.type == PropertyNotify && event.xproperty.window == root()) {
    if (event.xproperty.atom == m_atoms.NET_ACTIVE_WINDOW)
      update_activation();
    return;
  }
  // Events still queued for a window that has been removed find no entry and are dropped.
  if (X11Window *w = by_xid(event.xany.window))
    w->handle_event(event);
}

// --- our windows ---------------------------------------------------------------------------

std::unique_ptr<TrayIcon> X11WindowSystem::create_tray_icon(Handle target) {
  auto icon = std::make_unique<X11TrayIcon>(*this, target);
  // The caller owns the icon and the list holds a bare pointer, which must leave the list before
  // the icon dies.
  m_tray_icons.push_back(icon.get());
  return icon;
}

std::unique_ptr<Window> X11WindowSystem::create_window(const WindowOptions &options,
                                                       MessageHandler handler) {
  if (options.kind == WindowKind::Child && !by_handle(options.parent))
    return nullptr;
  auto window = std::make_unique<X11Window>(*this, m_loop, options, std::move(handler));
  // The object is destroyed on return; with a zero id its destructor does nothing, and it was not
  // in the map yet.
  if (window->xid() == 0)
    return nullptr;
  add(window.get());
  return window;
}

Window *X11WindowSystem::find_window(NativeWindow native) const {
  return by_xid(static_cast<::Window>(native));
}

void X11WindowSystem::remove(X11Window *window) {
  const auto it = m_windows.find(window->xid());
  // The object is compared as well as the id, so an entry that belongs to another window is left
  // alone.
  if (it != m_windows.end() && it->second == window)
    m_windows.erase(it);
  if (m_active == window->xid())
    m_active = 0;
}

void X11WindowSystem::rekey(::Window old_xid, X11Window *window) {
  const auto it = m_windows.find(old_xid);
  if (it != m_windows.end() && it->second == window)
    m_windows.erase(it);
  // The active window keeps that role under its new id, so the exchange alone does not look like a
  // change of activation and posts no Activate.
  if (m_active == old_xid)
    m_active = window->xid();
  add(window);
}

X11Window *X11WindowSystem::by_xid(::Window xid) const {
  const auto it = m_windows.find(xid);
  return it == m_windows.end() ? nullptr : it->second;
}

X11Window *X11WindowSystem::by_handle(Handle handle) const {
  if (handle == 0)
    return nullptr;
  // The map is keyed by X id, so a handle takes a walk through all windows.
  for (const auto &[xid, w] : m_windows)
    if (w->handle() == handle)
      return w;
  return nullptr;
}

X11Window *X11WindowSystem::top_level_of(X11Window *window) const {
  // A window that is not a child is its own answer, popups included. Null comes back for null, for
  // a parent that is not found and for a chain of more than 64 links.
  for (int depth = 0; window && window->kind() == WindowKind::Child; ++depth)
    window = depth < 64 ? by_handle(window->parent()) : nullptr;
  return window;
}

// Direct children only. The result is a separate list, so the destructor can detach each child
// while walking it.
std::vector<X11Window *> X11WindowSystem::children_of(const X11Window *window) const {
  std::vector<X11Window *> out;
  for (const auto &[xid, w] : m_windows)
    if (w->kind() == WindowKind::Child && w->parent() == window->handle())
      out.push_back(w);
  return out;
}

std::vector<X11Window *> X11WindowSystem::owned_by(const X11Window *window) const {
  std::vector<X11Window *> out;
  for (const auto &[xid, w] : m_windows)
    if (w != window && w->kind() != WindowKind::Child && w->owner() == window->handle())
      out.push_back(w);
  // In order of showing, so restack places a window shown later above its earlier siblings.
  // Leaving out the window itself keeps its recursion from starting over on the same one.
  std::sort(out.begin(), out.end(),
            [](const X11Window *a, const X11Window *b) { return a->shown_at() < b->shown_at(); });
  return out;
}

// Popups do not take the focus, so keys arrive at the window beneath. A top-level window with an
// open menu that in turn owns an open submenu leads to the submenu; with no popup open the window
// itself is returned, not its top level.
X11Window *X11WindowSystem::key_target(X11Window *window) const {
  X11Window *target = window;
  X11Window *top = top_level_of(window);
  for (int depth = 0; top && depth < 16; ++depth) {
    X11Window *popup = nullptr;
    for (const auto &[xid, w] : m_windows)
      if (w->kind() == WindowKind::Popup && w->mapped() && w->owner() == top->handle() &&
          (!popup || w->shown_at() > popup->shown_at()))
        popup = w;
    if (!popup)
      break;
    target = top = popup;
  }
  return target;
}

bool X11WindowSystem::holds_focus(const X11Window *window) const {
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(m_display, &focus, &revert);
  // Climbs from the focused X window, so focus in a child counts for the windows around it. Focus
  // on nothing or on another program's window finds no entry and gives false.
  for (X11Window *w = by_xid(focus); w; w = by_handle(w->parent()))
    if (w == window)
      return true;
  return false;
}

void X11WindowSystem::listen(::Window window, long mask) {
  // XSelectInput replaces this client's whole mask on a window, so listeners are counted per mask
  // and their union is selected. If two ask for the same mask, it stays selected until both have
  // left.
  auto &masks = m_listening[window];
  ++masks[mask];
  long all = 0;
  for (const auto &[m, count] : masks)
    all |= m;
  XSelectInput(m_display, window, all);
}

void X11WindowSystem::unlisten(::Window window, long mask) {
  const auto it = m_listening.find(window);
  if (it == m_listening.end())
    return;
  // A mask that was not listened for is created at 0, drops to -1 and is erased again, so it does
  // no harm to the others.
  if (--it->second[mask] <= 0)
    it->second.erase(mask);
  // Built from the masks that remain, since they may share bits with the one removed. When none
  // remain this is 0, which stops all events from that window.
  long all = 0;
  for (const auto &[m, count] : it->second)
    all |= m;
  if (it->second.empty())
    m_listening.erase(it);
  XSelectInput(m_display, window, all);
}

// --- global questions ----------------------------------------------------------------------

bool X11WindowSystem::is_key_down(int vk) const {
  // Mouse buttons are not in the keymap; X numbers the middle one 2 and the right one 3.
  if (vk == key::LButton || vk == key::RButton || vk == key::MButton) {
    ::Window root_return, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    XQueryPointer(m_display, root(), &root_return, &child, &rx, &ry, &wx, &wy, &mask);
    return (mask & (vk == key::LButton   ? Button1Mask
                    : vk == key::RButton ? Button3Mask
                                         : Button2Mask)) != 0;
  }
  unsigned long keysyms[2];
  const int count = x11::vk_to_keysyms(vk, keysyms);
  if (count == 0)
    return false;
  char keys[32];
  XQueryKeymap(m_display, keys);
  // One key code may stand for two keysyms, and either being down is enough.
  for (int i = 0; i < count; ++i) {
    const KeyCode code = XKeysymToKeycode(m_display, keysyms[i]);
    // The keymap is 256 bits, one per keycode: keycode 38 is bit 6 of byte 4. Code 0 means that no
    // key on this keyboard gives the keysym.
    if (code != 0 && (keys[code / 8] & (1 << (code % 8))))
      return true;
  }
  return false;
}

IntPoint X11WindowSystem::cursor_pos() const {
  ::Window root_return, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned int mask;
  XQueryPointer(m_display, root(), &root_return, &child, &rx, &ry, &wx, &wy, &mask);
  return {rx, ry};
}

bool X11WindowSystem::grab_screen(const IntRect &area, PixelBuffer &out) const {
  const IntRect screen = IntRect::FromSize(0, 0, DisplayWidth(m_display, m_screen),
                                           DisplayHeight(m_display, m_screen));
  // XGetImage fails with BadMatch for an area that leaves the screen. On a screen 1920 wide, an
  // area 100 wide starting at 1900 is refused, not clipped, and out stays untouched.
  if (area.empty() || !screen.contains(area))
    return false;
  XImage *image =
      XGetImage(m_display, root(), area.left, area.top, static_cast<unsigned>(area.width()),
                static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
  if (!image)
    return false;
  image_to_pixels(*image, out);
  XDestroyImage(image);
  return true;
}

// --- clipboard -----------------------------------------------------------------------------

void X11WindowSystem::set_clipboard_text(WideStringView text) { m_selections->set_text(text); }

bool X11WindowSystem::clipboard_has_text() const { return m_selections->has_text(); }

void X11WindowSystem::request_clipboard_text(ClipboardReply reply) {
  m_selections->request_text(std::move(reply));
}

} // namespace x11

namespace {

// Xlib converts input-method text by the C library's character type; a program still in the
// "C" locale takes the user's, or UTF-8 when that is "C" too.
void PrepareCharacterLocale() {
  // A null locale only asks for the current one. A program that has already chosen a locale keeps
  // it.
  const char *ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype && std::strcmp(ctype, "C") != 0 && std::strcmp(ctype, "POSIX") != 0)
    return;
  const char *user = std::setlocale(LC_CTYPE, "");
  // A null result means that the user's locale could not be set. Only the character type changes,
  // so number and date formats stay as they were.
  if (!user || !std::strcmp(user, "C") || !std::strcmp(user, "POSIX"))
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace

std::unique_ptr<WindowSystem> open_x11_window_system(EventLoop &loop, const char *display_name,
                                                     const X11Options &options) {
  // Handler and locale are in place before the connection opens, and both apply to the whole
  // process, staying changed even if opening fails. Once created, the system owns the display and
  // closes it.
  XSetErrorHandler(&x11::RecordError);
  PrepareCharacterLocale();
  Display *display = XOpenDisplay(display_name);
  if (!display)
    return nullptr;
  return std::make_unique<x11::X11WindowSystem>(
      loop, display, x11::X11WindowSystem::Options{options.shared_memory, options.transfer_limit});
}

bool x11_uses_shared_memory(const Window &window) {
  // A window of another kind gives null from the cast and therefore false.
  const auto *w = dynamic_cast<const x11::X11Window *>(&window);
  return w && w->uses_shared_memory();
}

} // namespace plat
