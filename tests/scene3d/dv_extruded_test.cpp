// Extruded shapes: which faces reach the device in which material, how outlines are placed, the
// surface points of mouse hits, and a letter's counter open in real pixels.

#include "scene3d/dv_extruded.h"
#include "scene3d/dv_font.h"
#include "tests/scene3d/dv_scene_fixture.h"

#include <string>

namespace {

using plat::gpu::DrawRecord;

// Checks shapes through the draw records of a recording driver, where each record keeps its
// vertices, indices and colours.
class Extruded : public SceneTest {
protected:
  // The recording is cleared first, so the result holds this frame's draws only. The pointers lead
  // into the recording and are valid until the next call.
  std::vector<const DrawRecord *> Drawn() {
    driver.recording().clear();
    scene.Draw();
    return driver.recording().all<DrawRecord>();
  }
  // Front, back and sides get different colours, so a draw's colour tells which part of the shape
  // it is.
  template <class T> T *Coloured() {
    auto *shape = Root<T>();
    shape->Material()->SetDiffuse("#FFFF0000");
    shape->MaterialBack()->SetDiffuse("#FF00FF00");
    shape->MaterialLeft()->SetDiffuse("#FF0000FF");
    return shape;
  }
  static uint32_t Colour(const DrawRecord *draw) { return draw->vertices.at(0).color; }
  // The limits start inside out, so the first vertex sets them. Break points of a fan lie far
  // outside these small shapes and would stretch the box if they were counted.
  static void Bounds(const DrawRecord *draw, float low[3], float high[3]) {
    for (int a = 0; a < 3; ++a)
      low[a] = 1e9f, high[a] = -1e9f;
    for (const auto &v : draw->vertices) {
      if (std::fabs(v.x) > 1000)
        continue; // a fan's figure break
      const float p[3] = {v.x, v.y, v.z};
      for (int a = 0; a < 3; ++a) {
        low[a] = std::min(low[a], p[a]);
        high[a] = std::max(high[a], p[a]);
      }
    }
  }
};

TEST_F(Extruded, ANewShapeIsATwoSidedFourByFourBoxWithItsFrontColourOnEverySide) {
  auto *shape = Root<TdvRectangle3D>();
  EXPECT_TRUE(shape->TwoSide());
  EXPECT_EQ(shape->Width(), 4);
  EXPECT_EQ(shape->Height(), 4);
  EXPECT_EQ(shape->Depth(), 1);
  EXPECT_EQ(shape->Sides(), dvShape3DAllSides);
  EXPECT_EQ(shape->MaterialBack()->DiffuseColor(), shape->Material()->DiffuseColor());
  EXPECT_EQ(shape->MaterialLeft()->DiffuseColor(), shape->Material()->DiffuseColor());
  shape->SetFlatness(0);
  // A flatness of 0 is raised to the smallest one allowed, 0.05.
  EXPECT_FLOAT_EQ(shape->Flatness(), 0.05f);
  auto *text = Root<TdvText3D>();
  EXPECT_EQ(text->Width(), 3);
  EXPECT_EQ(text->Height(), 1);
  EXPECT_FLOAT_EQ(text->Depth(), 0.3f);
  EXPECT_EQ(Root<TdvPath3D>()->Flatness(), 2);
}

// The order is front fan, front cover, back fan, back cover, walls, so the face colours are read
// from draws 1, 3 and 4.
TEST_F(Extruded, ABoxIsAFrontABackAndFourWallsEachInItsMaterial) {
  Coloured<TdvRectangle3D>();
  const auto draws = Drawn();
  // Each face: the stencil fan, then the cover quad; then the walls.
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(Colour(draws[1]), 0xFFFF0000u);
  EXPECT_EQ(Colour(draws[3]), 0xFF00FF00u);
  EXPECT_EQ(Colour(draws[4]), 0xFF0000FFu);
  int walls = 0; // the quads of the sides with an area
  // Six indices make one quad. If its first and fifth corners share x and y it has no area in the
  // outline, as where a figure is closed, and it is not counted as a wall.
  for (size_t t = 0; t + 3 <= draws[4]->indices.size(); t += 6) {
    const auto &a = draws[4]->vertices[draws[4]->indices[t]];
    const auto &b = draws[4]->vertices[draws[4]->indices[t + 4]];
    walls += (a.x != b.x || a.y != b.y) ? 1 : 0;
  }
  EXPECT_EQ(walls, 4);
  float low[3], high[3];
  Bounds(draws[1], low, high); // the front cover in the drawing space
  EXPECT_FLOAT_EQ(low[0], 0);
  EXPECT_FLOAT_EQ(high[0], 4);
  // Half of the depth of 1, since the box is centred on z = 0. The drawing space runs from 0 to 4
  // in x, and the world matrix moves it by -2 to centre it there too.
  EXPECT_FLOAT_EQ(high[2], 0.5f);
  EXPECT_EQ(canvas.WorldMatrix().m[3][0], -2); // the front face's corner at the origin
}

TEST_F(Extruded, SidesChooseWhatIsDrawn) {
  auto *box = Coloured<TdvRectangle3D>();
  box->SetSides(0);
  EXPECT_TRUE(Drawn().empty());
  // Sides is a set of bits, one for each side value, so a single shifted bit leaves just the front
  // with its fan and cover.
  box->SetSides(1u << dvShape3DFront);
  const auto draws = Drawn();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(Colour(draws[1]), 0xFFFF0000u);
}

TEST_F(Extruded, EmptyPathsAndTextsDrawNothing) {
  Root<TdvPath3D>();
  Root<TdvText3D>();
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(Extruded, PathsWrapByTheirMode) {
  auto *shape = Coloured<TdvPath3D>();
  shape->SetSides(1u << dvShape3DFront);
  shape->SetSizeNoChange(8, 2, 1);
  shape->Path()->SetData("M 0,0 L 4,0 L 4,4 L 0,4 Z"); // a square path, 4 wide
  // The 4 x 4 path goes into an 8 x 2 box. Original keeps 4 x 4; fit scales both ways by the
  // smaller of 8 / 4 and 2 / 4, giving 2 x 2; stretch scales each way by itself, giving 8 x 2.
  struct {
    TkpPathWrap mode;
    float width, height;
  } const cases[] = {{plPathOriginal, 4, 4}, {plPathFit, 2, 2}, {plPathStretch, 8, 2}};
  for (const auto &c : cases) {
    shape->SetWrapMode(c.mode);
    const auto draws = Drawn();
    ASSERT_EQ(draws.size(), 2u) << c.mode;
    float low[3], high[3];
    Bounds(draws[1], low, high);
    EXPECT_FLOAT_EQ(high[0] - low[0], c.width) << c.mode;
    EXPECT_FLOAT_EQ(high[1] - low[1], c.height) << c.mode;
    EXPECT_FLOAT_EQ((high[0] + low[0]) / 2, 4) << c.mode; // centred on the box
  }
}

TEST_F(Extruded, TilesTakeTheirOwnPlacesAndATinyTileIsCapped) {
  auto *shape = Coloured<TdvPath3D>();
  shape->SetSides(1u << dvShape3DFront);
  shape->SetWrapMode(plPathTile);
  shape->SetSizeNoChange(8, 4, 1);
  shape->Path()->SetData("M 0,0 L 4,0 L 4,4 L 0,4 Z");
  auto draws = Drawn();
  // 8 / 4 = 2 tiles across and 4 / 4 = 1 down, each with a fan and a cover. The covers, draws 1
  // and 3, start at x = 0 and x = 4.
  ASSERT_EQ(draws.size(), 4u); // two tiles side by side
  float low[3], high[3];
  Bounds(draws[1], low, high);
  EXPECT_FLOAT_EQ(low[0], 0);
  Bounds(draws[3], low, high);
  EXPECT_FLOAT_EQ(low[0], 4);

  // Tiles of 0.01 would need 800 across and 400 down, 320000 in all, so the count stops at
  // kMaxTiles.
  shape->Path()->SetData("M 0,0 L 0.01,0 L 0.01,0.01 Z");
  draws = Drawn();
  EXPECT_EQ(draws.size(), 2u * TdvPath3D::kMaxTiles);
  // A tile without width could never fill the box, and the division for the count would have a
  // zero divisor, so nothing is drawn.
  shape->Path()->SetData("M 0,0 L 0,4 Z"); // no width
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(Extruded, TextKeepsItsOutlineUntilSomethingItDependsOnChanges) {
  auto *text = Coloured<TdvText3D>();
  text->SetSizeNoChange(20, 6, 1); // both sizes fit the layout
  text->SetText(u"Hi");
  // The width of the front fan's glyphs (records live until the next frame).
  auto glyph_width = [&] {
    const auto draws = Drawn();
    EXPECT_EQ(draws.size(), 5u);
    float low[3], high[3];
    Bounds(draws.at(0), low, high);
    return high[0] - low[0];
  };
  const float first = glyph_width();
  EXPECT_NEAR(first, 1, 0.2f); // ten path units per unit: a 12-unit font, two letters
  // Nothing changed between the two frames, so the width must be exactly equal, not just near.
  EXPECT_EQ(glyph_width(), first);
  text->Font()->SetSize(30);
  // The size goes from 12 to 30, a factor of 2.5. An outline kept from before the font change
  // would still have the first width.
  EXPECT_NEAR(glyph_width(), 2.5f * first, 0.2f);
}

// Records the surface points the hooks receive.
class TTestSurface : public TdvShape3D {
public:
  using TdvShape3D::TdvShape3D;
  void ShapeMouseDown(TMouseButton, TShiftState, float x, float y) override {
    downs.push_back({x, y});
  }
  void ShapeMouseUp(TMouseButton, TShiftState, float x, float y) override { ups.push_back({x, y}); }
  std::vector<TkpPoint> downs, ups;
};

TEST_F(Extruded, HitsReachTheHooksAsPointsOfTheXZExtent) {
  auto *shape = Root<TTestSurface>();
  // A direction along -Y; its W is 0, so translations do not affect it.
  const TdvVector down{0, -1, 0, 0};
  shape->MouseDown(mbLeft, {}, 0, 0, {-2, 5, 0.5f, 1}, down);
  shape->MouseDown(mbLeft, {}, 0, 0, {2, 5, -0.5f, 1}, down);
  ASSERT_EQ(shape->downs.size(), 2u);
  // The surface point is measured from the corner x = -2, z = 0.5: X is x + 2 and Y is 0.5 - z.
  // The second ray, at x = 2 and z = -0.5, gives (4, 1).
  EXPECT_NEAR(shape->downs[0].X, 0, 1e-5f);
  EXPECT_NEAR(shape->downs[0].Y, 0, 1e-5f);
  EXPECT_NEAR(shape->downs[1].X, 4, 1e-5f);
  EXPECT_NEAR(shape->downs[1].Y, 1, 1e-5f);
  shape->MouseDown(mbLeft, {}, 0, 0, {9, 5, 0, 1}, down); // a miss
  EXPECT_EQ(shape->downs.size(), 2u);
  // A release is delivered even when its ray misses the shape. There is no surface point then, so
  // the hook gets the mouse position (7, 8) as it was passed in.
  shape->MouseUp(mbLeft, {}, 7, 8, {9, 5, 0, 1}, down);
  ASSERT_EQ(shape->ups.size(), 1u);
  EXPECT_EQ(shape->ups[0].X, 7);
  EXPECT_EQ(shape->ups[0].Y, 8);
}

// --- pixels --------------------------------------------------------------------------------------

class GpuExtrudedPixels : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL"; }
};

TEST_F(GpuExtrudedPixels, TheCounterOfAnOIsOpenInTheFrontAndInTheBack) {
  for (const TdvShape3DSide side : {dvShape3DFront, dvShape3DBack}) {
    TLocal<TdvDirectXCanvas> canvas(*dvCanvasDriver(), 64, 64);
    // Declared after the canvas it draws on, so it is destroyed first.
    TLocal<TdvTestScene> scene(nullptr, 64, 64);
    scene.SetCanvas(&canvas);
    auto *text = new TdvText3D(&scene);
    scene.AddObject(text);
    text->SetScreenPixel(true);
    text->Position()->SetPoint({32, 32, 0});
    text->SetSizeNoChange(40, 40, 1);
    // The glyph is stretched to the 40 x 40 box around (32, 32), from 12 to 52. The probes at x =
    // 14 and x = 50 are two pixels inside its edges, on the strokes.
    text->SetStretch(true);
    text->SetText(u"O");
    text->Font()->SetFamily("DejaVu Sans");
    text->Font()->SetSize(200);
    text->Material()->SetDiffuse("#FFFFFFFF");
    text->Material()->SetLighting(false);
    // Copied after the front material is complete, so that the back is white and unlit too.
    text->MaterialBack()->Assign(text->Material());
    // One face at a time, so a filled counter in either of them cannot go unnoticed.
    text->SetSides(1u << side);
    scene.Draw();
    std::vector<uint32_t> frame(64 * 64);
    canvas.CopyToBits(frame.data());
    // Alpha is masked off, so only the colour is compared.
    auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * 64 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(32, 32), 0u) << side;        // the counter
    EXPECT_EQ(at(14, 32), 0xFFFFFFu) << side; // the left stroke
    EXPECT_EQ(at(50, 32), 0xFFFFFFu) << side; // the right stroke
    EXPECT_EQ(at(2, 2), 0u) << side;          // outside
  }
}

} // namespace
