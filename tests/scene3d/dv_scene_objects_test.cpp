// Picking, and the camera, light, dummy and proxy objects.

#include "scene3d/dv_camera_light.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_math.h"
#include "tests/scene3d/dv_scene_fixture.h"

namespace {

using Picking = SceneTest;
using SceneObjects = SceneTest;

// These tests aim rays at pixel (400, 300) and check which object answers, then check what
// cameras, lights and proxies do to a drawn frame. The distance given to FindObjectAt and
// FindDropTargetAt works both ways: it brings in the nearest hit so far and takes back a nearer
// one. Starting from this large value lets any hit count, and the tests set it again before a
// query that must not be limited by an earlier hit.
constexpr float kFar = 1e9f;

// A pickable box: a proxy without a source tests its own box.
TdvProxyObject *Box(TdvProxyObject *box, TdvPoint at, TdvPoint size) {
  box->Position()->SetPoint(at);
  box->SetSizeNoChange(size.X, size.Y, size.Z);
  return box;
}

// --- picking -------------------------------------------------------------------------------

TEST_F(Picking, EachModeFindsOnlyObjectsOfItsOwnMode) {
  auto *flat = Box(Root<TdvProxyObject>(), {400, 300, 0}, {100, 100, 1});
  flat->SetScreenPixel(true);
  // Both boxes lie under the same pixel: the flat one is placed in pixels, the solid one in world
  // units ahead of the ray. A wrong answer can therefore come only from the mode.
  auto *solid = Box(Root<TdvProxyObject>(), {0, 0, -10}, {2, 2, 2});
  struct {
    TdvVisualObject *object;
    bool screen_mode;
    bool found;
  } const cases[] = {
      {flat, true, true}, {flat, false, false}, {solid, false, true}, {solid, true, false}};
  for (const auto &c : cases) {
    float distance = kFar;
    EXPECT_EQ(c.object->FindObjectAt(400, 300, c.screen_mode, distance) == c.object, c.found)
        << c.object->ClassName() << " " << c.screen_mode;
  }
}

TEST_F(Picking, TheDeepestLastChildAnswersAndScreenPixelPassesDown) {
  auto *layer = Root<TTestLayer>();
  auto *parent = Child<TdvVisualObject>(layer);
  auto *first = Box(Child<TdvProxyObject>(parent), {400, 300, 0}, {50, 50, 1});
  // Both children have the same place and size, so distance cannot decide between them and the
  // order of the children does.
  auto *second = Box(Child<TdvProxyObject>(parent), {400, 300, 0}, {50, 50, 1});
  // Screen pixel mode was never set on these objects; they take it from the layer through their
  // parents.
  EXPECT_TRUE(parent->ScreenPixel());
  EXPECT_TRUE(second->ScreenPixel());
  float distance = kFar;
  EXPECT_EQ(layer->FindObjectAt(400, 300, true, distance), second);
  second->SetVisible(false);
  // The earlier hit wrote its distance here, and the first child at the same depth would have to
  // beat it.
  distance = kFar;
  EXPECT_EQ(layer->FindObjectAt(400, 300, true, distance), first);
}

TEST_F(Picking, WithoutACameraTheDistanceIsFromTheRayStart) {
  auto *box = Box(Root<TdvProxyObject>(), {0, 0, -10}, {2, 2, 2});
  float distance = kFar;
  EXPECT_EQ(box->FindObjectAt(400, 300, false, distance), box);
  // The box is 2 deep around z = -10, so its near face is at -9, nine units along the ray.
  EXPECT_NEAR(distance, 9, 1e-3f);
  // The hit at 9 lies beyond the 5 already found, so the box does not answer.
  float nearer = 5;
  EXPECT_EQ(box->FindObjectAt(400, 300, false, nearer), nullptr);
}

TEST_F(Picking, AnObjectScaledToZeroIsNeverHit) {
  auto *camera = Root<TdvCamera>();
  canvas.SetCamera(camera);
  auto *object = Root<TdvVisualObject>(); // answers every ray at its position
  float distance = kFar;
  EXPECT_EQ(object->FindObjectAt(400, 300, false, distance), object);
  // The default camera stands at y = -10 and the object at the origin, which gives 10.
  EXPECT_NEAR(distance, 10, 1e-3f); // from the camera
  // A zero scale leaves a matrix without an inverse, so the ray cannot be brought into the
  // object's own space.
  object->Scale()->SetPoint({0, 0, 0});
  distance = kFar;
  EXPECT_EQ(object->FindObjectAt(400, 300, false, distance), nullptr);
  // The drop search must give up before it asks the handler, not merely ignore the answer.
  bool asked = false;
  object->Events().OnDragOver = TdvDragOverEvent::FromFunction(
      [&](TObject *, const TdvDragObject *, TdvPoint &, bool &) { asked = true; });
  EXPECT_EQ(object->FindDropTargetAt({400, 300, 0}, false, distance, nullptr), nullptr);
  EXPECT_FALSE(asked);
}

TEST_F(Picking, ADropTargetMustAccept) {
  auto *box = Box(Root<TdvProxyObject>(), {0, 0, -10}, {2, 2, 2});
  float distance = kFar;
  EXPECT_EQ(box->FindDropTargetAt({400, 300, 0}, false, distance, nullptr), nullptr);
  EXPECT_NEAR(distance, 9, 1e-3f); // a refusal still counts as nearer
  box->Events().OnDragOver = TdvDragOverEvent::FromFunction(
      [](TObject *, const TdvDragObject *, TdvPoint &, bool &accept) { accept = true; });
  // The refusal left 9 here, and the same box would not be nearer than its own distance.
  distance = kFar;
  EXPECT_EQ(box->FindDropTargetAt({400, 300, 0}, false, distance, nullptr), box);
}

TEST_F(Picking, DummiesCamerasAndLightsAreNeverTheAnswer) {
  auto *dummy = Root<TdvDummy>();
  auto *camera = Root<TdvCamera>();
  auto *light = Root<TdvLight>();
  for (TdvVisualObject *object : std::initializer_list<TdvVisualObject *>{dummy, camera, light}) {
    // Hit testing is switched on by hand because a camera starts with it off; the null answer then
    // comes from the kind of object, not from the flag.
    object->SetHitTest(true);
    float distance = kFar;
    EXPECT_EQ(object->FindObjectAt(400, 300, false, distance), nullptr) << object->ClassName();
  }
  auto *rig = Root<TdvVisualObject>();
  rig->SetTag(65534); // the scene's own rig
  float distance = kFar;
  EXPECT_EQ(rig->FindObjectAt(400, 300, false, distance), nullptr);
}

// --- camera --------------------------------------------------------------------------------

TEST_F(SceneObjects, TheDefaultCameraLooksFromMinus10AlongYAtTheOriginWithZUp) {
  auto *camera = Root<TdvCamera>();
  EXPECT_FALSE(camera->HitTest());
  canvas.SetCamera(camera);
  // The arguments are eye, direction and up; the point has w = 1 and the two directions have w =
  // 0.
  EXPECT_EQ(canvas.ViewMatrix(), dvMatrixLookAtDirRH({0, -10, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}));
}

TEST_F(SceneObjects, FreeingTheTargetClearsIt) {
  auto *camera = Root<TdvCamera>();
  auto *target = Root<TdvVisualObject>();
  camera->SetTarget(target);
  EXPECT_EQ(camera->CameraTarget(), target);
  // Setting the target may have asked for a frame too, so the count starts again just before the
  // target is freed.
  scene.invalidations = 0;
  target->Free();
  EXPECT_EQ(camera->Target(), nullptr);
  EXPECT_GT(scene.invalidations, 0);          // the view moved
  // This target has no owner and is not in the scene, so the camera must learn of its end without
  // either link.
  auto *loose = new TdvVisualObject(nullptr); // another owner
  camera->SetTarget(loose);
  loose->Free();
  EXPECT_EQ(camera->Target(), nullptr);
}

// --- light ---------------------------------------------------------------------------------

TEST_F(SceneObjects, OnlyEnabledLightsWithACanvasJoinTheFrame) {
  auto *on = Root<TdvLight>();
  auto *off = Root<TdvLight>();
  off->SetEnabled(false);
  auto *group = Root<TdvDummy>();
  auto *inner = Child<TdvLight>(group);
  inner->SetLightType(dvLightSpot);
  scene.Draw();
  // The disabled light is missing, and the nested one is found through its group after the root
  // before it.
  EXPECT_EQ(canvas.Lights(), (std::vector<TObject *>{on, inner}));
  EXPECT_FLOAT_EQ(inner->Settings().Theta, 0.5f);
  TLocal<TdvLight> plain(nullptr);
  EXPECT_FLOAT_EQ(plain.Settings().Attenuation1, 0);
  // The lights gathered by Draw are dropped first, so that the last check sees only what
  // ApplyLight adds.
  canvas.ResetScene();
  scene.SetCanvas(nullptr);
  on->ApplyLight();
  EXPECT_TRUE(canvas.Lights().empty());
}

// --- proxy ---------------------------------------------------------------------------------

TEST_F(SceneObjects, AProxyDrawsItsSourceInItsOwnPlaceAndSize) {
  auto *source = Root<TTestBox>();
  source->SetVisible(false); // shown only through the proxy
  source->Position()->SetPoint({-5, 0, 0});
  auto *child = Child<TTestBox>(source);
  child->Position()->SetPoint({1, 0, 0});
  auto *proxy = Root<TdvProxyObject>();
  proxy->Position()->SetPoint({10, 0, 0});
  proxy->SetWidth(2);
  proxy->SetSourceObject(source);
  // Drawing through the proxy moves the source for a while; this copy shows afterwards that its
  // place was put back.
  const TdvMatrix source_matrix = source->GetAbsoluteMatrix();
  scene.Draw();
  // One paint, at the proxy's width of 2 instead of the source's own 1. The hidden source adds no
  // paint of its own.
  ASSERT_EQ(source->painted_width, std::vector<float>{2});
  // Row 3 of the matrix holds the translation, so this is the x at which the source was painted.
  EXPECT_FLOAT_EQ(source->painted_at[0].m[3][0], 10);
  ASSERT_EQ(child->painted_at.size(), 1u);
  EXPECT_FLOAT_EQ(child->painted_at[0].m[3][0], 11); // the child follows the proxy
  EXPECT_EQ(source->Width(), 1);                     // its own size again
  EXPECT_EQ(source->GetAbsoluteMatrix(), source_matrix);
  // Back in its own place the child is at -5 + 1 = -4.
  EXPECT_FLOAT_EQ(child->AbsolutePosition().X, -4);

  source->Free();
  // The proxy does not own its source and must drop the pointer when the source goes.
  EXPECT_EQ(proxy->SourceObject(), nullptr);
  scene.Draw(); // draws nothing and survives
}

TEST_F(SceneObjects, AProxyInsideItsOwnSourceDrawsItOnce) {
  auto *source = Root<TTestBox>();
  source->SetVisible(false);
  auto *proxy = Child<TdvProxyObject>(source);
  auto *outer = Root<TdvProxyObject>();
  outer->SetSourceObject(source);
  // The source now contains a proxy of itself, which would draw without end if the proxy did not
  // stop on meeting itself again.
  proxy->SetSourceObject(source);
  scene.Draw();
  EXPECT_EQ(source->painted_width.size(), 2u); // outer, then the proxy inside
}

TEST_F(SceneObjects, AProxysBoxIsHitFromOutsideWithinTwoThousandths) {
  TLocal<TdvProxyObject> proxy(nullptr);
  // Half the size is 1, and the tolerance widens it to about 1.002: a ray at y = 1.0015 still hits
  // and one at 1.003 misses.
  proxy.SetSizeNoChange(2, 2, 2);
  struct {
    TdvVector pos, dir;
    bool hit;
  } const cases[] = {
      {{0, 0, 0, 1}, {1, 0, 0, 0}, false},       // from inside
      {{-5, 0, 0, 1}, {1, 0, 0, 0}, true},       // straight in
      {{-5, 1.0015f, 0, 1}, {1, 0, 0, 0}, true}, // grazing within 0.2 %
      {{-5, 1.003f, 0, 1}, {1, 0, 0, 0}, false}, // beyond
      {{5, 0, 0, 1}, {1, 0, 0, 0}, false},       // behind the start
  };
  for (const auto &c : cases) {
    TdvVector hit;
    EXPECT_EQ(proxy.RayCastIntersect(c.pos, c.dir, hit), c.hit) << c.pos.X << "," << c.pos.Y;
    if (c.hit) {
      // The hit is the entry point on the near face, at x = -1, for the grazing ray as well.
      EXPECT_FLOAT_EQ(hit.X, -1);
    }
  }
}

} // namespace
