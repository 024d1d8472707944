/*
 * Runs a 3D scene control from window creation to teardown: CreateWnd makes a child window or, for
 * a layered scene, only an offscreen canvas, and DestroyWnd undoes it. Property changes and root
 * edits end in InvalidateScene, which leads to Draw either through a paint of the child window or
 * through a message posted to the scene's own target. In RealTime mode the idle handler steps
 * roots and physics and then calls Draw directly. The root list, the canvas and the flags
 * m_drawing and m_no_draw are shared by these paths, which expect to run on the loop's thread.
 */
#include "scene3d/dv_scene_window.h"

#include "forms/application.h"
#include "forms/form.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/filer.h"
#include "rtl/numbers.h"
#include "rtl/stream_format_reader.h"
#include "rtl/stream_format_writer.h"
#include "scene3d/dv_animation.h"
#include "scene3d/dv_camera_light.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_grid.h"
#include "scene3d/dv_physics.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_visual_object.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Null until a factory is installed; CreatePhysics does nothing while it is null.
TdvPhysicsFactory g_physics_factory = nullptr;
// Raised at the end of the constructor and lowered first in BeforeDestruction, where reaching zero
// may free the shared animation timer.
int g_live_scenes = 0;

// The rig and the grid: locked, never streamed, marked by their tag.
constexpr int32_t kRigTag = 65534;

// The scene becomes the owner, so DeleteChildren frees these objects. Locked keeps them out of
// Root, and Stored off keeps them out of GetChildren, so neither the alignment nor the stream
// picks them up.
template <class T> T *MakeRigObject(TdvScene *scene) {
  auto *object = new T(scene);
  object->SetTag(kRigTag);
  object->SetLocked(true);
  object->SetStored(false);
  return object;
}

// The static_cast relies on IsVisual being true only for TdvVisualObject descendants. Null goes in
// and comes out as null, so callers test just the result.
TdvVisualObject *AsVisual(TdvObject *object) {
  return object && object->IsVisual() ? static_cast<TdvVisualObject *>(object) : nullptr;
}

} // namespace

TdvPhysicsFactory dvPhysicsFactory() { return g_physics_factory; }
// Affects later CreatePhysics calls only; a scene that already has its physics keeps it.
void dvSetPhysicsFactory(TdvPhysicsFactory factory) { g_physics_factory = factory; }
int dvLiveSceneCount() { return g_live_scenes; }

TdvScene::TdvScene(TComponent *owner) : TCustomControl(owner) {
  SetShowHint(true);
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque});
  SetBounds(Left(), Top(), 100, 100);
  OnDragOver = TDragOverEvent::Bind<&TdvScene::SceneDragOver>(this);
  OnDragDrop = TDragDropEvent::Bind<&TdvScene::SceneDragDrop>(this);
  // The scene's own target takes its draw requests (a layered scene has no window of its own).
  m_loop = Application && Application->Loop() ? Application->Loop() : plat::EventLoop::main();
  // Off the loop's thread no target is made and m_loop becomes null, which is why later code tests
  // m_loop and m_target before posting or removing messages.
  if (m_loop && m_loop->is_loop_thread()) {
    // The callback holds the scene weakly: a message that arrives after the scene is gone is
    // answered with 0 instead of reaching a dead object.
    const TWeakRef<TdvScene> self(this);
    m_target = m_loop->create_target([self](const plat::Message &message) -> int64_t {
      TdvScene *scene = self.Get();
      return scene ? scene->HandleMessage(message) : 0;
    });
  } else {
    m_loop = nullptr;
  }

  // The design camera rig: the outer dummy turns about Z, the inner one about X, and the camera
  // looks along Y from 20 units away.
  auto *rig_z = MakeRigObject<TdvDummy>(this);
  // Only the outer dummy joins the root list. The inner dummy and the camera hang below it through
  // SetParent, so turning the outer one carries both along.
  AddObject(rig_z);
  auto *rig_x = MakeRigObject<TdvDummy>(this);
  rig_x->SetParent(rig_z);
  rig_x->RotateAngle()->SetX(20);
  auto *camera = MakeRigObject<TdvCamera>(this);
  camera->SetParent(rig_x);
  // Y is the camera's distance with a minus sign: -20 is 20 units away. This same value is
  // streamed as DesignCameraPos.
  camera->Position()->SetPoint({0, -20, 0});
  m_rig_z = rig_z;
  m_rig_x = rig_x;
  m_rig_camera = camera;

  auto *grid = MakeRigObject<TdvGrid>(this);
  grid->SetWidth(50);
  grid->SetHeight(50);
  grid->SetFrequency(1);
  grid->SetMarks(4);
  grid->SetVisible(IsDesigning());
  AddObject(grid);
  m_grid = grid;
  ++g_live_scenes;
}

TdvScene::~TdvScene() = default;

// The order matters: the idle handler goes first so no frame starts during teardown, the roots go
// while the canvas still exists, the canvas goes before the window it shows on, and the message
// target goes once nothing needs it.
void TdvScene::BeforeDestruction() {
  --g_live_scenes;
  if (m_idle_installed && Application)
    Application->RemoveIdleHandler(TIdleEvent::Bind<&TdvScene::IdleHandler>(this));
  m_idle_installed = false;
  DeleteChildren();
  // The last scene gone, the shared animation timer goes too, unless it still steps animations
  // that belong to no scene.
  if (g_live_scenes == 0)
    if (TdvAniThread *timer = dvAniThread(); timer && timer->Animations().empty())
      dvFreeAniThread();
  // DestroyWnd does the same two steps, but a scene may get here with its window still up;
  // resetting twice does no harm.
  m_canvas.reset();
  DestroySceneWindow();
  m_physics.reset();
  if (m_loop && m_target)
    m_loop->destroy_target(m_target);
  m_target = 0;
  Super::BeforeDestruction();
}

void TdvScene::Loaded() {
  Super::Loaded();
  m_saved_cursor = Cursor();
  // When both snap modes are on after loading, lines win. DesignSnapToLines starts as true, so
  // grid snapping survives a load only if the stream turned line snapping off.
  if (m_snap_to_lines)
    m_snap_to_grid = false;
}

void TdvScene::DefineProperties(TFiler &filer) {
  Super::DefineProperties(filer);
  // Defines one float property from a getter and a setter. Both are copied into the stored
  // callbacks, so they may capture this but not locals of this method by reference.
  auto single = [&](const char *name, auto get, auto set) {
    filer.DefineProperty(
        name,
        [set](TReader &reader) {
          float value = 0;
          if (reader.Format().ReadSingle(value) && std::isfinite(value))
            set(value);
          else
            reader.Format().SkipValue();
        },
        [get](TWriter &writer) { writer.Format().WriteSingle(get()); }, true);
  };
  // The rig pointers are tested in these accessors because DeleteChildren sets them to null; a
  // write then gives 0 and a read is dropped.
  single(
      "DesignCameraPos", [this] { return m_rig_camera ? m_rig_camera->Position()->Y() : 0.0f; },
      [this](float v) {
        if (m_rig_camera)
          m_rig_camera->Position()->SetY(v);
      });
  single(
      "DesignCameraZAngle", [this] { return m_rig_z ? m_rig_z->RotateAngle()->Z() : 0.0f; },
      [this](float v) {
        if (m_rig_z)
          m_rig_z->RotateAngle()->SetZ(v);
      });
  single(
      "DesignCameraXAngle", [this] { return m_rig_x ? m_rig_x->RotateAngle()->X() : 0.0f; },
      [this](float v) {
        if (m_rig_x)
          m_rig_x->RotateAngle()->SetX(v);
      });
  // Takes the address of the field, so one helper serves all four flags. With design_only set, a
  // value read outside design state is stored as false whatever the stream says.
  auto flag = [&](const char *name, bool *field, bool design_only) {
    filer.DefineProperty(
        name,
        [this, field, design_only](TReader &reader) {
          bool value = false;
          if (reader.Format().ReadBoolean(value)) {
            *field = !design_only || IsDesigning() ? value : false;
            // The grid's opacity has to follow this flag, so it goes through its setter; the other
            // flags need only the plain store above.
            if (field == &m_snap_grid_show)
              SetDesignSnapGridShow(*field);
          } else
            reader.Format().SkipValue();
        },
        // What a read would keep: a design-only value is off outside design state.
        [this, field, design_only](TWriter &writer) {
          writer.Format().WriteBoolean(*field && (!design_only || IsDesigning()));
        },
        true);
  };
  flag("DesignSnapGridShow", &m_snap_grid_show, true);
  flag("DesignSnapToGrid", &m_snap_to_grid, false);
  flag("DesignSnapToLines", &m_snap_to_lines, false);
  flag("DesignShowHint", &m_design_show_hint, false);
}

void TdvScene::GetChildren(const TGetChildProc &proc, TComponent *root) {
  Super::GetChildren(proc, root);
  // Walks a copy of the list, so a proc that adds or removes roots cannot invalidate the loop. The
  // owner test leaves out objects that belong to another streaming root.
  for (TdvObject *object : std::vector<TdvObject *>(m_roots))
    if (object->Stored() && object->Owner() == root)
      proc(object);
}

// --- the window ------------------------------------------------------------------------------

TCustomForm *TdvScene::ParentForm() const { return dynamic_cast<TCustomForm *>(Parent()); }

// All three conditions can change during the scene's life, so the answer is worked out on each
// call and not kept. A transparent scene inside a panel, say, is not layered, because its parent
// is no form.
bool TdvScene::IsLayered() const {
  return m_transparency && !IsDesigning() && ParentForm() != nullptr;
}

// The handler is set before SetLayered, so it is in place when the form's window is made anew. On
// leaving, it is cleared only if it is still this scene's own, which spares a handler installed by
// someone else.
void TdvScene::MakeLayered(TCustomForm *form, bool layered) {
  if (!form || IsDesigning())
    return;
  const auto handler = TLayeredInvalidateEvent::Bind<&TdvScene::LayeredFormInvalidated>(this);
  if (layered)
    form->OnLayeredInvalidate = handler;
  else if (form->OnLayeredInvalidate == handler)
    form->OnLayeredInvalidate = nullptr;
  // A change makes the form's window anew, which makes this scene's canvas anew too.
  form->SetLayered(layered);
}

// The form paints nothing of its own while layered: whatever it marks is drawn by a frame.
void TdvScene::LayeredFormInvalidated(TObject *sender, const TRect &) {
  // Ignores a form this scene has since left, and one it no longer shows through.
  if (sender == ParentForm() && IsLayered())
    InvalidateScene();
}

// The old form must be noted before the inherited call, since ParentForm reads the current parent.
// Moving a transparent scene from form A to form B makes A plain again and then B layered; setting
// the same parent again leaves the form layered.
void TdvScene::SetParent(TWinControl *value) {
  // A form a transparent scene leaves shows its own painting again: nothing else presents it.
  TCustomForm *left = IsLayered() && value != Parent() ? ParentForm() : nullptr;
  Super::SetParent(value);
  if (left && left != ParentForm() && !left->HasState(csDestroying))
    MakeLayered(left, false);
  if (m_transparency && !HasState(csDestroying))
    MakeLayered(ParentForm(), true);
}

void TdvScene::CreateHandle() {
  // Layering comes before the scene's own handle because it may recreate the form's window, and
  // with it this scene's window. CreateWnd copes with having been run already by then.
  if (IsLayered())
    MakeLayered(ParentForm(), true);
  Super::CreateHandle();
}

// The child window is made before the canvas, which takes it as its target. With
// InvisibleAtRuntime at run time the window is still made but no canvas, so Draw returns at once.
void TdvScene::CreateWnd() {
  Super::CreateWnd();
  if (m_canvas || m_window)
    return; // made already while the form's window was made anew for layering
  const bool layered = IsLayered();
  if (!layered)
    CreateSceneWindow();
  if (IsDesigning() || !m_invisible_at_runtime) {
    // A layered scene draws offscreen: its frame copy becomes the form's picture.
    m_canvas = dvNewDefaultCanvas(layered ? nullptr : m_window.get(), std::max(Width(), 1),
                                  std::max(Height(), 1), m_transparency, m_quality);
    if (m_canvas)
      m_canvas->SetScene(this);
  }
  RealignRoot();
  InvalidateScene();
}

void TdvScene::DestroyWnd() {
  // The canvas goes with its textures and atlases while the window it shows on still exists.
  m_canvas.reset();
  DestroySceneWindow();
  // Drops frame requests still queued, which would otherwise be delivered after the canvas is
  // gone.
  if (m_loop && m_target)
    m_loop->remove_pending(m_target, kDrawSceneMessage);
  Super::DestroyWnd();
}

// The new window is a child of the form's window, not of the scene's parent control, so its
// position is the scene's offset within the form. Without a form window or a window system
// m_window stays null and the scene shows nothing.
void TdvScene::CreateSceneWindow() {
  plat::Window *form_window = FormWindow();
  plat::WindowSystem *system =
      Application ? Application->WindowSystem() : plat::active_window_system();
  if (!form_window || !system)
    return;
  plat::WindowOptions options;
  options.class_name = "TdvScene";
  options.kind = plat::WindowKind::Child;
  options.parent = form_window->handle();
  const TPoint at = FormOffset();
  options.bounds = plat::IntRect::FromSize(at.X, at.Y, std::max(Width(), 1), std::max(Height(), 1));
  const TWeakRef<TdvScene> self(this);
  m_window = system->create_window(options, [self](const plat::Message &message) -> int64_t {
    TdvScene *scene = self.Get();
    return scene ? scene->HandleWindowMessage(message) : 0;
  });
  if (m_window) {
    InstallDropTarget();
    m_window->set_visible(Showing());
    // Asks for the first paint, which draws the first frame once the canvas exists.
    m_window->invalidate();
  }
}

void TdvScene::DestroySceneWindow() { m_window.reset(); }

// Repeats the bounds rule of CreateSceneWindow: form coordinates and at least 1 x 1, even when the
// control itself has zero width or height.
void TdvScene::PlaceSceneWindow() {
  if (!m_window)
    return;
  const TPoint at = FormOffset();
  m_window->set_bounds(
      plat::IntRect::FromSize(at.X, at.Y, std::max(Width(), 1), std::max(Height(), 1)));
}

// The child window does not hide by itself when a parent control of the scene does, so its
// visibility is copied here.
void TdvScene::ShowingChanged() {
  Super::ShowingChanged();
  if (m_window)
    m_window->set_visible(Showing());
}

void TdvScene::SetBounds(int left, int top, int width, int height) {
  const TRect old = BoundsRect();
  Super::SetBounds(left, top, width, height);
  // Compares the bounds after the inherited call, not the arguments, so a request that changes
  // nothing in the end costs no buffer resize.
  if (BoundsRect() == old)
    return;
  PlaceSceneWindow();
  if (m_canvas && HandleAllocated()) {
    m_canvas->ResizeBuffer(std::max(Width(), 1), std::max(Height(), 1));
    RealignRoot();
  }
  // A layered scene has no child window to move; its position reaches the screen only with the
  // next frame, through UpdateLayer.
  if (IsLayered())
    InvalidateScene();
}

// Only the object Root picks is realigned; other roots keep their size.
void TdvScene::RealignRoot() {
  if (TdvVisualObject *root = Root())
    root->Realign();
}

// The scene's own target: draw requests of a layered scene.
int64_t TdvScene::HandleMessage(const plat::Message &message) {
  if (message.id != kDrawSceneMessage)
    return 0;
  // Every request queued so far is served by this one frame. The loop's quit is sticky, so
  // dropping the duplicates never loses it.
  if (m_loop)
    m_loop->remove_pending(m_target, kDrawSceneMessage);
  if (!HasState(csDestroying))
    Draw();
  return 0;
}

// The child window: paints draw a frame; input goes to the form as if it had come there.
int64_t TdvScene::HandleWindowMessage(const plat::Message &message) {
  switch (message.id) {
  case plat::msg::Paint:
    Draw();
    return 0;
  case plat::msg::EraseBkgnd:
    // A nonzero answer says the background is dealt with. The frame covers the whole window, so
    // erasing first would only flicker.
    return 1;
  case plat::msg::ImeStartComposition:
    ImeStartComposition();
    return 1;
  default:
    break;
  }
  TCustomForm *form = GetParentForm(this);
  if (!form)
    return 0;
  plat::Message forwarded = message;
  forwarded.target = form->Window() ? form->Window()->handle() : 0;
  // Button and move messages carry points in the child window, and the form expects its own. With
  // the scene at (30, 40) in the form, a click at (5, 6) is passed on as (35, 46). Wheel and key
  // messages keep their lparam.
  if (message.id >= plat::msg::MouseMove && message.id <= plat::msg::MButtonDblClk) {
    const TPoint at = FormOffset();
    forwarded.lparam =
        plat::PackPoint(plat::PointX(message.lparam) + at.X, plat::PointY(message.lparam) + at.Y);
  } else if (message.id != plat::msg::MouseWheel && message.id != plat::msg::MouseHWheel &&
             !(message.id >= plat::msg::KeyDown && message.id <= plat::msg::SysChar)) {
    return 0;
  }
  return form->WndProc(forwarded);
}

// --- frames ----------------------------------------------------------------------------------

void TdvScene::InvalidateScene() {
  // A request made here is dropped, not remembered: after EndUpdate or loading, someone has to ask
  // again.
  if (m_no_draw || IsLoading() || !HandleAllocated())
    return;
  if (IsLayered()) {
    if (m_loop && m_target)
      m_loop->post(m_target, kDrawSceneMessage);
  } else if (m_window) {
    m_window->invalidate();
  }
}

void TdvScene::Draw() {
  // m_drawing stops a paint or a handler inside the frame from starting a second one on the same
  // canvas.
  if (m_drawing || m_no_draw || !m_canvas)
    return;
  m_drawing = true;
  // Clears m_drawing on each way out of Draw, an exception included; a flag left set would block
  // all later frames.
  struct ClearFlag {
    bool &flag;
    ~ClearFlag() { flag = false; }
  } clear{m_drawing};
  // Counts attempts: a frame whose BeginScene fails is counted too.
  ++m_frames;
  TdvCanvas &canvas = *m_canvas;
  bool began = false;
  Guarded(
      [&] {
        canvas.ResetScene();
        canvas.SetLighting(m_lighting);
        canvas.SetAmbientColor(m_ambient_color);
        if (TdvCamera *camera = Camera())
          canvas.SetCamera(camera);
        // Set after the scene's camera, so the rig camera wins. UsingDesignCamera is true at
        // first, so at run time Camera takes effect only once that is switched off.
        if (IsDesigning() || m_using_design_camera)
          canvas.SetCamera(m_rig_camera);
        if (m_grid && m_grid->Visible() != IsDesigning())
          m_grid->SetVisible(IsDesigning());
        // Lights are applied before BeginScene, in a pass of their own, so that the first root
        // painted is lit by lights in later roots too. The index loop tolerates a list that
        // changes meanwhile, where an iterator would not.
        for (size_t i = 0; i < m_roots.size(); ++i)
          if (TdvVisualObject *root = AsVisual(m_roots[i]); root && root->Visible()) {
            canvas.SetMatrix(root->GetAbsoluteMatrix());
            root->ApplyLight();
          }
        began = canvas.BeginScene();
        if (!began)
          return;
        for (TdvCanvasState state :
             {dvStateGouraud, dvStateProjectionMatrix, dvStateZWriteOn, dvStateLightOn,
              dvStateFilterLinear, dvStateCullCounterClockwise})
          canvas.SetState(state);
        canvas.Clear(m_fill_color);
        // Painted in list order, so later roots come on top; Root also searches from the end.
        for (size_t i = 0; i < m_roots.size(); ++i)
          if (TdvVisualObject *root = AsVisual(m_roots[i]); root && root->Visible())
            root->PaintOn(canvas);
      },
      this);
  // A frame that could not begin (a lost device) or failed halfway still ends and is shown.
  Guarded([&] { canvas.EndScene(); }, this);
  if (IsLayered())
    UpdateLayer();
}

uint8_t TdvScene::LayerAlpha() const {
  if (!m_layer_visible)
    return 0;
  if (m_opacity >= 1)
    return 255;
  // An Opacity of 0.2 gives 0.2 x 255 = 51.
  return static_cast<uint8_t>(Round(static_cast<double>(m_opacity) * 255));
}

// Reuses the last frame copy, so a change of opacity or LayerVisible needs no new drawing. Without
// a form window or frame bits it does nothing.
void TdvScene::UpdateLayer() {
  if (m_no_draw || !m_canvas || IsDesigning() || !IsLayered())
    return;
  TCustomForm *form = ParentForm();
  const uint32_t *bits = m_canvas->FrameBits();
  if (!form->Window() || !bits)
    return;
  const plat::PixelsView pixels{bits, m_canvas->Width(), m_canvas->Height(), m_canvas->Width()};
  form->PresentLayered(pixels, LayerAlpha(), {}, {Left(), Top()});
}

// --- RealTime --------------------------------------------------------------------------------

void TdvScene::IdleHandler(TObject *, bool &done) {
  // The handler stays installed after RealTime is switched off, so this test is what stops the
  // frames.
  if (!m_real_time)
    return; // Done stays as the application set it
  RealTimeFrame();
  done = false;
}

void TdvScene::RealTimeFrame() {
  // Seconds from the 64-bit millisecond clock, in double: a single would stop telling
  // milliseconds apart after a few hours of uptime, and a 32-bit tick wraps.
  plat::Clock &clock = plat::CurrentClock();
  const double now = static_cast<double>(clock.now_ms()) / 1000.0;
  // Zero means no frame has run yet. With the clock at 5000 ms the first step is 5.0 - 5.0 = 0 and
  // becomes 0.001; a next frame at 5016 ms gets 0.016. The same floor covers a clock that stands
  // still or goes back, so objects never see a step of zero or less.
  if (m_last_time == 0)
    m_last_time = now;
  double step = now - m_last_time;
  if (!(step > 0))
    step = 0.001;
  m_last_time = now;
  // The subtraction is done in double and only its result is narrowed, so the step stays exact
  // enough while the absolute time loses digits. A failure in a tick is caught here and the frame
  // is still drawn.
  Guarded([&] { RealTimeTick(static_cast<float>(now), static_cast<float>(step)); }, this);
  Draw();
  // The pause blocks the UI thread, so a large RealTimeSleep delays input as well as frames.
  if (m_real_time_sleep > 0) {
    const plat::Millis pause(m_real_time_sleep);
    if (clock.is_manual())
      static_cast<plat::ManualClock &>(clock).advance(pause); // tests never wait
    else
      std::this_thread::sleep_for(pause);
  }
}

// Roots move first, so physics steps from their new state. The size is read again on each round
// because a tick may add or remove roots.
void TdvScene::RealTimeTick(float time, float delta_time) {
  for (size_t i = 0; i < m_roots.size(); ++i)
    m_roots[i]->ProcessTick(time, delta_time);
  if (TdvPhysics *physics = m_physics.get()) {
    if (physics->World())
      physics->StepWorld(physics->World(), delta_time);
    if (physics->ScreenWorld())
      physics->StepWorld(physics->ScreenWorld(), delta_time);
  }
}

// --- roots -----------------------------------------------------------------------------------

void TdvScene::AddObject(TdvObject *object) {
  if (!object || std::find(m_roots.begin(), m_roots.end(), object) != m_roots.end())
    return;
  object->SetParent(nullptr); // leaves its parent, or another scene's root list
  m_roots.push_back(object);
  object->SetScene(this);
  object->UpdateScene();
  if (TdvVisualObject *visual = AsVisual(object); visual && !HasState(csDestroying))
    visual->Repaint();
  // In design state a newly added camera becomes the scene's camera at once; the rig's own is left
  // out.
  if (auto *camera = dynamic_cast<TdvCamera *>(object);
      camera && IsDesigning() && camera != m_rig_camera)
    SetCamera(camera);
}

// Only takes the object off the list: it is not freed and its scene pointer is not touched. An
// unknown object is ignored without a redraw.
void TdvScene::RemoveObject(TdvObject *object) {
  const auto it = std::find(m_roots.begin(), m_roots.end(), object);
  if (it == m_roots.end())
    return;
  m_roots.erase(it);
  InvalidateScene();
}

TdvObject *TdvScene::Objects(int index) const {
  if (index < 0 || index >= Count())
    return nullptr;
  return m_roots[static_cast<size_t>(index)];
}

// With roots rig, grid, A, B this gives B; with only the rig and the grid it gives null, as both
// are locked.
TdvVisualObject *TdvScene::Root() const {
  for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
    if (TdvVisualObject *visual = AsVisual(*it); visual && !visual->Locked())
      return visual;
  return nullptr;
}

void TdvScene::DeleteChildren() {
  // Weak references are needed because freeing one root can free another that it owns. The list is
  // cleared before any Free, so a RemoveObject call made on the way finds nothing and cannot
  // disturb this loop.
  std::vector<TWeakRef<TdvObject>> roots(m_roots.begin(), m_roots.end());
  m_roots.clear();
  for (const TWeakRef<TdvObject> &ref : roots) {
    TdvObject *root = ref.Get();
    if (!root)
      continue; // freed with an earlier root that owned it
    root->SetScene(nullptr);
    root->UpdateScene();
    // A root with another owner survives, already detached from the scene, and its owner frees it.
    if (root->Owner() == this || !root->Owner())
      root->Free();
  }
  // The rig and the grid were freed above as objects owned by the scene, so the plain pointers
  // must not outlive them.
  m_rig_z = m_rig_x = nullptr;
  m_rig_camera = nullptr;
  m_grid = nullptr;
}

void TdvScene::SetFocused(TdvVisualObject *object) {
  TdvVisualObject *old = m_focused.Get();
  if (object == old)
    return;
  // Stored before KillFocus, so the old object's handler already sees the new focus and a nested
  // SetFocused call is compared with it.
  m_focused = object;
  const TWeakRef<TdvVisualObject> next(object);
  if (old)
    old->KillFocus();
  // The old object's handler may have moved the focus elsewhere or freed the new one.
  if (next && m_focused == next)
    next.Get()->EnterFocus();
}

TdvVisualObject *TdvScene::Focused() const { return m_focused.Get(); }

TdvVisualObject *TdvScene::Captured() const { return m_captured.Get(); }

void TdvScene::SetCaptured(TdvVisualObject *object) { m_captured = object; }

void TdvScene::CreatePhysics() {
  // Made at most once per scene, and not for a scene that is invisible at run time. Callers must
  // expect Physics to stay null.
  if (m_physics || !g_physics_factory || (m_invisible_at_runtime && !IsDesigning()))
    return;
  m_physics = g_physics_factory(this);
}

// --- properties ------------------------------------------------------------------------------

TdvVisualObject *TdvScene::ActiveControl() const { return m_active_control.Get(); }

void TdvScene::SetActiveControl(TdvVisualObject *value) {
  m_active_control = value;
  // While loading only the reference is kept, and no focus events fire on half-loaded objects.
  if (value && !IsLoading())
    SetFocused(value);
}

// Without a canvas the value is just kept; CreateWnd passes it to the next one.
void TdvScene::SetQuality(TdvQuality value) {
  if (!StoreChanged(m_quality, value))
    return;
  if (m_canvas)
    m_canvas->SetQuality(value);
}

std::string TdvScene::FillColor() const { return dvColorToStr(m_fill_color); }

void TdvScene::SetFillColor(const std::string &value) {
  // The parsed colour is compared, not the text, so another spelling of the same colour asks for
  // no frame.
  if (StoreChanged(m_fill_color, dvStrToColor(value)))
    InvalidateScene();
}

std::string TdvScene::AmbientColor() const { return dvColorToStr(m_ambient_color); }

void TdvScene::SetAmbientColor(const std::string &value) {
  if (StoreChanged(m_ambient_color, dvStrToColor(value)))
    InvalidateScene();
}

TdvCamera *TdvScene::Camera() const { return m_camera.Get(); }

void TdvScene::SetCamera(TdvCamera *value) {
  // The camera is held weakly, so a freed one reads as null here and setting null after that
  // changes nothing.
  if (value == m_camera.Get())
    return;
  m_camera = value;
  InvalidateScene();
}

void TdvScene::SetTransparency(bool value) {
  if (!StoreChanged(m_transparency, value))
    return;
  // The form becomes layered (or stops being so), and the canvas is made anew for the new way
  // of showing frames.
  MakeLayered(ParentForm(), value);
  // Without a handle there is nothing to rebuild; CreateHandle and CreateWnd read the new value
  // when the window comes.
  if (HandleAllocated()) {
    DestroyWnd();
    CreateWnd();
  }
}

void TdvScene::SetRealTime(bool value) {
  if (!StoreChanged(m_real_time, value))
    return;
  // Installed once, and only at run time. Switching RealTime off and on again adds no second
  // handler, which would run two frames per idle round; BeforeDestruction removes it.
  if (value && !IsDesigning() && !m_idle_installed && Application) {
    Application->AddIdleHandler(TIdleEvent::Bind<&TdvScene::IdleHandler>(this));
    m_idle_installed = true;
  }
}

void TdvScene::SetUsingDesignCamera(bool value) {
  if (StoreChanged(m_using_design_camera, value))
    InvalidateScene();
}

void TdvScene::SetOpacity(float value) {
  // Must come before the clamp, which lets NaN through; NaN also differs from itself, so it would
  // count as a change each time. A value of 1.7 ends as 1.
  if (std::isnan(value))
    value = 0;
  value = std::clamp(value, 0.0f, 1.0f);
  if (StoreChanged(m_opacity, value) && IsLayered())
    UpdateLayer();
}

void TdvScene::SetLayerVisible(bool value) {
  if (StoreChanged(m_layer_visible, value) && IsLayered())
    UpdateLayer();
}

void TdvScene::SetDesignSnapGridShow(bool value) {
  m_snap_grid_show = value;
  // Works through opacity because Draw resets the grid's Visible from the design state, which
  // would undo hiding it that way.
  if (m_grid)
    m_grid->SetOpacity(value ? 1 : 0);
}

// The defaults given for the scene's own properties equal the initial values of their fields;
// change both together, or a stream that leaves out default values would load something else.
TAMSEL_PUBLISH(TdvScene, b) {
  // The scene shows its objects' hints whatever its parent says.
  b.Bool("ParentShowHint", &Self::ParentShowHint, &Self::SetParentShowHint).Default(false);
  b.Bool("AlignRoot", &Self::AlignRoot, &Self::SetAlignRoot).Default(true);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(true);
  b.Object("ActiveControl", &Self::ActiveControl, &Self::SetActiveControl);
  b.Bool("Lighting", &Self::Lighting, &Self::SetLighting).Default(true);
  b.Enum("Quality", &Self::Quality, &Self::SetQuality).Default(dvLowQuality);
  b.String("FillColor", &Self::FillColor, &Self::SetFillColor);
  b.String("AmbientColor", &Self::AmbientColor, &Self::SetAmbientColor);
  b.Object("Camera", &Self::Camera, &Self::SetCamera);
  b.Bool("Transparency", &Self::Transparency, &Self::SetTransparency).Default(false);
  b.Bool("RealTime", &Self::RealTime, &Self::SetRealTime).Default(false);
  b.Integer("RealTimeSleep", &Self::RealTimeSleep, &Self::SetRealTimeSleep).Default(0);
  b.Bool("InvisibleAtRuntime", &Self::InvisibleAtRuntime, &Self::SetInvisibleAtRuntime)
      .Default(false);
  b.Bool("UsingDesignCamera", &Self::UsingDesignCamera, &Self::SetUsingDesignCamera).Default(true);
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f).Stored([](const Self &o) {
    return o.Opacity() != 1;
  });
  b.Bool("LayerVisible", &Self::LayerVisible, &Self::SetLayerVisible).Default(true);
  b.Event("OnEndDragForm", &Self::OnEndDragForm);
  b.Event("OnEndMouseUp", &Self::OnEndMouseUp);
  b.Event("OnDesignMouseDown", &Self::OnDesignMouseDown);
}

// Adds nothing to what TdvScene publishes.
TAMSEL_PUBLISH(TKEBrimMain, b) {}
