#pragma once
// What the scene core asks of controls and widgets that later layers build, as interfaces owned
// here. The core finds them with dynamic_cast on the object it holds, never by a class, property
// or method name; an object that implements none is treated as a plain visual object.
//   - IplSizeGrip: an object that answers it is a size grip; a press on it resizes the form
//     instead of reaching the object;
//   - IplTextCaret: a text control says where its caret lies and what font its text is in, so
//     the input method's composition window is placed there and composes in that font;
//   - IplOpenPopup and the list of open popups: a popup joins the list when it opens and leaves
//     it when it closes; CloseAllPopups closes every one, the last opened first;
//   - IkpPopup, IkpTextControl: the operations the core calls on a popup control and a text
//     control;
//   - IkpControlBase, IkpScrollContent, IkpPopupItem, IkpComboListBox: what an object is, where
//     the core only needs to know that.
// UI thread only.

#include "rtl/wide_string.h"
#include "vector/graphics/kp_enums.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>
#include <vector>

class TkpFont;
class TkpObject;

class IplSizeGrip {
public:
  virtual TkpResizeStyle GetResizeStyle() = 0;

protected:
  ~IplSizeGrip() = default;
};

class IplTextCaret {
public:
  // The caret's top-left in the control's local coordinates (a content part's offset included).
  virtual TkpPoint GetImeCaretPoint() = 0;
  // The font of the control's text; null leaves the input method's default font.
  virtual TkpFont *GetImeFont() { return nullptr; }

protected:
  ~IplTextCaret() = default;
};

class IplOpenPopup {
public:
  // Closes the popup; it leaves the list of open popups on the way.
  virtual void ClosePopup() = 0;

protected:
  ~IplOpenPopup() = default;
};

// A popup control (TkpPopup). A visual object whose Popup is one shows it modally on a context
// click, after making it close when something else is clicked.
class IkpPopup {
public:
  virtual void SetStaysOpen(bool value) = 0;
  // Opens the popup and runs until it closes; returns the modal result (0 when it was open and
  // this call closed it).
  virtual int32_t PopupModal() = 0;

protected:
  ~IkpPopup() = default;
};

// A captioned control (TkpTextControl). An action's Caption reaches the control through it.
class IkpTextControl {
public:
  virtual WideString Text() const = 0;
  // Stores the caption and shows it; nothing when it is unchanged.
  virtual void SetText(const WideString &value) = 0;

protected:
  ~IkpTextControl() = default;
};

// The widget base (TkpControlBase). A tooltip panel that is one gets its owner's data-binding
// core, place and fades; a core handed to an object's children reaches widgets only.
class IkpControlBase {
protected:
  ~IkpControlBase() = default;
};

// The content object of a scroll box (TkpScrollContent): it realigns when any child changes
// size, aligned or not, so the box can measure its extent. A content of many children
// (ListingScrollContent) names the ones that meet its visible window, and only those are
// painted: the others' matrices and update rectangles are never computed; it is told when a
// child moves, so its list stays true.
class IkpScrollContent {
public:
  // The indices of the children meeting the visible window, ascending, held by the content
  // until its next call; null when every child is to be looked at.
  virtual const std::vector<int> *ChildrenInView() { return nullptr; }
  // A child's position, scale or angle changed.
  virtual void ChildMoved() {}

protected:
  ~IkpScrollContent() = default;
};

// Object as a scroll content that lists the children in view: one with more than a few
// children (fewer are looked at one by one); null otherwise.
IkpScrollContent *ListingScrollContent(TkpObject *object);

// The control that owns a popup (TkpPopupItem): the children of a popup held by one stream as
// the item's.
class IkpPopupItem {
protected:
  ~IkpPopupItem() = default;
};

// The list box of a combo box's drop-down (TkpComboListBox): its children stream as its
// parent's.
class IkpComboListBox {
protected:
  ~IkpComboListBox() = default;
};

// The list of open popups, in the order they opened. Entries are held weakly: a popup freed
// while open is skipped. Adding one already there moves nothing.
void AddOpenPopup(TkpObject *popup);
void RemoveOpenPopup(TkpObject *popup);
int OpenPopupCount();
// The open popups, first opened first; valid until the list or a popup changes.
std::vector<TkpObject *> OpenPopups();
// ClosePopup on every open popup, from the last opened to the first.
void CloseAllPopups();
// Empties the list (the toolkit's shutdown).
void FreeOpenPopups();
