// Pointer shapes from the X cursor font, made once per shape and named (XFixes) so that
// other programs and tests can tell which one shows; Hidden is an empty one-pixel cursor.

#include "platform/x11/x11_internal.h"

#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace plat::x11 {
namespace {

struct FontCursor {
  unsigned int glyph;
  const char *name; // the glyph's name in the cursor font
};

// Indexed by PointerShape; the font has no diagonal double arrows, so the corners stand in.
constexpr FontCursor kFontCursors[] = {
    {XC_left_ptr, "left_ptr"},                       // Arrow
    {XC_xterm, "xterm"},                             // IBeam
    {XC_watch, "watch"},                             // Wait
    {XC_crosshair, "crosshair"},                     // Cross
    {XC_sb_up_arrow, "sb_up_arrow"},                 // UpArrow
    {XC_bottom_right_corner, "bottom_right_corner"}, // SizeNWSE
    {XC_bottom_left_corner, "bottom_left_corner"},   // SizeNESW
    {XC_sb_h_double_arrow, "sb_h_double_arrow"},     // SizeWE
    {XC_sb_v_double_arrow, "sb_v_double_arrow"},     // SizeNS
    {XC_fleur, "fleur"},                             // SizeAll
    {XC_circle, "circle"},                           // No
    {XC_hand2, "hand2"},                             // Hand
    {XC_watch, "watch"},                             // AppStarting
    {XC_question_arrow, "question_arrow"},           // Help
    {XC_sb_h_double_arrow, "sb_h_double_arrow"},     // HSplit
    {XC_sb_v_double_arrow, "sb_v_double_arrow"},     // VSplit
    {XC_dotbox, "dotbox"},                           // Drag
    {XC_dotbox, "dotbox"},                           // MultiDrag
    {XC_X_cursor, "X_cursor"},                       // NoDrop
};
static_assert(sizeof kFontCursors / sizeof kFontCursors[0] ==
              static_cast<size_t>(PointerShape::Hidden));

} // namespace

Cursor X11WindowSystem::cursor(PointerShape shape) {
  const auto index = static_cast<size_t>(shape);
  if (index >= m_cursors.size())
    return None;
  if (m_cursors[index])
    return m_cursors[index];
  Cursor made = None;
  if (shape == PointerShape::Hidden) {
    static const char kEmpty[1] = {0};
    const Pixmap blank = XCreateBitmapFromData(m_display, root(), kEmpty, 1, 1);
    XColor black{};
    made = XCreatePixmapCursor(m_display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(m_display, blank);
  } else {
    made = XCreateFontCursor(m_display, kFontCursors[index].glyph);
    if (made && m_xfixes_event >= 0)
      XFixesSetCursorName(m_display, made, kFontCursors[index].name);
  }
  m_cursors[index] = made;
  return made;
}

void X11Window::on_cursor_changed() {
  if (!m_xid)
    return;
  // Set even for the arrow: a window without a cursor shows its parent's (the root's may be
  // the X).
  XDefineCursor(m_system.display(), m_xid, m_system.cursor(cursor()));
  XFlush(m_system.display());
}

} // namespace plat::x11
