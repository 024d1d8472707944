#pragma once
// TCustomForm and TForm: a top-level window holding controls. The form owns one window of the
// window layer (made when first needed, from the parameters CreateParams gives), paints itself
// and its controls into one buffer and presents the areas that changed, and routes the
// window's input to its controls: the mouse to the control under the pointer (or the one that
// holds the capture), keys to the active control after the form's own key preview, Tab and the
// dialog keys to navigation unless the control wants them.
//
// Forms are made with CreateForm<F>(Owner), which reads the stream resources registered for F
// and its ancestor forms and then runs OnCreate, or CreateNew<F>(Owner), which reads none.
// ShowModal runs a nested loop that ends when ModalResult becomes non-zero, the form closes,
// the program quits, or the form is freed inside the run. Close runs OnCloseQuery and OnClose
// and then hides, minimises or (deferred to the loop) frees the form. UI thread only.

#include "forms/win_control.h"
#include "platform/window.h"

#include <memory>
#include <vector>

class TCanvas;

using TCloseEvent = TDelegate<void(TObject *Sender, TCloseAction &Action)>;
using TCloseQueryEvent = TDelegate<void(TObject *Sender, bool &CanClose)>;
// An area of a layered form (client pixels) that needs painting.
using TLayeredInvalidateEvent = TDelegate<void(TObject *Sender, const TRect &Rect)>;

// The largest client side of a form's window; larger bounds are clamped to it.
constexpr int kMaxFormExtent = 16384;

// The window's parameters, in one overridable step (TCustomForm::CreateParams).
struct TCreateParams {
  WideString Caption;
  std::string WinClassName;                          // the class the window is found by
  plat::WindowFlags Flags = plat::WindowFlags::None; // borderless, tool window, top-most, ...
  TRect Bounds;                                      // screen pixels of the client area
  plat::NativeWindow WndParent = 0; // the owner window, ours or another program's; 0 for none
  // A popup window is never activated and takes its owner's keys while it shows (drop-downs).
  plat::WindowKind Kind = plat::WindowKind::TopLevel;
};

class TCustomForm : public TWinControl {
  TAMSEL_CLASS(TCustomForm, TWinControl)
public:
  // A form with nothing read from streams; see CreateForm and CreateNew.
  explicit TCustomForm(TComponent *owner);
  ~TCustomForm() override;
  void BeforeDestruction() override;
  void Loaded() override;

  // The creation steps after the constructor: the stream resources (when LoadResources) and
  // OnCreate. CreateForm and CreateNew call it; a second call does nothing.
  void InitForm(bool LoadResources);

  // --- the window ----------------------------------------------------------------------------
  plat::Window *Window() const { return m_window.get(); }
  // Makes the window when there is none and a window system to make it on.
  void HandleNeeded();
  // Makes the window anew with the current parameters, keeping the controls, the bounds, the
  // visibility and the focus.
  void RecreateWnd();
  virtual void CreateParams(TCreateParams &Params);

  // --- settings ------------------------------------------------------------------------------
  const WideString &Caption() const { return m_caption; }
  void SetCaption(const WideString &value);
  TFormBorderStyle BorderStyle() const { return m_border_style; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return m_border_icons; }
  void SetBorderIcons(TBorderIcons value) { m_border_icons = value; }
  TFormStyle FormStyle() const { return m_form_style; }
  void SetFormStyle(TFormStyle value);
  TPosition Position() const { return m_position; }
  void SetPosition(TPosition value) { m_position = value; }
  TDefaultMonitor DefaultMonitor() const { return m_default_monitor; }
  void SetDefaultMonitor(TDefaultMonitor value) { m_default_monitor = value; }
  TWindowState WindowState() const { return m_window_state; }
  void SetWindowState(TWindowState value);
  // Keys reach the form's own key events before the active control.
  bool KeyPreview() const { return m_key_preview; }
  void SetKeyPreview(bool value) { m_key_preview = value; }
  // A constant opacity for the whole window (AlphaBlendValue, 0..255) while AlphaBlend is on;
  // a new value changes the window's opacity without painting.
  bool AlphaBlend() const { return m_alpha_blend; }
  void SetAlphaBlend(bool value);
  uint8_t AlphaBlendValue() const { return m_alpha_blend_value; }
  void SetAlphaBlendValue(uint8_t value);
  // The window shows per-pixel-alpha pixels handed to PresentLayered (a transparent scene);
  // the form's own painting then presents nothing, and the areas marked for painting go to
  // OnLayeredInvalidate instead. Changing it makes the window anew.
  bool Layered() const { return m_layered; }
  void SetLayered(bool value);
  // Shows Pixels (premultiplied) as the layered window's picture, scaled by Alpha and, with
  // AlphaBlend, by AlphaBlendValue. Nothing without a window. The pixels lie with their
  // top-left at Origin in the client area; what they do not cover is fully transparent. The
  // window keeps its place and size. Area is the part of Pixels that changed (in their own
  // pixels); empty sends all of them. A new window, client size, origin or picture size sends
  // the whole client area again.
  void PresentLayered(const plat::PixelsView &pixels, uint8_t alpha, const TRect &area = {},
                      TPoint origin = {});
  // Set by the child that presents a layered form: gets each area marked on the form (its
  // controls' changes, a new window), since the form paints nothing itself.
  TLayeredInvalidateEvent OnLayeredInvalidate;
  // The opacity the window shows with: AlphaBlendValue with AlphaBlend, times the alpha of
  // the last layered picture.
  uint8_t WindowOpacity() const;

  // --- showing, closing ----------------------------------------------------------------------
  void SetVisible(bool value) override;
  // With a window: raises and activates it.
  void BringToFront();
  TModalResult ShowModal();
  TModalResult ModalResult() const { return m_modal_result; }
  void SetModalResult(TModalResult value) { m_modal_result = value; }
  bool Modal() const { return m_modal; }
  void Close();
  // OnCloseQuery's answer (true when unassigned).
  virtual bool CloseQuery();
  // Frees the form from the event loop, after the current message.
  void Release();
  // The form's window has the keyboard focus.
  bool Active() const { return m_active; }

  // --- focus ---------------------------------------------------------------------------------
  TWinControl *ActiveControl() const;
  void SetActiveControl(TWinControl *value);
  // Moves the focus to Control (or clears it for null) with OnExit and OnEnter; false when
  // Control cannot take it.
  bool FocusControl(TWinControl *control);

  // --- painting and input, for the controls --------------------------------------------------
  // Marks a rectangle of the client area for the next paint.
  void InvalidateRect(const TRect &rect);
  // Paints the marked areas now.
  void PaintNow();
  TControl *CaptureControl() const;
  void SetCaptureControl(TControl *control);
  // The control the pointer is over (with the mouse enter and leave notices), null when none.
  TControl *MouseControl() const;
  // Sends MouseLeave to every control the pointer was over (it left the window).
  void MouseLeftWindow();
  // Sets the window's cursor from the control under the pointer (or the screen's cursor).
  void UpdateCursor();
  // The shape last set on the window (through the window layer's pointer shapes).
  TCursorShape WindowCursor() const { return m_window_cursor; }
  // Shows a cursor on the window now (drags and the screen's cursor use it).
  void ApplyCursor(TCursor cursor);
  // While a button is held: the screen point where it went down (a drag measures from there).
  bool PressPoint(TPoint &point) const;

  // The window's message handler.
  virtual int64_t WndProc(const plat::Message &message);
  // A control is leaving the form, being hidden or disabled: the focus, the capture and the
  // pointer leave it and what it holds.
  void ControlLost(TControl *control);
  // The idle update of the actions of the form's controls.
  void UpdateActions();
  void SetBounds(int left, int top, int width, int height) override;
  // The components the form owns that have no parent (timers, menus, ...), then the controls.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;

  // Counts of paint passes, for tests and benchmarks.
  int PaintCount() const { return m_paint_count; }

protected:
  void Paint() override;
  void PaintBackground(TCanvas &canvas) override;
  void ShowingChanged() override;
  void UpdateShowing() override;
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction &Action);
  virtual void Activate();
  virtual void Deactivate();

private:
  friend class TControl;
  friend class TApplication;
  friend class TScreen;
  void CreateWindowHandle();
  void DestroyWindowHandle();
  plat::WindowOptions WindowOptions(plat::WindowSystem &system);
  void ApplyOpacity();
  void ShowWindow();
  void HideWindow();
  bool DialogKeyPressed(uint16_t key, TShiftState shift);
  TControl *ControlAtPoint(TPoint client);
  void WindowMoved(TPoint position);
  void WindowResized(int width, int height);
  void ApplyPosition();
  void PaintWindow();
  bool AcceptsInput() const;
  void HandleMouse(const plat::Message &message);
  void HandleWheel(const plat::Message &message);
  void HandleKey(const plat::Message &message);
  void HandleChar(const plat::Message &message);
  void SetMouseControl(TControl *control);
  void SetActive(bool active);
  void CloseModal();
  void ApplyWindowFlags();
  TRect ClampedWindowBounds() const;

  std::unique_ptr<plat::Window> m_window;
  WideString m_caption;
  TFormBorderStyle m_border_style = bsSizeable;
  TBorderIcons m_border_icons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle m_form_style = fsNormal;
  TPosition m_position = poDesigned;
  TDefaultMonitor m_default_monitor = dmActiveForm;
  TWindowState m_window_state = wsNormal;
  bool m_key_preview = false;
  bool m_alpha_blend = false;
  uint8_t m_alpha_blend_value = 255;
  bool m_layered = false;
  bool m_initialized = false;
  bool m_created = false; // OnCreate ran
  bool m_active = false;
  bool m_modal = false;
  bool m_position_applied = false;
  bool m_show_pending = false; // Visible was read while loading
  bool m_in_init = false;
  bool m_syncing_bounds = false; // the window reported a move or size it made itself
  TModalResult m_modal_result = mrNone;
  int m_modal_level = 0; // the application's modal depth when the form was shown
  TObjectId m_active_control = 0;
  TObjectId m_capture_control = 0;
  TObjectId m_mouse_control = 0;
  TObjectId m_pressed_control = 0; // a press that may become a click
  TPoint m_press_point;
  bool m_press_held = false;
  uint16_t m_swallow_char = 0; // the character of a key used as a dialog key
  TCursorShape m_window_cursor = TCursorShape::Arrow;
  plat::PixelBuffer m_buffer;
  std::unique_ptr<TCanvas> m_canvas;
  int m_paint_count = 0;
  uint8_t m_layered_alpha = 255;
  // The layered picture: the client area, composed from a picture that covers only part of it
  // (empty while the picture handed over is the client area itself), and what was sent last.
  plat::PixelBuffer m_layered_picture;
  TRect m_layered_place;          // where the last picture lay, client pixels
  plat::IntSize m_layered_client; // the client size it was sent for
  bool m_layered_stale = true;    // a new window: the next picture is sent whole
};

class TForm : public TCustomForm {
  TAMSEL_CLASS(TForm, TCustomForm)
public:
  using TCustomForm::TCustomForm;
};

// A form of class F owned by Owner, built from the stream resources registered for F and its
// ancestors (oldest first), then OnCreate.
template <class F> F *CreateForm(TComponent *owner) {
  auto *form = new F(owner);
  form->InitForm(true);
  return form;
}
// A form of class F with no stream resources, then OnCreate.
template <class F> F *CreateNew(TComponent *owner) {
  auto *form = new F(owner);
  form->InitForm(false);
  return form;
}
// CreateForm for a class known by its table; null when it is not a form class.
TCustomForm *CreateFormOfClass(const TClassInfo &cls, TComponent *owner);

// The window layer's pointer shape for a cursor shape.
plat::PointerShape ToPointerShape(TCursorShape shape);
