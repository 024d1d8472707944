// Object layers hosting 2D trees in an 800 x 600 test scene on the recording driver: roots and
// their hosts, the dirty list, the paint pass and its background, and the 2D input the layer
// routes at buffer pixels (presses, drags, size grips, capture, the wheel, hints).

#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_object_layer.h"
#include "tests/scene3d/dv_scene_fixture.h"
#include "tests/support/expected_failures.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A 2D box that fills its rectangle and logs what reaches it as "<name>:<event>".
class TBox2D : public TkpVisualObject {
public:
  // The log may be null; Note then drops the event, so a box can be used for painting alone.
  TBox2D(TComponent *owner, Log *log = nullptr, std::string name = {})
      : TkpVisualObject(owner), m_log(log), m_name(std::move(name)) {}
  // Returns the box so that creation and placement fit in one expression.
  TBox2D *At(float x, float y, float w, float h) {
    SetBounds(x, y, w, h);
    return this;
  }
  void Paint() override {
    ++paints;
    // The number of dirty rectangles is taken before on_paint runs, because that hook may ask for
    // a repaint and change the list.
    if (IplScene *scene = Scene())
      counts.push_back(scene->GetUpdateRectsCount());
    if (on_paint)
      on_paint();
    if (TkpCanvas *canvas = Canvas()) {
      canvas->Fill()->SetStyle(plBrushSolid);
      canvas->Fill()->SetSolidColor(color);
      canvas->FillRect(GetLocalRect(), 0, 0, AllCorners, GetAbsoluteOpacity());
    }
  }
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override {
    // Coordinates are cut to whole numbers to keep the log text exact: 10.7 is logged as 10.
    Note("down " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    TkpVisualObject::MouseDown(b, s, x, y);
  }
  void MouseMove(TShiftState s, float x, float y, float dx, float dy) override {
    Note("move " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    TkpVisualObject::MouseMove(s, x, y, dx, dy);
  }
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override {
    Note("up");
    TkpVisualObject::MouseUp(b, s, x, y);
  }
  void MouseEnter() override {
    Note("enter");
    TkpVisualObject::MouseEnter();
  }
  void MouseLeave() override {
    Note("leave");
    TkpVisualObject::MouseLeave();
  }
  void MouseWheel(TShiftState s, int32_t delta, bool &handled) override {
    Note("wheel");
    // The answer is set before the base call, so the base already sees whether this box took the
    // wheel.
    handled = handles_wheel;
    TkpVisualObject::MouseWheel(s, delta, handled);
  }
  void EnterFocus() override {
    Note("focus");
    TkpVisualObject::EnterFocus();
  }
  void KillFocus() override {
    Note("unfocus");
    TkpVisualObject::KillFocus();
  }
  void Note(const std::string &what) {
    if (m_log)
      m_log->push_back(m_name + ":" + what);
  }
  TkpColor color = 0xFFFF0000u;
  int paints = 0;
  std::vector<int> counts;
  std::function<void()> on_paint;
  bool handles_wheel = false;

private:
  Log *m_log;
  std::string m_name;
};

// A box the layer resizes itself from.
class TGrip2D : public TBox2D, public IplSizeGrip {
public:
  using TBox2D::TBox2D;
  TkpResizeStyle GetResizeStyle() override { return xrsBoth; }
};

class ObjectLayer : public SceneTest {
protected:
  // A 300 x 100 window-pixel layer covering (0, 0) .. (300, 100) of the window.
  ObjectLayer() {
    // Position is the centre, so 300 x 100 at (150, 50) puts the top left corner at (0, 0). Buffer
    // pixels and window pixels then agree until a test moves the layer.
    layer = Root<TdvGUIObjectLayer>();
    layer->SetWidth(300);
    layer->SetHeight(100);
    layer->Position()->SetPoint({150, 50, 0});
  }
  // Without a parent the box becomes a root of the layer; with one it joins that parent's tree.
  // The scene is the owner either way.
  TBox2D *Box(const std::string &name, TkpObject *parent = nullptr) {
    auto *box = new TBox2D(&scene, &log, name);
    if (parent)
      box->SetParent(parent);
    else
      layer->AddObject(box);
    return box;
  }
  // A frame: the layer sizes its buffers and paints what is dirty.
  void Frame() { scene.Draw(); }
  // The buffer is stored row by row. It exists after a Frame with a non-empty layer; before that
  // Canvas2D may be null.
  uint32_t Pixel(int x, int y) const {
    return layer->Canvas2D()->BufferBits()[y * layer->Canvas2D()->Width() + x];
  }

  TdvGUIObjectLayer *layer = nullptr;
  Log log;
};

// --- the dirty list ---------------------------------------------------------------------------

TEST_F(ObjectLayer, ARectangleIsWidenedToWholePixelsAndKeptUnclipped) {
  // This frame sizes the buffer and empties the dirty list, so the counts below come from the
  // added rectangles alone.
  Frame();
  // Left and top round down, while right and bottom go to the next whole pixel even from a whole
  // number: 20.1 becomes 21 and 5.0 becomes 6. In the same way 400 x 200 becomes 401 x 201 below,
  // past the buffer's edge.
  layer->AddUpdateRect({10.7f, 3.2f, 20.1f, 5.0f});
  layer->AddUpdateRect({250, 90, 400, 200}); // half outside
  layer->AddUpdateRect({301, 0, 310, 10});   // beside the buffer
  ASSERT_EQ(layer->GetUpdateRectsCount(), 2);
  EXPECT_EQ(layer->GetUpdateRect(0), (TkpRect{10, 3, 21, 6}));
  EXPECT_EQ(layer->GetUpdateRect(1), (TkpRect{250, 90, 401, 201}));
}

TEST_F(ObjectLayer, RectanglesThatAreNoPlaceAreDropped) {
  Frame();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // In order: not a number, infinite, finite but far outside the range of int, right before left,
  // and bottom before top. Each has to be refused before it is turned into whole pixels.
  for (const TkpRect &r :
       {TkpRect{nan, 0, 10, 10}, TkpRect{0, 0, inf, 10}, TkpRect{-1e30f, 0, 10, 10},
        TkpRect{20, 0, 10, 10}, TkpRect{0, 20, 10, 10}})
    layer->AddUpdateRect(r);
  EXPECT_EQ(layer->GetUpdateRectsCount(), 0);
}

TEST_F(ObjectLayer, TwentyRectanglesArePaintedAsTheyAreAndTwentyOneAsTheirUnion) {
  TBox2D *root = Box("root")->At(0, 0, 300, 100);
  Frame();
  for (int n : {20, 21}) {
    root->counts.clear();
    // The rectangles are 5 wide and 10 apart, so they stay separate even when widened by a pixel.
    // A count of 1 can therefore only come from the union taken above twenty.
    for (int i = 0; i < n; ++i)
      layer->AddUpdateRect({float(i * 10), 0, float(i * 10 + 5), 5});
    Frame();
    // The vector has a single entry in both cases: root is painted once per frame, however many
    // rectangles are dirty.
    EXPECT_EQ(root->counts, (std::vector<int>{n == 20 ? 20 : 1})) << n;
  }
}

TEST_F(ObjectLayer, OneEndUpdateEndsAnyNumberOfBeginUpdates) {
  Frame();
  layer->BeginUpdate();
  // The calls do not nest. A rectangle added in between is dropped, not held back, so the count
  // after EndUpdate is 1 and not 2.
  layer->BeginUpdate();
  layer->AddUpdateRect({0, 0, 5, 5});
  EXPECT_EQ(layer->GetUpdateRectsCount(), 0);
  layer->EndUpdate();
  layer->AddUpdateRect({0, 0, 5, 5});
  EXPECT_EQ(layer->GetUpdateRectsCount(), 1);
}

TEST_F(ObjectLayer, ARepaintAskedForDuringThePassIsPaintedInTheNextFrame) {
  TBox2D *box = Box("box")->At(0, 0, 50, 50);
  bool again = true;
  box->on_paint = [&] {
    // Only the first paint asks again; asking on every paint would keep a repaint pending for
    // ever.
    if (std::exchange(again, false))
      box->Repaint();
  };
  scene.invalidations = 0;
  scene.DrawPending();
  // The second paint proves that the pass did not wipe out the rectangle added while it ran.
  EXPECT_EQ(box->paints, 2);
  EXPECT_EQ(layer->GetUpdateRectsCount(), 0);
}

TEST_F(ObjectLayer, AZeroSizeLayerHasNoBufferAndFailsNothing) {
  // With no width there is no buffer to mark or paint, so the Repaint below must leave the dirty
  // list empty.
  layer->SetWidth(0);
  TBox2D *box = Box("box")->At(0, 0, 10, 10);
  box->Repaint();
  Frame();
  EXPECT_EQ(layer->Canvas2D(), nullptr);
  EXPECT_EQ(layer->GetUpdateRectsCount(), 0);
  EXPECT_EQ(box->paints, 0);
}

// --- roots --------------------------------------------------------------------------------------

TEST_F(ObjectLayer, ARootHandsTheLayerToChildrenAddedBeforeIt) {
  // The root is made directly because Box would add it to the layer at once, and the child has to
  // be there first.
  auto *root = new TBox2D(&scene, &log, "root");
  TBox2D *child = Box("child", root)->At(10, 10, 20, 20);
  layer->AddObject(root);
  // Adding the root must pass the layer down the whole tree; otherwise the child's Repaint would
  // not reach a dirty list.
  EXPECT_EQ(child->Scene(), static_cast<IplScene *>(layer));
  Frame();
  const int before = child->paints;
  child->Repaint();
  EXPECT_EQ(layer->GetUpdateRectsCount(), 1);
  Frame();
  EXPECT_EQ(child->paints, before + 1);
}

TEST_F(ObjectLayer, ARootMovedToAnotherLayerLeavesTheFirstForGood) {
  auto *other = Root<TdvGUIObjectLayer>();
  TBox2D *root = Box("root")->At(0, 0, 100, 100);
  other->AddObject(root);
  EXPECT_EQ(layer->RootCount(), 0);
  EXPECT_EQ(other->RootCount(), 1);
  EXPECT_EQ(root->Scene(), static_cast<IplScene *>(other));
  // Both hit testing and hover have to forget the root, since either could later lead to an object
  // the other layer has freed.
  EXPECT_EQ(layer->ObjectByPoint(10, 10), nullptr);
  layer->LayerMouseMove({}, 10, 10);
  EXPECT_EQ(layer->Hovered(), nullptr);
  other->Free(); // frees the root, once
  // The root no longer exists here. A press where it used to be must find nothing in the first
  // layer.
  layer->LayerMouseDown(mbLeft, {}, 10, 10);
  EXPECT_TRUE(log.empty());
}

TEST_F(ObjectLayer, AQuarterTurnedRootCoversTheBufferAndAZeroScaleIsLeftAlone) {
  TBox2D *root = Box("root");
  root->SetRotateAngle(90);
  layer->RealignRoot();
  const auto bounds = [&] {
    return TkpRect{root->Position()->X(), root->Position()->Y(), root->Width(), root->Height()};
  };
  // Width and height are swapped to 100 x 300, so the turned root covers 300 x 100. Its centre is
  // (100 + 50, -100 + 150) = (150, 50), the middle of the buffer, and it turns about that point.
  EXPECT_EQ(bounds(), (TkpRect{100, -100, 100, 300}));
  root->SetRotateAngle(0);
  // With a scale of 0 no width could cover the buffer, so RealignRoot must leave the bounds as
  // they were set.
  root->Scale()->SetX(0);
  root->SetBounds(1, 2, 3, 4);
  layer->RealignRoot();
  EXPECT_EQ(bounds(), (TkpRect{1, 2, 3, 4}));
}

// --- the paint pass -----------------------------------------------------------------------------

struct FillCase {
  // Pixels are premultiplied: 0x80FF0000 is stored as 0x80800000, because red 0xFF times alpha
  // 0x80 gives 0x80. A solid colour with alpha 0 gives 0, the same as no brush at all, whose
  // colour is ignored.
  TkpBrushStyle style;
  TkpColor color;
  uint32_t pixel;
};
class ObjectLayerFill : public ObjectLayer, public testing::WithParamInterface<FillCase> {};

TEST_P(ObjectLayerFill, ClearsOrFillsTheDirtyArea) {
  TkpBrush fill;
  fill.SetStyle(GetParam().style);
  fill.SetSolidColor(GetParam().color);
  layer->SetFill(&fill);
  Frame();
  EXPECT_EQ(Pixel(150, 50), GetParam().pixel);
  // The layer's bitmap must hold the same pixel as the 2D buffer, which shows that the painted
  // area was carried over to it. Its rows are 300 pixels long.
  EXPECT_EQ(layer->GetBitmap()->Bits()[50 * 300 + 150], GetParam().pixel);
}

INSTANTIATE_TEST_SUITE_P(ObjectLayer, ObjectLayerFill,
                         testing::Values(FillCase{plBrushNone, 0xFF505050u, 0},
                                         FillCase{plBrushSolid, 0x00FF0000u, 0},
                                         FillCase{plBrushSolid, 0xFF00FF00u, 0xFF00FF00u},
                                         FillCase{plBrushSolid, 0x80FF0000u, 0x80800000u}));

TEST_F(ObjectLayer, AFrameWithoutDirtTouchesNeitherCanvasNorTexture) {
  TBox2D *box = Box("box")->At(0, 0, 50, 50);
  Frame();
  const int paints = box->paints;
  // The flag is cleared by hand after the first frame, so finding it set later would mean that the
  // idle frame touched the bitmap.
  layer->GetBitmap()->SetNeedUpdate(false);
  Frame();
  EXPECT_EQ(box->paints, paints);
  EXPECT_FALSE(layer->GetBitmap()->NeedUpdate());
}

// --- input at buffer pixels ---------------------------------------------------------------------

TEST_F(ObjectLayer, AnEmptySpotLetsTheMouseThroughUnlessTheLayerAllowsDragging) {
  // The ray is in the layer's own space, whose origin is the centre: (20, 20) is buffer pixel (150
  // + 20, 50 + 20) = (170, 70). The first box ends at (130, 60) and is missed; box2 ends exactly
  // at (170, 70), and its edge counts as a hit.
  const auto hits = [&] {
    TdvVector hit;
    return layer->RayCastIntersect({20, 20, -100, 1}, {0, 0, 1, 0}, hit);
  };
  EXPECT_FALSE(hits());            // no roots
  Box("box")->At(120, 50, 10, 10); // at local (20, 20)
  EXPECT_FALSE(hits());
  Box("box2")->At(160, 60, 10, 10);
  EXPECT_TRUE(hits());
  layer->SetAllowDrag(true);
  TdvVector hit;
  // Local (-100, 0) is buffer pixel (50, 50), where no box lies. The hit comes from AllowDrag
  // alone.
  EXPECT_TRUE(layer->RayCastIntersect({-100, 0, -100, 1}, {0, 0, 1, 0}, hit));
}

TEST_F(ObjectLayer, HoverFollowsTheMouseAndACapturedObjectTakesEveryMove) {
  TBox2D *a = Box("a")->At(0, 0, 50, 50);
  Box("b")->At(100, 0, 50, 50);
  layer->LayerMouseMove({}, 10, 10);
  layer->LayerMouseMove({}, 110, 10);
  // The old object is left before the new one is entered, and each move arrives in the object's
  // own coordinates: 110 - 100 = 10 for b.
  EXPECT_EQ(log, (Log{"a:enter", "a:move 10,10", "a:leave", "b:enter", "b:move 10,10"}));
  log.clear();
  layer->SetCaptured(a);
  // Capture inside the layer also captures the layer in the scene, so that moves outside the layer
  // still reach it. Releasing it has to undo both.
  EXPECT_EQ(scene.Captured(), layer);
  // The point lies outside both boxes, yet a gets the move and no enter or leave is logged.
  layer->LayerMouseMove({}, 200, 90);
  EXPECT_EQ(log, (Log{"a:move 200,90"})); // hover stays with b
  layer->SetCaptured(nullptr);
  EXPECT_EQ(scene.Captured(), nullptr);
}

TEST_F(ObjectLayer, TheWheelClimbsToTheFirstAncestorThatHandlesIt) {
  TBox2D *root = Box("root")->At(0, 0, 300, 100);
  TBox2D *middle = Box("middle", root)->At(0, 0, 100, 100);
  Box("leaf", middle)->At(0, 0, 50, 50);
  root->handles_wheel = true;
  // The wheel call carries no position, so this move picks the hovered leaf it starts from. Its
  // enter and move entries are then cleared from the log.
  layer->LayerMouseMove({}, 10, 10);
  log.clear();
  bool handled = false;
  layer->MouseWheel({}, 120, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(log, (Log{"leaf:wheel", "middle:wheel", "root:wheel"}));
}

TEST_F(ObjectLayer, AllowDragDragsTheLayerFromAnEmptySpotUntilTheRelease) {
  layer->SetAllowDrag(true);
  layer->LayerMouseDown(mbLeft, {}, 20, 20);
  EXPECT_TRUE(layer->IsDragging());
  layer->LayerMouseMove({}, 25, 23);
  // The layer moves by the distance from the press: 25 - 20 = 5 across and 23 - 20 = 3 down, from
  // (150, 50) to (155, 53).
  EXPECT_EQ(layer->Position()->X(), 155);
  EXPECT_EQ(layer->Position()->Y(), 53);
  // The layer has moved along with the pointer, so the release is at the same buffer pixel as the
  // press.
  layer->LayerMouseUp(mbLeft, {}, 20, 20);
  EXPECT_FALSE(layer->IsDragging());
}

TEST_F(ObjectLayer, ASizeGripResizesTheLayerKeepingItsTopLeftCorner) {
  auto *grip = new TGrip2D(&scene, &log, "grip");
  layer->AddObject(grip);
  grip->SetBounds(280, 80, 20, 20);
  layer->LayerMouseDown(mbLeft, {}, 290, 90);
  EXPECT_TRUE(layer->Resizing());
  // The pointer goes 20 right and 10 down, so the size grows from 300 x 100 to 320 x 110. As
  // Position is the centre, it has to move by half of that, to (160, 55), to keep the corner at
  // (0, 0).
  layer->LayerMouseMove({}, 310, 100);
  EXPECT_EQ(layer->Width(), 320);
  EXPECT_EQ(layer->Height(), 110);
  EXPECT_EQ(layer->Position()->X() - layer->Width() / 2, 0);
  EXPECT_EQ(layer->Position()->Y() - layer->Height() / 2, 0);
  layer->LayerMouseUp(mbLeft, {}, 310, 100);
  EXPECT_FALSE(layer->Resizing());
  EXPECT_TRUE(log.empty()); // the grip itself heard nothing of the press
}

TEST_F(ObjectLayer, AHintComesFromTheObjectUnderThePointerWithItsRectangle) {
  TBox2D *box = Box("box")->At(40, 20, 30, 10);
  box->SetHint(u"tile");
  layer->SetHint(u"layer");
  for (bool show : {true, false}) {
    box->SetShowHint(show);
    THintInfo info;
    // The cursor is given in buffer pixels and lies within the box, which spans (40, 20) to (70,
    // 30). With the box's hint switched off, the layer's own hint is the fallback.
    info.CursorPos = {50, 25};
    EXPECT_TRUE(layer->HintShow(info));
    EXPECT_EQ(info.HintStr, show ? WideString(u"tile") : WideString(u"layer"));
    if (show) {
      EXPECT_EQ(info.CursorRect, (TRect{40, 20, 70, 30}));
    }
  }
}

TEST_F(ObjectLayer, AFailingReleaseIsReportedAndTheLayerGoesOn) {
  struct TThrowing : TBox2D {
    using TBox2D::TBox2D;
    void MouseUp(TMouseButton, TShiftState, float, float) override {
      throw std::runtime_error("release");
    }
  };
  auto *box = new TThrowing(&scene, &log, "t");
  layer->AddObject(box);
  box->SetBounds(0, 0, 50, 50);
  layer->SetAllowDrag(true);
  // Must be in place before the press and release, so that the reported exception is counted as
  // expected.
  testing_support::ExpectedFailures expected;
  layer->LayerMouseDown(mbLeft, {}, 10, 10);
  layer->LayerMouseUp(mbLeft, {}, 10, 10);
  EXPECT_EQ(expected.Count(), 1);
  // The exception must stay inside LayerMouseUp and must not skip the end of the release, or the
  // layer would be left dragging.
  EXPECT_FALSE(layer->IsDragging());
}

TEST_F(ObjectLayer, AHandlerThatFreesTheLayerDuringAPressLeavesNothingBehind) {
  TBox2D *box = Box("box")->At(0, 0, 50, 50);
  // The layer is freed while its own LayerMouseDown is still running, so once the handler returns
  // that method must not touch the layer's members.
  box->OnMouseDown = TkpMouseEvent::FromFunction(
      [&](TObject *, TMouseButton, TShiftState, float, float) { layer->Free(); });
  // The weak reference turns null when the layer is freed. The fixture's plain pointer does not
  // and must not be used after the press.
  const TWeakRef<TdvGUIObjectLayer> alive(layer);
  layer->LayerMouseDown(mbLeft, {}, 10, 10);
  EXPECT_FALSE(alive);
}

} // namespace
