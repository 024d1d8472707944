// TkpOffscreenScene: mouse, key and character input, handed to the scene router. This host has
// no window of its own: a window drag it is asked for ends with the release, which it never
// forbids as a click.

#include "vector/core/kp_offscreen_scene.h"

#include "vector/core/kp_visual_object.h"

TkpObject *TkpOffscreenScene::ObjectAt(float x, float y) const { return m_router.ObjectAt({x, y}); }

void TkpOffscreenScene::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  m_mouse_pos = {x, y};
  m_router.Press(button, shift, m_mouse_pos, true);
}

void TkpOffscreenScene::MouseMove(TShiftState shift, float x, float y) {
  m_mouse_pos = {x, y};
  m_router.Move(shift, m_mouse_pos);
}

void TkpOffscreenScene::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  m_mouse_pos = {x, y};
  m_dragging = false;
  m_router.Release(button, shift, m_mouse_pos, true);
}

bool TkpOffscreenScene::MouseWheel(TShiftState shift, int wheel_delta) {
  return m_router.Wheel(shift, wheel_delta, m_mouse_pos, false);
}

void TkpOffscreenScene::KeyDown(uint16_t key, char16_t key_char, TShiftState shift) {
  m_router.KeyDown(key, key_char, shift);
}

void TkpOffscreenScene::KeyUp(uint16_t key, char16_t key_char, TShiftState shift) {
  m_router.KeyUp(key, key_char, shift);
}

void TkpOffscreenScene::KeyPress(char16_t key_char, TShiftState shift) {
  m_router.KeyPress(key_char, shift);
}

void TkpOffscreenScene::MouseLeave() { m_router.Leave(); }
