/*
 * Implements a one-line text editor drawn as solid text in a 3D scene. Keys, mouse, menu and
 * clipboard change the text through range replacements, while SetCaretPosition clamps the caret,
 * scrolls and repaints. Measuring, hit testing and painting all start from m_first_visible, a
 * 1-based index, whereas caret positions count the characters before the caret. SetText marks the
 * box modified, and Enter or loss of focus then raises OnChange through Change. Event handlers and
 * inherited calls may destroy the box, so code that continues after them holds a weak reference
 * and checks it.
 */
#include "scene3d/dv_text_box3d.h"

#include "forms/application.h"
#include "forms/menus.h"
#include "platform/window.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_font.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t kBackKey = 8, kEnterKey = 13, kEndKey = 35, kHomeKey = 36, kLeftKey = 37,
                   kRightKey = 39, kInsertKey = 45, kDeleteKey = 46;
// Used by the constructor and again as the published defaults, so the two stay equal.
constexpr float kWidth = 10, kHeight = 2;
// Path units per unit of the drawing space.
constexpr float kTextScale = 10;
// Measuring lays one line out in a box this wide, so nothing wraps.
constexpr float kMeasureWidth = 65535;
// The curve tolerance of the laid-out text (the shape's Flatness is not used here).
constexpr float kTextFlatness = 0.25f;
// The most characters one frame lays out: more never fit a box on a screen, and a huge text
// then costs no more than this.
constexpr int kMaxVisible = 2048;

// May return null, which the callers check before use.
plat::WindowSystem *ClipboardSystem() {
  return Application ? Application->WindowSystem() : plat::active_window_system();
}

bool ExactlyCtrl(TShiftState shift) {
  return shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt);
}
bool ExactlyShift(TShiftState shift) {
  return shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
}

int Length(const WideString &text) { return static_cast<int>(text.size()); }

// Copy(Text, First, Count) with a 1-based First, clamped into the text.
WideString Copy(const WideString &text, int first, int count) {
  const TextRange r = ClampTextRange(first - 1, std::max(count, 0), Length(text));
  return text.substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.Length));
}

// The right edge of the text laid out on one line in Bounds, in units.
float MeasuredRight(TkpCanvas *canvas, const WideString &text, const TkpRect &bounds) {
  if (!canvas)
    return 0;
  TkpRect r;
  canvas->CalcTextRect(r, bounds, text, false, plTextAlignNear, plTextAlignCenter);
  return r.Right / kTextScale;
}

} // namespace

TdvTextBox3D::TdvTextBox3D(TComponent *owner) : TdvShape3D(owner), m_font(MakeOwned<TdvFont>()) {
  m_font->OnChange = TNotifyEvent::Bind<&TdvTextBox3D::FontChanged>(this);
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetAutoCapture(true);
  SetCanFocused(true);
  SetCursor(crIBeam);
  m_menu = new TPopupMenu(this);
  const auto add = [this](const char16_t *caption, TNotifyEvent click) {
    auto *item = new TMenuItem(m_menu);
    item->SetCaption(caption);
    item->OnClick = click;
    m_menu->Items()->Add(item);
  };
  // The order matters: UpdateMenuItems enables the items by index, from 0 for Cut to 4 for Select
  // All.
  add(u"Cut", TNotifyEvent::Bind<&TdvTextBox3D::MenuCut>(this));
  add(u"Copy", TNotifyEvent::Bind<&TdvTextBox3D::MenuCopy>(this));
  add(u"Paste", TNotifyEvent::Bind<&TdvTextBox3D::MenuPaste>(this));
  add(u"Delete", TNotifyEvent::Bind<&TdvTextBox3D::MenuDelete>(this));
  add(u"Select All", TNotifyEvent::Bind<&TdvTextBox3D::MenuSelectAll>(this));
}

void TdvTextBox3D::BeforeDestruction() {
  // ContextMenu tests this pointer, so it must not be left pointing at a menu that is about to be
  // freed.
  m_menu = nullptr; // freed with the box's components
  Super::BeforeDestruction();
}

// --- properties ----------------------------------------------------------------------------------

void TdvTextBox3D::SetText(const WideString &value) {
  if (StoreChanged(m_text, value))
    m_modified = true;
}

void TdvTextBox3D::SetFont(const TdvFont *value) { m_font->Assign(value); }

std::string TdvTextBox3D::Background() const { return dvColorToStr(m_background); }
void TdvTextBox3D::SetBackground(const std::string &value) {
  // The parsed colour is stored, so the getter returns its canonical text, not necessarily the
  // spelling that was set.
  StoreRepaint(m_background, dvStrToColor(value));
}
std::string TdvTextBox3D::Selection() const { return dvColorToStr(m_selection); }
void TdvTextBox3D::SetSelection(const std::string &value) {
  StoreRepaint(m_selection, dvStrToColor(value));
}

// --- caret and selection -------------------------------------------------------------------------

void TdvTextBox3D::SetCaretPosition(int value) {
  m_caret.CaretPosition = std::clamp(value, 0, Length(m_text));
  ScrollToCaret();
  if (m_caret.SelLength() == 0)
    m_caret.SelCaretEnd = value;
  Repaint();
}

void TdvTextBox3D::SetSelStart(int value) {
  if (value == m_caret.SelCaretEnd)
    return;
  // The selection goes first, because SetCaretPosition moves SelCaretEnd only when nothing is
  // selected.
  SetSelLength(0);
  m_caret.SelCaretEnd = value;
  SetCaretPosition(value);
  Repaint();
}

void TdvTextBox3D::SetSelLength(int value) {
  // SelDelta is the stored value, so a call that matches SelLength alone must still write it.
  if (value == m_caret.SelLength() && value == m_caret.SelDelta)
    return;
  m_caret.SelDelta = value;
  Repaint();
}

WideString TdvTextBox3D::SelText() const {
  const TextRange r = ClampTextRange(SelStart(), SelLength(), Length(m_text));
  return m_text.substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.Length));
}

// --- editing -------------------------------------------------------------------------------------

void TdvTextBox3D::InsertText(const WideString &text) {
  if (m_read_only)
    return;
  const TextRange r = ClampTextRange(SelStart(), SelLength(), Length(m_text));
  SetText(ReplaceTextRange(m_text, r, text));
  // Must follow SetText, since the caret is clamped to the length of the current text.
  SetCaretPosition(r.Start + Length(text));
  SetSelLength(0);
}

void TdvTextBox3D::ClearSelection() {
  if (m_read_only)
    return;
  const TextRange r = ClampTextRange(SelStart(), SelLength(), Length(m_text));
  // The shortened text is prepared before the caret moves, because the range depends on the
  // selection. The start of the range is a valid caret position in both the old and the new text.
  const WideString rest = ReplaceTextRange(m_text, r, {});
  SetCaretPosition(r.Start);
  SetText(rest);
  SetSelLength(0);
}

void TdvTextBox3D::CopyToClipboard() {
  const WideString selected = SelText();
  // A password is not put on the clipboard, and an empty selection does not overwrite what is
  // there.
  if (selected.empty() || m_password)
    return;
  if (plat::WindowSystem *system = ClipboardSystem())
    system->set_clipboard_text(selected);
}

// Copying and clearing apply their own conditions: a read-only box copies but keeps its text, and
// a password box deletes without copying.
void TdvTextBox3D::CutToClipboard() {
  CopyToClipboard();
  ClearSelection();
}

void TdvTextBox3D::PasteFromClipboard() { Paste(false); }

// The clipboard answers through a callback, possibly after the box is gone, hence the weak
// reference. InsertText checks the read-only flag again when the answer arrives. The typed flag,
// set by the key shortcuts, decides whether OnTyping follows the insertion.
void TdvTextBox3D::Paste(bool typed) {
  if (m_read_only)
    return;
  plat::WindowSystem *system = ClipboardSystem();
  if (!system)
    return;
  system->request_clipboard_text(
      [self = TWeakRef<TdvTextBox3D>(this), typed](std::optional<WideString> text) {
        TdvTextBox3D *box = self.Get();
        if (!box)
          return;
        Guarded(
            [&] {
              // No text on the clipboard reads as an empty one, which still deletes the
              // selection; a NUL ends the text as the clipboard's text blocks always did.
              WideString clean = text ? std::move(*text) : WideString();
              if (const size_t nul = clean.find(u'\0'); nul != WideString::npos)
                clean.resize(nul);
              const TWeakRef<TdvTextBox3D> held(box);
              box->InsertText(clean);
              if (typed && held)
                box->Typed();
            },
            box);
      });
}

void TdvTextBox3D::SelectAll() {
  SetCaretPosition(Length(m_text));
  SetSelStart(0);
  SetSelLength(Length(m_text));
  Repaint();
}

// Leaves m_modified set; EnterFocus clears it. Enter and a later loss of focus can therefore both
// raise OnChange for the same edit.
void TdvTextBox3D::Change() {
  if (m_modified && OnChange.Assigned())
    OnChange(this);
}

void TdvTextBox3D::Typed() {
  if (OnTyping.Assigned())
    OnTyping(this);
}

// --- measuring -----------------------------------------------------------------------------------

float TdvTextBox3D::TextWidth(const WideString &text) const {
  const TdvTextCanvas measure(*m_font);
  return MeasuredRight(measure.Get(), m_password ? WideString(u"a") : text,
                       {0, 0, kMeasureWidth, Height() * kTextScale});
}

// The width from the first visible character through character index, both 1-based: with 3 first
// visible, index 5 measures three characters.
float TdvTextBox3D::WidthTo(int index) const {
  return TextWidth(Copy(m_text, m_first_visible, index - m_first_visible + 1));
}

// Gives the X just after character index, relative to the scrolled text. For a password with 3
// first visible and a step of 0.5, index 5 gives 0.5 * (5 - 3 + 1) = 1.5.
float TdvTextBox3D::GetCharX(int index) const {
  if (index <= 0)
    return 0;
  if (m_password)
    return PasswordCharWidth() * (std::min(index, Length(m_text)) - m_first_visible + 1);
  if (index > Length(m_text))
    return 0;
  const TdvTextCanvas measure(*m_font);
  return MeasuredRight(measure.Get(), Copy(m_text, m_first_visible, index - m_first_visible + 1),
                       {0, 0, Width() * kTextScale, Height() * kTextScale});
}

int TdvTextBox3D::PosAtX(float x) const {
  if (m_password) {
    // The number of characters scrolled off to the left, which is also the caret position at X =
    // 0.
    const int a = m_first_visible - 1;
    if (m_text.empty())
      return a;
    const float w = PasswordCharWidth();
    // The inverse of GetCharX: with 2 characters scrolled off and a step of 0.5, X = 1.6 gives 2 +
    // 3 = 5. A zero step would divide by zero, so it falls back to the left edge.
    const double at = w > 0 ? a + std::trunc(x / w) : a;
    // Clamped while still a double, because converting a huge or non-finite value to int is
    // undefined.
    return static_cast<int>(
        std::clamp(std::isfinite(at) ? at : 0.0, 0.0, static_cast<double>(Length(m_text))));
  }
  return CaretIndexAtX(x, m_first_visible, Length(m_text),
                       [this](int index) { return WidthTo(index); });
}

// The inner test asks whether the text from a candidate first character up to the caret is wider
// than the box: with first 4 and caret 9, it measures six characters.
void TdvTextBox3D::ScrollToCaret() {
  const int caret = m_caret.CaretPosition;
  m_first_visible = ScrollFirstVisible(m_first_visible, caret, Length(m_text), [&](int first) {
    return TextRunWiderThan(first, caret - first + 1, Width(), [&](int from, int count) {
      return TextWidth(Copy(m_text, from, count));
    });
  });
  Repaint();
}

// A binary search on the length, which relies on a longer run being no narrower than a shorter
// one. Even at kMaxVisible it takes about a dozen measurements, all on one canvas.
int TdvTextBox3D::VisibleLength() const {
  const int rest = std::max(0, Length(m_text) - m_first_visible + 1);
  int low = 0, high = std::min(rest, kMaxVisible);
  const TdvTextCanvas measure(*m_font);
  const TkpRect bounds{0, 0, kMeasureWidth, Height() * kTextScale};
  // The longest run from the first visible character that fits the width.
  while (low < high) {
    // Rounded up so that the range shrinks when low becomes mid: for 4 and 5 it tries 5, whereas
    // rounding down would try 4 forever.
    const int mid = low + (high - low + 1) / 2;
    if (MeasuredRight(measure.Get(), Copy(m_text, m_first_visible, mid), bounds) <= Width())
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

// --- keys ----------------------------------------------------------------------------------------

void TdvTextBox3D::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  // The inherited handler and the OnChange and OnTyping events can destroy the box; each such call
  // is followed by a check before members are touched again.
  const TWeakRef<TdvTextBox3D> self(this);
  Super::KeyDown(key, key_char, shift);
  if (!self)
    return;
  const int old = m_caret.CaretPosition;
  switch (key) {
  case kBackKey:
  case kDeleteKey:
    if (m_read_only)
      break;
    // With a selection, Backspace and Delete do the same thing: remove it, or cut it to the
    // clipboard when Shift alone is held.
    if (SelLength() > 0) {
      if (ExactlyShift(shift))
        CutToClipboard();
      else
        ClearSelection();
    } else {
      WideString text = m_text;
      if (!text.empty()) {
        if (key == kDeleteKey) {
          text = ReplaceTextRange(text, {old, 1}, {});
        } else {
          // Backspace removes the character before the caret: at caret 3 that is the one with
          // 0-based index 2. Delete removes the one at index 3.
          text = ReplaceTextRange(text, ClampTextRange(old - 1, 1, Length(text)), {});
          SetCaretPosition(old - 1);
        }
      }
      SetText(text);
      Typed();
      if (!self)
        return;
    }
    break;
  case kEnterKey:
    Change();
    if (!self)
      return;
    break;
  case kEndKey:
    SetCaretPosition(Length(m_text));
    break;
  case kHomeKey:
    SetCaretPosition(0);
    break;
  case kLeftKey:
    SetCaretPosition(shift.Contains(ssCtrl) ? TextWordLeft(m_text, old) : old - 1);
    break;
  case kRightKey:
    SetCaretPosition(shift.Contains(ssCtrl) ? TextWordRight(m_text, old) : old + 1);
    break;
  case kInsertKey:
    if (ExactlyCtrl(shift))
      CopyToClipboard();
    else if (ExactlyShift(shift))
      Paste(true);
    break;
  default:
    break;
  }
  if (ExactlyCtrl(shift)) {
    // A handled letter is set to 0; otherwise the insertion below would also type it into the
    // text.
    switch (key_char) {
    case u'C':
    case u'c':
      CopyToClipboard();
      key_char = 0;
      break;
    case u'V':
    case u'v':
      Paste(true);
      key_char = 0;
      break;
    case u'X':
    case u'x':
      CutToClipboard();
      key_char = 0;
      break;
    case u'Z':
    case u'z':
      key_char = 0; // no undo
      break;
    default:
      break;
    }
  }
  // Done after the switch so that old and new caret positions are both known; Shift decides how
  // the selection follows the move.
  if (key == kEndKey || key == kHomeKey || key == kLeftKey || key == kRightKey) {
    m_caret.FollowCaret(old, m_caret.CaretPosition, shift.Contains(ssShift));
    Repaint();
  }
  // Codes below 32 are control characters, such as those of Enter and Backspace, and are not text.
  if (key_char >= 32 && !m_read_only) {
    InsertText(WideString(1, key_char));
    Typed();
    if (!self)
      return;
  }
  // Setting the caret to its own value is not idle: it clamps it to the edited text, scrolls it
  // into view and, with no selection, brings SelCaretEnd to it.
  SetCaretPosition(m_caret.CaretPosition);
}

// --- focus, menu, mouse --------------------------------------------------------------------------

void TdvTextBox3D::EnterFocus() {
  const TWeakRef<TdvTextBox3D> self(this);
  Super::EnterFocus();
  if (!self)
    return;
  SetCaretPosition(Length(m_text));
  // Cleared on entry, so a loss of focus without any change of text since then does not raise
  // OnChange.
  m_modified = false;
}

void TdvTextBox3D::KillFocus() {
  const TWeakRef<TdvTextBox3D> self(this);
  Super::KillFocus();
  if (self)
    Change();
}

void TdvTextBox3D::UpdateMenuItems() {
  const bool selected = !SelText().empty();
  plat::WindowSystem *system = ClipboardSystem();
  const bool can_paste = system && system->clipboard_has_text() && !m_read_only;
  // In the order of the menu items. Select All is off when the selection already equals the text,
  // which includes an empty box.
  const bool enabled[] = {selected && !m_read_only, selected, can_paste, selected && !m_read_only,
                          SelText() != m_text};
  for (int i = 0; i < 5 && i < m_menu->Items()->Count(); ++i)
    m_menu->Items()->Items(i)->SetEnabled(enabled[i]);
}

void TdvTextBox3D::ContextMenu(const TdvPoint &screen_point) {
  const TWeakRef<TdvTextBox3D> self(this);
  Super::ContextMenu(screen_point);
  if (!self || !m_menu)
    return;
  UpdateMenuItems();
  m_menu->SetPopupComponent(this);
  const auto rounded = [](float v) {
    // Clamped to a range that fits an int before the conversion; a NaN or infinite coordinate
    // becomes 0.
    return std::isfinite(v) ? static_cast<int>(std::nearbyint(std::clamp(v, -1e9f, 1e9f))) : 0;
  };
  m_menu->Popup(rounded(screen_point.X), rounded(screen_point.Y));
}

void TdvTextBox3D::ShapeMouseDown(TMouseButton button, TShiftState, float x, float) {
  if (button != mbLeft)
    return;
  // Marks a drag in progress, so that the moves which follow extend a selection until the button
  // is released.
  m_pressing = true;
  SetCaretPosition(PosAtX(x));
  SetSelLength(0);
}

void TdvTextBox3D::ShapeMouseMove(TShiftState, float x, float) {
  if (!m_pressing)
    return;
  const int old = m_caret.CaretPosition;
  // Beyond the right edge one more character is requested, so the caret can leave the visible run
  // and the text scrolls on during a drag.
  SetCaretPosition(PosAtX(x) + (x > Width() ? 1 : 0));
  // Passes true where KeyDown passes the Shift state, so dragging selects like Shift with an arrow
  // key.
  m_caret.FollowCaret(old, m_caret.CaretPosition, true);
}

void TdvTextBox3D::ShapeMouseUp(TMouseButton, TShiftState, float, float) { m_pressing = false; }

// --- painting ------------------------------------------------------------------------------------

void TdvTextBox3D::Paint() {
  TdvCanvas *canvas = Canvas();
  if (!canvas)
    return;
  const float w = Width(), h = Height(), d = Depth(), opacity = GetAbsoluteOpacity();
  const float font_units = m_font->Size() / kTextScale;
  canvas->Font()->Assign(m_font.get());
  m_laid_out = 0;
  if (m_password) {
    const float s = font_units * 0.4f, step = PasswordCharWidth();
    float x = 0;
    // The squares that start inside the box: a huge password costs no more than fits.
    for (size_t i = 0; i < m_text.size() && x <= w; ++i, x += step) {
      canvas->FillRect({x, h / 2 - s / 2, x + s, h / 2 + s / 2}, d, opacity);
      // With a zero or NaN step x would not advance usefully, and the loop would run through the
      // whole password; one square is enough.
      if (!(step > 0))
        break;
    }
  } else if (!m_text.empty()) {
    const int count = VisibleLength();
    const TdvTextCanvas layout_canvas(*m_font);
    const TkpRect layout{0, 0, w * kTextScale, h * kTextScale};
    TLocal<TkpPathData> path;
    if (count > 0 && layout_canvas.Get() &&
        layout_canvas.Get()->TextToPath(&path, layout, Copy(m_text, m_first_visible, count), false,
                                        plTextAlignNear, plTextAlignCenter)) {
      m_laid_out = count;
      TkpPoint size;
      const TkpPolygon polygon = path.MakePolygon(kTextFlatness, size);
      // An outline without extent in either direction has nothing to fill.
      if (size.X > 0 && size.Y > 0)
        canvas->FillPolygon({w / 2, h / 2, 0}, {w, h, d}, layout, polygon, opacity, true, true,
                            true);
    }
  }
  if (m_show_background) {
    canvas->Material()->SetDiffuseColor(m_background);
    canvas->FillCube({w / 2, h / 2, 0}, {w, h, 0.01f}, opacity);
  }
  if (!IsFocused())
    return;
  canvas->Material()->SetDiffuseColor(m_selection);
  if (SelLength() > 0) {
    // With font size 12, font_units is 1.2: the selection is about 1.33 high, the caret 1.2 high
    // and 0.12 wide. Both are 0.002 deeper than the text, so their faces do not coincide with its
    // faces.
    const float a = font_units / 1.8f;
    canvas->FillRect(
        {GetCharX(SelStart()), h / 2 - a, GetCharX(SelStart() + SelLength()), h / 2 + a},
        d + 0.002f, opacity);
  } else {
    const float b = font_units / 2, x = GetCharX(CaretPosition());
    canvas->FillRect({x, h / 2 - b, x + m_font->Size() / 100, h / 2 + b}, d + 0.002f, opacity);
  }
}

// The defaults for CanFocused and Cursor repeat what the constructor sets, so a change in one
// place needs the same change in the other.
TAMSEL_PUBLISH(TdvTextBox3D, b) {
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(kWidth);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(kHeight);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(crIBeam);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Bool("Password", &Self::Password, &Self::SetPassword).Default(false);
  b.Bool("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false);
  b.String("Background", &Self::Background, &Self::SetBackground).Default("#B0505050");
  b.String("Selection", &Self::Selection, &Self::SetSelection).Default("#802A8ADF");
  b.Bool("ShowBackground", &Self::ShowBackground, &Self::SetShowBackground).Default(true);
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnTyping", &Self::OnTyping);
}
