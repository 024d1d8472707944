// The scene window's frames on the OpenGL driver (EGL surfaceless) shown on headless forms: the
// 3D demo's page probed by pixel, opaque in its child window and transparent as its layered
// form's picture.

#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_directx_canvas.h"
#include "tests/forms/forms_fixture.h"
#include "tools/scene3d_demo_page.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int shift : {0, 8, 16, 24})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
      return false;
  return true;
}

class GpuSceneWindow : public forms_testing::FormsTest {
protected:
  void SetUp() override {
    ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL";
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
  }
  void TearDown() override {
    if (form)
      form->Free();
  }
  void Build(bool transparent) {
    form = CreateNew<TForm>(&app);
    BuildScene3DDemoPage(form, page, transparent);
    form->Show();
    Pump();
  }
  const plat::PixelBuffer &SceneImage() {
    return static_cast<plat::HeadlessWindow *>(page.scene->SceneWindow())->presented();
  }

  TForm *form = nullptr;
  TScene3DDemoPage page;
  // The front, top and right faces of the cube, and the fill above the grid.
  static constexpr int kFront[2] = {kScene3DDemoCubeX, kScene3DDemoCubeY};
  static constexpr int kTop[2] = {240, 130};
  static constexpr int kRight[2] = {285, 190};
  static constexpr int kFill[2] = {460, 70};
};

TEST_F(GpuSceneWindow, ALitCubeShowsInTheChildWindowAndAgainAfterTheWindowIsMadeAnew) {
  Build(false);
  ASSERT_NE(page.scene->SceneWindow(), nullptr);
  const plat::PixelBuffer before = SceneImage();
  ASSERT_EQ(before.width, kScene3DDemoWidth);
  auto at = [&](const int(&p)[2]) { return before.at(p[0], p[1]); };
  EXPECT_TRUE(Near(at(kFill), kScene3DDemoFill)) << std::hex << at(kFill);
  // Blue faces, each lit to its own shade.
  for (const auto *face : {&kFront, &kTop, &kRight})
    EXPECT_GT(Channel(at(*face), 0), Channel(at(*face), 16) + 60) << std::hex << at(*face);
  EXPECT_GT(std::abs(Channel(at(kFront), 0) - Channel(at(kTop), 0)), 8);
  EXPECT_GT(std::abs(Channel(at(kFront), 0) - Channel(at(kRight), 0)), 8);

  form->RecreateWnd();
  Pump();
  ASSERT_NE(page.scene->SceneWindow(), nullptr);
  const plat::PixelBuffer &after = SceneImage();
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  size_t differ = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i)
    differ += !Near(before.pixels[i], after.pixels[i], 1);
  EXPECT_EQ(differ, 0u);

  // Without the scene's lighting no light reaches the faces: they all show one shade.
  page.scene->SetLighting(false);
  page.scene->InvalidateScene();
  Pump();
  const uint32_t front = SceneImage().at(kFront[0], kFront[1]);
  EXPECT_TRUE(Near(front, SceneImage().at(kTop[0], kTop[1]))) << std::hex << front;
  EXPECT_TRUE(Near(front, SceneImage().at(kRight[0], kRight[1]))) << std::hex << front;
  EXPECT_FALSE(Near(front, before.at(kFront[0], kFront[1])));
}

TEST_F(GpuSceneWindow, ATransparentSceneIsItsLayeredFormsPicture) {
  Build(true);
  EXPECT_EQ(page.scene->SceneWindow(), nullptr);
  auto *window = static_cast<plat::HeadlessWindow *>(form->Window());
  const plat::PixelBuffer &picture = window->presented();
  ASSERT_EQ(picture.width, kScene3DDemoWidth);
  EXPECT_TRUE(Near(picture.at(kFill[0], kFill[1]), 0x80800000u))
      << std::hex << picture.at(kFill[0], kFill[1]);
  const uint32_t cube = picture.at(kFront[0], kFront[1]);
  EXPECT_EQ(Channel(cube, 24), 255);
  EXPECT_GT(Channel(cube, 0), Channel(cube, 16) + 60) << std::hex << cube;
  page.scene->SetOpacity(0.5f);
  EXPECT_EQ(window->constant_alpha(), 128);
}

} // namespace
