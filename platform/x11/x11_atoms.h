/*
 * Keeps one list of X atom names and turns it into a struct with one Atom field per name, so that
 * code compares ids through a field instead of looking up strings. The list is a macro that takes
 * another macro, X, and applies it to each pair of field and name. Atoms expands it for its
 * fields, and intern_atoms returns a struct of that type for one display connection.
 */
#pragma once
// The atoms the back end uses on hot paths, interned once with one round trip.

#include <X11/Xlib.h>

namespace plat::x11 {

// The first argument becomes a C++ identifier and the second is the exact string the X server
// knows. They differ where the string has a leading underscore or characters an identifier can't
// hold: "text/plain;charset=utf-8" is TEXT_PLAIN_UTF8. To add an atom, add one X(...) line and
// keep the backslash on every line but the last. A // comment between the entries would swallow
// the rest of the list, because the lines are joined before comments are removed.
#define TAMSEL_X11_ATOMS(X)                                                                        \
  X(WM_DELETE_WINDOW, "WM_DELETE_WINDOW")                                                          \
  X(WM_PROTOCOLS, "WM_PROTOCOLS")                                                                  \
  X(WM_STATE, "WM_STATE")                                                                          \
  X(UTF8_STRING, "UTF8_STRING")                                                                    \
  X(STRING, "STRING")                                                                              \
  X(TEXT, "TEXT")                                                                                  \
  X(TEXT_PLAIN, "text/plain")                                                                      \
  X(TEXT_PLAIN_UTF8, "text/plain;charset=utf-8")                                                   \
  X(URI_LIST, "text/uri-list")                                                                     \
  X(TARGETS, "TARGETS")                                                                            \
  X(TIMESTAMP, "TIMESTAMP")                                                                        \
  X(MULTIPLE, "MULTIPLE")                                                                          \
  X(INCR, "INCR")                                                                                  \
  X(ATOM, "ATOM")                                                                                  \
  X(CLIPBOARD, "CLIPBOARD")                                                                        \
  X(TAMSEL_CLIPBOARD, "_TAMSEL_CLIPBOARD")                                                         \
  X(TAMSEL_XDND, "_TAMSEL_XDND")                                                                   \
  X(TAMSEL_TARGETS, "_TAMSEL_TARGETS")                                                             \
  X(TAMSEL_TIME, "_TAMSEL_TIME")                                                                   \
  X(XdndAware, "XdndAware")                                                                        \
  X(XdndEnter, "XdndEnter")                                                                        \
  X(XdndPosition, "XdndPosition")                                                                  \
  X(XdndStatus, "XdndStatus")                                                                      \
  X(XdndLeave, "XdndLeave")                                                                        \
  X(XdndDrop, "XdndDrop")                                                                          \
  X(XdndFinished, "XdndFinished")                                                                  \
  X(XdndSelection, "XdndSelection")                                                                \
  X(XdndTypeList, "XdndTypeList")                                                                  \
  X(XdndActionCopy, "XdndActionCopy")                                                              \
  X(XdndActionMove, "XdndActionMove")                                                              \
  X(XdndActionLink, "XdndActionLink")                                                              \
  X(NET_ACTIVE_WINDOW, "_NET_ACTIVE_WINDOW")                                                       \
  X(NET_WM_NAME, "_NET_WM_NAME")                                                                   \
  X(NET_WM_STATE, "_NET_WM_STATE")                                                                 \
  X(NET_WM_WINDOW_OPACITY, "_NET_WM_WINDOW_OPACITY")                                               \
  X(NET_WM_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE")                                                     \
  X(NET_WM_WINDOW_TYPE_POPUP_MENU, "_NET_WM_WINDOW_TYPE_POPUP_MENU")                               \
  X(MOTIF_WM_HINTS, "_MOTIF_WM_HINTS")

// Fields start at 0, which is None in Xlib and no valid atom, so a field that was not filled in
// matches no real message type or target.
struct Atoms {
// Only the field name is used here, so X(TARGETS, "TARGETS") expands to "Atom TARGETS = 0;". A
// field name listed twice therefore fails to compile.
#define TAMSEL_X11_ATOM_FIELD(field, name) Atom field = 0;
  TAMSEL_X11_ATOMS(TAMSEL_X11_ATOM_FIELD)
#undef TAMSEL_X11_ATOM_FIELD
};

// Atom ids are given out by the X server, so the result belongs to the server behind this display
// and must not be used with a connection to another one.
Atoms intern_atoms(Display *display);

} // namespace plat::x11
