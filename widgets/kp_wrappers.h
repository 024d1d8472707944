#pragma once
// The control wrappers: controls of the 2D toolkit and widget bases under the widget library's
// names, each with a fixed style and a few settings of its own. TkeXWindowControl frames the
// launcher's dialogs, TkeEdit edits a folder's caption; TkeStringListBox makes one row per
// string, each row a list item holding a caption widget.
//
// Style tweaks run after the inherited style application: a list's "background" rectangle loses
// its fill; an edit's or memo's "background" rectangle takes Background and Frame (any change of
// either shows at once); a size grip's style root takes ImageAlign. A missing part, or one that
// is no rectangle, leaves the style as it was.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "vector/controls/kp_list_box.h"
#include "vector/controls/kp_memo.h"
#include "vector/controls/kp_text_box.h"
#include "vector/controls/kp_window.h"
#include "widgets/kp_image.h"
#include "widgets/kp_shape.h"
#include "widgets/kp_text.h"

#include <cstdint>

class TkpBrush;
class TkpFont;
class TkpPen;
class TkpWideStringList;
class TkpWideStrings;

TAMSEL_ENUM(TkeLineType, plLineLT2RB, plLineLB2RT, plLineHorz, plLineVert);

// An invisible object that takes mouse input; with IsPreview it shows its area in previewColor.
class TkeHotSpot : public TkpVisualObject {
  TAMSEL_CLASS(TkeHotSpot, TkpVisualObject)
public:
  explicit TkeHotSpot(TComponent *owner);

  TkpColor previewColor() const { return m_preview_color; }
  void SetpreviewColor(TkpColor value) { StoreRepaint(m_preview_color, value); }
  bool IsPreview() const { return m_is_preview; }
  void SetIsPreview(bool value) { m_is_preview = value; }

  void Paint() override;

private:
  TkpColor m_preview_color = 0x78FF0000u;
  bool m_is_preview = false;
};

class TkeSizeGrip : public TkpSizeGrip {
  TAMSEL_CLASS(TkeSizeGrip, TkpSizeGrip)
public:
  explicit TkeSizeGrip(TComponent *owner);

  TkpAlign ImageAlign() const { return m_image_align; }
  void SetImageAlign(TkpAlign value);

  // The style's root gets ImageAlign and the 11 x 11 bounds of the grip's picture.
  void ApplyStyle() override;

private:
  void AlignImage();

  TkpAlign m_image_align = vaCenter;
};

class TkeXWindowControl : public TkpHudWindow {
  TAMSEL_CLASS(TkeXWindowControl, TkpHudWindow)
public:
  explicit TkeXWindowControl(TComponent *owner);
};

class TkeListBox : public TkpListBox {
  TAMSEL_CLASS(TkeListBox, TkpListBox)
public:
  explicit TkeListBox(TComponent *owner);

  // The style's "background" rectangle is left unfilled: the list is transparent.
  void ApplyStyle() override;
};

class TkeStringListBox : public TkeListBox {
  TAMSEL_CLASS(TkeStringListBox, TkeListBox)
public:
  explicit TkeStringListBox(TComponent *owner);
  ~TkeStringListBox() override;

  TkpWideStrings *Items() const;
  // Copies the given strings.
  void SetItems(const TkpWideStrings *value);
  // Fill #80FFFFFF; the rows' caption font.
  TkpFont *ItemFont() const { return m_item_font.get(); }
  void SetItemFont(const TkpFont *value);
  // Fill #FFFFFFFF; the rows' caption font under the pointer.
  TkpFont *ItemHotFont() const { return m_item_hot_font.get(); }
  void SetItemHotFont(const TkpFont *value);
  TkpTextAlign TextAlign() const { return m_text_align; }
  void SetTextAlign(TkpTextAlign value);

  // Frees the rows and makes one per string: a list item holding a caption widget. Nothing while
  // an update is open (the update's end makes them), while loading or freeing. The current index
  // stays.
  void RebuildItems();
  // How often the rows were made.
  int RebuildCount() const { return m_rebuild_count; }

  void ApplyStyle() override;
  // The last update's end makes the rows asked for during it, once.
  void EndUpdate() override;
  void Loaded() override;

private:
  void ItemsChanged(TObject *);
  void RowTextMouseDown(TObject *sender, TMouseButton button, TShiftState shift, float x, float y);
  void AskRebuild();

  TkpWideStringList *m_items = nullptr; // owned
  TOwned<TkpFont> m_item_font;
  TOwned<TkpFont> m_item_hot_font;
  TkpTextAlign m_text_align = plTextAlignNear;
  int m_rebuild_count = 0;
  bool m_rebuilding = false;
  bool m_rebuild_pending = false;
};

class TkeEdit : public TkpCustomTextBox {
  TAMSEL_CLASS(TkeEdit, TkpCustomTextBox)
public:
  explicit TkeEdit(TComponent *owner);
  ~TkeEdit() override;

  // Solid #FFFFFFFF; the background rectangle's fill. The setter copies.
  TkpBrush *Background() const { return m_background.get(); }
  void SetBackground(const TkpBrush *value);
  // Solid #FFC1C1C1, size 1; the background rectangle's outline. The setter copies.
  TkpPen *Frame() const { return m_frame.get(); }
  void SetFrame(const TkpPen *value);
  // Stored only.
  bool AutoSave() const { return m_auto_save; }
  void SetAutoSave(bool value) { m_auto_save = value; }

  void ApplyStyle() override;
  void DoChangeTracking() override;
  void KillFocus() override;

  // After every change-tracking notification and after the focus left.
  TNotifyEvent OnAutoSave;

private:
  void LookChanged(TObject *);

  TOwned<TkpBrush> m_background;
  TOwned<TkpPen> m_frame;
  bool m_auto_save = false;
};

class TkeMemo : public TkpMemo {
  TAMSEL_CLASS(TkeMemo, TkpMemo)
public:
  explicit TkeMemo(TComponent *owner);
  ~TkeMemo() override;

  // As the edit's.
  TkpBrush *Background() const { return m_background.get(); }
  void SetBackground(const TkpBrush *value);
  TkpPen *Frame() const { return m_frame.get(); }
  void SetFrame(const TkpPen *value);
  // Stored only.
  bool AutoSaveMemo() const { return m_auto_save_memo; }
  void SetAutoSaveMemo(bool value) { m_auto_save_memo = value; }

  void ApplyStyle() override;
  void DoChangeTracking() override;
  void KillFocus() override;

  // After every change-tracking notification and after the focus left.
  TNotifyEvent OnSaveMemo;

private:
  void LookChanged(TObject *);

  TOwned<TkpBrush> m_background;
  TOwned<TkpPen> m_frame;
  bool m_auto_save_memo = false;
};

class TkeCloseBox : public TkeImage {
  TAMSEL_CLASS(TkeCloseBox, TkeImage)
public:
  explicit TkeCloseBox(TComponent *owner);
};

// One line of Pen across the paint rectangle; the horizontal and vertical ones lie along its top
// and left edges, drawn twice as thick and clipped, so that Pen.Size pixels show inside.
class TkeLine : public TkeShape {
  TAMSEL_CLASS(TkeLine, TkeShape)
public:
  using TkeShape::TkeShape;

  TkeLineType LineType() const { return m_line_type; }
  void SetLineType(TkeLineType value) { StoreReshape(m_line_type, value); }

protected:
  void PaintControl() override;

private:
  TkeLineType m_line_type = plLineLT2RB;
};

// The ellipse in the paint rectangle, filled with Fill and outlined with Pen.
class TkeCircle : public TkeShape {
  TAMSEL_CLASS(TkeCircle, TkeShape)
public:
  using TkeShape::TkeShape;

protected:
  void PaintControl() override;
};

// A caption widget that keeps an HTML text for streams; it draws only its Text.
class TkeHTMLPanel : public TkeText {
  TAMSEL_CLASS(TkeHTMLPanel, TkeText)
public:
  explicit TkeHTMLPanel(TComponent *owner);

  const WideString &Html() const { return m_html; }
  void SetHtml(const WideString &value) { m_html = value; }

private:
  WideString m_html;
};
