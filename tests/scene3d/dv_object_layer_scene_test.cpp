// Object layers in a scene window on a headless form (recording GPU driver): Tab from 3D objects
// into a layer's 2D objects and out again, a size grip that resizes the form with the layer, the
// focus a layer gives its ActiveControl, and the repaint after loading.

#include "platform/gpu/recording_device.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tests/forms/forms_fixture.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_scene_seams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A focusable 2D box that notes its focus as "<name>:focus" / "<name>:unfocus".
class TFocusBox : public TkpVisualObject {
public:
  // The log is held by reference and written on each focus change, so it has to outlive the box.
  TFocusBox(TComponent *owner, std::vector<std::string> &log, std::string name)
      : TkpVisualObject(owner), m_log(log), m_name(std::move(name)) {
    SetCanFocused(true);
  }
  void EnterFocus() override {
    // The entry is written before the base runs, so it stands ahead of anything the base call sets
    // off.
    m_log.push_back(m_name + ":focus");
    TkpVisualObject::EnterFocus();
  }
  void KillFocus() override {
    m_log.push_back(m_name + ":unfocus");
    TkpVisualObject::KillFocus();
  }

private:
  std::vector<std::string> &m_log;
  std::string m_name;
};

// A plain object becomes a grip by also implementing IplSizeGrip; xrsBoth lets one drag change
// width and height together.
class TGrip : public TkpVisualObject, public IplSizeGrip {
public:
  using TkpVisualObject::TkpVisualObject;
  TkpResizeStyle GetResizeStyle() override { return xrsBoth; }
};

// The driver sits in a base class listed before FormsTest, so it is constructed before the forms
// fixture and destroyed after it. As a member of LayerInScene it would die before the FormsTest
// base.
struct RecordingDriverHolder {
  plat::gpu::RecordingDriver driver;
};

class LayerInScene : public RecordingDriverHolder, public forms_testing::FormsTest {
protected:
  // The driver and canvas class are set before the form and scene exist, so whatever canvas the
  // scene makes is a recording one. Position is the layer's centre: 200 x 100 at (100, 50) covers
  // (0, 0) to (200, 100) under the screen-pixel root.
  LayerInScene() {
    dvSetCanvasDriver(&driver);
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
    form = ShowForm({100, 100, 500, 400});
    scene = new TdvScene(form);
    scene->SetBounds(0, 0, 400, 300);
    scene->SetParent(form);
    root = new TdvDummy(scene);
    root->SetScreenPixel(true);
    scene->AddObject(root);
    layer = new TdvGUIObjectLayer(scene);
    layer->SetParent(root);
    layer->SetWidth(200);
    layer->SetHeight(100);
    layer->Position()->SetPoint({100, 50, 0});
    Pump();
  }
  // The form owns the scene and the scene owns the test's objects, so one Free takes them all. It
  // has to come before the driver is unset, while canvases can still reach it.
  ~LayerInScene() override {
    if (form)
      form->Free();
    dvSetCanvasDriver(nullptr);
  }
  // Each object is appended to root's children, so the order of the calls decides the tab order.
  TdvDummy *Focusable3D() {
    auto *object = new TdvDummy(scene);
    object->SetScreenPixel(true);
    object->SetCanFocused(true);
    object->SetParent(root);
    return object;
  }

  TForm *form = nullptr;
  TdvScene *scene = nullptr;
  TdvDummy *root = nullptr;
  TdvGUIObjectLayer *layer = nullptr;
};

TEST_F(LayerInScene, TabGoesFromA3DObjectIntoTheLayersObjectsAndOutAgain) {
  TdvDummy *before = Focusable3D();
  // The fixture attached the layer before this object existed. Detaching and attaching it again
  // moves it behind, which gives the order before, layer, after once the last object is made.
  layer->SetParent(nullptr);
  layer->SetParent(root); // after Before in the tab order
  auto *panel = new TkpVisualObject(scene);
  layer->AddObject(panel);
  auto *one = new TFocusBox(scene, log, "one");
  one->SetParent(panel);
  auto *two = new TFocusBox(scene, log, "two");
  two->SetParent(panel);
  TdvDummy *after = Focusable3D();
  before->SetFocus();
  ASSERT_EQ(scene->Focused(), before);

  // One Tab moves two focuses: the scene's goes to the layer, and the layer's own goes to its
  // first focusable object. The panel is passed over because it was not made focusable.
  scene->MoveFocusByTab(true);
  EXPECT_EQ(scene->Focused(), layer);
  EXPECT_EQ(layer->GetFocused(), one);
  scene->MoveFocusByTab(true);
  EXPECT_EQ(layer->GetFocused(), two);
  scene->MoveFocusByTab(true);
  EXPECT_EQ(scene->Focused(), after);
  EXPECT_EQ(layer->GetFocused(), nullptr);
  // Going backwards enters the layer at its last object, so the focus lands on two and not on one.
  scene->MoveFocusByTab(false);
  EXPECT_EQ(scene->Focused(), layer);
  EXPECT_EQ(layer->GetFocused(), two);
  EXPECT_EQ(log, (std::vector<std::string>{"one:focus", "one:unfocus", "two:focus", "two:unfocus",
                                           "two:focus"}));
}

TEST_F(LayerInScene, AGripResizesTheFormOnlyForALayerDockedAtTheRightOrBottom) {
  auto *grip = new TGrip(scene);
  layer->AddObject(grip);
  // The grip fills the bottom right corner of the 200 x 100 layer, so the press at (190, 90) hits
  // its middle.
  grip->SetBounds(180, 80, 20, 20);
  // Both alignments resize the layer; with dvLayerRight the scene must report a form resize as
  // well.
  for (TdvLayerAlign align : {dvLayerNone, dvLayerRight}) {
    layer->SetLayerAlign(align);
    layer->LayerMouseDown(mbLeft, {}, 190, 90);
    EXPECT_TRUE(layer->Resizing());
    EXPECT_EQ(scene->FormResizing(), align == dvLayerRight);
    layer->LayerMouseUp(mbLeft, {}, 190, 90);
    scene->EndWidgetDrag();
  }
}

TEST_F(LayerInScene, AnActiveControlSetWhileLoadingIsOnlyKeptAndLaterFocused) {
  auto *panel = new TkpVisualObject(scene);
  layer->AddObject(panel);
  auto *control = new TkpControl(scene);
  control->SetCanFocused(true);
  control->SetParent(panel);
  layer->SetState(csLoading, true);
  layer->SetActiveControl(control);
  EXPECT_EQ(layer->GetActiveControl(), control);
  EXPECT_EQ(layer->GetFocused(), nullptr);
  layer->SetState(csLoading, false);
  // Passing null first makes the next call a real change, since the layer already holds this
  // control from the loading phase.
  layer->SetActiveControl(nullptr);
  layer->SetActiveControl(control);
  EXPECT_EQ(layer->GetFocused(), control);
  EXPECT_EQ(scene->Focused(), layer);
}

TEST_F(LayerInScene, ALoadedLayerRepaintsWhollyOnceAndOneFreedFirstLeavesNoTick) {
  struct TCounted : TkpVisualObject {
    using TkpVisualObject::TkpVisualObject;
    void Paint() override { ++paints; }
    int paints = 0;
  };
  auto *counted = new TCounted(scene);
  layer->AddObject(counted);
  layer->Loaded();
  scene->Draw();
  // The first draw may paint for reasons of its own, so its count is the baseline and just the
  // paint caused by the tick is measured.
  const int first = counted->paints;
  Advance(plat::Millis(50)); // the tick marks the whole buffer; the scene draws it
  EXPECT_EQ(counted->paints, first + 1);
  EXPECT_EQ(layer->ComponentCount(), 0); // the timer went after its tick
  Advance(plat::Millis(50));
  EXPECT_EQ(counted->paints, first + 1);

  // The second layer is freed while its timer is still pending. There is no expectation to read
  // here: the test passes if the last Advance runs without a tick reaching the freed layer.
  auto *second = new TdvGUIObjectLayer(scene);
  second->SetParent(root);
  second->Loaded();
  second->Free();
  Advance(plat::Millis(50));
}

} // namespace
