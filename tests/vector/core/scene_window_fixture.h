#pragma once
// The scene window under test: the visual objects' fixture with the forms layer on the headless
// window system, and forms holding a scene.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "forms/screen.h"
#include "platform/headless/headless_window_system.h"
#include "tests/vector/core/visual_fixture.h"
#include "vector/core/kp_custom_scene.h"

#include <vector>

namespace core_testing {

class SceneWindowTest : public VisualTest {
protected:
  SceneWindowTest();
  ~SceneWindowTest() override;

  // A shown form at Bounds (screen pixels) holding a scene that fills it.
  TForm *MakeForm(TRect bounds, bool transparent);
  // The form and scene made last.
  TForm *form = nullptr;
  TKestleMain *host = nullptr;
  plat::HeadlessWindow *Window(TCustomForm *f = nullptr) {
    return static_cast<plat::HeadlessWindow *>((f ? f : form)->Window());
  }
  // A box in the host scene's first root (a layer that fills the scene, made on first use).
  TTestBox *HostBox(float x, float y, float w, float h, TkpColor color = 0xFFFF0000u);
  void Pump() { loop.process_messages(); }
  // The presented picture's pixel of the host's form, straight ARGB.
  TkpColor Shown(int x, int y, TCustomForm *f = nullptr);
  TPoint ScreenOf(int x, int y) { return host->ClientToScreen({x, y}); }
  void Click(int x, int y);
  void MoveTo(int x, int y) { screen.move_mouse({ScreenOf(x, y).X, ScreenOf(x, y).Y}); }

  plat::HeadlessWindowSystem screen{loop};
  TkpVisualObject *layer = nullptr;
  std::vector<TWeakRef<TCustomForm>> forms;
};

} // namespace core_testing
