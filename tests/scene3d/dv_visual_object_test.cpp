// The 3D object tree: the tree itself, matrices and rotation, opacity, drawing through the
// recording canvas, repaint requests, physics hooks, weak references and the streamed table.

#include "forms/menus.h"
#include "rtl/filer.h"
#include "rtl/streams.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_text.h"
#include "tests/scene3d/dv_scene_fixture.h"

#include <limits>
#include <string>

namespace gpu = plat::gpu;

namespace {

using ObjectTree = SceneTest;

// --- the tree ------------------------------------------------------------------------------

TEST_F(ObjectTree, ChildrenFollowTheirParentAndNoObjectBecomesItsOwnAncestor) {
  auto *root = Root<TdvVisualObject>();
  auto *a = Child<TdvVisualObject>(root);
  auto *b = Child<TdvVisualObject>(a);
  EXPECT_EQ(b->Scene(), &scene);
  EXPECT_EQ(root->GetChildrenCount(), 1);
  // Root already has B below it through A, so the call is refused and Root stays a root; the
  // self-add on the next line is refused too, which leaves A with B as its one child.
  root->SetParent(b); // would close a cycle
  a->AddObject(a);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(a->GetChildrenCount(), 1);
  ASSERT_EQ(scene.Roots().size(), 1u);

  b->SetParent(root); // moves: leaves A
  EXPECT_EQ(a->GetChildrenCount(), 0);
  EXPECT_EQ(root->GetChild(1), b);
  b->SendToBack();
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(root->GetChild(2), nullptr);

  b->Free(); // leaves its parent
  EXPECT_EQ(root->GetChildrenCount(), 1);
  root->Free(); // leaves the root list and frees A
  EXPECT_TRUE(scene.Roots().empty());
}

TEST_F(ObjectTree, AChildFreedWithItsParentLeavesTheScenesCapture) {
  auto *root = Root<TdvVisualObject>();
  auto *child = Child<TdvVisualObject>(root);
  scene.SetCaptured(child);
  // Freeing the root also frees the child, and the scene has to drop its capture then, or Captured
  // would hand out a pointer to a freed object.
  root->Free();
  EXPECT_EQ(scene.Captured(), nullptr);
  EXPECT_TRUE(scene.Roots().empty());
}

TEST_F(ObjectTree, TagObjectAndTheContextMenuAreWeak) {
  auto *object = Root<TdvVisualObject>();
  auto *tag = new TdvObject(nullptr);
  auto *menu = new TPopupMenu(nullptr);
  object->SetTagObject(tag);
  object->SetPopupMenu(menu);
  EXPECT_EQ(object->TagObject(), tag);
  EXPECT_EQ(object->PopupMenu(), menu);
  tag->Free();
  menu->Free();
  EXPECT_EQ(object->TagObject(), nullptr);
  EXPECT_EQ(object->PopupMenu(), nullptr);
}

// --- matrices and rotation -----------------------------------------------------------------

struct RotationCase {
  const char *name;
  float TdvPoint::*axis;
  float angle;
  TdvPoint x_axis, y_axis, z_axis;
};

class Rotation : public SceneTest, public testing::WithParamInterface<RotationCase> {};

TEST_P(Rotation, TurningOneAxisGivesTheseLocalAxes) {
  const RotationCase &c = GetParam();
  auto *object = Root<TdvVisualObject>();
  TdvPosition &angles = *object->RotateAngle();
  // Only one setter is called per case, because SetPoint turns nothing, as a later test shows.
  if (c.axis == &TdvPoint::X)
    angles.SetX(c.angle);
  else if (c.axis == &TdvPoint::Y)
    angles.SetY(c.angle);
  else
    angles.SetZ(c.angle);
  const TdvMatrix &m = object->LocalMatrix();
  // With Y90, row 0 is (0, 0, -1): a point one unit along the local X axis lands one unit along
  // negative Z.
  ExpectRow(m, 0, c.x_axis.X, c.x_axis.Y, c.x_axis.Z);
  ExpectRow(m, 1, c.y_axis.X, c.y_axis.Y, c.y_axis.Z);
  ExpectRow(m, 2, c.z_axis.X, c.z_axis.Y, c.z_axis.Z);
}

const float kCos10 = std::cos(dvDegToRad(10)), kSin10 = std::sin(dvDegToRad(10));

INSTANTIATE_TEST_SUITE_P(
    Rows, Rotation,
    testing::Values(
        RotationCase{"Y90", &TdvPoint::Y, 90, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        RotationCase{"X90", &TdvPoint::X, 90, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        // 370 is stored as 10 and turns by -10 degrees about X, as 10 does.
        RotationCase{
            "X370", &TdvPoint::X, 370, {1, 0, 0}, {0, kCos10, -kSin10}, {0, kSin10, kCos10}},
        RotationCase{
            "X10", &TdvPoint::X, 10, {1, 0, 0}, {0, kCos10, -kSin10}, {0, kSin10, kCos10}}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(ObjectTree, AngleOf370IsStoredAs10AndSetPointTurnsNothing) {
  auto *object = Root<TdvVisualObject>();
  object->RotateAngle()->SetX(370);
  EXPECT_FLOAT_EQ(object->RotateAngle()->X(), 10);
  auto *other = Root<TdvVisualObject>();
  other->RotateAngle()->SetPoint({0, 90, 45});
  EXPECT_EQ(other->Rotation(), dvIdentityQuaternion);
  EXPECT_EQ(other->LocalMatrix(), TdvMatrix{});
}

TEST_F(ObjectTree, TheAbsoluteMatrixIsTheProductDownTheTree) {
  auto *root = Root<TdvVisualObject>();
  auto *child = Child<TdvVisualObject>(root);
  root->Scale()->SetPoint({2, 2, 2});
  root->Position()->SetPoint({10, 0, 0});
  child->Position()->SetPoint({1, 2, 3});
  // The child's offset is scaled by its parent before the parent's own offset is added: 1 * 2 + 10
  // = 12, 2 * 2 = 4 and 3 * 2 = 6.
  const TdvVector at = child->AbsolutePosition();
  EXPECT_FLOAT_EQ(at.X, 12);
  EXPECT_FLOAT_EQ(at.Y, 4);
  EXPECT_FLOAT_EQ(at.Z, 6);
  const TdvPoint back = child->AbsoluteToLocal({12, 4, 6});
  EXPECT_NEAR(back.X, 0, 1e-5f);
  root->Position()->SetX(0); // the child's cache is dirty at once
  EXPECT_FLOAT_EQ(child->AbsolutePosition().X, 2);
}

TEST_F(ObjectTree, CachedMatricesAndOpacitiesFollowEveryChangeAboveThem) {
  auto *first = Root<TdvVisualObject>();
  auto *second = Root<TdvVisualObject>();
  first->Position()->SetX(10);
  second->Position()->SetX(20);
  auto *middle = Child<TdvVisualObject>(first);
  auto *leaf = Child<TdvVisualObject>(middle);
  // This read fills the caches of the leaf and the objects above it, so the later checks fail if a
  // change leaves a stale one behind.
  EXPECT_FLOAT_EQ(leaf->AbsolutePosition().X, 10);
  // Both roots were built as often: the move under the other one is still seen.
  EXPECT_FLOAT_EQ(second->AbsolutePosition().X, 20);
  middle->SetParent(second);
  EXPECT_FLOAT_EQ(leaf->AbsolutePosition().X, 20);
  // Two moves of the root, read first from the bottom of the branch.
  second->Position()->SetX(1);
  // No read happens between the two moves, so the second one meets caches that are already out of
  // date. The leaf is then read before Middle, and both must give 3, not 1.
  second->Position()->SetX(3);
  EXPECT_FLOAT_EQ(leaf->AbsolutePosition().X, 3);
  EXPECT_FLOAT_EQ(middle->AbsolutePosition().X, 3);
  // Out of the tree, the branch's top is its own root again, and no longer fades with it.
  second->SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(leaf->GetAbsoluteOpacity(), 0.5f);
  // Second's X of 3 and its opacity of 0.5 both stop counting for the branch: the leaf falls back
  // to X 0 and opacity 1 until First, at X 10, takes the branch in.
  middle->SetParent(nullptr);
  EXPECT_FLOAT_EQ(leaf->AbsolutePosition().X, 0);
  EXPECT_FLOAT_EQ(leaf->GetAbsoluteOpacity(), 1);
  first->AddObject(middle);
  EXPECT_FLOAT_EQ(leaf->AbsolutePosition().X, 10);
}

TEST_F(ObjectTree, ZeroNonFiniteScalesAndSizesGiveFiniteMatricesAndInverses) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float bad : {0.0f, inf, -inf, nan}) {
    auto *root = Root<TdvVisualObject>();
    auto *child = Child<TdvVisualObject>(root);
    root->Scale()->SetPoint({bad, 1, bad});
    root->SetWidth(bad);
    // 3e38 is close to the largest float, about 3.4e38, so a product with a factor above about
    // 1.13 would overflow to infinity.
    child->Position()->SetPoint({3e38f, 3e38f, 1});
    // Both directions are checked: the inverse is where a scale of zero would otherwise divide by
    // zero.
    for (const TdvMatrix &m : {child->GetAbsoluteMatrix(), child->GetInverseAbsoluteMatrix()})
      for (const auto &row : m.m)
        for (float v : row)
          EXPECT_TRUE(std::isfinite(v)) << bad;
    EXPECT_TRUE(std::isfinite(root->Width()));
    root->Free();
  }
}

TEST_F(ObjectTree, AFailingRotationTextKeepsWhatWasReadBeforeIt) {
  auto *object = Root<TdvVisualObject>();
  // A quarter turn leaves Z and the real part at about 0.707 in size, so values that are kept can
  // be told from values reset to 0 or 1.
  object->RotateAngle()->SetZ(90);
  const TdvQuaternion before = object->Rotation();
  // Parts are read from left to right and stored as they come: 0.5 and 0.25 replace X and Y,
  // reading stops at x, and the valid 2 behind it is not used.
  object->SetRotationText("(0.5,0.25,x,2)");
  EXPECT_FLOAT_EQ(object->Rotation().ImagPart.X, 0.5f);
  EXPECT_FLOAT_EQ(object->Rotation().ImagPart.Y, 0.25f);
  EXPECT_FLOAT_EQ(object->Rotation().ImagPart.Z, before.ImagPart.Z);
  EXPECT_FLOAT_EQ(object->Rotation().RealPart, before.RealPart);
}

// --- opacity -------------------------------------------------------------------------------

TEST_F(ObjectTree, OpacityIsClampedAndMultipliedDownTheTree) {
  auto *root = Root<TdvVisualObject>();
  auto *child = Child<TdvVisualObject>(root);
  struct {
    float set, stored;
  } const cases[] = {
      {1.5f, 1}, {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.5f, 0.5f}};
  // Not-a-number ends up as 0, not as the upper limit. The 0.5 case has to stay last, since the
  // checks after the loop rely on the root being at 0.5.
  for (const auto &c : cases) {
    root->SetOpacity(c.set);
    EXPECT_FLOAT_EQ(root->Opacity(), c.stored);
  }
  child->SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(child->GetAbsoluteOpacity(), 0.25f);
  root->SetOpacity(1);
  EXPECT_FLOAT_EQ(child->GetAbsoluteOpacity(), 0.5f);
}

// --- drawing -------------------------------------------------------------------------------

std::vector<std::string> Trace(const gpu::Recording &recording) {
  // Reduces a recording to the two things the drawing test compares, in the order they were
  // recorded: world matrix changes, shown by the translation in row 3, and draws. Other records
  // are skipped.
  std::vector<std::string> trace;
  for (const gpu::Record &record : recording.records()) {
    if (const auto *t = std::get_if<gpu::TransformRecord>(&record);
        t && t->kind == gpu::TransformKind::World)
      trace.push_back("world " + dvFloatToStr(t->matrix.m[3][0]) + "," +
                      dvFloatToStr(t->matrix.m[3][1]) + "," + dvFloatToStr(t->matrix.m[3][2]));
    else if (std::holds_alternative<gpu::DrawRecord>(record))
      trace.push_back("draw");
  }
  return trace;
}

TEST_F(ObjectTree, PaintChildrenDrawsEachVisibleChildAtItsMatrixThenItsBranch) {
  auto *root = Root<TTestBox>();
  root->Position()->SetPoint({1, 0, 0});
  auto *a = Child<TTestBox>(root);
  a->Position()->SetPoint({0, 2, 0});
  auto *a1 = Child<TTestBox>(a);
  a1->Position()->SetPoint({0, 0, 3});
  auto *hidden = Child<TTestBox>(root);
  hidden->SetVisible(false);
  Child<TTestBox>(hidden);
  auto *b = Child<TTestBox>(root);
  b->Position()->SetPoint({4, 0, 0});
  Child<TdvObject>(root); // not visual: skipped
  // Drops whatever the setup recorded, so the trace starts with this frame. In it, A1 comes before
  // B because A's whole branch is drawn first, and the offsets add up: 1,0,0 then 1,2,0 then
  // 1,2,3, while B is at 1 + 4 = 5. The hidden child and the box below it leave no record.
  driver.recording().clear();
  scene.Draw();
  EXPECT_EQ(Trace(driver.recording()),
            (std::vector<std::string>{"world 0,0,0", "world 1,0,0", "draw", "world 1,2,0", "draw",
                                      "world 1,2,3", "draw", "world 5,0,0", "draw"}));
}

TEST_F(ObjectTree, AnObjectScaledBelowAHundredthIsNotDrawnNorAreItsChildren) {
  auto *root = Root<TTestBox>();
  Child<TTestBox>(root);
  root->Scale()->SetX(0.005f);
  driver.recording().clear();
  scene.Draw();
  EXPECT_EQ(Draws(), 0);
  // The limit itself still draws: 0.01 gives one draw for the root and one for its child. The
  // recording needs no clearing in between, as the first frame added no draws.
  root->Scale()->SetX(0.01f);
  scene.Draw();
  EXPECT_EQ(Draws(), 2);
}

TEST_F(ObjectTree, TheDragHighlightIsABoxOverTheObject) {
  struct Dragged : TdvVisualObject {
    using TdvVisualObject::TdvVisualObject;
    void Over() { SetDragOverState(true); }
  };
  auto *object = Root<Dragged>();
  object->Over();
  driver.recording().clear();
  scene.Draw();
  EXPECT_EQ(Draws(), 1);
  EXPECT_EQ(canvas.Material()->DiffuseColor(), 0xB2005ACCu);
  EXPECT_TRUE(canvas.StateOn(dvStateLightOff));
}

TEST_F(ObjectTree, MovingTheRootDrawsExactlyOneFrame) {
  auto *root = Root<TTestBox>();
  for (int i = 0; i < 5; ++i)
    Child<TTestBox>(Child<TTestBox>(root));
  // Uses up the requests made while building the tree, so that only the move is counted.
  scene.DrawPending();
  scene.Draw();
  root->Position()->SetX(5);
  // All eleven boxes get new absolute positions with the root, yet one frame serves them all.
  EXPECT_EQ(scene.DrawPending(), 1);
}

TEST_F(ObjectTree, ARepaintAskedForWhileDrawingIsKept) {
  auto *root = Root<TTestBox>();
  auto *other = Root<TTestBox>();
  scene.Draw();
  bool once = true;
  root->Events().OnPaint = TdvPaintEvent::FromFunction([&](TObject *, TdvCanvas *) {
    // Acts on the first paint only. The change to Other asks for a repaint in the middle of a
    // frame, which must bring a second frame; the second paint asks for nothing, so the count
    // stops at 2.
    if (std::exchange(once, false))
      other->SetOpacity(0.5f);
  });
  root->Position()->SetX(1);
  EXPECT_EQ(scene.DrawPending(), 2);
}

TEST_F(ObjectTree, AddingAChildTouchesOnlyTheAddedBranch) {
  auto *root = Root<TdvVisualObject>();
  auto *sibling = Child<TdvVisualObject>(root);
  sibling->GetAbsoluteMatrix();
  scene.invalidations = 0;
  auto *added = Child<TdvVisualObject>(root);
  EXPECT_EQ(scene.invalidations, 1); // the new object asks for its frame
  sibling->GetAbsoluteMatrix();      // still clean: no rebuild, no request
  EXPECT_EQ(scene.invalidations, 1);
  root->Position()->SetX(2);
  EXPECT_FLOAT_EQ(added->AbsolutePosition().X, 2);
}

TEST_F(ObjectTree, NothingAsksForFramesHiddenInRealTimeOrWithoutAScene) {
  auto *object = Root<TdvVisualObject>();
  scene.invalidations = 0;
  scene.real_time = true;
  object->Repaint();
  scene.real_time = false;
  // Hiding is counted too, as real time is already off again: neither it nor the Repaint after it
  // may ask for a frame.
  object->SetVisible(false);
  object->Repaint();
  TLocal<TdvVisualObject> loose(nullptr);
  loose.Repaint();
  EXPECT_EQ(scene.invalidations, 0);
}

// --- physics -------------------------------------------------------------------------------

TEST_F(ObjectTree, ABodyIsMadeThroughTheScenesPhysicsAndFollowsTheMatrix) {
  auto *object = Root<TdvVisualObject>();
  object->SetWidth(2);
  object->SetCollider(true);
  ASSERT_NE(scene.TestPhysics(), nullptr);
  EXPECT_NE(object->Body(), 0);
  EXPECT_EQ(scene.TestPhysics()->last_size, (TdvVector{2, 1, 1, 1}));
  scene.TestPhysics()->calls.clear();
  object->Position()->SetX(1);
  // Asking for the matrix has it rebuilt after the move, and the body must have been told exactly
  // once by then. The calls made while creating the body were cleared above.
  object->GetAbsoluteMatrix();
  EXPECT_EQ(scene.TestPhysics()->calls, std::vector<std::string>{"SetBodyMatrix"});
  object->SetCollider(false);
  EXPECT_EQ(object->Body(), 0);
}

TEST_F(ObjectTree, WithoutPhysicsTheHooksDoNothing) {
  scene.with_physics = false;
  auto *object = Root<TdvVisualObject>();
  object->SetDynamic(true);
  object->Velocity()->SetX(1);
  // The second argument is the time step: velocity 1 for 0.5 gives X 0.5.
  object->ProcessTick(1, 0.5f);
  EXPECT_EQ(object->Body(), 0);
  EXPECT_FLOAT_EQ(object->Position()->X(), 0.5f); // velocity moves it all the same
  TLocal<TdvVisualObject> loose(nullptr);
  loose.SetCollider(true);
  EXPECT_EQ(loose.Body(), 0);
}

// --- streams -------------------------------------------------------------------------------

std::string Written(TComponent &root) {
  TMemoryStream stream;
  TWriter writer(stream);
  EXPECT_TRUE(writer.WriteRootComponent(&root));
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

void Read(const std::string &bytes, TComponent &root) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing left the position at the end, and the reader would find nothing there.
  stream.SetPosition(0);
  TReader reader(stream);
  // ASSERT returns from this helper only, so a failed read is reported and the calling test still
  // goes on.
  ASSERT_NE(reader.ReadRootComponent(&root), nullptr);
}

TEST(VisualObjectStream, ZeroOpacityAndSizeSurviveARoundTrip) {
  TLocal<TdvVisualObject> written(nullptr);
  // Zero differs from the default of 1, so it has to be written; if it were skipped as an empty
  // value, reading would give 1 again. Height is left alone and comes back as 1.
  written.SetOpacity(0);
  written.SetWidth(0);
  written.SetDepth(2);
  written.RotateAngle()->SetY(30);
  TLocal<TdvVisualObject> read(nullptr);
  Read(Written(written), read);
  EXPECT_EQ(read.Opacity(), 0);
  EXPECT_EQ(read.Width(), 0);
  EXPECT_EQ(read.Height(), 1);
  EXPECT_EQ(read.Depth(), 2);
  // Six significant digits in the text.
  EXPECT_NEAR(read.Rotation().ImagPart.Y, written.Rotation().ImagPart.Y, 1e-6f);
  EXPECT_NEAR(read.Rotation().RealPart, written.Rotation().RealPart, 1e-6f);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_NEAR(read.LocalMatrix().m[row][column], written.LocalMatrix().m[row][column], 1e-5f);
}

TEST(VisualObjectStream, ValueBlocksAndHandlersAskedForButUnsetWriteNothingMore) {
  TLocal<TdvDummy> untouched(nullptr);
  TLocal<TdvDummy> asked(nullptr);
  // Asking for a block or for the events without setting anything must leave the written bytes the
  // same as those of an object never touched.
  asked.RotateAngle();
  asked.Velocity();
  asked.Margins();
  asked.Padding();
  asked.Events();
  EXPECT_EQ(Written(asked), Written(untouched));
}

TEST(VisualObjectStream, VelocityMarginsAndPaddingSurviveARoundTrip) {
  TLocal<TdvDummy> written(nullptr);
  written.Velocity()->SetZ(-2);
  written.Margins()->SetLeft(0.5f);
  written.Padding()->SetZFar(3);
  TLocal<TdvDummy> read(nullptr);
  Read(Written(written), read);
  EXPECT_EQ(read.Velocity()->GetPoint(), (TdvPoint{0, 0, -2}));
  EXPECT_EQ(read.Margins()->Left(), 0.5f);
  EXPECT_EQ(read.Padding()->ZFar(), 3);
}

} // namespace
