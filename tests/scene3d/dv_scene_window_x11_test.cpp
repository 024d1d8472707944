// The scene window in real windows under Xvfb, drawing through OpenGL: the 3D demo's page opaque
// in its child window (on the window's EGL surface) and transparent as its layered form's
// picture (Xvfb has no 32-bit EGL config, so the frame copy is presented), probed with
// XGetImage.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_directx_canvas.h"
#include "tools/scene3d_demo_page.h"
#include "vector/graphics/kp_toolkit.h"

#include <cstdlib>

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
bool NearRgb(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
      return false;
  return true;
}

class GpuSceneWindowX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL";
    app.SetWindowSystem(system.get());
    RegisterFormsClasses();
    RegisterScene3DToolkit();
    ASSERT_TRUE(InitToolkit());
  }
  void TearDown() override {
    if (form)
      form->Free();
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }
  void Build(bool transparent) {
    form = CreateNew<TForm>(&app);
    form->SetBounds(120, 90, 0, 0);
    BuildScene3DDemoPage(form, page, transparent);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    WaitMapped(form->Window()->native_id());
  }

  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TScene3DDemoPage page;
};

TEST_F(GpuSceneWindowX11, AnOpaqueSceneShowsItsFrameInItsChildWindow) {
  Build(false);
  ASSERT_NE(page.scene->SceneWindow(), nullptr);
  const plat::NativeWindow child = page.scene->SceneWindow()->native_id();
  WaitMapped(child);
  auto cube = [&] { return PixelOf(child, kScene3DDemoCubeX, kScene3DDemoCubeY); };
  ASSERT_TRUE(PumpUntil([&] { return Channel(cube(), 0) > Channel(cube(), 16) + 60; }))
      << std::hex << cube();
  EXPECT_TRUE(NearRgb(PixelOf(child, 460, 70), kScene3DDemoFill))
      << std::hex << PixelOf(child, 460, 70);
  // The caption's white letters cross its middle line.
  int white = 0;
  for (int x = 16; x < 130; ++x)
    white += NearRgb(PixelOf(child, x, 26), 0xFFFFFF, 40);
  EXPECT_GT(white, 3);
}

TEST_F(GpuSceneWindowX11, ATransparentSceneIsTheLayeredPictureOfItsForm) {
  Build(true);
  EXPECT_TRUE(form->Layered());
  EXPECT_EQ(page.scene->SceneWindow(), nullptr);
  const plat::NativeWindow window = form->Window()->native_id();
  auto cube = [&] { return PixelOf(window, kScene3DDemoCubeX, kScene3DDemoCubeY); };
  ASSERT_TRUE(PumpUntil([&] { return Channel(cube(), 0) > Channel(cube(), 16) + 60; }))
      << std::hex << cube();
  EXPECT_EQ(Channel(cube(), 24), 255) << std::hex << cube();
  const uint32_t fill = PixelOf(window, 460, 70);
  EXPECT_NEAR(Channel(fill, 24), 0x80, 2) << std::hex << fill;
  EXPECT_NEAR(Channel(fill, 16), 0x80, 2) << std::hex << fill;
  EXPECT_LE(Channel(fill, 0), 2) << std::hex << fill;
}

} // namespace
