#pragma once
// TControl: a visible element of a form. It has bounds in its parent's client pixels, an
// alignment inside the parent with size constraints, visibility and an enabled state, a cursor,
// a hint, a pop-up menu, and the entry points through which its form hands it mouse input,
// painting, hints and drags. Controls are regions painted into their form's one window; a
// control never owns a native window of its own.
//
// Setters store only changed values; coordinates and sizes are clamped to kMinCoord..kMaxCoord
// (sizes to 0..kMaxCoord) before they reach layout. A control's references to menus, the
// capture and drags are weak, so freeing any of them (or the control) inside a handler leaves
// nothing dangling. UI thread only.

#include "forms/cursors.h"
#include "forms/forms_types.h"
#include "rtl/component.h"
#include "rtl/event.h"
#include "rtl/wide_string.h"

class TWinControl;
class TCustomForm;
class TCanvas;
class TPopupMenu;
class TSizeConstraints;
class TBasicAction;
class TControlActionLink;
class TControl;

using TMouseEvent =
    TDelegate<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TDelegate<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent = TDelegate<void(TObject *Sender, TShiftState Shift, int WheelDelta,
                                        TPoint MousePos, bool &Handled)>;
using TDragOverEvent =
    TDelegate<void(TObject *Sender, TObject *Source, int X, int Y, TDragState State, bool &Accept)>;
using TDragDropEvent = TDelegate<void(TObject *Sender, TObject *Source, int X, int Y)>;
using TEndDragEvent = TDelegate<void(TObject *Sender, TObject *Target, int X, int Y)>;
using TContextPopupEvent = TDelegate<void(TObject *Sender, TPoint MousePos, bool &Handled)>;

// What the application asks a control before it shows a hint, and what the control answers.
struct THintInfo {
  TControl *HintControl = nullptr;
  TPoint CursorPos;    // the pointer, in the control's client pixels
  TRect CursorRect;    // client pixels: the hint stays while the pointer is inside, and is
                       // asked for again when it leaves (the control's client area by default)
  WideString HintStr;  // the text to show; empty shows nothing
  TPoint HintPos;      // screen position of the hint window
  int HideTimeout = 0; // milliseconds the hint stays up
};

// The text before "|" of a hint, and the text after it (the whole hint when there is no "|").
WideString GetShortHint(const WideString &hint);
WideString GetLongHint(const WideString &hint);

class TControl : public TComponent {
  TAMSEL_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent *owner);
  ~TControl() override;
  void BeforeDestruction() override;
  void Loaded() override;

  // --- the tree ------------------------------------------------------------------------------
  TWinControl *Parent() const { return m_parent; }
  // Moves the control into Value's children (on top), or out of its parent for null. A
  // control cannot become its own ancestor (refused).
  virtual void SetParent(TWinControl *value);
  bool HasParent() const override { return true; }
  TComponent *GetParentComponent() const override;
  void SetParentComponent(TComponent *value) override;
  // Drawn last and hit first among its siblings / drawn first and hit last.
  void BringToFront();
  void SendToBack();

  // --- geometry: the parent's client pixels (screen pixels for a form) -----------------------
  int Left() const { return m_left; }
  int Top() const { return m_top; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void SetLeft(int value) { SetBounds(value, m_top, m_width, m_height); }
  void SetTop(int value) { SetBounds(m_left, value, m_width, m_height); }
  void SetWidth(int value) { SetBounds(m_left, m_top, value, m_height); }
  void SetHeight(int value) { SetBounds(m_left, m_top, m_width, value); }
  // Clamps, applies the size constraints, stores, repaints what changed and realigns.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(m_left, m_top, m_width, m_height); }
  void SetBoundsRect(const TRect &r) {
    SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
  virtual TRect ClientRect() const { return {0, 0, m_width, m_height}; }
  int ClientWidth() const { return ClientRect().Right; }
  int ClientHeight() const { return ClientRect().Bottom; }
  void SetClientWidth(int value) { SetWidth(m_width - ClientWidth() + value); }
  void SetClientHeight(int value) { SetHeight(m_height - ClientHeight() + value); }
  // The screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;
  // The client area's position inside its form's client area (0, 0 for the form itself).
  TPoint FormOffset() const;

  TAlign Align() const { return m_align; }
  void SetAlign(TAlign value);
  TSizeConstraints *Constraints() const { return m_constraints.get(); }
  void SetConstraints(TSizeConstraints *value);

  // --- state ---------------------------------------------------------------------------------
  bool Visible() const { return m_visible; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return m_enabled; }
  virtual void SetEnabled(bool value);
  // Visible here and in every parent up to a form that is shown.
  bool Showing() const { return m_showing; }
  TControlStyle ControlStyle() const { return m_control_style; }
  void SetControlStyle(TControlStyle value) { m_control_style = value; }

  TCursor Cursor() const { return m_cursor; }
  void SetCursor(TCursor value);
  const WideString &Hint() const { return m_hint; }
  void SetHint(const WideString &value) { m_hint = value; }
  // With ParentShowHint (the default) a control shows hints when its parent does.
  bool ShowHint() const;
  void SetShowHint(bool value);
  bool ParentShowHint() const { return m_parent_show_hint; }
  void SetParentShowHint(bool value) { m_parent_show_hint = value; }
  TPopupMenu *PopupMenu() const;
  void SetPopupMenu(TPopupMenu *value);

  TBasicAction *Action() const;
  void SetAction(TBasicAction *value);
  TControlActionLink *ActionLink() const { return m_action_link; }
  // The idle update of the linked action.
  virtual void InitiateAction();

  // --- painting ------------------------------------------------------------------------------
  // Marks the control's area for the next paint of its form.
  virtual void Invalidate();
  // Marks a part of it (client pixels), clipped to what of the control can be seen.
  void InvalidateRect(const TRect &rect);
  // Paints what is marked on the control's form now.
  void Update();
  void Repaint();
  // During Paint, the canvas the control paints on; null otherwise.
  TCanvas *PaintCanvas() const { return m_canvas; }
  // Paints, into Target, what lies behind this control: its parent's background and painting
  // and the siblings before it (with their children), for a control that is transparent.
  // Rect is in this control's client pixels and maps to Target's top-left pixel.
  void PaintParentBackground(TCanvas &target, const TRect &rect);

  // --- input, called by the form -------------------------------------------------------------
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Click();
  virtual void DblClick();
  // MousePos in screen pixels; true when handled (the wheel then goes no further up).
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Before a hint shows: the control may change Info's text and cursor rectangle, or answer
  // false to show nothing.
  virtual bool HintShow(THintInfo &Info);
  // A context menu asked for at MousePos (client pixels): OnContextPopup, then the pop-up
  // menu of this control or the nearest parent with one.
  virtual void DoContextPopup(TPoint MousePos, bool &Handled);
  // The form's dialog keys (Enter, Esc, ...) offered to every control; true when consumed.
  virtual bool DialogKey(uint16_t Key, TShiftState Shift);
  bool MouseCapture() const;
  void SetMouseCapture(bool value);
  bool MouseInControl() const { return m_mouse_in; }

  // --- drag and drop between controls --------------------------------------------------------
  TDragMode DragMode() const { return m_drag_mode; }
  void SetDragMode(TDragMode value) { m_drag_mode = value; }
  TCursor DragCursor() const { return m_drag_cursor; }
  void SetDragCursor(TCursor value) { m_drag_cursor = value; }
  // Starts a drag of this control now, or once the pointer has moved Threshold pixels with the
  // button down (-1: the application's drag threshold).
  void BeginDrag(bool Immediate, int Threshold = -1);
  bool Dragging() const;
  // Ends this control's drag: dropped on the control under the pointer when Drop and it
  // accepts, else cancelled.
  void EndDrag(bool Drop);
  // Accept starts true when OnDragOver is assigned, false otherwise.
  virtual void DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept);
  virtual void DragDrop(TObject *Source, int X, int Y);
  // Target is null when the drag was cancelled or dropped on nothing.
  virtual void DoEndDrag(TObject *Target, int X, int Y);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
  TContextPopupEvent OnContextPopup;

protected:
  // Draws the control on PaintCanvas(); nothing here.
  virtual void Paint() {}
  // Fills what Paint does not cover; nothing here (windowed controls fill their colour).
  virtual void PaintBackground(TCanvas &) {}
  // After the size changed: OnResize.
  virtual void Resize();
  // The effective visibility changed (Showing).
  virtual void ShowingChanged() {}
  virtual void EnabledChanged() {}
  virtual void ActionChange(TObject *Sender, bool CheckDefaults);
  // The form that shows this control (the control itself for a form); null when none.
  TCustomForm *Form() const;
  // Asks the parent to lay out its aligned children again.
  void RequestAlign();
  // Recomputes Showing here and below, telling each control whose value changed.
  virtual void UpdateShowing();

private:
  friend class TWinControl;
  friend class TCustomForm;
  friend class TControlActionLink;
  friend bool PaintControlTree(TControl &control, TCanvas &canvas, const TControl *stop);

  void ConstraintsChanged(TObject *sender);
  void DoActionChange(TObject *sender);
  void InvalidateFormRect(const TRect &form_rect);
  TRect VisibleFormRect() const;

  TWinControl *m_parent = nullptr;
  int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  TAlign m_align = alNone;
  TOwned<TSizeConstraints> m_constraints;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_showing = false;
  bool m_parent_show_hint = true;
  bool m_show_hint = false;
  bool m_mouse_in = false;
  TControlStyle m_control_style{csCaptureMouse, csClickEvents, csDoubleClicks};
  TCursor m_cursor = crDefault;
  TCursor m_drag_cursor = crDrag;
  TDragMode m_drag_mode = dmManual;
  WideString m_hint;
  TObjectId m_popup_menu = 0;
  TControlActionLink *m_action_link = nullptr;
  TCanvas *m_canvas = nullptr;
};

// The form a control is shown on (the control itself when it is a form); null when none.
TCustomForm *GetParentForm(const TControl *control);

// Paints Control and its visible children, in z-order, on Canvas, whose origin is Control's
// client origin. With Stop, painting ends where Stop would be painted (Stop and what lies
// above it are left out); true when Stop was reached.
bool PaintControlTree(TControl &control, TCanvas &canvas, const TControl *stop = nullptr);
