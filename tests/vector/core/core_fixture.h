#pragma once
// The scene core under test: a manual clock and event loop, an application object, the core's
// classes registered, an offscreen host, TTestShape, a stand-in for the visual objects of later
// layers that publishes the kinds of properties animations and triggers reach, and TTestForm, a
// root that streams the components it owns.

#include "forms/application.h"
#include "rtl/enum_info.h"
#include "tests/support/loop_fixture.h"
#include "vector/core/kp_object.h"
#include "vector/core/kp_offscreen_scene.h"

#include <memory>
#include <string>

class TkpBitmap;
class TkpBounds;
class TkpBrush;
class TkpGradient;
class TkpPosition;

TAMSEL_ENUM(TTestMood, tmCalm, tmBusy);

class TTestShape : public TkpObject {
  TAMSEL_CLASS(TTestShape, TkpObject)
public:
  explicit TTestShape(TComponent *owner);
  ~TTestShape() override;

  float Opacity() const { return m_opacity; }
  void SetOpacity(float value) { m_opacity = value; }
  float RotateAngle() const { return m_rotate_angle; }
  void SetRotateAngle(float value) { m_rotate_angle = value; }
  const std::string &Caption() const { return m_caption; }
  void SetCaption(const std::string &value) { m_caption = value; }
  const std::string &ColorText() const { return m_color_text; }
  void SetColorText(const std::string &value) { m_color_text = value; }
  const WideString &WideColor() const { return m_wide_color; }
  void SetWideColor(const WideString &value) { m_wide_color = value; }
  uint32_t IntColor() const { return m_int_color; }
  void SetIntColor(uint32_t value) { m_int_color = value; }
  bool Visible() const { return m_visible; }
  void SetVisible(bool value) { m_visible = value; }
  bool IsMouseOver() const { return m_mouse_over; }
  void SetIsMouseOver(bool value) { m_mouse_over = value; }
  bool IsPressed() const { return m_pressed; }
  void SetIsPressed(bool value) { m_pressed = value; }
  TTestMood Mood() const { return m_mood; }
  void SetMood(TTestMood value) { m_mood = value; }
  bool Locked() const { return m_locked; }
  void SetLocked(bool value) { m_locked = value; }
  bool HitTest() const { return m_hit_test; }
  void SetHitTest(bool value) { m_hit_test = value; }
  TkpPosition *Position() const { return m_position.get(); }
  void SetPosition(const TkpPosition *value);
  TkpBounds *Margins() const { return m_margins.get(); }
  void SetMargins(const TkpBounds *value);
  TkpBrush *Fill() const { return m_fill.get(); }
  void SetFill(const TkpBrush *value);
  TkpGradient *Gradient() const { return m_gradient.get(); }
  void SetGradient(const TkpGradient *value);
  TkpBitmap *Picture() const { return m_picture.get(); }
  void SetPicture(const TkpBitmap *value);

  bool HidesAnimations() const override { return !m_visible; }
  bool IsStylePart() const override { return m_locked && !m_hit_test; }
  void EnterFocus() override { ++enter_focus; }
  void KillFocus() override { ++kill_focus; }

  int enter_focus = 0, kill_focus = 0;

protected:
  void MakeStylePart() override {
    m_locked = true;
    m_hit_test = false;
  }

private:
  float m_opacity = 1;
  float m_rotate_angle = 0;
  std::string m_caption, m_color_text;
  WideString m_wide_color;
  uint32_t m_int_color = 0;
  bool m_visible = true, m_mouse_over = false, m_pressed = false, m_locked = false,
       m_hit_test = true;
  TTestMood m_mood = tmCalm;
  TOwned<TkpPosition> m_position;
  TOwned<TkpBounds> m_margins;
  TOwned<TkpBrush> m_fill;
  TOwned<TkpGradient> m_gradient;
  TOwned<TkpBitmap> m_picture;
};

// A form: its owned components are what it streams.
class TTestForm : public TComponent {
  TAMSEL_CLASS(TTestForm, TComponent)
public:
  using TComponent::TComponent;
  void GetChildren(const TGetChildProc &proc, TComponent *) override;
};

namespace core_testing {

class CoreTest : public testing_support::LoopTest {
protected:
  CoreTest();
  ~CoreTest() override;

  // A new object of class T owned by nobody (the test frees it), optionally a child of Parent.
  template <class T = TkpObject> T *Make(TkpObject *parent = nullptr) {
    auto *object = new T(nullptr);
    if (parent)
      parent->AddObject(object);
    return object;
  }
  // Steps of the animation clock: each advances the manual clock by 33 ms.
  void Ticks(int count) { Advance(plat::Millis(33 * count)); }

  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
};

// The text form of Root's component stream.
std::string WriteText(TComponent *root);
// Reads the text form into Root; read errors are skipped. False when the text does not convert.
bool ReadText(const std::string &text, TComponent *root);
bool Contains(const std::string &text, const std::string &part);

} // namespace core_testing
