// TkpMemo: keys, mouse, focus, the clipboard and the context menu.

#include "vector/controls/kp_memo.h"

#include "forms/application.h"
#include "forms/menus.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_geometry.h"

#include <cmath>
#include <optional>

namespace {

// The clipboard of a program without a window system (tests, headless runs).
WideString &ClipboardInMemory() {
  // A function-local static, so every memo in a program without a window system shares this one
  // text.
  static WideString text;
  return text;
}

// Once there is an Application its window system decides, even if it has none. The active one is
// asked for only while Application is null.
plat::WindowSystem *ClipboardSystem() {
  return Application ? Application->WindowSystem() : plat::active_window_system();
}

void PutOnClipboard(const WideString &text) {
  if (plat::WindowSystem *system = ClipboardSystem())
    system->set_clipboard_text(text);
  else
    ClipboardInMemory() = text;
}

WideString ClipboardText() {
  // A clipboard that yields no text reads as an empty string, which PasteFromClipboard takes as
  // nothing to paste.
  if (plat::WindowSystem *system = ClipboardSystem())
    return system->clipboard_text().value_or(WideString());
  return ClipboardInMemory();
}

bool ClipboardHasText() {
  if (plat::WindowSystem *system = ClipboardSystem())
    return system->clipboard_has_text();
  return !ClipboardInMemory().empty();
}

bool IsNavigationKey(uint16_t key) {
  namespace k = plat::key;
  return key == k::Prior || key == k::Next || key == k::End || key == k::Home || key == k::Left ||
         key == k::Up || key == k::Right || key == k::Down;
}

} // namespace

// --- clipboard -----------------------------------------------------------------------------------

void TkpMemo::CopyToClipboard() {
  // An empty selection leaves the clipboard's former text in place instead of overwriting it with
  // nothing.
  const WideString text = SelText();
  if (!text.empty())
    Guarded([&] { PutOnClipboard(text); }, this);
}

void TkpMemo::CutToClipboard() {
  // The copy has to come first, since ClearSelection takes away the text that SelText reads.
  CopyToClipboard();
  ClearSelection();
}

void TkpMemo::PasteFromClipboard() {
  if (m_read_only)
    return;
  const WideString text = GuardedOr(
      WideString(), [] { return ClipboardText(); }, this);
  if (text.empty())
    return;
  // The edits below may end with the memo destroyed, so members are touched again only after the
  // weak reference is checked.
  const TWeakRef<TkpMemo> self(this);
  if (m_selected && SelLength() > 0) {
    // Taken before the deletion, which changes the selection. The same place then receives the
    // pasted text, and the paired option ties that insertion to the deletion on the undo stack.
    const TCaretPosition begin = SelectionBegin();
    DeleteFrom(begin, SelLength(), doMoveCaret | doCanUndo);
    if (self.Get())
      InsertAfter(begin, text, ioMoveCaret | ioCanUndo | ioUnDoPairedWithPriv);
  } else {
    InsertAfter(m_caret, text, ioMoveCaret | ioCanUndo);
  }
  if (self.Get())
    Change();
}

// --- keys ----------------------------------------------------------------------------------------

void TkpMemo::ReplaceSelectionWith(const WideString &text) {
  const TWeakRef<TkpMemo> self(this);
  // Noted before DeleteFrom changes the selection. Only an insertion that follows a deletion may
  // carry the paired option; a plain typed character must not be tied to whatever edit came before
  // it.
  const bool replaced = m_selected && SelLength() > 0;
  if (replaced)
    DeleteFrom(SelectionBegin(), SelLength(), doMoveCaret | doCanUndo);
  if (!self.Get())
    return;
  InsertAfter(m_caret, text,
              ioMoveCaret | ioCanUndo |
                  (replaced ? TInsertOptions{ioUnDoPairedWithPriv} : TInsertOptions{0}));
  if (self.Get())
    SetSelLength(0);
}

void TkpMemo::MoveCaretVertical(int delta) {
  const int count = GetLineCount();
  if (count == 0)
    return;
  // The column is taken from the caret's present place on each call and is not remembered. Moving
  // from a long line through a short one therefore continues from the short line's end.
  const float x = ContentPoint(m_caret).X;
  const int line =
      static_cast<int>(std::clamp<int64_t>(int64_t{m_caret.Line} + delta, 0, count - 1));
  m_caret = {line, PosAtX(line, x, INFINITY)};
}

void TkpMemo::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  namespace k = plat::key;
  // The inherited handler, and the edits further down, may destroy the memo. Each is followed by a
  // check of this reference before members are used.
  const TWeakRef<TkpMemo> self(this);
  TkpScrollBox::KeyDown(key, key_char, shift);
  if (!self.Get())
    return;
  Guarded(
      [&] {
        // The caret before the key acts. It becomes the selection's anchor if this key turns out
        // to be a Shift movement.
        const TCaretPosition noted = m_caret;
        const uint16_t pressed = key;
        const bool ctrl = shift.Contains(ssCtrl);
        // Enter edits only a memo that may be edited: a read-only one keeps its text.
        if (key == k::Return && !m_read_only) {
          ReplaceSelectionWith(u"\r\n");
          // Cleared so that the switch below does not see the key again; the original value stays
          // in pressed.
          key = 0;
        }
        if (!self.Get())
          return;
        switch (key) {
        case k::Back:
        case k::Delete:
          if (m_read_only)
            break;
          // A selection is removed as a whole by either key, and Shift turns the removal into a
          // cut. Single characters are deleted only when nothing is selected.
          if (m_selected && SelLength() > 0) {
            if (shift.Contains(ssShift))
              CutToClipboard();
            else
              ClearSelection();
          } else if (key == k::Delete) {
            DeleteFrom(m_caret, 1, doMoveCaret | doCanUndo);
          } else if (PosToTextPos(m_caret) > 0) {
            // MovePosition steps back over a CR LF pair as one. In "a", CR, LF, "b" with the caret
            // before "b", index 3 goes to 1, and the deletion starts at the CR.
            DeleteFrom(MovePosition(m_caret, -1), 1, doMoveCaret | doCanUndo);
          }
          break;
        case k::Prior:
        case k::Next: {
          // A view less than half a line high rounds to 0, and the page keys then leave the caret
          // where it is.
          const int page = static_cast<int>(Round(VisibleLineCount()));
          MoveCaretVertical(key == k::Prior ? -page : page);
          break;
        }
        case k::End:
          ctrl ? GoToTextEnd() : GotoLineEnd();
          break;
        case k::Home:
          ctrl ? GoToTextBegin() : GoToLineBegin();
          break;
        case k::Left:
          // The movement cases only assign m_caret. Selection, scrolling and the caret object are
          // brought up to date after the switch.
          m_caret = ctrl ? WordStartPosition(m_caret) : MovePosition(m_caret, -1);
          break;
        case k::Right:
          m_caret = ctrl ? NextWordPosition(m_caret) : MovePosition(m_caret, 1);
          break;
        case k::Up:
        case k::Down:
          MoveCaretVertical(key == k::Up ? -1 : 1);
          break;
        case k::Insert:
          // Ctrl is tested first, so Ctrl+Shift+Insert copies.
          if (ctrl)
            CopyToClipboard();
          else if (shift.Contains(ssShift))
            PasteFromClipboard();
          break;
        default:
          break;
        }
        if (!self.Get())
          return;
        // The shortcuts need Ctrl alone: Ctrl+Shift+A types the letter.
        if (key_char != 0 && shift == TShiftState{ssCtrl}) {
          switch (key_char) {
          case u'A':
          case u'a':
            SelectAll();
            // A handled shortcut clears the character, otherwise the typing step below would
            // insert the letter.
            key_char = 0;
            break;
          case u'C':
          case u'c':
            CopyToClipboard();
            key_char = 0;
            break;
          case u'V':
          case u'v':
            PasteFromClipboard();
            key_char = 0;
            break;
          case u'X':
          case u'x':
            CutToClipboard();
            key_char = 0;
            break;
          case u'Z':
          case u'z':
            key_char = 0; // undo is reached from the menu and scripts only
            break;
          default:
            break;
          }
        }
        if (!self.Get())
          return;
        // Control characters below 32, Tab among them, are not typed; 13 is the exception and
        // becomes a CR LF pair.
        if ((key_char >= 32 || key_char == 13) && !m_read_only) {
          ReplaceSelectionWith(key_char == 13 ? WideString(u"\r\n") : WideString(1, key_char));
          key_char = 0;
        }
        if (!self.Get())
          return;
        // With Shift, the first movement anchors the selection at the old caret and later ones
        // move only its other end. From position 2, Shift+Right twice keeps the anchor at 2 while
        // the moving end goes to 3 and 4. Without Shift the selection is dropped.
        if (IsNavigationKey(pressed)) {
          if (shift.Contains(ssShift)) {
            if (!m_selected) {
              m_anchor = noted;
              m_selected = true;
            }
            m_moving_end = m_caret;
            Repaint();
          } else if (m_selected) {
            m_selected = false;
            Repaint();
          }
        }
        UpdateCaret(true);
      },
      this);
}

// --- mouse ---------------------------------------------------------------------------------------

void TkpMemo::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpMemo> self(this);
  TkpScrollBox::MouseDown(button, shift, x, y);
  // Presses outside the viewport, such as on a scroll bar, must not move the caret or start a
  // selection.
  if (!self.Get() || button != mbLeft || !plPtInRect({x, y}, ViewportRect()))
    return;
  if (shift.Contains(ssDouble)) {
    // Drag selection is switched off, since a mouse move before the button is released would
    // replace the selected word.
    m_mouse_selecting = false;
    SelectWord();
    return;
  }
  m_mouse_selecting = true;
  SetCaretPosition(PointToPosition({x, y}));
  // Both ends are read back from m_caret, which SetCaretPosition has clamped. The selection starts
  // out empty, and MouseUp drops it if no drag has widened it.
  m_anchor = m_moving_end = m_caret;
  m_selected = true;
  Repaint();
}

void TkpMemo::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpMemo> self(this);
  TkpScrollBox::MouseMove(shift, x, y, dx, dy);
  if (!self.Get())
    return;
  m_last_mouse = {x, y};
  if (m_mouse_selecting)
    SelectToMouse();
}

void TkpMemo::SelectToMouse() {
  const TkpRect view = ViewportRect();
  // A drag beyond the view selects up to the view's nearest edge. The inner max keeps the upper
  // bound from falling below the lower one, which std::clamp does not allow.
  const TkpPoint point{std::clamp(m_last_mouse.X, view.Left, std::max(view.Left, view.Right)),
                       std::clamp(m_last_mouse.Y, view.Top, std::max(view.Top, view.Bottom))};
  SetCaretPosition(PointToPosition(point));
  ExtendSelection(m_caret);
  Repaint();
}

void TkpMemo::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpMemo> self(this);
  TkpScrollBox::MouseUp(button, shift, x, y);
  if (!self.Get())
    return;
  m_mouse_selecting = false;
  // A click without a drag leaves an empty selection behind; clearing the flag makes HasSelection
  // false again.
  if (m_selected && SelLength() == 0) {
    m_selected = false;
    Repaint();
  }
}

void TkpMemo::MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) {
  const TWeakRef<TkpMemo> self(this);
  TkpScrollBox::MouseWheel(shift, wheel_delta, handled);
  if (!self.Get() || handled)
    return;
  // The box scrolls by itself; this is for a wheel it left alone.
  if (TkpScrollBar *bar = VScrollBar(); bar && bar->Visible()) {
    // A positive delta scrolls up: 120 lowers Value by 4, so 100 becomes 96.
    bar->SetValue(bar->Value() - static_cast<float>(wheel_delta) / 30);
    handled = true;
  }
}

// --- context menu --------------------------------------------------------------------------------

void TkpMemo::CreatePopupMenu() {
  if (!m_menu)
    m_menu = new TPopupMenu(this);
  TMenuItem *root = m_menu->Items();
  // The menu object is made once but its items are rebuilt on each call; without the clearing a
  // second call would double them.
  root->Clear();
  const TWeakRef<TkpMemo> self(this);
  auto add = [&](const char *caption, void (TkpMemo::*action)()) {
    auto *item = new TMenuItem(m_menu);
    item->SetCaption(W(caption));
    // The hint repeats the caption because UpdatePopupMenuItems recognises the items by their
    // hints. Separators pass no action and match none of its names.
    item->SetHint(W(caption));
    if (action)
      item->OnClick = TNotifyEvent::FromFunction([self, action](TObject *) {
        if (TkpMemo *memo = self.Get())
          (memo->*action)();
      });
    root->Add(item);
  };
  add("Undo", &TkpMemo::UnDo);
  add("-", nullptr);
  add("Cut", &TkpMemo::CutToClipboard);
  add("Copy", &TkpMemo::CopyToClipboard);
  add("Paste", &TkpMemo::PasteFromClipboard);
  add("Delete", &TkpMemo::ClearSelection);
  add("-", nullptr);
  add("Select All", &TkpMemo::SelectAll);
}

void TkpMemo::UpdatePopupMenuItems() {
  if (!m_menu)
    return;
  const WideString selected = SelText();
  TMenuItem *root = m_menu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem *item = root->Items(i);
    // Lower case and without its hotkey mark, the hint is the item's key, so a caption can change
    // while the hint stays. An item with another hint keeps its enabled state. Select All is
    // disabled once the selection equals the whole text, which includes an empty memo.
    const std::string hint = LowerCase(WideToUtf8(StripHotkey(item->Hint())));
    if (hint == "undo")
      item->SetEnabled(!m_undo->IsEmpty() && !m_read_only);
    else if (hint == "cut" || hint == "delete")
      item->SetEnabled(!selected.empty() && !m_read_only);
    else if (hint == "copy")
      item->SetEnabled(!selected.empty());
    else if (hint == "paste")
      item->SetEnabled(!m_read_only && ClipboardHasText());
    else if (hint == "select all")
      item->SetEnabled(selected != Text());
  }
}

void TkpMemo::ContextMenu(const TkpPoint &screen_point) {
  const TWeakRef<TkpMemo> self(this);
  TkpScrollBox::ContextMenu(screen_point);
  // A menu of the object's own (PopupMenu) has been shown instead.
  if (!self.Get() || PopupMenu() || HasState(csDesigning) || !m_menu)
    return;
  // Refreshed just before showing, since selection, undo stack and clipboard may have changed
  // since the last time.
  UpdatePopupMenuItems();
  // Converting an infinite or NaN coordinate to int below would be undefined.
  if (!std::isfinite(screen_point.X) || !std::isfinite(screen_point.Y))
    return;
  m_menu->SetPopupComponent(this);
  m_menu->Popup(static_cast<int>(Round(screen_point.X)), static_cast<int>(Round(screen_point.Y)));
}

// --- focus ---------------------------------------------------------------------------------------

void TkpMemo::EnterFocus() {
  const TWeakRef<TkpMemo> self(this);
  TkpScrollBox::EnterFocus();
  if (!self.Get())
    return;
  m_modified = false;
  UpdateCaret(false);
  ShowCaretProc();
  IplScene *scene = Scene();
  // When the scene reports that it took up text input for this memo, the caret goes to the end and
  // AutoSelect is not applied. Otherwise the caret starts at the beginning and AutoSelect may
  // select everything.
  if (scene && scene->TextInputFocused(this)) {
    if (!self.Get())
      return;
    GoToTextEnd();
  } else {
    if (!self.Get())
      return;
    m_caret = {};
    if (m_auto_select)
      SelectAll();
  }
  // The caret has moved since the first update, so its object is placed again.
  UpdateCaret(false);
}

void TkpMemo::KillFocus() {
  const TWeakRef<TkpMemo> self(this);
  if (IplScene *scene = Scene())
    scene->TextInputUnfocused(this);
  if (!self.Get())
    return;
  TkpScrollBox::KillFocus();
  if (!self.Get())
    return;
  HideCaret();
  Repaint();
  // Change comes last, as nothing here touches the memo after it.
  Change();
}
