// The device-independent part of the canvas, on a stub device that only logs.

#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_canvas_object.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_mesh_data.h"
#include "vector/graphics/kp_bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Stands in for a device. State changes, material changes and polygons are logged, and most
// drawing calls do nothing, so the tests see what TdvCanvas itself decides before a device would
// act on it.
class TStubCanvas : public TdvCanvas {
public:
  TStubCanvas(int width, int height, bool transparency = false)
      : TdvCanvas(nullptr, width, height, transparency, dvLowQuality) {}
  explicit TStubCanvas(TdvBitmap *bitmap) : TdvCanvas(bitmap) {}

  std::vector<TdvCanvasState> applied;
  bool textures_fail = false;
  int material_changes = 0;

  void MaterialChanged(TObject *) override { ++material_changes; }
  // The base call comes first and has already put the canvas on the bitmap's list when the handle
  // is made. A handle is added only for a bitmap with pixels and without one, so a second update
  // keeps the first handle. The pre-increment makes the first handle 1, which leaves 0 to mean "no
  // texture".
  void UpdateBitmap(TdvBitmap *bitmap) override {
    TdvCanvas::UpdateBitmap(bitmap);
    if (bitmap && !bitmap->IsEmpty() && !textures_fail && !GetBitmapHandle(bitmap))
      AddBitmapHandle(bitmap, ++m_next_handle);
  }
  // Both links are cut here: the bitmap's list entry, through which it would call this canvas
  // again, and the canvas's handle, which would otherwise outlive the texture.
  void DestroyBitmap(TdvBitmap *bitmap) override {
    bitmap->RemoveCanvas(this);
    RemoveBitmapHandle(bitmap);
  }
  // A device reset that drops every texture but leaves the bitmaps' lists alone.
  void DropTextures() {
    // The loop ends only when no handle is left, so `bitmaps` must hold every bitmap that has been
    // given one before this is called.
    while (BitmapHandleCount() > 0)
      for (TdvBitmap *b : bitmaps)
        RemoveBitmapHandle(b);
  }
  std::vector<TdvBitmap *> bitmaps;

  void Clear(TdvColor) override {}
  void ClearFromBits(const uint32_t *) override {}
  void CopyToBits(uint32_t *bits) const override {
    // Every pixel is opaque and carries its own index, so a test can tell from the value alone
    // which pixel it has got. In a 3 x 2 canvas, index 5 is column 2 of row 1.
    for (int i = 0; i < Width() * Height(); ++i)
      bits[i] = 0xFF000000u | static_cast<uint32_t>(i);
  }
  void DrawLine(const TdvPoint &, const TdvPoint &, float) override {}
  void ReservedDraw(const TdvPoint &, const TdvPoint &, float) override {}
  void DrawCube(const TdvPoint &, const TdvPoint &, float) override {}
  void FillCube(const TdvPoint &, const TdvPoint &, float) override {}
  void FillMesh(const TdvPoint &, const TdvPoint &, float, const TdvMeshData &) override {}
  void FillTriangles(std::span<const TdvColorVertex>, std::span<const uint16_t>, float) override {}
  // The points are copied, because the caller's polygon need not live until the test looks at it.
  // The three face flags are folded into one that is true only if all of them are set.
  void FillPolygon(const TdvPoint &center, const TdvPoint &size, const TkpRect &,
                   const TkpPolygon &polygon, float, bool front, bool back, bool sides) override {
    polygons.push_back({center, size, polygon, front && back && sides});
  }
  void FillText(WideStringView, float, float, float) override {}
  TdvPoint TextSize(WideStringView) override { return {}; }

  struct Polygon {
    TdvPoint center, size;
    TkpPolygon points;
    bool all_faces;
  };
  std::vector<Polygon> polygons;

protected:
  void RecordState(TdvCanvasState) override {}
  void ApplyState(TdvCanvasState state) override { applied.push_back(state); }

private:
  TdvTextureHandle m_next_handle = 0;
};

// A camera of the object tree, as far as the canvas reads it.
class TStubCamera : public TObject, public IdvCanvasObject {
public:
  TdvMatrix absolute;
  // Null makes the canvas look along the camera's own Y axis; otherwise it looks towards this
  // object. The pointer is not owned, so a test must clear it when it frees the target.
  TObject *target = nullptr;
  TdvMatrix GetAbsoluteMatrix() override { return absolute; }
  TObject *CameraTarget() override { return target; }
};

// The translation is in row 3 and is added unscaled, so p counts as a point with W = 1 whatever
// its W field holds. The result is usable only where w is not 0.
TdvVector Project(const TdvMatrix &m, const TdvVector &p) {
  // The full row-vector product with the perspective divide.
  const float x = p.X * m.m[0][0] + p.Y * m.m[1][0] + p.Z * m.m[2][0] + m.m[3][0];
  const float y = p.X * m.m[0][1] + p.Y * m.m[1][1] + p.Z * m.m[2][1] + m.m[3][1];
  const float z = p.X * m.m[0][2] + p.Y * m.m[1][2] + p.Z * m.m[2][2] + m.m[3][2];
  const float w = p.X * m.m[0][3] + p.Y * m.m[1][3] + p.Z * m.m[2][3] + m.m[3][3];
  return {x / w, y / w, z / w, 1};
}

// --- states
// -----------------------------------------------------------------------------------------

TEST(CanvasStates, AStateIsAppliedOnlyWhenItChangesWithinItsGroup) {
  // Of the six calls below four reach the device: the second LightOn repeats the first, and the
  // one after ZTestOn finds lighting still on because depth testing belongs to another group.
  TLocal<TStubCanvas> canvas(64, 64);
  canvas.SetState(dvStateLightOn);
  canvas.SetState(dvStateLightOn);
  canvas.SetState(dvStateZTestOn); // another group leaves lighting as it is
  canvas.SetState(dvStateLightOn);
  canvas.SetState(dvStateLightOff);
  canvas.SetState(dvStateLightOn);
  EXPECT_EQ(canvas.applied, (std::vector<TdvCanvasState>{dvStateLightOn, dvStateZTestOn,
                                                         dvStateLightOff, dvStateLightOn}));
  // LightOn was the last lighting state applied, so without the reset the next call would be
  // swallowed and the log would stay at four entries.
  canvas.ResetScene(); // every group applies again
  canvas.SetState(dvStateLightOn);
  EXPECT_EQ(canvas.applied.back(), dvStateLightOn);
  EXPECT_EQ(canvas.applied.size(), 5u);
}

// The culling states form one group of three, in which setting one state switches off the other
// two. StateOn must answer for the whole group, not just for the state last set.
TEST(CanvasStates, CullNoneSwitchesBothOtherCullingStatesOff) {
  TLocal<TStubCanvas> canvas(64, 64);
  canvas.SetState(dvStateCullClockwise);
  canvas.SetState(dvStateCullCounterClockwise);
  EXPECT_FALSE(canvas.StateOn(dvStateCullClockwise));
  canvas.SetState(dvStateCullNone);
  EXPECT_TRUE(canvas.StateOn(dvStateCullNone));
  EXPECT_FALSE(canvas.StateOn(dvStateCullClockwise));
  EXPECT_FALSE(canvas.StateOn(dvStateCullCounterClockwise));
  canvas.SetState(static_cast<TdvCanvasState>(22)); // no such state
  // The three culling changes are logged; the value 22 is dropped before ApplyState, so it adds
  // nothing.
  EXPECT_EQ(canvas.applied.size(), 3u);
}

// Each state must be found in the group that StateGroup returns for it. The first member stands
// for the group, so its counter ends up as the number of states that lead to that group.
TEST(CanvasStates, GroupsCoverEveryStateOnce) {
  int seen[dvCanvasStateCount] = {};
  for (int s = 0; s < dvCanvasStateCount; ++s) {
    const auto group = TdvCanvas::StateGroup(static_cast<TdvCanvasState>(s));
    EXPECT_TRUE(group.size() == 2 || group.size() == 3) << s;
    bool contains = false;
    for (TdvCanvasState member : group)
      contains |= member == s;
    EXPECT_TRUE(contains) << s;
    ++seen[group.front()];
  }
  // Three states lead to the culling group and three to the texture group, while the shading group
  // has two.
  EXPECT_EQ(seen[dvStateCullCounterClockwise], 3);
  EXPECT_EQ(seen[dvStateTextureOff], 3);
  EXPECT_EQ(seen[dvStateFlat], 2);
}

// --- projections and picking
// ------------------------------------------------------------------------

TEST(CanvasProjection, ScreenMatrixMapsPixelsToTheDeviceSquare) {
  // Pixel rows grow downwards and device Y grows upwards, so (0, 0) must land on (-1, 1) and (640,
  // 480) on (1, -1).
  TLocal<TStubCanvas> canvas(640, 480);
  const TdvMatrix m = canvas.GetScreenMatrix();
  const TdvVector top_left = Project(m, {0, 0, 0, 1});
  const TdvVector bottom_right = Project(m, {640, 480, 0, 1});
  const TdvVector centre = Project(m, {320, 240, 0, 1});
  EXPECT_NEAR(top_left.X, -1, 1e-5f);
  EXPECT_NEAR(top_left.Y, 1, 1e-5f);
  EXPECT_NEAR(bottom_right.X, 1, 1e-5f);
  EXPECT_NEAR(bottom_right.Y, -1, 1e-5f);
  EXPECT_NEAR(centre.X, 0, 1e-5f);
  EXPECT_GT(centre.Z, 0); // between the near and far planes
  EXPECT_LT(centre.Z, 1);
  const TdvMatrix p = canvas.GetProjectionMatrix();
  // Half of the 45 degree angle is pi / 8, so the Y scale is 1 / 0.4142 = 2.4142. The X scale is
  // that times 480 / 640, about 1.8107, which keeps squares square in a wide window.
  EXPECT_NEAR(p.m[1][1], 1 / std::tan(dvPi / 8), 1e-5f); // 45 degrees
  EXPECT_NEAR(p.m[0][0], p.m[1][1] * 480 / 640, 1e-5f);
}

TEST(CanvasPick, TheCentreRayLooksDownMinusZ) {
  TLocal<TStubCanvas> canvas(640, 480);
  TdvVector pos, dir;
  // Without a camera the eye is at the origin. Pixel (320, 240) is the middle of 640 x 480, so its
  // ray has no sideways part.
  canvas.Pick(false, 320, 240, pos, dir);
  EXPECT_EQ(pos, (TdvVector{0, 0, 0, 1}));
  EXPECT_NEAR(dir.X, 0, 1e-6f);
  EXPECT_NEAR(dir.Y, 0, 1e-6f);
  EXPECT_NEAR(dir.Z, -1, 1e-6f);
  canvas.Pick(false, 0, 0, pos, dir); // the top-left corner: left and up
  EXPECT_LT(dir.X, 0);
  EXPECT_GT(dir.Y, 0);
  canvas.Pick(true, 320, 240, pos, dir); // screen mode: from above the window's centre
  EXPECT_FLOAT_EQ(pos.X, 320);
  EXPECT_FLOAT_EQ(pos.Y, 240);
  EXPECT_NEAR(dir.X, 0, 1e-6f);
  EXPECT_NEAR(dir.Y, 0, 1e-6f);
  // Only the length along Z is checked, so the test accepts either sign for the screen mode's
  // viewing direction.
  EXPECT_NEAR(std::fabs(dir.Z), 1, 1e-6f);
}

TEST(CanvasCamera, LooksAtTheTargetOrAlongItsYAxisAndIsHeldWeakly) {
  TLocal<TStubCanvas> canvas(640, 480);
  auto *camera = new TStubCamera;
  camera->absolute.m[3][0] = 0;
  camera->absolute.m[3][1] = -10; // at (0, -10, 0), looking along +Y, Z up
  canvas.SetCamera(camera);
  EXPECT_EQ(canvas.Camera(), camera);
  // The camera is 10 units behind the origin and view space looks down -Z, so the world origin
  // comes out at Z = -10.
  EXPECT_EQ(dvVectorTransform({0, 0, 0, 1}, canvas.ViewMatrix()), (TdvVector{0, 0, -10, 1}));
  TdvVector pos, dir;
  canvas.Pick(false, 320, 240, pos, dir); // through the camera: from it, along +Y
  EXPECT_NEAR(pos.Y, -10, 1e-5f);
  EXPECT_NEAR(dir.Y, 1, 1e-5f);

  auto *target = new TStubCamera;
  target->absolute.m[3][0] = 10;
  target->absolute.m[3][1] = -10;
  camera->target = target;
  // From the camera at (0, -10, 0) to the target at (10, -10, 0) is (10, 0, 0), so the centre ray
  // turns from +Y to +X.
  canvas.SetCamera(camera);
  canvas.Pick(false, 320, 240, pos, dir);
  EXPECT_NEAR(dir.X, 1, 1e-5f);
  target->Free();
  // The stub holds a plain pointer, so it is cleared before anything can ask the camera for the
  // freed target.
  camera->target = nullptr;
  camera->Free();
  EXPECT_EQ(canvas.Camera(), nullptr);
  canvas.Pick(false, 320, 240, pos, dir); // no camera: the plain eye again
  EXPECT_EQ(pos, (TdvVector{0, 0, 0, 1}));
}

// --- sizes
// ------------------------------------------------------------------------------------------

TEST(CanvasSize, SidesAreAtLeastOnePixel) {
  // Sides of 0 are raised to 1. The projection divides by the width and picking by both sides, so
  // unclamped zeros would give infinities or NaN, which the checks below look for.
  TLocal<TStubCanvas> zero(0, 0, true);
  EXPECT_EQ(zero.Width(), 1);
  EXPECT_EQ(zero.Height(), 1);
  ASSERT_NE(zero.FrameBits(), nullptr);
  TdvVector pos, dir;
  zero.Pick(false, 0, 0, pos, dir);
  EXPECT_TRUE(std::isfinite(dir.X) && std::isfinite(dir.Y) && std::isfinite(dir.Z));
  const TdvMatrix screen = zero.GetScreenMatrix();
  for (const auto &row : screen.m)
    for (float e : row)
      EXPECT_TRUE(std::isfinite(e));

  TLocal<TStubCanvas> canvas(640, 480, true);
  // Zero and negative sides both become 1, and 100000 is cut to kMaxSide. After either resize the
  // canvas still has a frame copy, since it was made with transparency.
  canvas.ResizeBuffer(0, -5);
  EXPECT_EQ(canvas.Width(), 1);
  EXPECT_EQ(canvas.Height(), 1);
  canvas.ResizeBuffer(100000, 20);
  EXPECT_EQ(canvas.Width(), TdvCanvas::kMaxSide);
  ASSERT_NE(canvas.FrameBits(), nullptr);

  // Declared before its canvas, so it is destroyed after it.
  TdvBitmap empty;
  TLocal<TStubCanvas> on_bitmap(&empty);
  EXPECT_EQ(on_bitmap.Width(), 1);
  EXPECT_EQ(on_bitmap.FrameBits(), nullptr); // a bitmap canvas keeps no frame copy

  // The target bitmap is held weakly: freed first, it is gone from the canvas.
  auto *target = new TdvBitmap(5, 3);
  TLocal<TStubCanvas> on_target(target);
  EXPECT_EQ(on_target.Bitmap(), target);
  EXPECT_EQ(on_target.Width(), 5);
  target->Free();
  EXPECT_EQ(on_target.Bitmap(), nullptr);
}

// --- material
// ---------------------------------------------------------------------------------------

TEST(CanvasMaterial, OpacityDimsTheCanvasCopyOnly) {
  TLocal<TStubCanvas> canvas(64, 64);
  TdvMaterial material;
  material.SetDiffuse("#FF707070");
  // Alpha 255 times 0.5 is 127.5, cut to 127 = 0x7F; red, green and blue stay 0x70. The caller's
  // material must keep alpha 0xFF, or repeated draws would fade it further each time.
  canvas.SetMaterialOpacity(&material, 0.5f);
  EXPECT_EQ(material.DiffuseColor(), 0xFF707070u);
  EXPECT_EQ(canvas.Material()->DiffuseColor(), 0x7F707070u);
  EXPECT_EQ(canvas.material_changes, 1);
  // Setting the same material without opacity copies the full alpha again, so no dimming is left
  // from the call before.
  canvas.SetMaterial(&material);
  EXPECT_EQ(canvas.Material()->DiffuseColor(), 0xFF707070u);
  EXPECT_EQ(canvas.material_changes, 2);
  material.SetBitmap("Wood");
  canvas.SetMaterial(&material);
  canvas.ResetScene(); // colours and bitmap name cleared without a notification
  EXPECT_EQ(canvas.Material()->DiffuseColor(), 0u);
  EXPECT_EQ(canvas.Material()->AmbientColor(), 0u);
  EXPECT_EQ(canvas.Material()->Bitmap(), "");
  // One notification for SetMaterialOpacity and one for each of the two SetMaterial calls.
  EXPECT_EQ(canvas.material_changes, 3);
}

// --- textures and the bitmaps' canvas lists
// ---------------------------------------------------------

TEST(CanvasTextures, ABitmapWithoutATextureNeverCallsAFreedCanvas) {
  TdvBitmap bitmap(4, 4);
  // Allocated on the heap so that it can die before the bitmap, which is the order under test.
  auto *canvas = new TStubCanvas(8, 8);
  canvas->textures_fail = true; // the canvas enters the list, but no texture is made
  canvas->UpdateBitmap(&bitmap);
  EXPECT_TRUE(bitmap.HasCanvas(canvas));
  EXPECT_EQ(canvas->BitmapHandleCount(), 0);
  canvas->Free();
  EXPECT_EQ(bitmap.CanvasCount(), 0); // the dying canvas left the list
  bitmap.SetSize(8, 8);               // Recreate would call the freed canvas
  EXPECT_EQ(bitmap.Width(), 8);
}

TEST(CanvasTextures, DroppedTexturesStillLeaveTheListsWhenTheCanvasDies) {
  TdvBitmap first(2, 2), second(2, 2);
  auto *canvas = new TStubCanvas(8, 8);
  // DropTextures walks this list, so it is filled before the first texture is made.
  canvas->bitmaps = {&first, &second};
  canvas->UpdateBitmap(&first);
  canvas->UpdateBitmap(&second);
  EXPECT_EQ(canvas->BitmapHandleCount(), 2);
  EXPECT_NE(canvas->GetBitmapHandle(&first), canvas->GetBitmapHandle(&second));
  canvas->DropTextures(); // a plain device reset
  canvas->Free();
  EXPECT_EQ(first.CanvasCount(), 0);
  EXPECT_EQ(second.CanvasCount(), 0);
  // Recreating and resizing go through the canvas lists, so an entry left behind would be called
  // after the canvas was freed.
  first.Recreate();
  second.SetSize(1, 1);
}

TEST(CanvasTextures, RecreateAndFreeingABitmapDropItsTexture) {
  TLocal<TStubCanvas> canvas(8, 8);
  auto *bitmap = new TdvBitmap(2, 2);
  canvas.UpdateBitmap(bitmap);
  ASSERT_NE(canvas.GetBitmapHandle(bitmap), 0u);
  // A new size makes the old texture useless. The bitmap tells its canvases to drop it, which
  // removes the handle and the list entry together.
  bitmap->SetSize(3, 3);
  EXPECT_EQ(canvas.GetBitmapHandle(bitmap), 0u);
  EXPECT_FALSE(bitmap->HasCanvas(&canvas));
  // The texture is made again so that freeing the bitmap has one to drop.
  canvas.UpdateBitmap(bitmap);
  bitmap->Free();
  EXPECT_EQ(canvas.BitmapHandleCount(), 0);

  TdvBitmap empty;
  empty.SetNeedUpdate(true);
  canvas.UpdateBitmap(&empty); // no pixels: no texture, NeedUpdate cleared
  EXPECT_FALSE(empty.NeedUpdate());
  EXPECT_FALSE(empty.HasCanvas(&canvas));
}

// --- frames and rectangles
// --------------------------------------------------------------------------

TEST(CanvasFrame, BitmapsTakeTheCurrentFrame) {
  TLocal<TStubCanvas> canvas(3, 2);
  TdvBitmap bitmap;
  // Assign takes the canvas's size as well as its pixels, so an empty bitmap grows to 3 x 2.
  ASSERT_TRUE(bitmap.Assign(&canvas));
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Bits()[5], 0xFF000005u);
  TLocal<TkpBitmap> flat(0, 0);
  ASSERT_TRUE(flat.Assign(&canvas));
  EXPECT_EQ(flat.Height(), 2);
  EXPECT_EQ(flat.Bits()[4], 0xFF000004u);
}

TEST(CanvasFrame, FillRectIsABoxWithEveryFace) {
  TLocal<TStubCanvas> canvas(8, 8);
  // The rectangle's corners (10, 20) and (30, 60) give the centre (20, 40) and the size (20, 40);
  // the depth of 5 becomes the third size.
  canvas.FillRect({10, 20, 30, 60}, 5, 1);
  ASSERT_EQ(canvas.polygons.size(), 1u);
  const auto &p = canvas.polygons[0];
  EXPECT_EQ(p.center, (TdvPoint{20, 40, 0}));
  EXPECT_EQ(p.size, (TdvPoint{20, 40, 5}));
  // Four corners, and the first one again to close the figure.
  EXPECT_EQ(p.points.size(), 5u);
  EXPECT_EQ(p.points.front(), p.points.back());
  EXPECT_TRUE(p.all_faces);
}

} // namespace
