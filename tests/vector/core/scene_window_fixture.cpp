/*
 * Runs an application on a headless window system and builds borderless forms filled by a scene.
 * MakeForm remembers the latest form and scene, and the box and click helpers act on those, so it
 * has to be called first. The forms are kept as weak references, so teardown skips one that a test
 * has already freed.
 */
#include "tests/vector/core/scene_window_fixture.h"

#include "vector/core/kp_core_classes.h"

namespace core_testing {

SceneWindowTest::SceneWindowTest() {
  RegisterFormsClasses();
  RegisterCoreClasses();
  app.SetWindowSystem(&screen);
}

SceneWindowTest::~SceneWindowTest() {
  // Forms go before the window system they were shown on.
  for (auto &f : forms)
    if (TCustomForm *live = f.Get())
      live->Free();
  Pump();
}

TForm *SceneWindowTest::MakeForm(TRect bounds, bool transparent) {
  form = CreateNew<TForm>(&app);
  form->SetBorderStyle(bsNone);
  form->SetBoundsRect(bounds);
  host = new TKestleMain(form);
  host->SetName("KestleMain1");
  host->SetTransparency(transparent);
  host->SetAlign(alClient);
  host->SetParent(form);
  form->Show();
  forms.emplace_back(form);
  Pump();
  return form;
}

TTestBox *SceneWindowTest::HostBox(float x, float y, float w, float h, TkpColor color) {
  if (!host->Root()) {
    layer = new TkpVisualObject(nullptr); // the first root fills the scene
    host->AddObject(layer);
  }
  auto *box = new TTestBox(nullptr);
  box->SetBounds(x, y, w, h);
  box->SetColor(color);
  static_cast<TkpObject *>(host->Root())->AddObject(box);
  return box;
}

TkpColor SceneWindowTest::Shown(int x, int y, TCustomForm *f) {
  const plat::PixelBuffer &picture = Window(f)->presented();
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
    return 0;
  // The presented picture holds premultiplied pixels, so they are converted back before a test
  // compares them with plain colours.
  return Unpremultiply(picture.at(x, y));
}

void SceneWindowTest::Click(int x, int y) {
  const TPoint p = ScreenOf(x, y);
  screen.move_mouse({p.X, p.Y});
  screen.press_mouse(0, {p.X, p.Y});
  screen.release_mouse(0, {p.X, p.Y});
  Pump();
}

} // namespace core_testing
