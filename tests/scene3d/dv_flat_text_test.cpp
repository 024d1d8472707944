// The flat text and image objects: what they draw, with which opacity, and where they are hit.

#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_flat_text.h"
#include "scene3d/dv_font.h"
#include "tests/scene3d/dv_scene_fixture.h"

namespace {

using FlatObjects = SceneTest;

uint32_t Alpha(uint32_t color) { return color >> 24; }

TEST_F(FlatObjects, TextIsCentredUnlitAndFadesWithTheSquareOfItsOpacity) {
  auto *text = Root<TdvText>();
  EXPECT_FLOAT_EQ(text->Height(), 0.1f);
  EXPECT_FALSE(text->ZWrite());
  EXPECT_FALSE(text->Material()->Lighting());
  // An opaque white diffuse leaves the opacity as the only thing that lowers the vertex alpha: 255
  // x 0.25 is 63.75, hence 64 give or take 1.
  text->Material()->SetDiffuse("#FFFFFFFF");
  text->SetText(u"Hi");
  text->SetOpacity(0.5f);
  scene.Draw();
  const auto draws = driver.recording().all<plat::gpu::DrawRecord>();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->primitive_count, 4u); // two glyphs
  // The limits start crossed over, so the first vertex replaces both.
  float low = 1e9f, high = -1e9f;
  for (const auto &v : draws[0]->vertices) {
    EXPECT_NEAR(Alpha(v.color), 64, 1); // 255 x 0.5 x 0.5
    low = std::min(low, v.x);
    high = std::max(high, v.x);
  }
  // The sum is twice the middle of the text, so the tolerance lets the centre be off by 0.025.
  EXPECT_NEAR(low + high, 0, 0.05f); // centred on the origin
}

TEST_F(FlatObjects, EmptyTextDrawsNothingAndAFontChangeRepaints) {
  auto *text = Root<TdvText>();
  scene.Draw();
  EXPECT_EQ(Draws(), 0);
  // The counts below add up from here: one for the font, one for the new text, and none for
  // setting an equal text.
  scene.invalidations = 0;
  text->Font()->SetSize(30);
  EXPECT_EQ(scene.invalidations, 1);
  text->SetText(u"A");
  EXPECT_EQ(scene.invalidations, 2);
  text->SetText(u"A");
  EXPECT_EQ(scene.invalidations, 2);
}

TEST_F(FlatObjects, TextIsHitByItsBoxNotByItsGlyphs) {
  auto *text = Root<TdvText>();
  // The box reaches 1 either way in X and 0.5 in Z, so a ray straight down at X 0.9 hits and one
  // at 1.2 misses. No text is set, so no glyph could account for the hit.
  text->SetSizeNoChange(2, 0.1f, 1);
  TdvVector hit;
  EXPECT_TRUE(text->RayCastIntersect({0.9f, 5, 0.4f, 1}, {0, -1, 0, 0}, hit));
  EXPECT_FALSE(text->RayCastIntersect({1.2f, 5, 0, 1}, {0, -1, 0, 0}, hit));
}

TEST_F(FlatObjects, AnImageWithoutPixelsDrawsNothingButIsStillHit) {
  auto *image = Root<TdvImage>();
  EXPECT_EQ(image->Width(), 4);
  EXPECT_FLOAT_EQ(image->Height(), 0.1f);
  EXPECT_EQ(image->Depth(), 3);
  EXPECT_TRUE(image->Data()->Vertices().empty());
  scene.Draw();
  EXPECT_EQ(Draws(), 0);
  TdvVector hit;
  // The default 4 x 3 area ends at X 2 and Z 1.5, so this ray passes just inside a corner.
  EXPECT_TRUE(image->RayCastIntersect({1.9f, 5, 1.4f, 1}, {0, -1, 0, 0}, hit));
}

TEST_F(FlatObjects, AnImageCoversItsWidthAndDepthWithItsPictureReplacingTheColour) {
  auto *image = Root<TdvImage>();
  TLocal<TdvBitmap> picture(2, 2);
  picture.Clear(0xFF00FF00);
  scene.invalidations = 0;
  image->SetBitmap(&picture);
  EXPECT_EQ(scene.invalidations, 1);
  image->SetOpacity(0.5f);
  scene.Draw();
  const auto draws = driver.recording().all<plat::gpu::DrawRecord>();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0]->vertices.size(), 4u);
  EXPECT_EQ(draws[0]->primitive_count, 2u);
  for (const auto &v : draws[0]->vertices) {
    // Half of the default width 4 and depth 3. The quad lies flat at Y 0 in spite of the height of
    // 0.1.
    EXPECT_FLOAT_EQ(std::fabs(v.x), 2);
    EXPECT_FLOAT_EQ(v.y, 0);
    EXPECT_FLOAT_EQ(std::fabs(v.z), 1.5f);
    EXPECT_EQ(v.v, v.z > 0 ? 0 : 1); // the picture's top row at +Z
  }
  // The mode and the filter are read after the draw, so they are what the image left set on the
  // canvas.
  EXPECT_EQ(canvas.Material()->BitmapMode(), dvTexReplace);
  EXPECT_TRUE(canvas.StateOn(dvStateFilterLinear));
  EXPECT_EQ(canvas.Material()->Texture(), nullptr); // not kept after drawing
}

TEST_F(FlatObjects, AScreenPixelImageStaysOneTenthDeep) {
  auto *image = Root<TdvImage>();
  image->SetDepth(5);
  EXPECT_EQ(image->Depth(), 5);
  // The order matters: the depth of 5 was accepted before this switch, while the 7 set after it is
  // not kept.
  image->SetScreenPixel(true);
  image->SetDepth(7);
  EXPECT_FLOAT_EQ(image->Depth(), 0.1f);
}

} // namespace
