#pragma once
// What the scene window asks of controls that later layers build, as interfaces owned here:
//   - IplSizeGrip: an object that answers it (dynamic_cast) is a size grip; a press on it resizes
//     the form instead of reaching the object;
//   - IplTextCaret: a text control says where its caret lies and what font its text is in, so
//     the input method's composition window is placed there and composes in that font;
//   - IplOpenPopup and the list of open popups: a popup joins the list when it opens and leaves
//     it when it closes; CloseAllPopups closes every one, the last opened first.
// UI thread only.

#include "vector/graphics/kp_enums.h"
#include "vector/graphics/kp_types.h"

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

// The list of open popups, in the order they opened. Entries are held weakly: a popup freed
// while open is skipped. Adding one already there moves nothing.
void AddOpenPopup(TkpObject *popup);
void RemoveOpenPopup(TkpObject *popup);
int OpenPopupCount();
// ClosePopup on every open popup, from the last opened to the first.
void CloseAllPopups();
// Empties the list (the toolkit's shutdown).
void FreeOpenPopups();
