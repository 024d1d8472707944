// The scene layer's services: installed once at start-up, reached by the toolkit's visual
// brushes and language updates, back to the defaults after shutdown.

#include "vector/graphics/kp_scene_services.h"

#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_toolkit.h"
#include "vector/graphics/kp_translation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the scene layer installs, recording what the toolkit asks of it.
class TRecordingScenes : public IkpSceneServices {
public:
  void PaintVisual(TComponent *visual, TkpCanvas *, const TkpRect &, float) override {
    visuals.push_back(visual);
  }
  void UpdateSceneLang(IplScene *scene) override { scenes.push_back(scene); }
  std::vector<TComponent *> visuals;
  std::vector<IplScene *> scenes;
};

IplScene *AScene() { return reinterpret_cast<IplScene *>(0x1000); } // only compared

// Fills a canvas with a visual brush of Visual.
void PaintVisualBrush(TComponent &visual) {
  const TOwned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::Create(4, 4));
  canvas->Fill()->SetStyle(plBrushVisual);
  canvas->Fill()->Visual()->SetVisualObject(&visual);
  canvas->FillRect({0, 0, 4, 4}, 0, 0, 0, 1, plCornerRound);
}

TEST(SceneServices, AreInstalledByTheSceneLayersStartUpAndReachedByTheToolkit) {
  TRecordingScenes scenes;
  AddToolkitStartup(TkpStartupStage::Classes, [&] { InstallSceneServices(scenes); });
  EXPECT_FALSE(SceneServicesInstalled());
  ASSERT_TRUE(InitToolkit());
  EXPECT_TRUE(SceneServicesInstalled());
  EXPECT_EQ(&SceneServices(), &scenes);

  TLocal<TComponent> visual(nullptr);
  PaintVisualBrush(visual);
  EXPECT_EQ(scenes.visuals, std::vector<TComponent *>{&visual});
  RegisterScene(AScene());
  UpdateLang();
  EXPECT_EQ(scenes.scenes, std::vector<IplScene *>{AScene()});

  DoneToolkit();
  EXPECT_FALSE(SceneServicesInstalled());
  EXPECT_EQ(&SceneServices(), &DefaultSceneServices());
}

TEST(SceneServices, WithoutTheSceneLayerNothingIsAskedAndNothingBreaks) {
  TLocal<TComponent> visual(nullptr);
  PaintVisualBrush(visual); // paints nothing
  RegisterScene(AScene());
  UpdateLang(); // changes no scene
  FreeObjectRegistries();
  EXPECT_FALSE(SceneServicesInstalled());
}

TEST(SceneServices, AScopedOverrideEndsWithItsScope) {
  TRecordingScenes outer, inner;
  InstallSceneServices(outer);
  {
    const ScopedSceneServices scoped(inner);
    EXPECT_EQ(&SceneServices(), &inner);
  }
  EXPECT_EQ(&SceneServices(), &outer);
  SceneServicesSlot::reset();
  EXPECT_FALSE(SceneServicesInstalled());
}

} // namespace
