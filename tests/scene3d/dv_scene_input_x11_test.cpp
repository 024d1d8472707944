// Input of the 3D scene in real windows under Xvfb, through OpenGL: a click made with XTest on
// an object fires its OnClick, a key reaches both the form's key preview and the focused object,
// and a file dropped by another program over XDND reaches the object under the point.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_drag_object.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "vector/graphics/kp_toolkit.h"

// Last: Xlib's macros (None, Bool) would clash with the declarations above.
#include "tests/platform/x11_window_fixture.h"

namespace {

// Input takes the whole route here: the fixture's second X client sends it, the server delivers it
// to the form's or scene's window, and the scene passes it to the box. SetUp builds a form with a
// scene of the same size and one box drawn in pixels. The tests put handlers on the box, send
// input at BoxOnScreen, and pump the loop until the handlers have run. Results arrive
// asynchronously, so each wait polls a condition and does not count on one pass.
class GpuSceneInputX11 : public x11_test::X11Fixture {
protected:
  void SetUp() override {
    X11Fixture::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before the display is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    app.SetWindowSystem(system.get());
    RegisterFormsClasses();
    RegisterScene3DToolkit();
    ASSERT_TRUE(InitToolkit());
    ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL";
    form = CreateNew<TForm>(&app);
    form->SetBounds(120, 90, 320, 240);
    scene = new TdvScene(form);
    scene->SetBounds(0, 0, 320, 240);
    scene->SetParent(form);
    scene->SetAllowDrag(false);
    auto *root = new TdvDummy(scene);
    root->SetScreenPixel(true);
    scene->AddObject(root);
    box = new TdvProxyObject(scene);
    box->SetParent(root);
    box->SetScreenPixel(true);
    // The position is the middle of the box, so at 60 by 60 it covers 70 to 130 on both axes.
    box->Position()->SetPoint({100, 100, 0});
    box->SetWidth(60);
    box->SetHeight(60);
    form->Show();
    ASSERT_NE(form->Window(), nullptr);
    // Input goes to what is mapped under the pointer, so both windows must be on the screen before
    // a test sends any.
    WaitMapped(form->Window()->native_id());
    ASSERT_NE(scene->SceneWindow(), nullptr);
    WaitMapped(scene->SceneWindow()->native_id());
  }
  void TearDown() override {
    // The form is still null when SetUp stopped early. It goes first, while the window system and
    // toolkit it uses still exist.
    if (form)
      form->Free();
    loop.process_messages();
    DoneToolkit();
    X11Fixture::TearDown();
  }
  TPoint BoxOnScreen() const { return scene->ClientToScreen({100, 100}); }

  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TdvScene *scene = nullptr;
  TdvProxyObject *box = nullptr;
};

TEST_F(GpuSceneInputX11, AnXTestClickOnAnObjectFiresItsOnClick) {
  int clicks = 0;
  box->Events().OnClick = TNotifyEvent::FromFunction([&](TObject *) { ++clicks; });
  const TPoint at = BoxOnScreen();
  XTestFakeMotionEvent(other.display, 0, at.X - 5, at.Y - 5, CurrentTime);
  // XSync waits until the server has handled the motion; False keeps the events already queued.
  XSync(other.display, False);
  Pump(std::chrono::milliseconds(50));
  Click(at.X, at.Y);
  EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
}

TEST_F(GpuSceneInputX11, AKeyReachesTheFormsPreviewAndTheFocusedObject) {
  std::vector<uint16_t> previewed, reached;
  form->SetKeyPreview(true);
  form->OnKeyDown = TKeyEvent::FromFunction(
      [&](TObject *, uint16_t &key, TShiftState) { previewed.push_back(key); });
  box->SetCanFocused(true);
  box->Events().OnKeyDown = TdvKeyEvent::FromFunction(
      [&](uint16_t &key, char16_t &, TShiftState) { reached.push_back(key); });
  const TPoint at = BoxOnScreen();
  // The key is sent only once the box reports focus, as it would otherwise have no focused object
  // to reach.
  Click(at.X, at.Y); // focuses the scene's window and the object
  ASSERT_TRUE(PumpUntil([&] { return box->IsFocused(); }));
  Key(XK_Next);
  ASSERT_TRUE(PumpUntil([&] { return !reached.empty(); }));
  EXPECT_EQ(previewed.front(), 34); // Page Down
  EXPECT_EQ(reached.front(), 34);
}

TEST_F(GpuSceneInputX11, AFileDroppedByAnotherProgramReachesTheObjectUnderThePoint) {
  std::vector<TdvDragObject> drops;
  // The box must accept the drag here, or it is no drop target and the drop never reaches it.
  box->Events().OnDragOver = TdvDragOverEvent::FromFunction(
      [](TObject *, const TdvDragObject *, TdvPoint &, bool &accept) { accept = true; });
  box->Events().OnDragDrop = TdvDragDropEvent::FromFunction(
      [&](TObject *, const TdvDragObject *data, TdvPoint &) { drops.push_back(*data); });
  x11_test::OtherClient::Owned offered;
  // The URI escapes the space as %20 and ends in CR LF; the handler has to get the plain path with
  // a real space.
  offered.data[other.A("text/uri-list")] = "file:///tmp/scene%20input.txt\r\n";
  // The drag is addressed to the form's window, not to the scene's child window, so the form has
  // to route it to the scene.
  x11_test::XdndSource source(other, form->Window()->native_id(), offered);
  source.enter();
  const TPoint at = BoxOnScreen();
  source.position(at.X, at.Y);
  // The target answers a position with a status message, and the source may drop only after an
  // accepting one.
  ASSERT_TRUE(
      PumpUntil([&] { return !source.statuses.empty() && source.statuses.back().accepted; }));
  EXPECT_TRUE(box->IsDragOver());
  source.drop();
  ASSERT_TRUE(PumpUntil([&] { return !drops.empty(); }));
  EXPECT_EQ(drops[0].Files, std::vector<WideString>{u"/tmp/scene input.txt"});
  EXPECT_FALSE(box->IsDragOver());
}

} // namespace
