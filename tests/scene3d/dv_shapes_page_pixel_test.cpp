// The 3D demo's page of shapes on the OpenGL driver (EGL surfaceless) shown on a headless form:
// the extruded title, a lit sphere and the text box's plate, probed by pixel.

#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_directx_canvas.h"
#include "tests/forms/forms_fixture.h"
#include "tools/scene3d_demo_page.h"
#include "tools/scene3d_shapes_page.h"

#include <gtest/gtest.h>

namespace {

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

class GpuShapesPage : public forms_testing::FormsTest {
protected:
  void SetUp() override {
    ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL";
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
  }
  void TearDown() override {
    if (form)
      form->Free();
  }
  TForm *form = nullptr;
};

TEST_F(GpuShapesPage, TheTitleTheSphereAndTheTextBoxShow) {
  form = CreateNew<TForm>(&app);
  TScene3DShapesPage page;
  BuildScene3DShapesPage(form, page);
  form->Show();
  Pump();
  ASSERT_NE(page.scene->SceneWindow(), nullptr);
  const plat::PixelBuffer &image =
      static_cast<plat::HeadlessWindow *>(page.scene->SceneWindow())->presented();
  ASSERT_EQ(image.width, kScene3DDemoWidth);
  // The extruded title: many light pixels in the band above the shapes.
  int light = 0;
  for (int y = 25; y < 76; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.at(x, y);
      light += std::min({Channel(p, 0), Channel(p, 8), Channel(p, 16)}) > 200 ? 1 : 0;
    }
  EXPECT_GT(light, 1000);
  // The sphere, orange and lit.
  const uint32_t sphere = image.at(150, 140);
  EXPECT_GT(Channel(sphere, 16), Channel(sphere, 8) + 40) << std::hex << sphere;
  EXPECT_GT(Channel(sphere, 8), Channel(sphere, 0)) << std::hex << sphere;
  // The text box's plate, lighter than the fill where no letter is.
  const uint32_t plate = image.at(340, 195), fill = image.at(460, 70);
  EXPECT_GT(Channel(plate, 8), Channel(fill, 8) + 10) << std::hex << plate << " " << fill;
}

} // namespace
