#pragma once
// TkpVisualObject: the base of every visible object of a 2D scene (shapes, texts, pictures,
// controls, widgets, layouts). On the object tree it adds:
//   - geometry: Position, Scale, RotateAngle about RotateCenter, a size, the local and absolute
//     matrices and the conversions between local and scene coordinates (kp_visual_geometry.cpp);
//   - painting: the update rectangle, repaint requests, the painting of children with their
//     clipping, effects and frames, painting into another canvas (kp_visual_paint.cpp);
//   - input: hit testing, mouse, wheel, keys, focus, drag and drop, the context menu
//     (kp_visual_input.cpp); the text caret and the tooltip panel (kp_visual_caret.cpp);
//   - script handler names ("OnClick_" ...), the data-binding core, child lookup by FindTag
//     (kp_visual_script.cpp);
//   - the alignment layout of its children (kp_visual_align.cpp).
//
// Retained drawing: a setter never draws. It stores a changed value, marks the caches that
// depend on it stale (absolute matrix, absolute opacity, absolute enabled state, update
// rectangle, effect bitmaps) and asks the scene to repaint its area; the scene paints later.
// Cached values are recomputed when next read. Without a scene an object only stores.
//
// Coordinates: local ones are the object's own, (0, 0) to (Width, Height); absolute ones are
// the scene's. A matrix that cannot be inverted (a scale of 0) maps every scene point to the
// local origin, and such an object is never hit.

#include "forms/cursors.h"
#include "forms/forms_types.h"
#include "rtl/enum_info.h"
#include "rtl/event.h"
#include "rtl/variant.h"
#include "rtl/wide_string.h"
#include "vector/core/kp_object.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_types.h"

#include <concepts>
#include <memory>
#include <string>
#include <vector>

class TkpBitmap;
class TkpBounds;
class TkpCaret;
class TkpPosition;
class TkpSizeConstraints;
class TkpVisualObject;
class TPopupMenu;
class XPen;

// How a parent lays a child out (kp_visual_align.cpp).
TAMSEL_ENUM(TkpAlign, vaNone, vaTopLeft, vaTopRight, vaBottomLeft, vaBottomRight, vaTop, vaLeft,
            vaRight, vaBottom, vaMostTop, vaMostBottom, vaMostLeft, vaMostRight, vaClient,
            vaContents, vaCenter, vaVertCenter, vaHorzCenter, vaHorizontal, vaVertical, vaScale,
            vaFit, vaFitLeft, vaFitRight);
// Whether a press that moves starts a drag of the object by itself.
TAMSEL_ENUM(TkpDragMode, plDragManual, plDragAutomatic);

// What a drag carries to an object's drag operations: its source, dropped paths (wide texts of
// any length) and free data.
struct TkpDragObject {
  TObject *Source = nullptr;
  std::vector<WideString> Files;
  Variant Data;
};

using TkpMouseEvent =
    TDelegate<void(TObject *Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TkpMouseMoveEvent =
    TDelegate<void(TObject *Sender, TShiftState Shift, float X, float Y, float Dx, float Dy)>;
using TkpMouseWheelEvent = TDelegate<void(TObject *Sender, TShiftState Shift, int32_t WheelDelta,
                                          TkpPoint &MousePos, bool &Handled)>;
using TkpKeyEvent =
    TDelegate<void(TObject *Sender, uint16_t &Key, char16_t &KeyChar, TShiftState Shift)>;
using TkpDragEnterEvent =
    TDelegate<void(TObject *Sender, const TkpDragObject &Data, const TkpPoint &Point)>;
using TkpDragDropEvent = TkpDragEnterEvent;
using TkpDragOverEvent = TDelegate<void(TObject *Sender, const TkpDragObject &Data,
                                        const TkpPoint &Point, bool &Accept)>;
using TkpCanFocusedEvent = TDelegate<void(TObject *Sender, bool &ACanFocused)>;
using TOnPaintEvent = TDelegate<void(TObject *Sender, TkpCanvas *Canvas, const TkpRect &ARect)>;

// The script routines an object's events may name, in their order. Names beginning with "!"
// are commands for the bound data-binding core (or the host's owner window).
TAMSEL_SCOPED_ENUM(TkpHandler, OnClick_, OnDblClick_, OnMouseDown_, OnMouseMove_, OnMouseUp_,
                   OnMouseWheel_, OnMouseWheelUp_, OnMouseWheelDown_, OnMouseEnter_, OnMouseLeave_,
                   OnKeyDown_, OnKeyUp_, OnPopupMenu_, OnDragEnter_, OnDragOver_, OnDragDrop_,
                   OnDragLeave_, OnDragEnd_, OnEnterFocusChildren_, OnEnterFocus_, OnKillFocus_,
                   OnChange_, OnFinish_);
inline constexpr int kpHandlerCount = 23;

// While set, focus changes start no "IsFocused" triggers anywhere (scripts set it).
extern bool GlobalDisableFocusEffect;

class TkpVisualObject : public TkpObject {
  TAMSEL_CLASS(TkpVisualObject, TkpObject)
public:
  explicit TkpVisualObject(TComponent *owner);
  ~TkpVisualObject() override;
  // Unbinds the core, then the tree's teardown: leaving the parent repaints its area, leaving
  // the scene kills the focus (its handlers run).
  void BeforeDestruction() override;
  void Loaded() override;

  // --- tree ----------------------------------------------------------------------------------
  // The tree's move, then the matrix recomputed under the new parent.
  void SetParent(TkpObject *value) override;
  // Leaving the scene kills the focus first.
  void SetNewScene(IplScene *scene) override;
  void DeleteChildren() override;
  void ClearChildren() override;
  // The visual parent, null when the parent is not a visual object (while painting into another
  // canvas, the parent given to PaintTo).
  TkpVisualObject *VisualParent() const;
  // Locked on the object and every visual descendant.
  void Lock();
  void SetDesignHideAll(bool value);
  // Appends the tab-order entries (with Recursive, each followed by its own entries).
  void GetTabOrderList(std::vector<TkpVisualObject *> &list, bool recursive) const;
  int TabOrderCount() const { return m_tab_list ? static_cast<int>(m_tab_list->size()) : 0; }
  // Moves a child within the tab-order list to Index (clamped); the control base's TabOrder.
  void MoveTabOrder(TkpVisualObject *child, int index);
  // The TabOrder value a stream gave (kept for the control base), -1 when unset.
  int16_t TabOrder() const { return m_tab_order; }
  void SetTabOrderField(int16_t value) { m_tab_order = value; }

  // --- geometry (kp_visual_geometry.cpp) -----------------------------------------------------
  TkpPosition *Position() const { return m_position.get(); }
  void SetPosition(const TkpPosition *value);
  // Scale, RotateCenter, Constraints, Margins and Padding are made on first use: most objects
  // keep their defaults, and reading them through these getters makes them.
  TkpPosition *Scale() const { return &MadeScale(); }
  void SetScale(const TkpPosition *value);
  TkpPosition *RotateCenter() const { return &MadeRotateCenter(); }
  void SetRotateCenter(const TkpPosition *value);
  float RotateAngle() const { return m_rotate_angle; }
  void SetRotateAngle(float value);
  float Left() const;
  void SetLeft(float value);
  float Top() const;
  void SetTop(float value);
  float Width() const { return m_width; }
  virtual void SetWidth(float value);
  float Height() const { return m_height; }
  virtual void SetHeight(float value);
  virtual void SetBounds(float x, float y, float width, float height);
  // Width, Height and the laid-out size, with no notification, layout or repaint.
  void SetSizeWithoutChange(float width, float height);
  TkpSizeConstraints *Constraints() const { return &MadeConstraints(); }
  void SetConstraints(const TkpSizeConstraints *value);
  virtual void ConstraintsChanged();
  // Applies the size constraints to a size.
  void ApplyConstraints(float &width, float &height) const;

  virtual TkpRect GetAbsoluteRect();
  virtual TkpMatrix GetAbsoluteMatrix();
  // The inverse; the identity for a matrix that cannot be inverted.
  TkpMatrix InvertAbsoluteMatrix();
  // The absolute matrix cannot be inverted (a scale of 0): the object has no inside.
  bool AbsoluteMatrixSingular();
  // Between the object and its children; the identity here.
  virtual TkpMatrix GetChildrenMatrix() { return TkpMatrix{}; }
  virtual TkpPoint GetAbsoluteScale();
  virtual TkpRect GetLocalRect();
  virtual TkpRect GetBoundsRect();
  virtual TkpRect GetParentedRect();
  virtual TkpRect GetClipRect();
  TkpRect BoundsRect() { return GetBoundsRect(); }
  virtual void SetBoundsRect(const TkpRect &rect);
  float AbsoluteWidth();
  float AbsoluteHeight();
  virtual TkpPoint AbsoluteToLocal(const TkpPoint &point);
  virtual TkpPoint LocalToAbsolute(const TkpPoint &point);
  virtual TkpVector AbsoluteToLocalVector(const TkpVector &vector);
  virtual TkpVector LocalToAbsoluteVector(const TkpVector &vector);
  // Marks the absolute matrices stale here and below.
  virtual void RecalcAbsolute();
  // Asks every absolute matrix here and below, so the caches are fresh.
  void UpdateAbsoluteMatrices();
  // Builds the local matrix from Position, Scale, RotateAngle and RotateCenter, repainting the
  // old and the new area.
  virtual void MatrixChanged();

  // --- opacity, visibility, enabled state ----------------------------------------------------
  float Opacity() const { return m_opacity; }
  // Clamped to 0..1 (NaN gives 0).
  void SetOpacity(float value);
  virtual float GetAbsoluteOpacity();
  virtual void RecalcOpacity();
  bool Visible() const { return m_visible; }
  virtual void SetVisible(bool value);
  bool IsVisible() const { return m_visible; }
  // The field alone: no repaint, no layout (a background hides its style copy while it paints).
  void SetVisibleQuietly(bool value) { m_visible = value; }
  // The object and every visual ancestor are Visible.
  virtual bool CheckParentVisible();
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  virtual bool GetAbsoluteEnabled();
  virtual void EnabledChange() {}
  bool HidesAnimations() const override { return !m_visible; }

  // --- update nesting ------------------------------------------------------------------------
  // Raise and lower the update count here and on every visual child; at 0 the object realigns.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const { return m_update_count; }

  // --- painting (kp_visual_paint.cpp) --------------------------------------------------------
  // The temporary canvas while painting into another canvas, else the scene's; null without.
  TkpCanvas *Canvas() const;
  virtual void BeforePaint() {}
  // Whether painting this object as a root sets every surface pixel that Area touches to an
  // opaque colour whatever was there, so the scene need not clear Area first. False unless a
  // class knows it for sure.
  virtual bool PaintsOpaquely(const TkpRect &) { return false; }
  virtual void Paint() {}
  virtual void AfterPaint() {}
  virtual void PaintChildren();
  virtual TkpRect GetUpdateRect();
  virtual void RecalcUpdateRect();
  // The absolute rectangle united (unless ClipChildren) with that of every visible child.
  TkpRect GetFullRect();
  virtual TkpRect GetEffectsRect();
  void Repaint() override;
  // A local rectangle to redraw.
  void InvalidateRect(const TkpRect &rect);
  // Marks the effect bitmaps of the object and its visual ancestors for rebuilding.
  void UpdateEffects();
  void ApplyEffect();
  // Paints the object and its children into Canvas, fitted to Rect, as if Parent were its
  // parent; everything is put back afterwards, also when painting fails.
  void PaintTo(TkpCanvas *canvas, const TkpRect &rect, TkpVisualObject *parent = nullptr);
  // PaintTo with the object's own Opacity replaced for the call, without a repaint, and Rect
  // taken in the canvas's current coordinates (the visual brush of vector/graphics paints
  // through it).
  void PaintToWithOpacity(TkpCanvas *canvas, const TkpRect &rect, float opacity);
  // A new bitmap of the object's size (rounded) with the object painted into it. Null when no
  // bitmap of that size can be made (or the object has no scene).
  TOwned<TkpBitmap> MakeScreenshot();
  // The object painted at Scale into a bitmap of its size times Scale (rounded); Scale 1 is
  // MakeScreenshot.
  TOwned<TkpBitmap> MakeScreenshotByScale(float scale);
  void SetTempCanvas(TkpCanvas *canvas);
  void SetInPaintTo(bool value);
  // The effects stale mark of the object itself; the painting pipeline clears it.
  bool EffectsStale() const { return m_effects_stale; }
  void MarkEffectsStale() { m_effects_stale = true; }
  bool HasEffect() const { return m_has_effect; }
  // Keeps the has-effect mark after an effect child was added, removed or switched.
  void RecalcHasEffect();
  bool HasDisablePaintEffect() const;
  bool HasAfterPaintEffect() const;
  TkpVisualObject *FindClipParentChild() const;
  // Set only by the widget library's scroll box: the object never draws effects.
  bool EffectsDisabled() const { return m_effects_disabled; }
  void SetEffectsDisabled(bool value) { m_effects_disabled = value; }
  int32_t TextContrast() const { return m_text_contrast; }
  virtual void SetTextContrast(int32_t value);

  // --- hit testing, input, focus, drag (kp_visual_input.cpp) ---------------------------------
  // Strictly inside the local rectangle; never for a matrix that cannot be inverted.
  virtual bool PointInObject(float x, float y);
  // The top-most object at a scene point in this branch, null when none.
  virtual TkpVisualObject *ObjectByPoint(float x, float y);
  // The drop target for Data under a scene point.
  TkpVisualObject *FindTarget(const TkpPoint &point, const TkpDragObject &data);
  virtual void MouseDown(TMouseButton button, TShiftState shift, float x, float y);
  virtual void MouseMove(TShiftState shift, float x, float y, float dx, float dy);
  virtual void MouseUp(TMouseButton button, TShiftState shift, float x, float y);
  virtual void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Click();
  virtual void DblClick();
  virtual void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift);
  virtual void KeyUp(uint16_t &key, char16_t &key_char, TShiftState shift);
  virtual void DialogKey(uint16_t &key, TShiftState shift);
  // Opens the context menu (PopupMenu, else Popup) at a screen point.
  virtual void ContextMenu(const TkpPoint &screen_point);
  void Capture();
  void ReleaseCapture();
  void SetFocus();
  void EnterFocus() override;
  void KillFocus() override;
  // Asked of each ancestor when Obj takes the focus; true stops the question there.
  virtual bool EnterFocusChildren(TkpVisualObject *) { return false; }
  virtual void DragEnter(const TkpDragObject &data, const TkpPoint &point);
  virtual void DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept);
  virtual void DragDrop(const TkpDragObject &data, const TkpPoint &point);
  virtual void DragLeave();
  virtual void DragEnd();
  // The host's start of an automatic drag: a screenshot at most 512 x 512 at opacity 0.7.
  virtual void BeginAutoDrag();
  // The drop text: the paths in Files that exist, joined by "|"; without files, Data as text.
  static WideString DropText(const TkpDragObject &data);
  // Set by the host around a mouse release: false keeps MouseUp from clicking.
  void SetClickAllowed(bool value) { m_click_allowed = value; }
  bool IsPressed() const { return m_pressed; }
  virtual void ApplyResource() {}
  // After the object was loaded; for the widgets.
  virtual void keLoaded() {}

  // --- caret and tooltip panel (kp_visual_caret.cpp) -----------------------------------------
  // The text caret, made on first use: a child rectangle 3 x 20, hidden, blinking through its
  // "caret" animation when the scene animates carets.
  TkpCaret *CreateCaret();
  void ShowCaretProc();
  void HideCaret();
  void SetCaretPos(const TkpPoint &point);
  void SetCaretSize(const TkpPoint &size);
  void SetCaretColor(TkpColor color);
  TkpCaret *Caret() const;
  // Fades Opacity to Target over Duration seconds after Delay with the object's own fade
  // animation (a running fade is paused first). The widget base overrides it with its own fade,
  // which the tooltip panel and the free AnimateOpacity reach through this call.
  virtual void AnimateOpacity(float target, float duration, float delay);

  // --- script handlers and data binding (kp_visual_script.cpp) -------------------------------
  // Hands Name to the script runner (Args in reverse order, Sender last), or a "!" command to
  // the bound core or the host's owner window; with Flag the host's window drag ends after.
  virtual void CallScriptMethod(const std::string &name, const Variant::Array &args, bool flag,
                                Variant &result);
  const std::string &HandlerName(TkpHandler which) const;
  void SetHandlerName(TkpHandler which, const std::string &value);
  // The data-binding core (a component implementing IkpDataCore), held weakly.
  TComponent *Core() const;
  virtual void SetCore(TComponent *value);
  const WideString &CoreFormat() const;
  void SetCoreFormat(const WideString &value);
  const WideString &HintFormat() const;
  void SetHintFormat(const WideString &value);
  // Binds every widget child to Core, and their widget children in turn.
  void SetChildrenCore(TComponent *core);
  // The script runner (a component implementing IkpScriptRunner), held weakly.
  TComponent *Scripter() const;
  void SetScripter(TComponent *value);
  const WideString &FindTag() const;
  void SetFindTag(const WideString &value);
  // The first direct visual child whose FindTag is Tag (case-sensitive); null for an empty Tag.
  TkpVisualObject *GetChildByFindTag(const WideString &tag) const;
  // The object's unscaled size at its absolute origin, in whole pixels; the caller owns it.
  virtual TkpRegionHandle getShapeRGN();
  bool AllowDrag() const { return m_allow_drag; }
  virtual void SetAllowDrag(bool value) { m_allow_drag = value; }

  // --- layout (kp_visual_align.cpp) ----------------------------------------------------------
  TkpAlign Align() const { return m_align; }
  virtual void SetAlign(TkpAlign value);
  TkpBounds *Margins() const { return &MadeMargins(); }
  void SetMargins(const TkpBounds *value);
  TkpBounds *Padding() const { return &MadePadding(); }
  void SetPadding(const TkpBounds *value);
  virtual void MarginsChanged();
  virtual void PaddingChanged();
  void Realign() override;
  bool DisableDefaultAlign() const { return m_disable_default_align; }
  void SetDisableDefaultAlign(bool value) { m_disable_default_align = value; }
  float LastWidth() const { return m_last_width; }
  float LastHeight() const { return m_last_height; }
  // Recomputes the has-aligned-children mark after a child left.
  void RecalcHasAligned();
  bool HasAlignedChildren() const { return m_has_aligned; }

  // --- plain properties ----------------------------------------------------------------------
  bool HitTest() const { return m_hit_test; }
  void SetHitTest(bool value) {
    if (value && !m_hit_test)
      HitTreeChanged();
    m_hit_test = value;
  }
  bool ClipChildren() const { return m_clip_children; }
  void SetClipChildren(bool value);
  bool ClipParent() const { return m_clip_parent; }
  void SetClipParent(bool value) { m_clip_parent = value; }
  bool CanClipped() const { return m_can_clipped; }
  void SetCanClipped(bool value) { m_can_clipped = value; }
  bool AutoCapture() const { return m_auto_capture; }
  void SetAutoCapture(bool value) { m_auto_capture = value; }
  bool CanFocused() const { return m_can_focused; }
  void SetCanFocused(bool value) { m_can_focused = value; }
  bool IsFocused() const { return m_is_focused; }
  bool DisableFocusEffect() const { return m_disable_focus_effect; }
  void SetDisableFocusEffect(bool value) { m_disable_focus_effect = value; }
  bool IsMouseOver() const { return m_is_mouse_over; }
  bool IsDragOver() const { return m_is_drag_over; }
  bool DesignHide() const { return m_design_hide; }
  void SetDesignHide(bool value);
  bool Locked() const { return m_locked; }
  void SetLocked(bool value) { m_locked = value; }
  bool IsStylePart() const override { return m_locked && !m_hit_test; }
  TCursor Cursor() const { return m_cursor; }
  void SetCursor(TCursor value);
  TkpDragMode DragMode() const { return m_drag_mode; }
  void SetDragMode(TkpDragMode value) { m_drag_mode = value; }
  bool DragDisableHighlight() const { return m_drag_disable_highlight; }
  void SetDragDisableHighlight(bool value) { m_drag_disable_highlight = value; }
  bool AcceptFileDragDrop() const { return m_accept_file_drag_drop; }
  void SetAcceptFileDragDrop(bool value) { m_accept_file_drag_drop = value; }
  bool EnabledGuiderLine() const { return m_enabled_guider_line; }
  void SetEnabledGuiderLine(bool value);
  bool EnabledDesignerFrame() const { return m_enabled_designer_frame; }
  void SetEnabledDesignerFrame(bool value) { m_enabled_designer_frame = value; }
  bool LockPosition() const { return m_lock_position; }
  void SetLockPosition(bool value) { m_lock_position = value; }
  bool EnabledAeroBlur() const { return m_enabled_aero_blur; }
  void SetEnabledAeroBlur(bool value) { m_enabled_aero_blur = value; }
  const WideString &Hint() const;
  void SetHint(const WideString &value);
  bool ShowHint() const { return m_show_hint; }
  void SetShowHint(bool value) { m_show_hint = value; }
  const WideString &ClickSound() const;
  void SetClickSound(const WideString &value);
  const WideString &OverlayMode() const;
  void SetOverlayMode(const WideString &value);
  // The class library's pop-up menu and the scene's popup for the context menu, held weakly.
  TPopupMenu *PopupMenu() const;
  void SetPopupMenu(TPopupMenu *value);
  TkpVisualObject *Popup() const;
  void SetPopup(TkpVisualObject *value);
  // The panel faded in while the mouse is over the object, held weakly.
  TkpVisualObject *TooltipPanel() const;
  void SetTooltipPanel(TkpVisualObject *value);
  bool TooltipPanelAutoJustPosition() const;
  void SetTooltipPanelAutoJustPosition(bool value);
  float TooltipPanelOffsetX() const;
  void SetTooltipPanelOffsetX(float value);
  float TooltipPanelOffsetY() const;
  void SetTooltipPanelOffsetY(float value);
  bool TooltipPanelAutoSetCore() const;
  void SetTooltipPanelAutoSetCore(bool value);
  bool TooltipPanelAutoSetChildrenCore() const;
  void SetTooltipPanelAutoSetChildrenCore(bool value);
  float TooltipPanelFadeInDuration() const;
  void SetTooltipPanelFadeInDuration(float value);
  float TooltipPanelFadeOutDuration() const;
  void SetTooltipPanelFadeOutDuration(float value);

protected:
  // For subclasses that are visual in a way of their own (none yet).
  void ChildAdded(TkpObject *child) override;
  void ChildLeaving(TkpObject *child) override;
  void ChildRemoved(TkpObject *child) override;
  // A style part moving in from a stream: locked, and laid out once with the others when the
  // template's size is known (TakeLayoutFrom), not as it arrives.
  void MakeStylePart() override {
    m_locked = true;
    m_joining_as_part = true;
  }
  void TakeLayoutFrom(TkpObject *loaded) override;
  // Runs the routine a handler name names with the routine's parameters in their order (Sender
  // first; they are handed over reversed). False once the object was freed meanwhile.
  bool RunHandler(TkpHandler which, Variant::Array args, bool flag);
  // The same for routines taking (Sender, [Text,] Point): the point by reference, so the
  // routine may move it; Text is left out when null.
  bool RunPointHandler(TkpHandler which, TkpPoint &point, const WideString *text);
  // A drag routine (Sender, Text, Point) on a copy of the point.
  bool RunDropHandler(TkpHandler which, const TkpPoint &point, const WideString &text);
  // A "IsMouseOver"-style state change: trigger animations and trigger effects.
  void StateTriggers(const char *trigger);
  // Fires an event: its delegate with (this, Args) when one is assigned, else Script, which runs
  // the script routine and answers whether the object survived it. False once the object was
  // freed meanwhile: the caller stops.
  template <class Event, std::invocable Script, class... A>
  bool FireHandler(const Event &event, Script &&script, A &&...args) {
    if (!event)
      return std::forward<Script>(script)();
    const TWeakRef<TkpVisualObject> self(this);
    const Event handler = event; // the handler may free the object, and this member with it
    handler(this, std::forward<A>(args)...);
    return self.Get() != nullptr;
  }
  // The same with the routine Which names, given ScriptArgs (Sender first).
  template <class Event, class... A>
  bool FireHandler(const Event &event, TkpHandler which, Variant::Array script_args, A &&...args) {
    return FireHandler(
        event, [&] { return RunHandler(which, std::move(script_args), true); },
        std::forward<A>(args)...);
  }
  // The same for an event whose only argument is the Sender.
  bool FireHandler(const TNotifyEvent &event, TkpHandler which);

  // --- setter helpers ------------------------------------------------------------------------
  // Each stores a changed value and then does what the change needs, so a setter is one line;
  // false (and nothing done) when the value is the same.
  // A value only the drawing reads: the object is drawn again.
  template <class T, class V> bool StoreRepaint(T &field, V &&value) {
    if (!StoreChanged(field, std::forward<V>(value)))
      return false;
    Repaint();
    return true;
  }
  // A value that changes what the object draws into its effects (outline, text): the effect
  // bitmaps are rebuilt and the object is drawn again.
  template <class T, class V> bool StoreReshape(T &field, V &&value) {
    if (!StoreChanged(field, std::forward<V>(value)))
      return false;
    UpdateEffects();
    Repaint();
    return true;
  }
  // A value the object's style shows: Restyle hands it on.
  template <class T, class V> bool StoreRestyle(T &field, V &&value) {
    if (!StoreChanged(field, std::forward<V>(value)))
      return false;
    Restyle();
    return true;
  }
  // A value the layout of the object's children reads: they are laid out again.
  template <class T, class V> bool StoreRealign(T &field, V &&value) {
    if (!StoreChanged(field, std::forward<V>(value)))
      return false;
    Realign();
    return true;
  }
  // Shows the object's values in its style again. A control whose style parts show its values
  // overrides it to push them into the parts of its style copy (and calls it when a new copy is
  // applied); here the object is drawn again.
  virtual void Restyle() { Repaint(); }

private:
  // After Width or Height changed: the matrix of a turned object, effects, the update rectangle
  // and the layouts the size takes part in.
  void SizeChanged();
  struct More; // rarely set values, made on first use
  More &MutableMore();
  // A rarely set value: the block's, else its default (kp_visual_object_internal.h).
  template <class T> const T &MoreValue(T More::*field) const;
  // Stores a changed value; a value equal to the default makes no block.
  template <class T, class V> void SetMoreValue(T More::*field, V &&value);
  // The parts made on first use, connected to their notifications.
  TkpPosition &MadeScale() const;
  TkpPosition &MadeRotateCenter() const;
  TkpSizeConstraints &MadeConstraints() const;
  TkpBounds &MadeMargins() const;
  TkpBounds &MadePadding() const;
  // Their values, without making them.
  TkpPoint ScalePoint() const;
  TkpPoint RotateCenterPoint() const;
  void PositionChanged(TObject *sender);
  void ScaleChanged(TObject *sender);
  void ConstraintsNotify(TObject *sender);
  void MarginsNotify(TObject *sender);
  void PaddingNotify(TObject *sender);
  // Step 1 of MatrixChanged: whether a matrix change repaints now.
  bool RepaintsMatrix() const;
  void MarkEnabledStale();
  void OrderTabListByTabOrder();
  void PaintChild(TkpVisualObject *child, TkpCanvas *canvas, bool clip);
  void AlignKind(TkpAlign kind, TkpRect &area);
  void PlaceChild(TkpVisualObject *child, TkpAlign kind, TkpRect &area);
  void FadeTooltip(float target, float duration);
  // PaintTo, with Base (when given) as the transform under the object's own.
  void PaintInto(TkpCanvas *canvas, const TkpRect &rect, TkpVisualObject *parent,
                 const TkpMatrix *base);
  TkpVisualObject *TargetAt(const TkpPoint &point, const TkpDragObject &data);
  // Whether some visual descendant takes hits (HitTest on), whatever its visibility; kept until
  // an object joins a tree or a hit test is switched on.
  bool TakesHitsBelow();

  // Hot fields first, next to the tree's parent and scene: what painting, hit testing and the
  // matrices read. The inverse and the absolute rectangle are kept with the absolute matrix they
  // came from (the rectangle also with its size).
  bool m_absolute_stale = true;
  bool m_inverse_stale = true;
  bool m_singular = false;
  bool m_absolute_rect_stale = true;
  bool m_opacity_stale = true;
  bool m_update_rect_stale = true;
  bool m_enabled_stale = true;
  bool m_absolute_enabled = true;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_hit_test = true;
  bool m_hits_below = true; // some visual descendant takes hits, as of m_hits_checked_at
  bool m_clip_children = false;
  bool m_clip_parent = false;
  bool m_can_clipped = true;
  bool m_has_effect = false;
  bool m_effects_stale = false;
  bool m_effects_disabled = false;
  bool m_in_paint_to = false;
  bool m_layout_busy = false;
  bool m_has_aligned = false;
  bool m_locked = false;
  bool m_design_hide = false;
  bool m_can_focused = false;
  bool m_is_focused = false;
  bool m_disable_focus_effect = false;
  bool m_auto_capture = false;
  bool m_is_mouse_over = false;
  bool m_is_drag_over = false;
  bool m_drag_disable_highlight = false;
  bool m_accept_file_drag_drop = false;
  bool m_enabled_guider_line = false;
  bool m_enabled_designer_frame = true;
  bool m_disable_default_align = false;
  bool m_lock_position = false;
  bool m_enabled_aero_blur = false;
  bool m_allow_drag = false;
  bool m_show_hint = false;
  bool m_pressed = false;
  bool m_double_clicked = false;
  bool m_click_allowed = true;
  bool m_joining_as_part = false;
  float m_absolute_rect_width = 0, m_absolute_rect_height = 0;
  float m_width = 50, m_height = 50;
  float m_last_width = 50, m_last_height = 50;
  float m_rotate_angle = 0;
  float m_opacity = 1;
  float m_absolute_opacity = 1;
  int32_t m_update_count = 0;
  TkpRect m_absolute_rect;
  TkpRect m_update_rect;
  TkpMatrix m_local;
  TkpMatrix m_absolute;
  TkpMatrix m_inverse;
  uint64_t m_hits_checked_at = 0;
  TkpAlign m_align = vaNone;
  TkpDragMode m_drag_mode = plDragManual;
  TCursor m_cursor = crDefault;
  int16_t m_tab_order = -1;
  int32_t m_text_contrast = 0;
  TkpCanvas *m_temp_canvas = nullptr;
  TkpVisualObject *m_paint_parent = nullptr; // the parent while painting into another canvas
  bool m_parent_override = false;
  TOwned<TkpPosition> m_position;
  mutable TOwned<TkpPosition> m_scale, m_rotate_center;
  mutable TOwned<TkpBounds> m_margins, m_padding;
  mutable TOwned<TkpSizeConstraints> m_constraints;
  std::unique_ptr<std::vector<TkpVisualObject *>> m_tab_list;
  std::unique_ptr<More> m_more;

public:
  // --- events --------------------------------------------------------------------------------
  TkpMouseEvent OnMouseUp, OnMouseDown;
  TkpMouseMoveEvent OnMouseMove;
  TkpMouseWheelEvent OnMouseWheel;
  TNotifyEvent OnClick, OnDblClick;
  TkpCanFocusedEvent OnCanFocused;
  TNotifyEvent OnEnterFocus, OnKillFocus;
  TNotifyEvent OnMouseLeave, OnMouseEnter;
  TOnPaintEvent OnPaint, OnBeforePaint;
  TkpDragEnterEvent OnDragEnter;
  TkpDragDropEvent OnDragDrop;
  TNotifyEvent OnDragLeave;
  TkpDragOverEvent OnDragOver;
  TNotifyEvent OnDragEnd;
  TkpKeyEvent OnKeyDown, OnKeyUp;
  TNotifyEvent OnApplyResource;
  TNotifyEvent OnDesignTimeChange;
  TNotifyEvent OnClickSound;
};

// Object as a visual object, or nullptr when it is none (or null).
inline TkpVisualObject *AsVisual(TkpObject *object) {
  return object && object->IsVisual() ? static_cast<TkpVisualObject *>(object) : nullptr;
}

// The widget library's fade of a widget's opacity (see TkpVisualObject::AnimateOpacity).
void AnimateOpacity(TkpVisualObject *widget, float target, float duration, float delay);

// Strokes R with Pen (colour, caps, join, dash, size) on Canvas; the pen's alpha weakens the
// frame twice, through the colour and through Opacity. Nothing for a null or disabled pen or a
// frame that would be invisible.
void plDrawFrameRect(const XPen *pen, TkpCanvas *canvas, const TkpRect &rect, float opacity);

// One draw pass of a host: clips Canvas to the dirty rectangles and paints the visible visual
// roots that meet one, each at most once (BeforePaint, Paint, AfterPaint, PaintChildren, OnPaint,
// the guider line). The host clears or fills the background before.
void PaintSceneRoots(IplScene &scene, const std::vector<TkpObject *> &roots, TkpCanvas &canvas);
