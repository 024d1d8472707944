// TdvCustomObjectLayer: the roots, the dirty list, the paint pass into the 2D canvas and the
// texture, and the rest of IplScene. Input is in dv_object_layer_input.cpp.

#include "scene3d/dv_object_layer.h"

#include "forms/application.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/filer.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_bounds.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_published_rows.h"
#include "scene3d/dv_scene_window.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_resources.h"
#include "vector/core/kp_timer.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_registry.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this a float no longer tells whole pixels apart: such a rectangle is not a place.
constexpr float kLargestCoord = 16777216.0f;
// More dirty rectangles than this are painted as their union.
constexpr size_t kMostUpdateRects = 20;
// The whole buffer, whatever its size, for the repaint after loading.
constexpr float kWholeBuffer = 65535;

bool Usable(const TkpRect &r) {
  // The comparison is negated on purpose: with a NaN it is false, so the rectangle is refused,
  // whereas a plain "greater than" test would let it through.
  for (float v : {r.Left, r.Top, r.Right, r.Bottom})
    if (!(std::fabs(v) <= kLargestCoord))
      return false; // not a number, infinite or huge
  // Zero width or height is accepted; AddUpdateRect still grows such a rectangle to a pixel.
  return r.Right >= r.Left && r.Bottom >= r.Top;
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
float RoundEven(float value) { return std::nearbyint(value); }

} // namespace

TdvCustomObjectLayer::TdvCustomObjectLayer(TComponent *owner)
    : TdvCustomBufferLayer(owner), m_fill(MakeOwned<TkpBrush>(plBrushNone, 0xFF505050u)) {
  m_fill->SetSolidColor(0xFF505050u);
  m_fill->SetStyle(plBrushNone);
  // Bound after the colour and style are set, so those two calls do not run FillChanged on a
  // half-built layer.
  m_fill->OnChange = TNotifyEvent::Bind<&TdvCustomObjectLayer::FillChanged>(this);
  SetCanFocused(true);
  SetShowHint(true);
  SetDragDisableHighlight(true);
  SetAutoCapture(true);
  SetSizeNoChange(8, Height(), 8);
  RegisterScene(this);
}

TdvCustomObjectLayer::~TdvCustomObjectLayer() {
  UnregisterScene(this);
  // The function was stored when the canvas was made, so the canvas goes back to the class that
  // created it even if SceneCanvasClass would now name another.
  if (m_canvas && m_canvas_free)
    m_canvas_free(m_canvas);
}

// The layer leaves the scene list, its drag target and the style before the roots go, so that
// these no longer lead to it while root destructors run.
void TdvCustomObjectLayer::BeforeDestruction() {
  UnregisterScene(this);
  ForgetDragTarget();
  SwitchSceneStyle(this, m_state.style, nullptr);
  // First first; roots added while this runs are freed too.
  while (!m_state.roots.empty()) {
    std::vector<TkpObject *> roots;
    // The list is emptied before anything is freed: a RemoveObject call made meanwhile finds no
    // entry and cannot change the vector being walked.
    roots.swap(m_state.roots);
    for (TkpObject *root : roots) {
      // Cutting the link first keeps the root's destruction from calling back into this layer as
      // its scene.
      root->SetNewScene(nullptr);
      root->Free();
    }
  }
  if (TkpTimer *timer = m_loaded_timer.Get())
    timer->Free();
  Super::BeforeDestruction();
}

void TdvCustomObjectLayer::Loaded() {
  Super::Loaded();
  m_saved_cursor = Cursor();
  // Snapping to lines wins when both flags are set. It starts out true, so grid snapping survives
  // loading only if the stream holds DesignSnapToLines as false.
  if (m_snap_to_lines)
    m_snap_to_grid = false;
  // One whole repaint shortly after loading, from a timer the layer owns: freeing the layer
  // first frees the timer with it.
  if (!m_loaded_timer) {
    auto *timer = new TkpTimer(this);
    timer->SetInterval(1);
    timer->OnTimer = TNotifyEvent::Bind<&TdvCustomObjectLayer::LoadedTick>(this);
    m_loaded_timer = TWeakRef<TkpTimer>(timer);
  }
}

void TdvCustomObjectLayer::LoadedTick(TObject *) {
  TkpTimer *timer = m_loaded_timer.Get();
  if (!timer)
    return;
  // Disabled at once so that no second tick follows while the timer waits to be freed. Resetting
  // the reference next lets a later Loaded make a new one.
  timer->SetEnabled(false);
  m_loaded_timer.Reset();
  // The size is far below kLargestCoord, so Usable accepts it, and the overlap test passes for a
  // buffer of any size. Without a buffer the request is dropped.
  AddUpdateRect({0, 0, kWholeBuffer, kWholeBuffer});
  // Freed after this tick, which is still running; without an application it stays disabled
  // until the layer frees it.
  if (Application)
    Application->FreeLater(timer);
}

void TdvCustomObjectLayer::DefineProperties(TFiler &filer) {
  Super::DefineProperties(filer);
  // Builds the reader and writer for one flag. A stored value that is not a boolean is skipped and
  // leaves the field as it was; a design-only flag reads as false outside the designer, even if
  // true was stored.
  auto flag = [&](const char *name, bool *field, bool design_only) {
    filer.DefineProperty(
        name,
        [this, field, design_only](TReader &reader) {
          bool value = false;
          if (reader.Format().ReadBoolean(value))
            *field = !design_only || IsDesigning() ? value : false;
          else
            reader.Format().SkipValue();
        },
        [field](TWriter &writer) { writer.Format().WriteBoolean(*field); }, true);
  };
  flag("DesignSnapGridShow", &m_snap_grid_show, true);
  flag("DesignSnapToGrid", &m_snap_to_grid, false);
  flag("DesignSnapToLines", &m_snap_to_lines, false);
}

void TdvCustomObjectLayer::GetChildren(const TGetChildProc &proc, TComponent *root) {
  Super::GetChildren(proc, root);
  // Walks a copy, because the callback may add or remove roots.
  for (TkpObject *object : std::vector<TkpObject *>(m_state.roots))
    if (object->Stored())
      proc(object);
}

// --- roots --------------------------------------------------------------------------------------

TkpObject *TdvCustomObjectLayer::Roots(int index) const {
  if (index < 0 || index >= RootCount())
    return nullptr;
  return m_state.roots[static_cast<size_t>(index)];
}

TkpVisualObject *TdvCustomObjectLayer::ObjectByPoint(float x, float y) const {
  return m_router.ObjectAt({x, y});
}

void TdvCustomObjectLayer::AddObject(TkpObject *object) {
  if (!object || IsFreeing())
    return;
  // A root has no parent, so the object leaves its old one before its scene is examined.
  object->SetParent(nullptr);
  if (object->Scene() && object->Scene() != this)
    object->Scene()->RemoveObject(object); // a root of another host
  // An object already in this scene is not listed twice. The test has to come before SetNewScene,
  // which would make it false for newcomers too.
  if (object->Scene() != this)
    m_state.roots.push_back(object);
  // The whole branch is hosted here, children added before included.
  object->SetNewScene(this);
  if (TkpVisualObject *visual = AsVisual(object); visual && !HasState(csDestroying)) {
    visual->RecalcUpdateRect();
    visual->RecalcAbsolute();
    visual->Repaint();
    RealignRoot();
  }
}

// Detaches a root without freeing it; the caller then owns it. An object that is not a root here
// is ignored.
void TdvCustomObjectLayer::RemoveObject(TkpObject *object) {
  const auto it = std::find(m_state.roots.begin(), m_state.roots.end(), object);
  if (it == m_state.roots.end())
    return;
  // The place the object covered has to be painted again, and its exact extent is not worked out.
  if (!IsFreeing())
    InvalidateAll();
  // The branch keeps no link to this layer, so nothing reaches it once it is gone.
  object->SetNewScene(nullptr);
  // Makes the router drop what it holds on the object, such as hover, focus or capture.
  SceneNotification(object, TOperation::opRemove);
  // Looked up anew because the calls above may have changed the list, which would leave the first
  // iterator invalid.
  const auto again = std::find(m_state.roots.begin(), m_state.roots.end(), object);
  if (again != m_state.roots.end())
    m_state.roots.erase(again);
}

void TdvCustomObjectLayer::RealignRoot() {
  TkpVisualObject *root = AsVisual(m_state.Root());
  if (!root)
    return;
  const float sx = root->Scale()->X(), sy = root->Scale()->Y();
  if (!(sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy)))
    return; // a root scaled to nothing covers the buffer at no size
  const float w = static_cast<float>(BufferWidth()), h = static_cast<float>(BufferHeight());
  const float angle = root->RotateAngle();
  // Other angles are sized as if unturned. For a quarter turn the sides are swapped and the box
  // shifted to keep its centre: a 200 x 100 buffer at scale 1 gives d = 50 and bounds 50, -50,
  // 100, 200, whose centre is 100, 50, the buffer's own.
  if (angle != 90 && angle != -90 && angle != 270 && angle != -270) {
    root->SetBounds(0, 0, RoundEven(w / sx), RoundEven(h / sy));
  } else {
    const float d = RoundEven((w - h) / 2);
    root->SetBounds(d, -d, RoundEven(h / sy), RoundEven(w / sx));
  }
}

float TdvCustomObjectLayer::SnapToGrid(float value) const {
  // 12.7 becomes 12 and -3.5 becomes -3, as the cut goes towards zero.
  return m_snap_to_grid ? std::trunc(value) : value; // the design grid's step is one pixel
}

void TdvCustomObjectLayer::UpdateResource() { UpdateRootResources(m_state.roots); }

void TdvCustomObjectLayer::SetStyle(TkpResources *value) {
  // The roots look up their resources again only when the switch reports a change.
  if (SwitchSceneStyle(this, m_state.style, value))
    UpdateResource();
}

TkpControl *TdvCustomObjectLayer::ActiveControl() const { return m_active_control.Get(); }

void TdvCustomObjectLayer::SetActiveControl(TkpControl *value) {
  if (value == ActiveControl())
    return;
  // Stored before the focus moves, so code that runs on the focus change already reads the new
  // control. During loading the control is remembered but not focused.
  m_active_control = TWeakRef<TkpControl>(value);
  if (value && !IsLoading())
    value->SetFocus();
}

void TdvCustomObjectLayer::SceneNotification(TComponent *component, TOperation operation) {
  if (operation != TOperation::opRemove || !component)
    return;
  m_router.Forget(component);
}

// --- dirty rectangles and the paint pass --------------------------------------------------------

TkpRect TdvCustomObjectLayer::WholeBuffer() const {
  return {0, 0, static_cast<float>(BufferWidth()), static_cast<float>(BufferHeight())};
}

// Replaces the collected rectangles, since the whole buffer covers them. During a pass the request
// goes to the pending list, because UpdateBuffer is still working with the current one.
void TdvCustomObjectLayer::InvalidateAll() {
  if (!HasBuffer())
    return;
  (m_state.drawing ? m_state.pending : m_state.updates).assign(1, WholeBuffer());
  // The qualified call goes straight to TdvVisualObject and passes by overrides in the classes
  // between.
  TdvVisualObject::Repaint();
}

void TdvCustomObjectLayer::AddUpdateRect(const TkpRect &rect) {
  if (m_state.disable_update || IsFreeing() || HasState(csDestroying) || !HasBuffer() ||
      !Usable(rect))
    return;
  // Widened to whole pixels so that partly covered ones are painted: 10.2, 5.7, 20.3, 8 becomes
  // 10, 5, 21, 9.
  const TkpRect r{std::trunc(rect.Left), std::trunc(rect.Top), std::trunc(rect.Right) + 1,
                  std::trunc(rect.Bottom) + 1};
  if (!plIntersectRect(r, WholeBuffer()))
    return;
  // One asked for while a pass paints is the next pass's.
  (m_state.drawing ? m_state.pending : m_state.updates).push_back(r);
  TdvVisualObject::Repaint();
}

// Accepts rectangles again and paints those already waiting without waiting for a frame. It does
// nothing more during a pass or before BeforePaint has made the canvas.
void TdvCustomObjectLayer::FullUpdate() {
  m_state.disable_update = false;
  UpdateBuffer();
}

void TdvCustomObjectLayer::SetFill(const TkpBrush *value) { m_fill->Assign(value); }

void TdvCustomObjectLayer::FillChanged(TObject *) {
  m_state.updates.clear();
  InvalidateAll();
}

void TdvCustomObjectLayer::SetVisible(bool value) {
  Super::SetVisible(value);
  // Hiding needs no repaint of the buffer; showing does it in full.
  if (Visible())
    InvalidateAll();
}

void TdvCustomObjectLayer::BeforePaint() {
  if (HasBuffer()) {
    const int width = BufferWidth(), height = BufferHeight();
    TdvBitmap *texture = GetBitmap();
    // A texture of another size holds nothing that can be kept, so the partial rectangles give way
    // to the whole buffer.
    if (texture->Width() != width || texture->Height() != height)
      m_state.updates.assign(1, WholeBuffer());
    // The canvas is made at the first paint that has a buffer, which is why UpdateBuffer checks
    // for it. Whenever its size is set, the first root is fitted again.
    if (!m_canvas) {
      const TkpCanvasClass &cls = SceneCanvasClass();
      m_canvas = cls.Create(width, height);
      m_canvas_free = cls.Free;
      RealignRoot();
    } else if (m_canvas->Width() != width || m_canvas->Height() != height) {
      m_canvas->ResizeBuffer(width, height);
      RealignRoot();
    }
  }
  Super::BeforePaint();
}

void TdvCustomObjectLayer::Paint() {
  TdvBitmap *texture = GetBitmap();
  // The order matters: without a texture to receive the result, UpdateBuffer is not called and the
  // rectangles stay for a later frame. It returns true only after a completed pass, so a failed
  // one is not copied.
  if (!texture->IsEmpty() && !m_state.updates.empty() && UpdateBuffer()) {
    uint32_t *bits = nullptr;
    // No pixels to write into: the canvas keeps them for the next frame that has dirt.
    if (m_canvas && texture->Map(bits, true)) {
      m_canvas->SaveToBits(bits);
      texture->Unmap();
    }
  }
  Super::Paint();
}

void TdvCustomObjectLayer::PaintBackground(TkpCanvas &canvas) {
  const TkpBrushStyle style = m_fill->Style();
  // A solid colour with alpha 0 counts as no fill: 0x00FF0000 shifted by 24 is 0 and takes the
  // clearing path, while 0xFF505050 gives 255 and is filled.
  if (style != plBrushNone && (style != plBrushSolid || (m_fill->SolidColor() >> 24) != 0)) {
    canvas.Fill()->Assign(m_fill.get());
    // Reaches one pixel past each side so that the buffer's edge pixels are fully covered. The
    // clip set by UpdateBuffer limits the fill to the dirty rectangles.
    canvas.FillRect(
        {-1, -1, static_cast<float>(BufferWidth() + 1), static_cast<float>(BufferHeight() + 1)}, 0,
        0, AllCorners, 1, plCornerRound);
    return;
  }
  // Transparent: a colour with alpha 0 is no colour in premultiplied pixels.
  for (const TkpRect &r : m_state.updates)
    canvas.ClearRect(r, 0);
}

bool TdvCustomObjectLayer::UpdateBuffer() {
  // The drawing flag stops a nested call from code that runs while the roots paint; such a call
  // returns false and leaves the running pass alone.
  if (m_state.drawing || m_state.updates.empty() || !m_canvas)
    return false;
  m_state.drawing = true;
  // Painting runs code of the 2D objects that may free this layer. The reference to the update
  // list below lives in the layer too, so neither may be used until self has been checked.
  const TWeakRef<TdvCustomObjectLayer> self(this);
  std::vector<TkpRect> &updates = m_state.updates;
  // Up to 20 rectangles are kept apart; 21 become one that encloses them, which may repaint clean
  // areas but keeps the clip simple.
  if (updates.size() > kMostUpdateRects) {
    TkpRect all = updates.front();
    for (const TkpRect &r : updates)
      all = plUnionRect(all, r);
    updates.assign(1, all);
  }
  bool painted = false;
  Guarded(
      [&] {
        TkpCanvas &canvas = *m_canvas;
        // On failure painted stays false, so the rectangles are kept for another try.
        if (!canvas.BeginScene())
          return;
        // The canvas is reused between passes, so the clip and matrix start afresh here. The clip
        // must be set before the background, which relies on it.
        canvas.ResetClipRect();
        canvas.SetMatrix(TkpMatrix{});
        canvas.SetClipRects(updates);
        PaintBackground(canvas);
        canvas.SetStrokeThickness(1);
        canvas.SetStrokeCap(plCapFlat);
        canvas.SetStrokeJoin(plJoinMiter);
        canvas.SetStrokeDash(plDashSolid);
        canvas.Stroke()->SetStyle(plBrushSolid);
        canvas.Fill()->SetStyle(plBrushSolid);
        PaintSceneRoots(*this, m_state.roots, canvas);
        // If the layer went while its roots painted, its canvas went with it; EndScene must not be
        // called then.
        if (!self)
          return;
        canvas.ResetClipRect();
        canvas.EndScene();
        // Set last, so leaving the block at any earlier point counts as a pass that did not
        // happen.
        painted = true;
      },
      this);
  if (!self)
    return false;
  // A pass that could not begin keeps its rectangles; asked for during a pass, they follow it.
  if (painted)
    updates.swap(m_state.pending);
  else
    updates.insert(updates.end(), m_state.pending.begin(), m_state.pending.end());
  // After the swap this list holds the rectangles just painted, after the insert it holds copies;
  // either way they are spent.
  m_state.pending.clear();
  m_state.drawing = false;
  // Nothing else would ask for a frame on behalf of rectangles that came in during the pass or
  // were kept after a failed one.
  if (!updates.empty())
    TdvVisualObject::Repaint();
  return painted;
}

// --- the rest of IplScene -----------------------------------------------------------------------

void TdvCustomObjectLayer::BeginObjectDrag(TkpObject *object, TkpBitmap *) {
  // The 3D scene's object drag carries 3D objects; a 2D object's drag ends at once.
  if (TkpVisualObject *visual = AsVisual(object))
    visual->DragEnd();
}

TkpPoint TdvCustomObjectLayer::LocalToScreen(const TkpPoint &point) {
  const TdvPoint window = LocalToAbsolute(BufferToLocal(point));
  TdvPoint at{RoundEven(window.X), RoundEven(window.Y), 0};
  // A mapping that yields no finite position falls back to the origin before the scene converts
  // it. Without a scene the rounded window point is returned as it is.
  if (!std::isfinite(at.X) || !std::isfinite(at.Y))
    at = {};
  if (IdvScene *scene = Scene())
    at = scene->ClientToScreenPoint(at);
  return {at.X, at.Y};
}

TdvPoint TdvCustomObjectLayer::BufferToLocal(const TkpPoint &point) const {
  const float bw = static_cast<float>(BufferWidth()), bh = static_cast<float>(BufferHeight());
  // A side of 0 would make the divisions below meaningless, so the layer's centre is returned.
  if (bw == 0 || bh == 0)
    return {};
  // Local space has its origin in the layer's middle: with a buffer 200 wide and Width 8, point 50
  // gives 50 / 200 x 8 - 4 = -2.
  const float x = point.X / bw * Width() - Width() / 2;
  if (ScreenPixel())
    return {x, point.Y / bh * Height() - Height() / 2, 0};
  // The plane lies in X and Z, and Z falls as the buffer's Y grows: with Depth 8 the top row maps
  // to 4 and the bottom edge to -4.
  return {x, 0, Depth() / 2 - point.Y / bh * Depth()};
}

// --- the published tables ----------------------------------------------------------------------

TAMSEL_PUBLISH(TdvCustomObjectLayer, b) {
  // The defaults here must agree with what the constructor sets, because a value equal to its
  // default is left out of the stream and is then whatever the constructor made it.
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(8.0f);
  b.Float("Depth", &Self::Depth, &Self::SetDepth).Default(8.0f);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Bool("ShowHint", &Self::ShowHint, &Self::SetShowHint).Default(true);
  b.Bool("DragDisableHighlight", &Self::DragDisableHighlight, &Self::SetDragDisableHighlight)
      .AlwaysStored();
  b.Object("ActiveControl", &Self::ActiveControl, &Self::SetActiveControl);
  b.Bool("AnimatedCaret", &Self::AnimatedCaret, &Self::SetAnimatedCaret).Default(true);
}

TAMSEL_PUBLISH(TdvObjectLayer, b) {
  dvPublishPlacementRows(b);
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Object("Style", &Self::Style, &Self::SetStyle);
}

TdvGUIObjectLayer::TdvGUIObjectLayer(TComponent *owner) : TdvCustomObjectLayer(owner) {
  SetScreenPixel(true);
  // Depth is passed back unchanged; width and height must match the 256 defaults in this class's
  // table.
  SetSizeNoChange(256, 256, Depth());
  SetZWrite(false);
}

TAMSEL_PUBLISH(TdvGUIObjectLayer, b) {
  // Width is published again because the inherited row has 8 as its default, which is wrong for a
  // layer that starts at 256.
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(256.0f);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(256.0f);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(false);
  b.Enum("LayerAlign", &Self::LayerAlign, &Self::SetLayerAlign).Default(dvLayerNone);
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Object("Style", &Self::Style, &Self::SetStyle);
  b.Bool("ZWrite", &Self::ZWrite, &Self::SetZWrite).Default(false);
}

// Adds no rows. The class derives from TdvCustomObjectLayer, so the Fill and Style rows of
// TdvObjectLayer are not among those it inherits.
TAMSEL_PUBLISH(TdvVGLayer, b) {}
TAMSEL_PUBLISH(TdvScreenVGLayer, b) {}
