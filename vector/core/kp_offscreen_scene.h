#pragma once
// TkpOffscreenScene: a host of 2D object trees without a window. It keeps roots, a canvas
// buffer of its size, the dirty rectangles objects report, the focus and the capture, and the
// switches objects read (design state, animation switch, transparency), which tests set. It is
// how trees are built and tested before (and beside) the scene window.
//
// Like every host it registers in SceneList() while it exists; freeing it frees its roots. The
// focused, captured and hovered objects are held weakly and only while they are in this host's
// tree, so an object that is freed or leaves never stays focused, captured or hovered.
//
// Draw paints the visual roots into the canvas buffer, clipped to the dirty rectangles, which
// it clears to transparent first; repaints asked for during the pass wait for the next one.
// Mouse, key and character input goes through the scene router (kp_scene_router.h), as the
// scene window's does; this host has no window to move, no hints and no drops.

#include "forms/forms_types.h"
#include "rtl/component.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_router.h"

#include <memory>
#include <string>
#include <vector>

class TkpOffscreenScene : public TComponent, public IplScene {
  TAMSEL_CLASS(TkpOffscreenScene, TComponent)
public:
  using TComponent::Notification;

  explicit TkpOffscreenScene(TComponent *owner, int width = 320, int height = 240);
  ~TkpOffscreenScene() override;
  void BeforeDestruction() override;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Sizes below 1 count as 1.
  void SetSize(int width, int height);

  int RootCount() const { return static_cast<int>(m_state.roots.size()); }
  TkpObject *Roots(int index) const;
  // Removes and frees every root, first first.
  void DeleteChildren();

  // What objects read of the host; tests set them.
  void SetDisableAnimation(bool value) { m_state.disable_animation = value; }
  void SetDesignTime(bool value) { m_state.design_time = value; }
  void SetTransparency(bool value) { m_transparency = value; }
  void SetAnimatedCaret(bool value) { m_state.animated_caret = value; }
  void SetMousePos(const TkpPoint &value) { m_mouse_pos = value; }
  // Where the scene's (0, 0) lies on the screen.
  void SetScreenOrigin(const TkpPoint &value) { m_screen_origin = value; }

  // One draw pass over the dirty rectangles, which it then forgets.
  void Draw();
  int DrawCount() const { return m_draw_count; }
  // How often the host was asked to move or resize its window, or to start an object drag.
  int DragRequests() const { return m_drag_requests; }
  TkpObject *DraggedObject() const;
  // Ends the object drag: the dragged object hears DragEnd.
  void EndObjectDrag();

  // Input at scene points (kp_offscreen_scene_input.cpp), routed as TkpSceneRouter says. Each
  // point becomes the mouse position; a release goes to its own point.
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y);
  void MouseMove(TShiftState shift, float x, float y);
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y);
  // At the last mouse position; returns whether an object handled it.
  bool MouseWheel(TShiftState shift, int wheel_delta);
  void KeyDown(uint16_t key, char16_t key_char, TShiftState shift);
  void KeyUp(uint16_t key, char16_t key_char, TShiftState shift);
  // A typed character.
  void KeyPress(char16_t key_char, TShiftState shift);
  // The hovered object leaves.
  void MouseLeave();
  TkpObject *Hovered() const { return m_router.Hovered(); }
  // The top-most visual object at a scene point.
  TkpObject *ObjectAt(float x, float y) const;

  // The root objects whose Stored is on.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  // --- IplScene ---
  void FullUpdate() override;
  void EndWidgetDrag() override { m_dragging = false; }
  XPen *GetGuiderLine() override;
  bool IsDragging() override { return m_dragging; }
  void BeginUpdate() override { m_state.disable_update = true; }
  void EndUpdate() override;
  bool GetDisableAnimation() override { return m_state.disable_animation; }
  void AddObject(TkpObject *object) override;
  void RemoveObject(TkpObject *object) override;
  void BeginDrag() override;
  void BeginResize() override { ++m_drag_requests; }
  void AddUpdateRect(const TkpRect &rect) override;
  TkpControl *GetActiveControl() override { return nullptr; }
  bool GetDisableUpdate() override { return m_state.disable_update; }
  void SetDisableUpdate(bool value) override { m_state.disable_update = value; }
  bool GetDesignTime() override { return m_state.design_time; }
  TkpCanvas *GetCanvas() override;
  TkpObject *GetRoot() override { return m_state.Root(); }
  TComponent *GetOwner() override { return Owner(); }
  TComponent *GetComponent() override { return this; }
  TkpResources *GetStyle() override { return m_state.style; }
  void SetStyle(TkpResources *value) override;
  bool GetTransparency() override { return m_transparency; }
  void UpdateResource() override;
  int GetUpdateRectsCount() override { return static_cast<int>(m_state.updates.size()); }
  TkpRect GetUpdateRect(int index) override { return m_state.UpdateRect(index); }
  void SetCaptured(TkpObject *object) override { m_state.captured = TWeakRef<TkpObject>(object); }
  TkpObject *GetCaptured() override { return m_router.Captured(); }
  void SetFocused(TkpObject *object) override { m_router.SetFocused(object); }
  TkpObject *GetFocused() override { return m_router.Focused(); }
  TkpPoint GetMousePos() override { return m_mouse_pos; }
  TkpPoint LocalToScreen(const TkpPoint &point) override;
  void BeginObjectDrag(TkpObject *object, TkpBitmap *image) override;
  bool GetAnimatedCaret() override { return m_state.animated_caret; }
  bool TextInputFocused(TkpObject *) override { return false; }
  void TextInputUnfocused(TkpObject *) override {}

protected:
  void SceneNotification(TComponent *component, TOperation operation) override;

private:
  void InvalidateAll();

  TkpSceneHostState m_state;
  TkpSceneRouter m_router{*this, m_state};
  TkpCanvas *m_canvas = nullptr;
  void (*m_canvas_free)(TkpCanvas *) = nullptr;
  TOwned<XPen> m_guider_line; // made on first use
  TWeakRef<TkpObject> m_dragged;
  TkpPoint m_mouse_pos, m_screen_origin;
  int m_width, m_height;
  int m_draw_count = 0;
  int m_drag_requests = 0;
  bool m_transparency = false;
  bool m_dragging = false;
};
