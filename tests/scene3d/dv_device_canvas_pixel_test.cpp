// The device canvas on the OpenGL driver (EGL surfaceless): what its frames look like, probed by
// pixel with a tolerance.

#include "platform/gpu/device.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_glyph_atlas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Pixels are 0xAARRGGBB: shift 16 gives red, 8 green and 0 blue.
int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

class GpuDeviceCanvasPixels : public testing::Test {
protected:
  // A fatal failure here makes the test framework skip the test body, so dereferencing the driver
  // there never meets a null.
  void SetUp() override { ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL"; }

  // CopyToBits writes Width() x Height() pixels row by row, so the buffer is sized before the
  // call. Pixel (x, y) is at y * width + x.
  static std::vector<uint32_t> Frame(const TdvCanvas &canvas) {
    std::vector<uint32_t> bits(static_cast<size_t>(canvas.Width()) * canvas.Height());
    canvas.CopyToBits(bits.data());
    return bits;
  }
};

// Red 0xFF times alpha 0x80 / 0xFF is 0x80, so 0x80FF0000 reads back as 0x80800000.
TEST_F(GpuDeviceCanvasPixels, ATransparentClearReadsBackPremultiplied) {
  TLocal<TdvDirectXCanvas> canvas(*dvCanvasDriver(), 4, 4, true);
  ASSERT_TRUE(canvas.BeginScene());
  canvas.Clear(0x80FF0000);
  canvas.EndScene();
  ASSERT_NE(canvas.FrameBits(), nullptr);
  EXPECT_EQ(canvas.FrameBits()[5], 0x80800000u);
}

TEST_F(GpuDeviceCanvasPixels, APolygonWithAHoleOpensItFrontAndBackUnderATransparentTexel) {
  // The fan samples the texture's transparent top-left texel: drawn with the alpha test it would
  // flip no stencil bit and nothing would show.
  TLocal<TdvBitmap> texture(2, 2);
  texture.Clear(0xFFFF0000);
  texture.Bits()[0] = 0;
  // Two closed squares, 40 and 20 wide, each ended by a far-off break point. The inner one is
  // covered twice, which flips the stencil back and leaves a hole. Centred on (32, 32), the ring
  // spans 12 to 52 and the hole 22 to 42.
  const TkpPolygon ring = {{0, 0},   {40, 0},  {40, 40}, {0, 40},  {0, 0},   {65535, 65535},
                           {10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}, {65535, 65535}};
  // One face is drawn at a time, and culling is off, so the back face shows from this side too.
  for (const bool front : {true, false}) {
    TLocal<TdvDirectXCanvas> canvas(*dvCanvasDriver(), 64, 64);
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear(0xFF0000FF);
    canvas.SetState(dvStateScreenMatrix);
    canvas.SetState(dvStateCullNone);
    canvas.SetState(dvStateZTestOff);
    canvas.Material()->SetDiffuseColor(0xFFFFFFFF);
    canvas.Material()->SetLighting(false);
    canvas.Material()->SetBitmapMode(dvTexReplace);
    canvas.Material()->SetTexture(&texture);
    canvas.FillPolygon({32, 32, 0}, {40, 40, 0}, {}, ring, 1, front, !front, false);
    canvas.EndScene();
    const std::vector<uint32_t> frame = Frame(canvas);
    auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * 64 + x]; };
    EXPECT_EQ(at(46, 46), 0xFFFF0000u) << front; // the ring, bottom right
    EXPECT_EQ(at(32, 32), 0xFF0000FFu) << front; // the hole
    EXPECT_EQ(at(2, 2), 0xFF0000FFu) << front;   // outside
  }
}

// Draws red text on a dark grey clear. Ink can only raise red above 0x20 and lower green and blue
// below it, so the tests can read coverage from single channels.
class GpuDeviceCanvasText : public GpuDeviceCanvasPixels {
protected:
  void Draw(TdvDirectXCanvas &canvas, const TdvMatrix &world, float x, float y) {
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Clear(0xFF202020);
    canvas.SetState(dvStateScreenMatrix);
    canvas.SetState(dvStateCullNone);
    canvas.SetState(dvStateZTestOff);
    canvas.SetState(dvStateFilterLinear);
    canvas.Font()->SetFamily("DejaVu Sans");
    canvas.Font()->SetSize(24);
    canvas.Material()->SetDiffuseColor(0xFFFF0000);
    // Unlit, so the diffuse colour reaches the frame unchanged.
    canvas.Material()->SetLighting(false);
    canvas.SetMatrix(world);
    canvas.FillText(u"HOW", x, y, 1);
    canvas.EndScene();
  }
};

TEST_F(GpuDeviceCanvasText, AGlyphEdgeOverADarkClearHasNoHalo) {
  TLocal<TdvDirectXCanvas> canvas(*dvCanvasDriver(), 128, 64);
  TdvMatrix world = dvIdentityMatrix;
  // The scale and the fractional pen position keep texels off the pixel grid, so every glyph edge
  // is a filtered mix of ink and its transparent neighbours. If those neighbours were dark, red
  // would dip below the clear.
  world.m[0][0] = world.m[1][1] = 1.37f; // magnified and filtered
  Draw(canvas, world, 3.3f, 4.6f);
  int brightest = 0;
  for (const uint32_t p : Frame(canvas)) {
    ASSERT_GE(Channel(p, 16), 0x1F) << std::hex << p; // never darker than the clear
    ASSERT_LE(Channel(p, 8), 0x21) << std::hex << p;
    brightest = std::max(brightest, Channel(p, 16));
  }
  // A blank frame would pass the loop above, so this proves that text was drawn.
  EXPECT_GE(brightest, 0xF0);
}

TEST_F(GpuDeviceCanvasText, TextLandsOnWholePixelsAfterTheWorldTranslation) {
  TLocal<TdvDirectXCanvas> canvas(*dvCanvasDriver(), 128, 64);
  TdvMatrix world = dvIdentityMatrix;
  // The pen at 5 plus 10.3 is 15.3, which is snapped to 15.
  world.m[3][0] = 10.3f;
  Draw(canvas, world, 5, 10);
  const TdvInternalFont *atlas = canvas.GlyphAtlases().Find(*canvas.Font());
  ASSERT_NE(atlas, nullptr);
  const int first = 15 + atlas->glyphs.at(U'H').left_bearing + 1; // the pen, plus A
  const std::vector<uint32_t> frame = Frame(canvas);
  // Gives the strongest rise of red over the clear in one column, and 0 for a column without ink.
  auto column_ink = [&](int x) {
    int ink = 0;
    for (int y = 0; y < 64; ++y)
      ink = std::max(ink, Channel(frame[static_cast<size_t>(y) * 128 + x], 16) - 0x20);
    return ink;
  };
  // Exactly 0, because text blurred over two columns would leak into the one before the glyph.
  EXPECT_EQ(column_ink(first - 1), 0);
  EXPECT_GT(column_ink(first) + column_ink(first + 1), 0x80);
  // The text's bounds: TextSize is what FillText advances.
  const TdvPoint size = canvas.TextSize(u"HOW");
  EXPECT_EQ(column_ink(15 + static_cast<int>(size.X) + 1), 0);
}

TEST_F(GpuDeviceCanvasText, AnOverflowedAtlasStillDrawsA) {
  TLocal<TdvDirectXCanvas> canvas(*dvCanvasDriver(), 128, 128);
  ASSERT_TRUE(canvas.BeginScene());
  canvas.SetState(dvStateScreenMatrix);
  canvas.Font()->SetFamily("DejaVu Sans");
  canvas.Font()->SetSize(72);
  char16_t next = 0xC0;
  // Each pass adds 64 new characters until an atlas overflows. The limit 0x500 ends the loop after
  // at most 17 passes, and the assertion after it tells the two endings apart.
  while (canvas.GlyphAtlases().OverflowCount() == 0 && next < 0x500) {
    std::u16string batch;
    for (int i = 0; i < 64; ++i)
      batch += next++;
    canvas.FillText(batch, 0, 0, 1);
  }
  ASSERT_EQ(canvas.GlyphAtlases().OverflowCount(), 1);
  // Wipes the characters drawn while filling the atlas, so that only the A is counted below.
  canvas.Clear(0xFF000000);
  canvas.SetState(dvStateCullNone);
  canvas.SetState(dvStateZTestOff);
  canvas.Material()->SetDiffuseColor(0xFFFFFFFF);
  canvas.Material()->SetLighting(false);
  canvas.FillText(u"A", 10, 10, 1);
  canvas.EndScene();
  int ink = 0;
  for (const uint32_t p : Frame(canvas))
    ink += Channel(p, 16) > 0x80;
  // Counts pixels more than half bright; a few stray ones would not reach 200.
  EXPECT_GT(ink, 200);
}

TEST_F(GpuDeviceCanvasPixels, ALightShinesInItsFrameOnlyAndACulledCubeIsNotDrawn) {
  TLocal<TdvDirectXCanvas> canvas(*dvCanvasDriver(), 64, 64);
  struct Light : TObject, IdvCanvasLight {
    TdvCanvasLightValues CanvasLightValues() override {
      return {TdvCanvasLightKind::Directional, {0, 0, 0}, {0, 0, -1}};
    }
  };
  TLocal<Light> light;
  auto frame = [&](bool lit, TdvCanvasState cull) {
    // The reset drops the lights of the frame before, so it has to come ahead of AddLight.
    canvas.ResetScene();
    canvas.SetLighting(true);
    canvas.SetAmbientColor(0xFF000000);
    if (lit)
      canvas.AddLight(&light);
    // A fatal assertion returns without a value, which a lambda returning a pixel cannot do, so
    // this one only records the failure.
    EXPECT_TRUE(canvas.BeginScene());
    canvas.Clear(0xFF0000FF);
    canvas.SetState(cull);
    canvas.SetState(dvStateZTestOn);
    canvas.Material()->SetDiffuseColor(0xFFFFFFFF);
    canvas.Material()->SetLighting(true);
    // The near face is at z = -5, and the light shines along -Z straight onto it. The centre pixel
    // returned below lies on the cube.
    canvas.FillCube({0, 0, -6}, {2, 2, 2}, 1);
    canvas.EndScene();
    return Frame(canvas)[32 * 64 + 32];
  };
  const uint32_t lit = frame(true, dvStateCullCounterClockwise);
  EXPECT_GE(Channel(lit, 16), 0xF0) << std::hex << lit;
  const uint32_t dark = frame(false, dvStateCullCounterClockwise);
  EXPECT_LE(Channel(dark, 16), 0x10) << std::hex << dark; // the light of frame 1 is gone
  EXPECT_LE(Channel(dark, 0), 0x10) << std::hex << dark;  // but the cube is drawn
  // Culling the faces the camera sees shows the cube's far face, facing away from the light: only
  // the light's ambient #696969 reaches it.
  const uint32_t culled = frame(true, dvStateCullClockwise);
  EXPECT_NEAR(Channel(culled, 16), 0x69, 4) << std::hex << culled;
}

} // namespace
