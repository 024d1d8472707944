// The scene window on headless forms with canvases on the recording GPU driver: its roots and
// rig, frames on demand and in RealTime, the layered picture of a transparent scene, and the
// canvas's lifetime with the window. The grid on the test scene of dv_scene_fixture.h.

#include "platform/gpu/recording_device.h"
#include "scene3d/dv_camera_light.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_grid.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tests/forms/forms_fixture.h"
#include "tests/scene3d/dv_scene_fixture.h"
#include "tests/support/expected_failures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace gpu = plat::gpu;

namespace {

// The driver outlives the forms (and so the canvases made on it).
struct RecordingDriverHolder {
  // It sits in a base class named before FormsTest: bases are built in order and destroyed in
  // reverse, so the driver is made first and goes last.
  gpu::RecordingDriver driver;
};

// Scenes are built on headless forms, and their canvases draw on a driver that records draws,
// clears and presents instead of using a GPU. MakeScene shows a form with one scene and pumps the
// loop, so the first paint is over before a test starts to count. Tests then change the scene,
// pump or call Draw, and compare FrameCount or the recorded calls with the values noted before.
// The destructor frees the form that is current at the end, so a test that frees it earlier must
// replace or clear the pointer.
class SceneWindow : public RecordingDriverHolder, public forms_testing::FormsTest {
protected:
  SceneWindow() {
    // Both are set before any scene exists, because a scene makes its canvas when it gets a
    // window.
    dvSetCanvasDriver(&driver);
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
  }
  ~SceneWindow() override {
    // The canvases go with the form while the driver is still set.
    if (form)
      form->Free();
    dvSetCanvasDriver(nullptr);
  }
  // A scene of 200 x 150 at (10, 20) on a shown form.
  TdvScene *MakeScene(bool transparent) {
    form = ShowForm({100, 100, 500, 400});
    auto *scene = new TdvScene(form);
    // Transparency is chosen before the parent is set, so the scene comes up in the right mode at
    // once.
    scene->SetTransparency(transparent);
    scene->SetBounds(10, 20, 200, 150);
    scene->SetParent(form);
    // The window's first paint happens here and not in the middle of a test's own count.
    Pump();
    return scene;
  }
  // A visual root whose ticks are noted.
  TdvDummy *TickedRoot(TdvScene *scene) {
    auto *root = new TdvDummy(scene);
    root->OnTick = TdvProcessTickEvent::FromFunction([this](TObject *, float time, float delta) {
      ticks.push_back({time, delta});
    });
    scene->AddObject(root);
    return root;
  }
  struct Tick {
    float time, delta;
  };
  std::vector<Tick> ticks;
  TForm *form = nullptr;
};

TEST_F(SceneWindow, ANewSceneHoldsTheRigAndTheHiddenGridAsItsTwoRoots) {
  // Without a parent the scene has no window, yet the rig and the grid are there from the
  // constructor.
  TLocal<TdvScene> scene(nullptr);
  ASSERT_EQ(scene.Count(), 2);
  EXPECT_EQ(scene.Objects(0), scene.DesignCameraZ());
  EXPECT_EQ(scene.Objects(1), scene.DesignGrid());
  // An index past the end gives null.
  EXPECT_EQ(scene.Objects(2), nullptr);
  // Root passes over locked objects, and so far the scene holds only those. Locking the dummy
  // below hides it in the same way.
  EXPECT_EQ(scene.Root(), nullptr);
  // The rig is a chain: the outer holder turns about Z, the next one tilts about X, and the camera
  // stands 20 units back on Y. Turning the holders swings the camera around the origin.
  EXPECT_EQ(scene.DesignCameraX()->Parent(), scene.DesignCameraZ());
  EXPECT_EQ(scene.DesignCamera()->Parent(), scene.DesignCameraX());
  EXPECT_FLOAT_EQ(scene.DesignCamera()->Position()->Y(), -20);
  EXPECT_FLOAT_EQ(scene.DesignCameraX()->RotateAngle()->X(), 20);
  for (TdvVisualObject *rig :
       std::vector<TdvVisualObject *>{scene.DesignCameraZ(), scene.DesignCameraX(),
                                      scene.DesignCamera(), scene.DesignGrid()}) {
    EXPECT_EQ(rig->Tag(), 65534);
    EXPECT_TRUE(rig->Locked());
    EXPECT_FALSE(rig->Stored());
  }
  EXPECT_FALSE(scene.DesignGrid()->Visible());
  EXPECT_FLOAT_EQ(scene.DesignGrid()->Width(), 50);
  EXPECT_EQ(scene.Canvas(), nullptr); // no window yet

  auto *root = new TdvDummy(&scene);
  scene.AddObject(root);
  EXPECT_EQ(scene.Root(), root);
  root->SetLocked(true);
  EXPECT_EQ(scene.Root(), nullptr);
}

TEST_F(SceneWindow, TheRigCameraShowsTheFrameUntilUsingDesignCameraIsOff) {
  TdvScene *scene = MakeScene(false);
  auto *camera = new TdvCamera(scene);
  scene->AddObject(camera);
  scene->SetCamera(camera);
  scene->Draw();
  ASSERT_NE(scene->Canvas(), nullptr);
  // The scene has a camera of its own, but the rig's comes first as long as UsingDesignCamera is
  // on, which is the default.
  EXPECT_EQ(scene->Canvas()->Camera(), scene->DesignCamera());
  scene->SetUsingDesignCamera(false);
  scene->Draw();
  EXPECT_EQ(scene->Canvas()->Camera(), camera);
  camera->Free(); // weak: the scene forgets it
  EXPECT_EQ(scene->Camera(), nullptr);
}

TEST_F(SceneWindow, AnOpaqueSceneDrawsInAChildWindowOfItsForm) {
  TdvScene *scene = MakeScene(false);
  plat::Window *window = scene->SceneWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->kind(), plat::WindowKind::Child);
  EXPECT_EQ(window->parent(), form->Window()->handle());
  EXPECT_EQ(window->bounds(), plat::IntRect::FromSize(10, 20, 200, 150));
  EXPECT_FALSE(form->Layered());
  EXPECT_GE(scene->FrameCount(), 1); // the new window's first paint
  // Frames are counted from here, since the number of paints made while the window came up is not
  // fixed.
  const int frames = scene->FrameCount();
  for (int i = 0; i < 5; ++i)
    scene->InvalidateScene();
  Pump();
  // Requests only mark the scene for painting, so five of them before the loop runs end in one
  // frame.
  EXPECT_EQ(scene->FrameCount(), frames + 1);
  scene->SetBounds(30, 40, 120, 90);
  // The child window and the canvas follow at once, without a pump.
  EXPECT_EQ(window->bounds(), plat::IntRect::FromSize(30, 40, 120, 90));
  EXPECT_EQ(scene->Canvas()->Width(), 120);
}

TEST_F(SceneWindow, TheChildWindowFollowsTheSceneAndPassesItsInputToTheForm) {
  TdvScene *scene = MakeScene(false);
  std::vector<TPoint> downs;
  scene->OnMouseDown =
      TMouseEvent::FromFunction([&](TObject *, TMouseButton, TShiftState, int x, int y) {
        downs.push_back({x, y});
      });
  // The scene starts at (10, 20) in the form, so this point has to arrive at the scene's handler
  // as (5, 7).
  const TPoint at = form->ClientToScreen({10 + 5, 20 + 7});
  screen.press_mouse(1, {at.X, at.Y});
  screen.release_mouse(1, {at.X, at.Y});
  Pump();
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].X, 5);
  EXPECT_EQ(downs[0].Y, 7);

  scene->SetVisible(false);
  EXPECT_FALSE(scene->SceneWindow()->visible());
  scene->SetVisible(true);
  EXPECT_TRUE(scene->SceneWindow()->visible());
}

TEST_F(SceneWindow, ATransparentSceneInsideAnotherControlIsNeverLayered) {
  form = ShowForm({100, 100, 500, 400});
  auto *panel = new TCustomControl(form);
  panel->SetBounds(20, 20, 300, 200);
  panel->SetParent(form);
  auto *scene = new TdvScene(form);
  // Transparency is asked for but takes effect only directly on a form. Inside a panel the scene
  // falls back to a child window.
  scene->SetTransparency(true);
  scene->SetParent(panel);
  Pump();
  EXPECT_FALSE(form->Layered());
  EXPECT_FALSE(scene->IsLayered());
  ASSERT_NE(scene->SceneWindow(), nullptr);
  // The bounds count from the form: the panel's (20, 20) plus the scene's (0, 0). No size was set,
  // so 100 by 100 is the default.
  EXPECT_EQ(scene->SceneWindow()->bounds(), plat::IntRect::FromSize(20, 20, 100, 100));
  EXPECT_GE(scene->FrameCount(), 1);
}

TEST_F(SceneWindow, FiveRequestsToATransparentSceneGiveOneFrame) {
  TdvScene *scene = MakeScene(true);
  EXPECT_TRUE(form->Layered());
  EXPECT_EQ(scene->SceneWindow(), nullptr); // its picture is the form's
  ASSERT_NE(scene->Canvas(), nullptr);
  // A transparent scene is drawn to memory, and these bits become the form's picture.
  EXPECT_NE(scene->Canvas()->FrameBits(), nullptr);
  const int frames = scene->FrameCount();
  for (int i = 0; i < 5; ++i)
    scene->InvalidateScene();
  Pump();
  EXPECT_EQ(scene->FrameCount(), frames + 1);
  // A quit asked for meanwhile stays asked for.
  scene->InvalidateScene();
  scene->InvalidateScene();
  loop.quit();
  // False tells that the loop is to quit; working through the pending frame requests must not
  // swallow that.
  EXPECT_FALSE(loop.process_messages());
  EXPECT_TRUE(loop.quit_requested());
  // The request is cleared so that later message processing runs as usual.
  loop.reset_quit();
}

TEST_F(SceneWindow, TheLayerAlphaFollowsOpacityAndLayerVisible) {
  TdvScene *scene = MakeScene(true);
  struct Case {
    float opacity;
    bool visible;
    float stored;
    uint8_t alpha;
  };
  // Opacity is held to 0 to 1 and scaled to a byte: 0.5 gives 127.5, rounded to 128, and 1.7 is
  // stored as 1 and gives 255. A hidden layer has alpha 0 but keeps its stored opacity.
  for (const Case &c : {Case{0.5f, true, 0.5f, 128}, Case{1.7f, true, 1.0f, 255},
                        Case{0.5f, false, 0.5f, 0}, Case{-1.0f, true, 0.0f, 0}}) {
    scene->SetOpacity(c.opacity);
    scene->SetLayerVisible(c.visible);
    EXPECT_FLOAT_EQ(scene->Opacity(), c.stored) << c.opacity;
    EXPECT_EQ(scene->LayerAlpha(), c.alpha) << c.opacity << " " << c.visible;
    EXPECT_EQ(form->WindowOpacity(), c.alpha) << c.opacity << " " << c.visible;
  }
}

TEST_F(SceneWindow, ATransparentClearReachesTheFormPremultiplied) {
  TdvScene *scene = MakeScene(true);
  scene->SetFillColor("#80FF0000");
  Pump();
  ASSERT_NE(scene->Canvas()->FrameBits(), nullptr);
  const auto clears = driver.recording().all<gpu::ClearRecord>();
  ASSERT_FALSE(clears.empty());
  // The fill has alpha 0x80 and full red; premultiplied, red becomes 255 * 128 / 255 = 128, or
  // 0x80. The last clear is read because earlier frames used the former colour.
  EXPECT_EQ(clears.back()->color, 0x80800000u);
}

TEST_F(SceneWindow, RealTimeFramesStepFromTheMillisecondClockInDouble) {
  TdvScene *scene = MakeScene(false);
  TickedRoot(scene);
  scene->SetRealTime(true);
  const int frames = scene->FrameCount();
  // The manual clock stands still between the two rounds, so the measured step is 0 and is raised
  // to one millisecond.
  EXPECT_FALSE(app.Idle()); // asks to be called again
  EXPECT_FALSE(app.Idle());
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_FLOAT_EQ(ticks[0].delta, 0.001f); // two rounds within one millisecond
  EXPECT_FLOAT_EQ(ticks[1].delta, 0.001f);
  EXPECT_EQ(scene->FrameCount(), frames + 2);

  // Thirty days up: a single holds those seconds only to a quarter, the step keeps 16 ms.
  clock.set(std::chrono::hours(24 * 30));
  // This round takes in the jump of the clock; only the next one measures the 16 ms.
  app.Idle();
  clock.advance(plat::Millis(16));
  app.Idle();
  // Thirty days are 2592000 seconds, where a float moves in steps of 0.25. Subtracting two such
  // floats would give 0 here instead of 0.016, so the difference has to be taken before the
  // conversion.
  EXPECT_NEAR(ticks.back().delta, 0.016f, 1e-6f);
  EXPECT_NEAR(ticks.back().time, 2592000.0f, 1.0f);

  // The sleep after each frame passes on the manual clock instead of waiting.
  scene->SetRealTimeSleep(5);
  const int64_t before = NowMs();
  app.Idle();
  EXPECT_EQ(NowMs(), before + 5);
}

TEST_F(SceneWindow, SwitchingRealTimeOffLeavesAnIdleHandlerThatIsDone) {
  TdvScene *scene = MakeScene(false);
  TickedRoot(scene);
  scene->SetRealTime(true);
  scene->SetRealTime(false);
  const int frames = scene->FrameCount();
  // True means that the handler has no more work. It may still be registered, but it neither ticks
  // nor draws.
  EXPECT_TRUE(app.Idle());
  EXPECT_TRUE(ticks.empty());
  EXPECT_EQ(scene->FrameCount(), frames);
}

TEST_F(SceneWindow, BeginUpdateHoldsEveryFrameAndEndUpdateDrawsNothing) {
  // Both modes are tried because an opaque scene paints its own window and a transparent one its
  // form's picture.
  for (bool transparent : {false, true}) {
    TdvScene *scene = MakeScene(transparent);
    const int frames = scene->FrameCount();
    scene->BeginUpdate();
    scene->InvalidateScene();
    // Even a direct Draw is held back, not just the queued request.
    scene->Draw();
    Pump();
    // The request made in between is dropped, not made up for; the caller has to invalidate again
    // to see the changes.
    scene->EndUpdate();
    Pump();
    EXPECT_EQ(scene->FrameCount(), frames) << transparent;
    scene->InvalidateScene();
    Pump();
    EXPECT_EQ(scene->FrameCount(), frames + 1) << transparent;
    form->Free();
    // Cleared so that the destructor does not free the same form twice.
    form = nullptr;
  }
}

TEST_F(SceneWindow, ALostDeviceSkipsTheDrawingButTheFrameStillEnds) {
  TdvScene *scene = MakeScene(true);
  auto *box = new TTestBox(scene);
  scene->AddObject(box);
  Pump();
  // Only what is recorded under the fault may count, so the earlier frames are cleared away.
  driver.recording().clear();
  driver.set_fault(gpu::Fault::Lost);
  const int presents = WindowOf(form)->present_count();
  scene->Draw();
  EXPECT_EQ(driver.recording().count<gpu::DrawRecord>(), 0u);
  EXPECT_GT(WindowOf(form)->present_count(), presents); // the layered picture is shown again
  driver.set_fault(gpu::Fault::Lost, false);
  // Once the device is back the next frame draws again, with no call needed to rebuild the canvas.
  scene->Draw();
  EXPECT_GT(driver.recording().count<gpu::DrawRecord>(), 0u);
}

TEST_F(SceneWindow, AFailingPaintHandlerEndsTheFrameAndTheNextOneDraws) {
  TdvScene *scene = MakeScene(false);
  auto *root = new TdvDummy(scene);
  root->Events().OnPaint = TdvPaintEvent::FromFunction(
      [](TObject *, TdvCanvas *) { throw std::runtime_error("paint handler failed"); });
  scene->AddObject(root);
  // It has to be in place before the first failing frame. The exception does not leave Draw but is
  // reported, once for each of the two frames.
  testing_support::ExpectedFailures expected;
  const int frames = scene->FrameCount();
  driver.recording().clear();
  scene->Draw();
  // The flag must fall even after an exception, or the next Draw would find the scene still busy.
  EXPECT_FALSE(scene->IsDrawing());
  EXPECT_EQ(driver.recording().count<gpu::PresentRecord>(), 1u);
  scene->Draw();
  EXPECT_EQ(scene->FrameCount(), frames + 2);
  EXPECT_EQ(expected.Count(), 2);
}

TEST_F(SceneWindow, TheCanvasLivesAsLongAsTheWindow) {
  TdvScene *scene = MakeScene(false);
  TdvCanvas *first = scene->Canvas();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Scene(), scene);
  // The weak reference can be asked after the canvas is gone; the plain pointer must not be used
  // past RecreateWnd.
  const TWeakRef<TdvCanvas> first_ref(first);
  form->RecreateWnd();
  Pump();
  EXPECT_FALSE(first_ref); // freed with the old window
  ASSERT_NE(scene->Canvas(), nullptr);
  ASSERT_NE(scene->SceneWindow(), nullptr);
  const int frames = scene->FrameCount();
  scene->InvalidateScene();
  Pump();
  EXPECT_EQ(scene->FrameCount(), frames + 1);

  scene->SetBounds(10, 20, 0, 0);
  // The canvas keeps at least one pixel each way even when the scene has no area.
  EXPECT_EQ(scene->Canvas()->Width(), 1);
  EXPECT_EQ(scene->Canvas()->Height(), 1);

  scene->SetParent(nullptr);
  // Window and canvas go at once when the parent is taken away.
  EXPECT_EQ(scene->Canvas(), nullptr);
  EXPECT_EQ(scene->SceneWindow(), nullptr);
  scene->InvalidateScene();
  scene->Draw(); // nothing to draw on, and nothing fails
}

TEST_F(SceneWindow, ASceneTurnedTransparentMakesItsFormLayeredAndBack) {
  TdvScene *scene = MakeScene(false);
  scene->SetTransparency(true);
  Pump();
  EXPECT_TRUE(form->Layered());
  // The child window is given up when the form takes over the picture, and comes back with the
  // switch to opaque.
  EXPECT_EQ(scene->SceneWindow(), nullptr);
  ASSERT_NE(scene->Canvas(), nullptr);
  EXPECT_TRUE(scene->Canvas()->Transparency());
  scene->SetTransparency(false);
  Pump();
  EXPECT_FALSE(form->Layered());
  EXPECT_NE(scene->SceneWindow(), nullptr);
  scene->Free();
  EXPECT_FALSE(form->Layered());
}

TEST_F(SceneWindow, WithoutADeviceOrAtRuntimeInvisibleNothingDraws) {
  // The fault is set before the scene exists, so its canvas comes up without a device.
  driver.set_fault(gpu::Fault::NoDevice);
  TdvScene *scene = MakeScene(false);
  scene->AddObject(new TTestBox(scene));
  scene->Draw();
  Pump();
  EXPECT_EQ(driver.recording().count<gpu::DrawRecord>(), 0u);
  form->Free();
  // With the device back, the missing canvas below can be due only to InvisibleAtRuntime.
  driver.set_fault(gpu::Fault::NoDevice, false);

  form = ShowForm({0, 0, 300, 300});
  auto *hidden = new TdvScene(form);
  hidden->SetInvisibleAtRuntime(true);
  hidden->SetParent(form);
  Pump();
  EXPECT_EQ(hidden->Canvas(), nullptr);
  EXPECT_EQ(hidden->FrameCount(), 0);
}

TEST_F(SceneWindow, RootsThatTheSceneOwnsGoWithIt) {
  TdvScene *scene = MakeScene(false);
  auto *owned = new TdvDummy(scene);
  // This root belongs to the form and is merely shown by the scene, so it outlives the scene and
  // has to lose its link to it.
  auto *borrowed = new TdvDummy(form);
  scene->AddObject(owned);
  scene->AddObject(borrowed);
  const TWeakRef<TdvDummy> owned_ref(owned), rig_ref(scene->DesignCameraZ());
  // Compared as a difference, because the count covers the whole process.
  const int live = dvLiveSceneCount();
  scene->Free();
  EXPECT_EQ(dvLiveSceneCount(), live - 1);
  EXPECT_FALSE(owned_ref);
  EXPECT_FALSE(rig_ref);
  EXPECT_EQ(borrowed->Scene(), nullptr); // its owner frees it
}

TEST_F(SceneWindow, TheLaunchersStoredDesignValuesReadBackIntoTheRig) {
  // The reader finds classes by name, so they are registered before the text is read.
  RegisterScene3DClasses();
  std::vector<std::string> errors;
  auto *scene = static_cast<TdvScene *>(
      forms_testing::ReadText("object KEBrimMain1: TKEBrimMain\n"
                              "  DesignCameraPos = -20.000000000000000000\n"
                              "  DesignCameraZAngle = 15.000000000000000000\n"
                              "  DesignCameraXAngle = 20.000000000000000000\n"
                              "  DesignSnapGridShow = True\n"
                              "  DesignSnapToGrid = True\n"
                              "  DesignSnapToLines = True\n"
                              "  DesignShowHint = False\n"
                              "end\n",
                              nullptr, &app, &errors));
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(errors.empty());
  // The object has the class named in the text, not the base class it is cast to here.
  EXPECT_EQ(&scene->ClassInfo(), &TKEBrimMain::StaticClassInfo());
  // The three stored values land on different parts of the rig: the position on the camera, and
  // each angle on its own holder.
  EXPECT_FLOAT_EQ(scene->DesignCamera()->Position()->Y(), -20);
  EXPECT_FLOAT_EQ(scene->DesignCameraZ()->RotateAngle()->Z(), 15);
  EXPECT_FLOAT_EQ(scene->DesignCameraX()->RotateAngle()->X(), 20);
  EXPECT_FALSE(scene->DesignSnapGridShow()); // a design-state value
  EXPECT_TRUE(scene->DesignSnapToLines());
  EXPECT_FALSE(scene->DesignSnapToGrid()); // snapping to lines wins
  EXPECT_EQ(scene->Count(), 2);            // the rig and the grid are never streamed
  scene->Free();
}

// --- the grid --------------------------------------------------------------------------------

class Grid : public SceneTest {
protected:
  // The lines drawn: coordinate -> alpha, separately for the lines along Y (x fixed) and X.
  struct Lines {
    // A multimap, because the line at 0 is drawn twice and both must be counted.
    std::multimap<float, uint8_t> along_y, along_x;
  };
  Lines Drawn() const {
    Lines lines;
    for (const gpu::DrawRecord *draw : driver.recording().all<gpu::DrawRecord>()) {
      // Each grid line is a draw of two vertices; anything else recorded in the frame is passed
      // over.
      if (draw->primitive != gpu::Primitive::LineList || draw->vertices.size() != 2)
        continue;
      const gpu::Vertex &a = draw->vertices[0], &b = draw->vertices[1];
      // Alpha is the top byte of the vertex colour.
      const auto alpha = static_cast<uint8_t>(a.color >> 24);
      // Both ends of a line along Y get the same x, so an exact comparison is enough.
      if (a.x == b.x)
        lines.along_y.emplace(a.x, alpha);
      else
        lines.along_x.emplace(a.y, alpha);
    }
    return lines;
  }
};

TEST_F(Grid, LinesLieOnWholeStepsAndEveryMarksUnitsIsAMark) {
  auto *grid = Root<TdvGrid>();
  grid->SetWidth(10);
  grid->SetHeight(10);
  grid->SetFrequency(0.5f);
  grid->SetMarks(4);
  scene.Draw();
  const Lines lines = Drawn();
  for (const auto *axis : {&lines.along_y, &lines.along_x}) {
    // Half of 10 is 5, so nine steps of 0.5 fit on each side before the edge, which gets no line:
    // 2 + 2 * 9 = 20.
    EXPECT_EQ(axis->size(), 20u); // 0 twice, then +-0.5 .. +-4.5
    EXPECT_EQ(axis->count(0.0f), 2u);
    for (int k = 1; k <= 9; ++k)
      for (float c : {k * 0.5f, -k * 0.5f}) {
        ASSERT_EQ(axis->count(c), 1u) << c;
        // With a mark every 4 units and a step of 0.5, the eighth line, at 4.0, is the mark.
        const bool mark = k == 8;
        EXPECT_EQ(axis->find(c)->second, mark ? 160 : 0x50) << c;
      }
    EXPECT_EQ(axis->find(0.0f)->second, 160);
  }
}

TEST_F(Grid, ASmallStepStillFindsEveryMarkAndTheLineCountIsCapped) {
  auto *grid = Root<TdvGrid>();
  grid->SetWidth(10);
  grid->SetHeight(10);
  grid->SetFrequency(0.1f); // not a binary fraction: a running sum drifts off the marks
  grid->SetMarks(1);
  scene.Draw();
  // Marks are counted by their alpha, since multiples of 0.1 are not exact and could not be looked
  // up by coordinate.
  int marks = 0;
  for (const auto &[c, alpha] : Drawn().along_y)
    marks += alpha == 160;
  // Two lines at 0 and eight at the whole units make 10; the edge at 5 again has no line.
  EXPECT_EQ(marks, 10); // 0 twice, +-1 .. +-4

  driver.recording().clear();
  grid->SetWidth(1e6f);
  grid->SetHeight(1);
  // Half the width over this step would be 500 million lines on each side, so the cap has to hold.
  grid->SetFrequency(1e-3f);
  scene.Draw();
  // Each side may draw up to the cap and the line at 0 once, hence the doubled sum.
  EXPECT_LE(Drawn().along_y.size(), 2u * (TdvGrid::kMaxLinesPerSide + 1));
}

TEST_F(Grid, SettersKeepFrequencyPositiveAndTheDepthThin) {
  TLocal<TdvGrid> grid(nullptr);
  EXPECT_FLOAT_EQ(grid.Depth(), 0.01f);
  grid.SetDepth(5);
  // The setter leaves the depth as it was, whatever is asked for.
  EXPECT_FLOAT_EQ(grid.Depth(), 0.01f);
  // NaN is tried because it fails every ordered comparison, so a plain test for zero or less would
  // let it through.
  for (float bad : {0.0f, -2.0f, NAN}) {
    grid.SetFrequency(bad);
    EXPECT_FLOAT_EQ(grid.Frequency(), 0.01f) << bad;
  }
  EXPECT_EQ(grid.LineColor(), "#50505050");
  grid.SetLineColor("#FF112233");
  // The text is read as alpha, red, green, blue.
  EXPECT_EQ(grid.LineColorValue(), 0xFF112233u);
}

TEST_F(Grid, ARayHitsItsPlaneInsideTheBox) {
  TLocal<TdvGrid> grid(nullptr);
  grid.SetWidth(4);
  grid.SetHeight(2);
  TdvVector hit;
  // The box reaches 2 to each side in x and 1 in y, so a ray straight down at (1, 0.5) meets the
  // plane inside it.
  EXPECT_TRUE(grid.RayCastIntersect({1, 0.5f, 10, 1}, {0, 0, -1, 0}, hit));
  EXPECT_FLOAT_EQ(hit.X, 1);
  EXPECT_FLOAT_EQ(hit.Z, 0);
  // x = 3 lies beyond the half width of 2, though the ray does cross the plane.
  EXPECT_FALSE(grid.RayCastIntersect({3, 0, 10, 1}, {0, 0, -1, 0}, hit));
  EXPECT_FLOAT_EQ(hit.X, 3);                                             // filled even when outside
  // The ray runs along x at z = 10 and never comes nearer to the plane, so there is no point to
  // compute.
  EXPECT_FALSE(grid.RayCastIntersect({0, 0, 10, 1}, {1, 0, 0, 0}, hit)); // parallel
}

} // namespace
