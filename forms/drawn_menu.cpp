/*
 * Shows a pop-up menu in borderless windows it paints itself, and keeps the caller in Run until an
 * entry is chosen or the menu is cancelled. Run opens the first level and pumps messages; Dispatch
 * turns them into mouse and key steps, which move the highlight through Select, open sub-menus
 * through OpenLevel and record the result through Finish. m_levels is the stack of open levels,
 * while m_windows may be longer because hidden windows are kept for reuse. Levels point into the
 * caller's entries, which must stay unchanged until Run returns.
 */
#include "forms/drawn_menu.h"

#include "forms/application.h"
#include "forms/canvas.h"
#include "forms/screen.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/text_layout.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "rtl/wide_string.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

namespace gfx = plat::gfx;

constexpr int kBorder = 1;       // the frame
constexpr int kLineHeight = 7;   // a separator's row
constexpr int kGutter = 26;      // left of the captions: check marks and radio dots
constexpr int kArrowArea = 20;   // right of the captions and shortcuts: the sub-menu arrow
constexpr int kShortcutGap = 28; // between the longest caption and the longest shortcut
constexpr int kMinWidth = 96;
constexpr int kOverlap = 3; // a sub-menu overlaps its parent level by this much
// A menu may hold far more entries than fit on a screen; rows stop growing the window here.
constexpr int kMaxExtent = 16384;

// A local static is built at first use, so a look can be installed during static initialization
// too.
TMenuLook &InstalledLook() {
  static TMenuLook look;
  return look;
}

// The source is not owned. Run calls it at the start of a menu, so it must stay alive until it is
// replaced or set to null.
TMenuLookSource *&LookSource() {
  static TMenuLookSource *source = nullptr;
  return source;
}

// Between the frame and the first and last entries, and an item's row: kept sane whatever a
// look asks for.
int Pad() { return std::clamp(MenuLook().Padding, 0, 64); }
int ItemHeight() { return std::clamp(MenuLook().ItemHeight, 8, 256); }

// Default entries are bold and therefore wider, so measuring and painting must both take the font
// from here.
gfx::FontSpec FontOf(const TMenuEntry &e) {
  const TMenuLook &look = MenuLook();
  return {look.FontFamily.empty() ? std::string("DejaVu Sans") : look.FontFamily,
          float(std::clamp(look.FontSize, 4, 96)), e.Default ? gfx::kFontBold : gfx::kFontRegular};
}

gfx::TextFormat LineFormat(gfx::TextAlign align = gfx::TextAlign::Near) {
  gfx::TextFormat format;
  format.wrap = false;
  format.align = align;
  format.line_align = gfx::TextAlign::Center;
  // Needed for the underline, whose start is the width of the text before the hot key: in "Save
  // &As" that text is "Save ", and dropping its trailing space would shift the line left.
  format.measure_trailing_spaces = true;
  return format;
}

int TextWidth(const WideString &text, const gfx::FontSpec &font) {
  if (text.empty())
    return 0;
  const gfx::RectF r = gfx::measure_text(WideToUtf8(text), font, {0, 0, 0, 0}, LineFormat());
  return static_cast<int>(std::ceil(r.width()));
}

int RowHeight(const TMenuEntry &e) { return e.Separator ? kLineHeight : ItemHeight(); }

// Keys skip disabled items, but the mouse can still highlight them; they get their own highlight
// colour and cannot be activated.
bool Selectable(const TMenuEntry &e) { return !e.Separator && e.Enabled; }

bool HasSubmenu(const TMenuEntry &e) { return !e.Separator && !e.Items.empty(); }

// Where the hot key stands in the caption without its "&" marks; -1 when it has none.
int HotkeyPosition(const WideString &caption) {
  // At counts drawn characters while i counts caption characters. In "R&&D &x" the pair counts
  // once, so the result is 4, the place of x in "R&D x".
  int at = 0;
  for (size_t i = 0; i < caption.size(); ++i, ++at) {
    if (caption[i] != u'&')
      continue;
    if (i + 1 >= caption.size())
      return -1;
    if (caption[i + 1] != u'&')
      return at;
    ++i; // "&&" stands for one "&"
  }
  return -1;
}

// An item's caption as drawn, worked out when its level opens.
struct Label {
  WideString text; // without the "&" marks
  int width = 0;
  // The hot key's underline: its columns from the caption's left edge (none when Right is 0),
  // and the caption's bottom from the row's top.
  int underline_left = 0, underline_right = 0;
  double bottom = 0;
};

} // namespace

// One open level of the menu. Tops and labels run parallel to the entries, which are only pointed
// to. The finished image is kept so that a paint message can be answered without drawing again.
struct TDrawnMenuPresenter::Level {
  const std::vector<TMenuEntry> *entries = nullptr;
  std::vector<int> tops;     // each entry's row in client pixels
  std::vector<Label> labels; // each entry's caption (empty for separators)
  TRect bounds;              // screen pixels
  // The highlighted entry, or -1. In an outer level it also marks the item whose sub-menu is open.
  int selected = -1;
  plat::PixelBuffer pixels;

  int Width() const { return bounds.Right - bounds.Left; }
  int Height() const { return bounds.Bottom - bounds.Top; }
  TRect Row(int index) const {
    const TMenuEntry &e = (*entries)[static_cast<size_t>(index)];
    const int top = tops[static_cast<size_t>(index)];
    return {kBorder, top, Width() - kBorder, top + RowHeight(e)};
  }
};

TDrawnMenuPresenter::TDrawnMenuPresenter() = default;
// Defined here because destroying the levels needs the complete Level type.
TDrawnMenuPresenter::~TDrawnMenuPresenter() = default;

// Tested against the open levels, so a hidden window waiting for reuse gives null.
plat::Window *TDrawnMenuPresenter::LevelWindow(int level) const {
  return level >= 0 && level < LevelCount() ? m_windows[static_cast<size_t>(level)].get() : nullptr;
}

int TDrawnMenuPresenter::Selected(int level) const {
  return level >= 0 && level < LevelCount() ? m_levels[static_cast<size_t>(level)]->selected : -1;
}

// In screen pixels, ready to serve as a sub-menu's anchor; empty when the level is not open or the
// index is out of range.
TRect TDrawnMenuPresenter::EntryRect(int level, int index) const {
  if (level < 0 || level >= LevelCount())
    return {};
  const Level &l = *m_levels[static_cast<size_t>(level)];
  if (index < 0 || index >= static_cast<int>(l.entries->size()))
    return {};
  return OffsetRect(l.Row(index), l.bounds.Left, l.bounds.Top);
}

TWeakRef<TMenuItem> TDrawnMenuPresenter::Run(TPopupMenu &, const std::vector<TMenuEntry> &entries,
                                             TPoint pos) {
  TApplication *app = Application;
  // A second Run while a menu is open returns empty at once, since both would share the same level
  // stack.
  if (m_running || entries.empty() || !app || !app->Loop() || !app->WindowSystem())
    return {};
  // A handler run by the message loop may destroy the application, so this is tested before app is
  // touched again.
  const TWeakRef<TApplication> app_ref(app);
  if (TMenuLookSource *source = LookSource()) {
    // Reading starts from the current look, so fields the source leaves alone keep their values;
    // an answer of false discards the copy.
    TMenuLook look = MenuLook();
    if (source->ReadMenuLook(look))
      SetMenuLook(look);
  }
  m_system = app->WindowSystem();
  // The window with the keyboard focus owns the menu and routes its keys here.
  plat::Window *owner = m_system->find_window(m_system->foreground_window());
  m_owner = owner ? owner->handle() : 0;
  const bool was_active = app->Active();
  m_running = true;
  m_done = false;
  // The release of the click that opened the menu may land on an entry. It chooses nothing until
  // the menu has seen a press inside it or the pointer moving over an item.
  m_armed = false;
  m_chosen = {};

  if (OpenLevel(entries, {pos.X, pos.Y, pos.X, pos.Y}, false)) {
    plat::Window *top = m_windows.front().get();
    top->set_capture(true); // a press anywhere reaches the menu: outside, it cancels
    while (!m_done) {
      app->HandleMessage();
      if (!app_ref || app->Terminated() || app->Loop()->quit_requested())
        break;
      // Checked only when the application was active at the start; otherwise the menu would close
      // after its first message.
      if (was_active && !app->Active())
        break; // another program took the focus
    }
    // Top is still valid here because closing a level only hides its window; the windows are
    // destroyed further down.
    top->set_capture(false);
  }
  CloseLevelsAbove(-1);
  m_windows.clear();
  m_running = false;
  m_system = nullptr;
  m_owner = 0;
  // Takes the choice out and leaves the member empty for the next run.
  return std::exchange(m_chosen, {});
}

TDrawnMenuPresenter::Level *TDrawnMenuPresenter::OpenLevel(const std::vector<TMenuEntry> &entries,
                                                           TRect anchor, bool submenu) {
  auto level = std::make_unique<Level>();
  level->entries = &entries;

  // Size: the widest caption and the widest shortcut side by side, rows one under another.
  int caption_width = 0, shortcut_width = 0, y = kBorder + Pad();
  level->labels.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const TMenuEntry &e = entries[i];
    // With a padding of 4 and items 24 high, an item, a separator and an item start at 5, 29 and
    // 36; y ends at 60 and the window is 65 high.
    level->tops.push_back(y);
    y = std::min(y + RowHeight(e), kMaxExtent);
    if (e.Separator)
      continue;
    const gfx::FontSpec font = FontOf(e);
    Label &label = level->labels[i];
    label.text = StripHotkey(e.Caption);
    if (!label.text.empty()) {
      // Measured in a box one row high, so the vertically centred text's bottom tells where the
      // underline belongs.
      const gfx::RectF r = gfx::measure_text(WideToUtf8(label.text), font,
                                             {0, 0, 0, double(ItemHeight())}, LineFormat());
      label.width = static_cast<int>(std::ceil(r.width()));
      label.bottom = r.bottom;
    }
    if (const int at = HotkeyPosition(e.Caption); at >= 0 && at < int(label.text.size())) {
      label.underline_left = TextWidth(label.text.substr(0, static_cast<size_t>(at)), font);
      // The key's right edge is the width of the text up to and including it; at least one pixel
      // is kept so a narrow character still gets a line.
      label.underline_right =
          std::max(TextWidth(label.text.substr(0, static_cast<size_t>(at) + 1), font),
                   label.underline_left + 1);
    }
    caption_width = std::max(caption_width, label.width);
    shortcut_width = std::max(shortcut_width, TextWidth(e.ShortCutText, font));
  }
  // A caption of 100 and a shortcut of 40 give 1 + 26 + 100 + 28 + 40 + 20 + 1 = 216; with no
  // shortcuts in the level the gap goes too, leaving 148.
  const int width =
      std::clamp(kBorder + kGutter + caption_width +
                     (shortcut_width ? kShortcutGap + shortcut_width : 0) + kArrowArea + kBorder,
                 kMinWidth, kMaxExtent);
  const int height = std::min(y + Pad() + kBorder, kMaxExtent);

  // Placement on the monitor of the anchor: the menu to the right of and below its point (a
  // sub-menu beside its item), flipped to the other side where it would leave the work area.
  TRect area{0, 0, kMaxExtent, kMaxExtent};
  if (Screen)
    area = Screen->MonitorFromPoint({anchor.Left, anchor.Top}).WorkareaRect;
  int left = submenu ? anchor.Right - kOverlap : anchor.Left;
  // Raised by the frame and padding so that the sub-menu's first row lines up with its parent
  // item.
  int top = submenu ? anchor.Top - kBorder - Pad() : anchor.Top;
  // A menu 200 wide at x 1900 on an area ending at 1920 opens at 1700 instead. At the bottom, a
  // sub-menu slides up to fit where a first level flips above its point.
  if (left + width > area.Right)
    left = submenu ? anchor.Left - width + kOverlap : anchor.Left - width;
  if (top + height > area.Bottom)
    top = submenu ? area.Bottom - height : anchor.Top - height;
  // Applied last, so a menu larger than the work area keeps its top-left corner in view and runs
  // off the far side.
  left = std::max(left, area.Left);
  top = std::max(top, area.Top);
  level->bounds = Bounds(left, top, width, height);

  plat::WindowOptions options;
  options.class_name = "TamselMenu";
  options.bounds = plat::IntRect::FromSize(left, top, width, height);
  options.kind = plat::WindowKind::Popup;
  // The window does not activate when shown, which leaves the focus with the owner; Run would take
  // a loss of activation as a reason to close.
  options.flags = plat::WindowFlags::Borderless | plat::WindowFlags::TopMost |
                  plat::WindowFlags::NoActivate | plat::WindowFlags::ToolWindow;
  options.owner = m_owner;
  // A depth keeps its window from one level to the next, so keys the system already routed
  // to a closed level's window still reach the menu.
  const size_t depth = m_levels.size();
  if (depth < m_windows.size()) {
    m_windows[depth]->set_bounds(options.bounds);
  } else {
    // The callback holds this, so the windows must not outlive the presenter. A message that comes
    // before the window is stored below finds no depth and is ignored.
    std::unique_ptr<plat::Window> window = m_system->create_window(
        options, [this](const plat::Message &message) { return Dispatch(message); });
    if (!window)
      return nullptr;
    m_windows.push_back(std::move(window));
  }
  Level *made = level.get();
  // Stored first because Paint finds the level by its depth, and painted before the window is
  // shown so that it appears with its content.
  m_levels.push_back(std::move(level));
  Paint(static_cast<int>(depth));
  m_windows[depth]->set_visible(true);
  return made;
}

// Closes from the innermost level outwards: with three open, 0 leaves the first and -1 closes them
// all. References to the closed levels are invalid afterwards.
void TDrawnMenuPresenter::CloseLevelsAbove(int level) {
  while (LevelCount() > level + 1) {
    m_levels.pop_back();
    // After the pop, the size is the index of the window that has just lost its level.
    m_windows[m_levels.size()]->set_visible(false);
  }
}

// Redraws the whole level into its buffer and presents it, so a changed highlight needs nothing
// more than another call.
void TDrawnMenuPresenter::Paint(int depth) {
  Level &level = *m_levels[static_cast<size_t>(depth)];
  const int width = level.Width(), height = level.Height();
  if (level.pixels.width != width || level.pixels.height != height)
    level.pixels = plat::PixelBuffer(width, height);
  TCanvas canvas(plat::gfx::mutable_view(level.pixels));
  canvas.FillRect({0, 0, width, height}, MenuLook().Background);
  canvas.FrameRect({0, 0, width, height}, MenuLook().Frame);
  gfx::Painter *painter = canvas.Painter();
  if (!painter)
    return;
  for (size_t i = 0; i < level.entries->size(); ++i) {
    const TMenuEntry &e = (*level.entries)[i];
    const TRect row = level.Row(static_cast<int>(i));
    // Rows past the size limit share a top at or below the window's bottom, so nothing after this
    // one can be seen.
    if (row.Top >= height)
      break;
    if (e.Separator) {
      const int y = (row.Top + row.Bottom) / 2;
      canvas.FillRect({row.Left + kGutter - 4, y, row.Right - 4, y + 1}, MenuLook().Separator);
      continue;
    }
    const bool lit = static_cast<int>(i) == level.selected;
    if (lit)
      canvas.FillRect({row.Left + 2, row.Top, row.Right - 2, row.Bottom},
                      e.Enabled ? MenuLook().Highlight : MenuLook().DisabledHighlight);
    const TColor ink = !e.Enabled ? MenuLook().DisabledText
                       : lit      ? MenuLook().HighlightText
                                  : MenuLook().Text;
    const gfx::SolidPaint paint{ink};
    const double mid = (row.Top + row.Bottom) / 2.0;
    painter->set_antialias(true);

    if (e.Checked && e.Radio) {
      gfx::Path dot;
      dot.add_ellipse({row.Left + 9.5, mid - 3.5, row.Left + 16.5, mid + 3.5});
      painter->fill_path(dot, paint, gfx::FillRule::Winding);
    } else if (e.Checked) {
      gfx::Path tick;
      tick.move_to(row.Left + 8.5, mid);
      tick.line_to(row.Left + 11.5, mid + 3.5);
      tick.line_to(row.Left + 17.5, mid - 4);
      gfx::Pen pen;
      pen.width = 1.8;
      pen.cap = gfx::LineCap::Round;
      pen.join = gfx::LineJoin::Round;
      painter->stroke_path(tick, pen, paint);
    }

    const gfx::FontSpec font = FontOf(e);
    const Label &label = level.labels[i];
    const int text_left = row.Left + kGutter;
    // The caption is aligned to the left and the shortcut to the right of this one box; the
    // level's width was computed to hold both with the gap between them.
    const gfx::RectF box{double(text_left), double(row.Top), double(row.Right - kArrowArea),
                         double(row.Bottom)};
    painter->fill_text(WideToUtf8(label.text), font, box, LineFormat(), paint);
    if (label.underline_right > 0) {
      const int y = row.Top + static_cast<int>(std::lround(label.bottom)) - 3;
      canvas.FillRect(
          {text_left + label.underline_left, y, text_left + label.underline_right, y + 1}, ink);
    }
    if (!e.ShortCutText.empty())
      painter->fill_text(WideToUtf8(e.ShortCutText), font, box, LineFormat(gfx::TextAlign::Far),
                         paint);
    if (HasSubmenu(e)) {
      const double x = row.Right - 12.0;
      gfx::Path arrow;
      arrow.move_to(x, mid - 4);
      arrow.line_to(x + 4, mid);
      arrow.line_to(x, mid + 4);
      arrow.close();
      painter->fill_path(arrow, paint, gfx::FillRule::Winding);
    }
  }
  m_windows[static_cast<size_t>(depth)]->present(level.pixels.view(),
                                                 plat::IntRect::FromSize(0, 0, width, height));
}

int TDrawnMenuPresenter::FindDepth(uint64_t target) const {
  // Hidden windows are searched too, so the result can be beyond the open levels; callers that
  // need a level must compare it with LevelCount.
  for (size_t i = 0; i < m_windows.size(); ++i)
    if (m_windows[i]->handle() == target)
      return static_cast<int>(i);
  return -1;
}

int64_t TDrawnMenuPresenter::Dispatch(const plat::Message &message) {
  namespace msg = plat::msg;
  const int depth = FindDepth(message.target);
  if (depth < 0)
    return 0;
  const plat::Window &window = *m_windows[static_cast<size_t>(depth)];
  if (message.id == msg::Paint) {
    if (depth < LevelCount()) {
      const Level &level = *m_levels[static_cast<size_t>(depth)];
      const plat::IntRect dirty = window.update_bounds();
      // Presents the stored image again; an empty update area is taken to mean the whole window.
      m_windows[static_cast<size_t>(depth)]->present(
          level.pixels.view(),
          dirty.empty() ? plat::IntRect::FromSize(0, 0, level.Width(), level.Height()) : dirty);
    }
    return 0;
  }
  // Run notices m_done after the message in hand returns; until then further input must not
  // replace the choice.
  if (m_done)
    return 0; // input after the choice waits for nothing
  auto screen_point = [&] {
    // Positions are relative to the window that got the message, and the capture can bring ones
    // outside it: (-10, 5) on a window at (300, 200) is (290, 205). Screen points let one hit test
    // serve all levels.
    const plat::IntRect b = window.bounds();
    return TPoint{b.left + plat::PointX(message.lparam), b.top + plat::PointY(message.lparam)};
  };
  // Keys act on the innermost level, whichever level's window the system routed them to.
  switch (message.id) {
  case msg::MouseMove:
    MouseAt(screen_point(), false, false);
    return 0;
  case msg::LButtonDown:
  case msg::RButtonDown:
  case msg::MButtonDown:
  case msg::LButtonDblClk:
  case msg::RButtonDblClk:
  case msg::MButtonDblClk:
    MouseAt(screen_point(), true, false);
    return 0;
  case msg::LButtonUp:
  case msg::RButtonUp:
  case msg::MButtonUp:
    MouseAt(screen_point(), false, true);
    return 0;
  case msg::KeyDown:
  case msg::SysKeyDown:
    KeyDown(static_cast<int>(message.wparam));
    return 0;
  case msg::Char:
  case msg::SysChar:
    CharTyped(static_cast<WideChar>(message.wparam));
    return 0;
  default:
    return 0;
  }
}

bool TDrawnMenuPresenter::HitTest(TPoint screen, int &level, int &index) const {
  // Innermost first, because a sub-menu lies over the edge of its parent. A hit on the frame or
  // padding reports the level with index -1; a miss leaves both outputs untouched.
  for (int l = LevelCount() - 1; l >= 0; --l) {
    const Level &lv = *m_levels[static_cast<size_t>(l)];
    if (!PtInRect(lv.bounds, screen))
      continue;
    level = l;
    index = -1;
    const TPoint client{screen.X - lv.bounds.Left, screen.Y - lv.bounds.Top};
    for (int i = 0; i < static_cast<int>(lv.entries->size()); ++i)
      if (PtInRect(lv.Row(i), client))
        index = i;
    return true;
  }
  return false;
}

void TDrawnMenuPresenter::MouseAt(TPoint screen, bool pressed, bool released) {
  int level = -1, index = -1;
  if (!HitTest(screen, level, index)) {
    if (pressed) {
      Finish({}); // a press outside every level cancels
      return;
    }
    // Outside: the innermost level's highlight goes (outer ones mark the open sub-menus).
    Level &inner = *m_levels.back();
    if (!released && inner.selected >= 0) {
      inner.selected = -1;
      Paint(LevelCount() - 1);
    }
    return;
  }
  if (pressed)
    m_armed = true;
  const Level &at = *m_levels[static_cast<size_t>(level)];
  const bool on_entry = index >= 0 && !(*at.entries)[static_cast<size_t>(index)].Separator;
  if (!on_entry) {
    // Crossing a separator or the frame clears the highlight in the innermost level only; in an
    // outer level that would close the sub-menu the pointer may be heading for.
    if (level == LevelCount() - 1 && at.selected >= 0)
      Select(level, -1, false, false);
    return;
  }
  if (!released) {
    // Moving over an item arms the release as well, so a button can be held down, dragged to an
    // item and let go there.
    m_armed = true;
    Select(level, index, true, false);
    return;
  }
  if (m_armed)
    Activate(level, index, false);
}

void TDrawnMenuPresenter::Select(int level, int index, bool open, bool keyboard) {
  Level &l = *m_levels[static_cast<size_t>(level)];
  // When the same item is selected again its sub-menu stays but deeper ones close: with levels 0,
  // 1 and 2 open, pointing at the open item of level 0 closes level 2.
  const bool same = l.selected == index;
  // An open sub-menu stays while its own item keeps the highlight.
  CloseLevelsAbove(same && index >= 0 ? level + 1 : level);
  if (!same) {
    l.selected = index;
    Paint(level);
  }
  // A level beyond this one means the item's sub-menu is already open, and opening it again would
  // stack a duplicate.
  if (!open || index < 0 || LevelCount() > level + 1)
    return;
  const TMenuEntry &e = (*l.entries)[static_cast<size_t>(index)];
  if (!HasSubmenu(e) || !e.Enabled)
    return;
  Level *sub = OpenLevel(e.Items, EntryRect(level, index), true);
  // Opened by key, the sub-menu starts on its first enabled item so the arrows continue from
  // there; opened by mouse, it starts without a highlight.
  if (sub && keyboard) {
    for (int i = 0; i < static_cast<int>(e.Items.size()); ++i)
      if (Selectable(e.Items[static_cast<size_t>(i)])) {
        sub->selected = i;
        Paint(level + 1);
        break;
      }
  }
}

void TDrawnMenuPresenter::Activate(int level, int index, bool keyboard) {
  const TMenuEntry &e =
      (*m_levels[static_cast<size_t>(level)]->entries)[static_cast<size_t>(index)];
  if (!Selectable(e))
    return;
  // An item with a sub-menu opens it and does not end the menu. Disabled items were turned away
  // above and leave the menu open.
  if (HasSubmenu(e)) {
    Select(level, index, true, keyboard);
    return;
  }
  Finish(e.Item);
}

void TDrawnMenuPresenter::Finish(TWeakRef<TMenuItem> chosen) {
  // Only records the outcome. Run closes the windows after its loop, so they are not destroyed
  // inside their own message callback. An empty choice means cancelled.
  m_chosen = std::move(chosen);
  m_done = true;
}

void TDrawnMenuPresenter::KeyDown(int key) {
  namespace k = plat::key;
  const int inner = LevelCount() - 1;
  if (inner < 0)
    return;
  Level &l = *m_levels.back();
  const int count = static_cast<int>(l.entries->size());
  // The next enabled item from From in steps of Step, going round; -1 when there is none.
  auto next = [&](int from, int step) {
    for (int n = 1; n <= count; ++n) {
      // Adding count before the second remainder keeps the index from going negative: with 4
      // entries, a step of -1 from 0 gives 3. The last round comes back to From, so a lone enabled
      // item finds itself.
      const int i = ((from + step * n) % count + count) % count;
      if (Selectable((*l.entries)[static_cast<size_t>(i)]))
        return i;
    }
    return -1;
  };
  switch (key) {
  case k::Down:
  case k::Up: {
    const int step = key == k::Down ? 1 : -1;
    // With no highlight, Down starts just before the first entry and Up just after the last.
    const int from = l.selected >= 0 ? l.selected : key == k::Down ? -1 : count;
    if (const int i = next(from, step); i >= 0)
      Select(inner, i, false, true);
    break;
  }
  case k::Home:
  case k::End:
    if (const int i = key == k::Home ? next(-1, 1) : next(count, -1); i >= 0)
      Select(inner, i, false, true);
    break;
  case k::Right:
    if (l.selected >= 0 && HasSubmenu((*l.entries)[static_cast<size_t>(l.selected)]))
      Activate(inner, l.selected, true);
    break;
  case k::Left:
    // The parent's item still has its highlight, so the arrows go on from there. In the first
    // level Left does nothing.
    if (inner > 0)
      CloseLevelsAbove(inner - 1);
    break;
  // Backs out one level at a time and cancels the menu from the first.
  case k::Escape:
    if (inner > 0)
      CloseLevelsAbove(inner - 1);
    else
      Finish({});
    break;
  case k::Return:
    if (l.selected >= 0)
      Activate(inner, l.selected, true);
    break;
  default:
    break;
  }
}

void TDrawnMenuPresenter::CharTyped(WideChar c) {
  if (c < 0x20 || m_levels.empty())
    return; // control characters come with keys handled above
  const int inner = LevelCount() - 1;
  Level &l = *m_levels.back();
  std::vector<int> matches;
  for (int i = 0; i < static_cast<int>(l.entries->size()); ++i) {
    const TMenuEntry &e = (*l.entries)[static_cast<size_t>(i)];
    if (!Selectable(e))
      continue;
    if (const WideChar key = GetHotkey(e.Caption); key && SameHotkey(key, c))
      matches.push_back(i);
  }
  if (matches.empty())
    return;
  if (matches.size() == 1) {
    // Highlighted first, so an item with a sub-menu keeps its mark while that sub-menu is open.
    Select(inner, matches.front(), false, true);
    Activate(inner, matches.front(), true);
    return;
  }
  // Several items share the key: the highlight moves to the next of them.
  const auto after = std::upper_bound(matches.begin(), matches.end(), l.selected);
  // The matches are in rising order: with 1, 4 and 6, a highlight on 4 moves to 6, on 6 goes round
  // to 1, and with none (-1) starts at 1. Nothing is activated; Enter does that.
  Select(inner, after == matches.end() ? matches.front() : *after, false, true);
}

// Returns the shared look itself, so a reference kept by a caller shows later changes.
const TMenuLook &MenuLook() { return InstalledLook(); }
void SetMenuLook(const TMenuLook &look) { InstalledLook() = look; }
void ResetMenuLook() { InstalledLook() = TMenuLook(); }
void SetMenuLookSource(TMenuLookSource *source) { LookSource() = source; }
