// GUI layer controls in an 800 x 600 test scene on the recording driver: the grouping layout,
// the plane's colour, and the picture's quads by wrap mode.

#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_gui_layers.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_random.h"
#include "tests/scene3d/dv_scene_fixture.h"

#include <algorithm>
#include <vector>

namespace {

using GuiLayers = SceneTest;

// A draw's extent in the layer's centred pixels (the device puts vertices on whole pixels less
// half a pixel).
struct Extent {
  float left, top, right, bottom;
};
Extent ExtentOf(const plat::gpu::DrawRecord &draw) {
  Extent e{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto &v : draw.vertices) {
    e.left = std::min(e.left, v.x + 0.5f);
    e.right = std::max(e.right, v.x + 0.5f);
    e.top = std::min(e.top, v.y + 0.5f);
    e.bottom = std::max(e.bottom, v.y + 0.5f);
  }
  return e;
}

std::vector<const plat::gpu::DrawRecord *> DrawsSince(plat::gpu::RecordingDriver &driver,
                                                      size_t first) {
  auto all = driver.recording().all<plat::gpu::DrawRecord>();
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
}

TEST_F(GuiLayers, ALayoutDrawsNothingWhileItsDockedChildrenFillIt) {
  auto *layout = Root<TdvGUILayout>();
  EXPECT_TRUE(layout->ScreenPixel());
  EXPECT_FALSE(layout->ZWrite());
  EXPECT_EQ(layout->Width(), 256);
  EXPECT_EQ(layout->Height(), 256);
  auto *plane = Child<TdvGUIPlane>(layout);
  plane->SetLayerAlign(dvLayerClient);
  layout->SetWidth(400);
  layout->SetHeight(100);
  layout->Position()->SetPoint({200, 50, 0});
  const size_t before = static_cast<size_t>(Draws());
  scene.Draw();
  const auto draws = DrawsSince(driver, before);
  ASSERT_EQ(draws.size(), 1u); // the plane's, none of the layout's
  const Extent e = ExtentOf(*draws[0]);
  EXPECT_EQ(e.right - e.left, 400);
  EXPECT_EQ(e.bottom - e.top, 100);
}

TEST_F(GuiLayers, APlaneTakesAnOpaqueColourFromTheEnginesSeededGeneratorAndFillsWithIt) {
  dvRandomSeed(45);
  auto *first = Root<TdvGUIPlane>();
  auto *second = Root<TdvGUIPlane>();
  dvRandomSeed(45);
  auto *again = Root<TdvGUIPlane>();
  const TdvColor colour = first->Material()->DiffuseColor();
  EXPECT_EQ(colour >> 24, 0xFFu);
  EXPECT_NE(colour, second->Material()->DiffuseColor());
  EXPECT_EQ(colour, again->Material()->DiffuseColor());
  second->SetVisible(false);
  again->SetVisible(false);
  const int invalidations = scene.invalidations;
  first->Material()->SetDiffuseColor(0xFF336699);
  EXPECT_GT(scene.invalidations, invalidations); // a material change repaints
  const size_t before = static_cast<size_t>(Draws());
  scene.Draw();
  const auto draws = DrawsSince(driver, before);
  ASSERT_EQ(draws.size(), 1u);
  for (const auto &v : draws[0]->vertices)
    EXPECT_EQ(v.color, 0xFF336699u);
}

struct WrapCase {
  TkpImageWrap mode;
  int bw, bh;
  std::vector<Extent> quads; // in the 256 x 256 layer's centred pixels
};

class GuiImageWrap : public SceneTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(GuiImageWrap, DrawsItsQuads) {
  const WrapCase &c = GetParam();
  auto *image = Root<TdvGUIImage>();
  image->Position()->SetPoint({400, 300, 0});
  TLocal<TdvBitmap> picture;
  picture.SetSize(c.bw, c.bh);
  image->SetBitmap(&picture);
  image->SetWrapMode(c.mode);
  const size_t before = static_cast<size_t>(Draws());
  scene.Draw();
  const auto draws = DrawsSince(driver, before);
  ASSERT_EQ(draws.size(), c.quads.size());
  for (size_t i = 0; i < draws.size(); ++i) {
    const Extent e = ExtentOf(*draws[i]);
    EXPECT_EQ(e.left, c.quads[i].left) << i;
    EXPECT_EQ(e.top, c.quads[i].top) << i;
    EXPECT_EQ(e.right, c.quads[i].right) << i;
    EXPECT_EQ(e.bottom, c.quads[i].bottom) << i;
  }
}

std::vector<Extent> TilesOf100() {
  std::vector<Extent> tiles;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      tiles.push_back({-128.0f + 100 * i, -128.0f + 100 * j, -28.0f + 100 * i, -28.0f + 100 * j});
  return tiles;
}

INSTANTIATE_TEST_SUITE_P(Modes, GuiImageWrap,
                         testing::Values(
                             // Unscaled at the layer's top-left corner.
                             WrapCase{plImageOriginal, 40, 20, {{-128, -128, -88, -108}}},
                             // Never enlarged, centred.
                             WrapCase{plImageFit, 40, 20, {{-20, -10, 20, 10}}},
                             WrapCase{plImageFit, 512, 256, {{-128, -64, 128, 64}}},
                             WrapCase{plImageStretch, 40, 20, {{-128, -128, 128, 128}}},
                             // 3 x 3, the last row and column sticking out.
                             WrapCase{plImageTile, 100, 100, TilesOf100()},
                             // A picture one pixel wide or high tiles nothing.
                             WrapCase{plImageTile, 1, 50, {}}, WrapCase{plImageTile, 50, 1, {}}));

TEST_F(GuiLayers, AnImageDrawsNothingForAnEmptyBitmap) {
  auto *image = Root<TdvGUIImage>();
  image->Position()->SetPoint({400, 300, 0});
  TLocal<TdvBitmap> empty;
  image->SetBitmap(&empty);
  EXPECT_TRUE(image->Bitmap()->IsEmpty());
  size_t before = static_cast<size_t>(Draws());
  scene.Draw();
  EXPECT_EQ(DrawsSince(driver, before).size(), 0u);

  image->SetWrapMode(plImageTile);
  scene.Draw();
  EXPECT_EQ(DrawsSince(driver, before).size(), 0u);
}

TEST_F(GuiLayers, ATiledImageMovedAwayShowsMoreTilesInTheSameWindow) {
  auto *image = Root<TdvGUIImage>();
  image->SetWidth(1000);
  image->SetHeight(1000);
  image->Position()->SetPoint({400, 300, 0});
  TLocal<TdvBitmap> picture;
  picture.SetSize(100, 100);
  image->SetBitmap(&picture);
  image->SetWrapMode(plImageTile);
  scene.Draw();
  // Columns 1 .. 8 and rows 2 .. 7 meet the 800 x 600 window.
  EXPECT_EQ(image->LastQuadCount(), 8 * 6);
  std::vector<int> counts;
  for (float z : {-300.0f, 300.0f}) {
    image->Position()->SetZ(z);
    scene.Draw();
    counts.push_back(image->LastQuadCount());
  }
  // Farther away the layer looks smaller, so more of its tiles meet the window; nearer, fewer.
  EXPECT_NE(counts[0], counts[1]);
  EXPECT_GT(std::max(counts[0], counts[1]), 8 * 6);
  EXPECT_LT(std::min(counts[0], counts[1]), 8 * 6);
}

TEST_F(GuiLayers, AHugeTiledImageDrawsOnlyTheTilesThatMeetTheWindow) {
  auto *image = Root<TdvGUIImage>();
  image->SetWidth(1e9f);
  image->SetHeight(4);
  image->Position()->SetPoint({400, 300, 0});
  TLocal<TdvBitmap> picture;
  picture.SetSize(2, 2);
  image->SetBitmap(&picture);
  image->SetWrapMode(plImageTile);
  scene.Draw();
  // 400 columns across the window, rows 0 .. 2 of the layer.
  EXPECT_EQ(image->LastQuadCount(), 400 * 3);
  // Moved so that its left end is on screen: fewer columns.
  image->Position()->SetPoint({5e8f + 100, 300, 0});
  scene.Draw();
  EXPECT_GT(image->LastQuadCount(), 0);
  EXPECT_LT(image->LastQuadCount(), 400 * 3);
  // Out of window pixels, the tiles are bounded by their number: far more than the window's
  // pixels draw nothing at once.
  image->SetScreenPixel(false);
  scene.Draw();
  EXPECT_EQ(image->LastQuadCount(), 0);
}

} // namespace
