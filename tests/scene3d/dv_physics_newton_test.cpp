// The scene's physics in RealTime scenes on the manual clock: falling GUI and 3D bodies, static
// colliders, collision reports, impulses and explosions, freeing bodies (also from inside a
// collision report), the read-back of a turned body, and the inert table.

#include "platform/gpu/recording_device.h"
#include "platform/physics/physics_table.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_physics_newton.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tests/forms/forms_fixture.h"
#include "tests/scene3d/dv_scene_fixture.h"
#include "tools/scene3d_demo_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct RecordingDriverHolder {
  plat::gpu::RecordingDriver driver;
};

class ScenePhysics : public RecordingDriverHolder, public forms_testing::FormsTest {
protected:
  ScenePhysics() {
    dvSetCanvasDriver(&driver);
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
    dvSetPhysicsFactory(&dvNewNewtonPhysics);
    form = ShowForm({100, 100, 500, 400});
    scene = new TdvScene(form);
    scene->SetBounds(0, 0, 400, 300);
    scene->SetParent(form);
    Pump();
    scene->SetRealTime(true);
  }
  ~ScenePhysics() override {
    form->Free();
    dvSetPhysicsFactory(nullptr);
    dvSetCanvasDriver(nullptr);
  }

  // A box root of the size at the place; Dynamic or a static Collider.
  TTestBox *Box(TdvPoint at, bool dynamic, TdvPoint size = {1, 1, 1}, bool in_pixels = false) {
    auto *box = new TTestBox(scene);
    if (in_pixels)
      box->SetScreenPixel(true);
    box->SetWidth(size.X);
    box->SetHeight(size.Y);
    box->SetDepth(size.Z);
    box->Position()->SetPoint(at);
    scene->AddObject(box);
    if (dynamic)
      box->SetDynamic(true);
    else
      box->SetCollider(true);
    return box;
  }
  TdvNewtonPhysics *Physics() { return static_cast<TdvNewtonPhysics *>(scene->Physics()); }
  // Frames of Step milliseconds (a frame within the same millisecond steps 1 ms).
  void Frames(int count, int step_ms = 0) {
    for (int i = 0; i < count; ++i) {
      clock.advance(plat::Millis(step_ms));
      app.Idle();
    }
  }
  TdvMatrix BodyMatrix(TdvVisualObject *object) {
    TdvMatrix m;
    Physics()->GetBodyMatrix(object->Body(), m);
    return m;
  }
  // Notes each contact reported to Object.
  struct Met {
    TObject *by, *other;
    TdvVector point, normal;
  };
  void NoteCollisions(TdvVisualObject *object) {
    object->Events().OnCollision = TdvCollisionEvent::FromFunction(
        [this](TObject *by, TObject *other, TdvVector &point, TdvVector &normal) {
          met.push_back({by, other, point, normal});
        });
  }

  TForm *form = nullptr;
  TdvScene *scene = nullptr;
  std::vector<Met> met;
};

} // namespace

TEST(PhysicsStartUp, ScenesMakeTheirPhysicsOnTheBulletTable) {
  RegisterScene3DClasses();
  EXPECT_EQ(dvPhysicsFactory(), &dvNewNewtonPhysics);
  TLocal<TdvTestScene> scene(nullptr);
  TOwned<TdvPhysics> physics = dvNewNewtonPhysics(&scene);
  EXPECT_TRUE(static_cast<TdvNewtonPhysics *>(physics.get())->Available());
  EXPECT_EQ(physics->Scene(), &scene);
  dvSetPhysicsFactory(nullptr);
}

TEST_F(ScenePhysics, WithoutTheEngineNothingMovesAndMatricesReadAsTheIdentity) {
  dvSetPhysicsFactory([](IdvScene *owner) -> TOwned<TdvPhysics> {
    return MakeOwned<TdvNewtonPhysics>(owner, plat::physics::null_physics_table());
  });
  TTestBox *box = Box({1, 2, 3}, true);
  ASSERT_NE(Physics(), nullptr);
  EXPECT_FALSE(Physics()->Available());
  EXPECT_EQ(box->Body(), 0);
  Frames(10, 16);
  EXPECT_EQ(box->Position()->Vector(), (TdvVector{1, 2, 3, 1}));
  EXPECT_EQ(Physics()->World(), 0);
  TdvMatrix m;
  m.m[3][0] = 5;
  Physics()->GetBodyMatrix(12345, m);
  EXPECT_EQ(m, dvIdentityMatrix);
  EXPECT_EQ(Physics()->CreateWorld(), 0);
}

TEST_F(ScenePhysics, AGuiBodyFallsDownTheWindowAndStaysInItsPlane) {
  TTestBox *box = Box({100, 100, 5}, true, {20, 20, 20}, true);
  ASSERT_NE(box->Body(), 0);
  EXPECT_NE(Physics()->ScreenWorld(), 0);
  EXPECT_EQ(Physics()->World(), 0);
  Frames(20, 16);
  EXPECT_GT(box->Position()->Y(), 101);
  EXPECT_FLOAT_EQ(box->Position()->X(), 100);
  EXPECT_FLOAT_EQ(box->Position()->Z(), 0);
}

TEST_F(ScenePhysics, A3DBodyFallsAlongMinusZAtTheForcesRate) {
  TTestBox *box = Box({1, 2, 3}, true);
  Frames(10);                             // ten steps of 1 ms
  const float fallen = 8.9f * 1e-6f * 55; // v grows by a dt each step, the body moves by v dt
  EXPECT_NEAR(BodyMatrix(box).m[3][2], 3 - fallen, 2e-6f);
  Frames(1); // the next tick reads the body back
  EXPECT_NEAR(box->Position()->Z(), 3 - fallen, 2e-6f);
  EXPECT_FLOAT_EQ(box->Position()->X(), 1);
  EXPECT_FLOAT_EQ(box->Position()->Y(), 2);
}

TEST_F(ScenePhysics, StaticCollidersNeverMoveNorStepTheWorlds) {
  TTestBox *wall = Box({0, 0, 0}, false);
  ASSERT_NE(wall->Body(), 0);
  EXPECT_FALSE(Physics()->HasDynamic());
  Physics()->AddImpulse(wall, {100, 0, 0, 0}); // mass 0: nothing to push
  Frames(5, 16);
  EXPECT_EQ(BodyMatrix(wall), dvIdentityMatrix);
  // A freed static body still goes after the next frame's step, which steps nothing.
  wall->SetCollider(false);
  EXPECT_EQ(Physics()->QueuedCount(), 1u);
  Frames(1);
  EXPECT_EQ(Physics()->QueuedCount(), 0u);
  EXPECT_EQ(Physics()->BodyCount(), 0u);
}

TEST_F(ScenePhysics, TwoStaticCollidersMovedByVelocityReportTheirContact) {
  TTestBox *mover = Box({-3, 0, 0}, false);
  TTestBox *wall = Box({0, 0, 0}, false);
  mover->SetColliseTrack(true);
  mover->Velocity()->SetX(10);
  NoteCollisions(mover);
  Frames(12, 20); // 0.2 units a frame: they touch after 2 units
  ASSERT_FALSE(met.empty());
  EXPECT_EQ(met.front().by, mover);
  EXPECT_EQ(met.front().other, wall);
  EXPECT_NEAR(met.front().normal.X, -1, 1e-3f); // from the wall toward the mover
  EXPECT_EQ(met.front().normal.W, 1);
  EXPECT_EQ(met.front().point.W, 1);
  EXPECT_LT(mover->Position()->X(), 0);
}

TEST_F(ScenePhysics, AMovedStaticBodyIsMetAtItsNewPlace) {
  TTestBox *wall = Box({0, 0, 0}, false);
  TTestBox *probe = Box({10, 0, 0}, false);
  probe->SetColliseTrack(true);
  probe->Velocity()->SetY(0.001f);
  NoteCollisions(probe);
  Frames(2);
  EXPECT_TRUE(met.empty());
  wall->Position()->SetX(10.5f);
  Frames(2); // the body follows when the matrix is next built: by the frame's drawing at last
  ASSERT_FALSE(met.empty());
  EXPECT_EQ(met[0].other, wall);
}

TEST_F(ScenePhysics, TwoBoxesMeetingFireTheCollisionEvent) {
  TTestBox *box = Box({-2, 0, 0}, true);
  TTestBox *wall = Box({0, 0, 0}, false, {1, 10, 10});
  box->SetColliseTrack(true);
  box->Velocity()->SetX(20);
  NoteCollisions(box);
  Frames(10, 10);
  ASSERT_FALSE(met.empty());
  EXPECT_EQ(met[0].other, wall);
}

TEST_F(ScenePhysics, AnImpulseMovesASleepingBody) {
  Box({0, 0, -1}, false, {20, 20, 1}); // the floor's top at -0.5
  TTestBox *box = Box({0, 0, 0}, true);
  Frames(1);
  const int awake = TdvNewtonPhysics::ActiveBodyCount();
  for (int i = 0; i < 200 && TdvNewtonPhysics::ActiveBodyCount() >= awake; ++i)
    Frames(1, 33);
  ASSERT_LT(TdvNewtonPhysics::ActiveBodyCount(), awake) << "the box never fell asleep";
  const float x = box->Position()->X();
  Physics()->AddImpulse(box, {2, 0, 0, 0});
  Frames(5, 20);
  EXPECT_GT(box->Position()->X(), x + 0.05f);
}

TEST_F(ScenePhysics, FreeingABodyTwiceQueuesItOnce) {
  TTestBox *box = Box({0, 0, 0}, true);
  TdvPhysicsHandle first = box->Body(), second = box->Body();
  Physics()->FreeBody(first);
  Physics()->FreeBody(second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(Physics()->QueuedCount(), 1u);
  EXPECT_EQ(Physics()->BodyObject(box->Body()), nullptr); // queued: its object is let go
  // The object still holds the queued handle; freeing the object only clears it.
  box->Free();
  EXPECT_EQ(Physics()->QueuedCount(), 1u);
  Frames(1);
  EXPECT_EQ(Physics()->QueuedCount(), 0u);
  EXPECT_EQ(Physics()->BodyCount(), 0u);
}

TEST_F(ScenePhysics, AnExplosionPushesEveryBodyButTheOneAtItsCentre) {
  TTestBox *centre = Box({0, 0, 0}, true, {0.5f, 0.5f, 0.5f});
  TTestBox *right = Box({2, 0, 0}, true, {0.5f, 0.5f, 0.5f});
  TTestBox *below = Box({0, -2, 0}, true, {0.5f, 0.5f, 0.5f});
  TTestBox *far = Box({20, 0, 0}, true, {0.5f, 0.5f, 0.5f});
  Physics()->AddExplosion(Physics()->World(), {0, 0, 0, 1}, 3, 5);
  Frames(3, 10);
  EXPECT_FLOAT_EQ(centre->Position()->X(), 0);
  EXPECT_FLOAT_EQ(centre->Position()->Y(), 0);
  EXPECT_GT(right->Position()->X(), 2.05f);
  EXPECT_LT(below->Position()->Y(), -2.05f);
  EXPECT_FLOAT_EQ(far->Position()->X(), 20);
}

TEST_F(ScenePhysics, ATurnedBodyKeepsItsPoseThroughASizeChangeAndAMove) {
  TTestBox *box = Box({0, 0, 10}, true);
  box->RotateAngle()->SetZ(30);
  // Turn it further about Z by the engine: an impulse off its centre.
  auto body = reinterpret_cast<plat::physics::Body>(box->Body());
  plat::physics::bullet_physics_table().add_impulse(body, {0, -20, 0}, {1, 0, 10});
  Frames(10, 20);
  const TdvMatrix turned = BodyMatrix(box);
  ASSERT_LT(turned.m[0][0], std::cos(0.6f)) << "the body did not turn past 30 degrees";
  Frames(1);

  box->SetWidth(2); // a new body, made where the object stands
  const TdvMatrix remade = BodyMatrix(box);
  const TdvMatrix held = box->GetAbsoluteMatrix();
  for (int row = 0; row < 3; ++row)
    ExpectRow(remade, row, held.m[row][0], held.m[row][1], held.m[row][2]);
  // Moving it rebuilds the matrix from Rotation: the turn the engine gave stays.
  box->Position()->SetX(box->Position()->X() + 1);
  const TdvMatrix moved = box->GetAbsoluteMatrix();
  for (int row = 0; row < 3; ++row)
    ExpectRow(moved, row, held.m[row][0], held.m[row][1], held.m[row][2]);
}

TEST_F(ScenePhysics, AChildsBodyIsReadBackIntoItsParentsSpace) {
  auto *parent = new TTestBox(scene);
  parent->Position()->SetPoint({5, 0, 0});
  parent->Scale()->SetPoint({2, 2, 2});
  scene->AddObject(parent);
  auto *child = new TTestBox(scene);
  child->SetParent(parent);
  child->Position()->SetPoint({1, 0, 3});
  child->SetDynamic(true);
  const TdvMatrix before = child->GetAbsoluteMatrix();
  Frames(2);
  // It falls in the world, so its local place changes by the world's fall over the scale.
  const TdvMatrix after = child->GetAbsoluteMatrix();
  EXPECT_NEAR(after.m[3][0], before.m[3][0], 1e-4f);
  EXPECT_LT(after.m[3][2], before.m[3][2]);
  EXPECT_NEAR(child->Position()->X(), 1, 1e-4f);
  EXPECT_NEAR(after.m[0][0], 2, 1e-4f) << "the parent's scale stays on the child";
}

TEST_F(ScenePhysics, ACollisionHandlerMayFreeTheOtherObjectsOrItsOwn) {
  for (bool own : {false, true}) {
    const TWeakRef<TdvVisualObject> mover = Box({-1.2f, 0, 0}, false);
    const TWeakRef<TdvVisualObject> first = Box({0, 0, 0}, false);
    const TWeakRef<TdvVisualObject> second = Box({0, 0.2f, 0}, false);
    mover.Get()->SetColliseTrack(true);
    mover.Get()->Velocity()->SetX(10);
    int reports = 0;
    // Both others are met in the same report; the first handler frees both, or the mover.
    mover.Get()->Events().OnCollision =
        TdvCollisionEvent::FromFunction([&](TObject *by, TObject *, TdvVector &, TdvVector &) {
          ++reports;
          if (own)
            TObject::Free(by);
          else
            for (const TWeakRef<TdvVisualObject> &other : {first, second})
              TObject::Free(other.Get());
        });
    Frames(10, 10);
    EXPECT_EQ(reports, 1) << "own " << own;
    EXPECT_EQ(Physics()->QueuedCount(), 0u);
    for (const TWeakRef<TdvVisualObject> &left : {mover, first, second})
      TObject::Free(left.Get());
  }
}

TEST_F(ScenePhysics, NonFinitePlacesAndSizesMakeNoBody) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  TTestBox *box = Box({0, 0, 0}, true);
  const TdvPhysicsHandle body = box->Body();
  ASSERT_NE(body, 0);
  for (const TdvVector size : {TdvVector{nan, 1, 1, 1}, TdvVector{1, inf, 1, 1}}) {
    auto *other = new TTestBox(scene);
    scene->AddObject(other);
    EXPECT_EQ(Physics()->CreateBoxBody(other, size), 0);
    EXPECT_EQ(Physics()->CreateSphereBody(other, size), 0);
  }
  auto *lost = new TTestBox(scene);
  lost->Position()->SetPoint({nan, 0, 0});
  scene->AddObject(lost);
  lost->SetDynamic(true);
  EXPECT_EQ(lost->Body(), 0);

  TdvMatrix bad;
  bad.m[3][1] = inf;
  Physics()->SetBodyMatrix(body, bad);
  EXPECT_EQ(BodyMatrix(box), dvIdentityMatrix);
  EXPECT_EQ(Physics()->CreateBoxBody(box, {1, 1, 1, 1}), 0) << "it has a body already";
}

TEST_F(ScenePhysics, TheDemosBoxesComeToRestOnItsFloor) {
  TForm *demo = ShowForm({0, 0, 480, 360}, "Demo");
  TScene3DDemoPage page;
  BuildScene3DPhysicsPage(demo, page);
  Pump();
  std::vector<TdvVisualObject *> boxes;
  for (int i = 0; i < page.scene->Count(); ++i)
    if (auto *box = dynamic_cast<TdvVisualObject *>(page.scene->Objects(i)); box && box->Dynamic())
      boxes.push_back(box);
  ASSERT_EQ(boxes.size(), 9u);
  // Frames of 16 ms: in steps of 1/30 s Bullet may lose a box's edge contact with the floor.
  for (int frame = 0; frame < 300; ++frame) {
    clock.advance(plat::Millis(16));
    app.Idle();
  }
  for (TdvVisualObject *box : boxes) {
    EXPECT_GT(box->Position()->Z(), 0.4f) << "fell through the floor";
    EXPECT_LT(box->Position()->Z(), 4.0f) << "still falling";
  }
  demo->Free();
}
