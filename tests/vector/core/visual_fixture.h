#pragma once
// The visual object under test: the scene core's fixture with the toolkit's canvas class
// installed, a box that paints, a solid-fill effect, a recording script runner and data-binding
// core, and doubles of the controls and widgets of higher layers that the object tree and the
// visual object reach through their seams (kp_scene_seams.h).

#include "tests/vector/core/core_fixture.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_effect.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_script_binding.h"
#include "vector/core/kp_visual_object.h"

#include <string>
#include <vector>

// Fills its rectangle with Color at its absolute opacity and counts its paints.
class TTestBox : public TkpVisualObject {
  TAMSEL_CLASS(TTestBox, TkpVisualObject)
public:
  using TkpVisualObject::TkpVisualObject;
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { m_color = value; }
  void Paint() override;
  int paints = 0;

private:
  TkpColor m_color = 0xFFFF0000u;
};

// Covers Spread pixels around its object and turns the painted object into a silhouette of
// Color; counts how often it processed.
class TTestEffect : public TkpEffect {
  TAMSEL_CLASS(TTestEffect, TkpEffect)
public:
  using TkpEffect::TkpEffect;
  TkpRect GetRect(const TkpRect &rect) override;
  TkpPoint GetOffset() override { return {m_spread, m_spread}; }
  void ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float data) override;
  float Spread() const { return m_spread; }
  void SetSpread(float value) { StoreEffect(m_spread, value); }
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { StoreEffect(m_color, value); }
  using TkpEffect::SetDisablePaint;
  using TkpEffect::SetPaintAfter;
  int processed = 0;
  float last_data = 0;

private:
  float m_spread = 4;
  TkpColor m_color = 0xFF0000FFu;
};

// A script host that records what it is asked to run; a routine named "move" moves a point
// argument to (7, 9) through its reference, "accept" sets AcceptFileDragDrop on the sender.
class TRecordingRunner : public TComponent, public IkpScriptRunner {
  TAMSEL_CLASS(TRecordingRunner, TComponent)
public:
  using TComponent::TComponent;
  struct Call {
    std::string name;
    Variant::Array args;
  };
  void RunRoutine(const std::string &name, const Variant::Array &args, Variant &result) override;
  std::vector<Call> calls;
  std::shared_ptr<TDispatchObject> kept_point; // a point reference kept past the call
};

// Records what the visual object asks of a data-binding core.
class TTestCore : public TComponent, public IkpDataCore {
  TAMSEL_CLASS(TTestCore, TComponent)
public:
  using TComponent::TComponent;
  void BindObject(TkpVisualObject *object) override;
  void UnbindObject(TkpVisualObject *object) override;
  void RefreshObject(TkpVisualObject *object) override { refreshed.push_back(object); }
  void DoCommand(TkpVisualObject *, const WideString &text) override { commands.push_back(text); }
  void DoDragDrop(TkpVisualObject *, const WideString &text) override { drops.push_back(text); }
  std::vector<TkpVisualObject *> bound, refreshed;
  std::vector<WideString> commands, drops;
};

// Stand-ins for the widget base, the popup control and its item, a combo box's list box and a
// scroll box's content until the controls and widgets layers implement these seams.
class TTestWidget : public TTestBox, public IkpControlBase {
  TAMSEL_CLASS(TTestWidget, TTestBox)
public:
  using TTestBox::TTestBox;
};
// Records what a modal show saw instead of running a loop.
class TTestModalPopup : public TTestBox, public IkpPopup {
  TAMSEL_CLASS(TTestModalPopup, TTestBox)
public:
  using TTestBox::TTestBox;
  bool StaysOpen() const { return m_stays_open; }
  void SetStaysOpen(bool value) override { m_stays_open = value; }
  int32_t PopupModal() override {
    ++modal_runs;
    stays_open_when_shown = m_stays_open;
    return 1;
  }
  int modal_runs = 0;
  bool stays_open_when_shown = true;

private:
  bool m_stays_open = true;
};
class TTestPopupItem : public TTestBox, public IkpPopupItem {
  TAMSEL_CLASS(TTestPopupItem, TTestBox)
public:
  using TTestBox::TTestBox;
};
class TTestComboListBox : public TTestBox, public IkpComboListBox {
  TAMSEL_CLASS(TTestComboListBox, TTestBox)
public:
  using TTestBox::TTestBox;
};
// Counts its layouts.
class TTestScrollContent : public TTestBox, public IkpScrollContent {
  TAMSEL_CLASS(TTestScrollContent, TTestBox)
public:
  using TTestBox::TTestBox;
  void Realign() override {
    ++realigns;
    TTestBox::Realign();
  }
  int realigns = 0;
};

namespace core_testing {

class VisualTest : public CoreTest {
protected:
  VisualTest();
  ~VisualTest() override;

  // A box of the given size and colour at (X, Y), optionally a child of Parent.
  TTestBox *Box(float x, float y, float w, float h, TkpColor color = 0xFFFF0000u,
                TkpVisualObject *parent = nullptr);
  // A box that is a root of the scene.
  TTestBox *Root(float x, float y, float w, float h, TkpColor color = 0xFFFF0000u);
  // Everything dirty, drawn.
  void DrawAll();
  // The scene buffer's pixel, straight ARGB (0 when transparent).
  TkpColor Pixel(int x, int y);
};

// Straight ARGB of a premultiplied word.
TkpColor Unpremultiply(uint32_t word);
// Channels within Tolerance of each other.
bool Near(TkpColor a, TkpColor b, int tolerance = 3);

} // namespace core_testing
