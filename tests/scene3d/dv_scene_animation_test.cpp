// Animations in the scene window: a RealTime scene's frames step them, the shared timer passes
// them by, and they go back to the timer when RealTime is switched off; AnimateFloatWait serves
// the frames while it waits.

#include "platform/gpu/recording_device.h"
#include "scene3d/dv_animations.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tests/forms/forms_fixture.h"

#include <gtest/gtest.h>

namespace {

// The driver outlives the forms (and so the canvases made on it).
struct DriverHolder {
  plat::gpu::RecordingDriver driver;
};

class SceneAnimations : public DriverHolder, public forms_testing::FormsTest {
protected:
  SceneAnimations() {
    dvSetCanvasDriver(&driver);
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
    form = ShowForm({100, 100, 500, 400});
    scene = new TdvScene(form);
    scene->SetBounds(0, 0, 200, 150);
    scene->SetParent(form);
    root = new TdvDummy(scene);
    scene->AddObject(root);
    Pump();
  }
  ~SceneAnimations() override {
    TObject::Free(form);
    dvFreeAniThread();
    dvSetCanvasDriver(nullptr);
  }
  // A 10 s move of the root's X from 0 to 10.
  TdvFloatAnimation *Move() {
    auto *animation = new TdvFloatAnimation(root);
    animation->SetParent(root);
    animation->SetPropertyName("Position.X");
    animation->SetStopValue(10);
    animation->SetDuration(10);
    return animation;
  }

  TForm *form;
  TdvScene *scene;
  TdvDummy *root;
};

TEST_F(SceneAnimations, RealTimeFramesStepThemAndTheTimerTakesThemBack) {
  TdvFloatAnimation *move = Move();
  move->Start();
  scene->SetRealTime(true);
  clock.advance(plat::Millis(40));
  dvAniThread()->Step(); // passes it by
  EXPECT_EQ(move->CurrentTime(), 0);
  app.Idle(); // a frame: the 40 ms
  EXPECT_NEAR(move->CurrentTime(), 0.040, 1e-9);
  clock.advance(plat::Millis(16));
  app.Idle();
  EXPECT_NEAR(move->CurrentTime(), 0.056, 1e-9);
  scene->SetRealTime(false);
  clock.advance(plat::Millis(25));
  dvAniThread()->Step();
  app.Idle(); // no frame now
  EXPECT_NEAR(move->CurrentTime(), 0.081, 1e-9);
  EXPECT_NEAR(root->Position()->X(), 0.081f, 1e-5f);
}

TEST_F(SceneAnimations, AnimateFloatWaitServesTheFramesOfARealTimeScene) {
  scene->SetRealTime(true);
  const int frames = scene->FrameCount();
  root->AnimateFloatWait("Position.Y", 4, 0.2f, plAnimationOut, plInterpolationQuintic);
  EXPECT_EQ(root->Position()->Y(), 4);
  EXPECT_GT(scene->FrameCount(), frames + 1);
  EXPECT_EQ(root->GetChildrenCount(), 0);
}

TEST_F(SceneAnimations, TheTimerGoesWithTheLastSceneUnlessAnimationsOutsideScenesRun) {
  Move()->Start();
  TObject::Free(form);
  form = nullptr;
  EXPECT_EQ(dvAniThread(), nullptr);

  TLocal<TdvDummy> loose(nullptr);
  auto *animation = new TdvFloatAnimation(&loose);
  animation->SetParent(&loose);
  animation->SetDuration(1);
  animation->Start();
  TObject::Free(new TdvScene(nullptr));
  ASSERT_NE(dvAniThread(), nullptr);
  Advance(plat::Millis(25));
  EXPECT_NEAR(animation->CurrentTime(), 0.025, 1e-9);
}

} // namespace
