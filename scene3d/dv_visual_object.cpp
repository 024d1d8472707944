/*
 * Keeps a visual object's transform, opacity, size, physics body and painting in step with its
 * place in the tree. Changes of position, scale or angles rebuild the local matrix at once, but
 * only mark the absolute one, which is rebuilt on demand by comparing revisions with the parent;
 * absolute opacity is cached in a similar way. Painting walks down the tree on one canvas, and
 * each tick first reads a dynamic body back into the local matrix and then applies the velocity.
 * Setters skip costly work while loading, and Loaded does it once at the end.
 */
#include "scene3d/dv_visual_object.h"

#include "forms/menus.h"
#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "scene3d/dv_bounds.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene.h"
#include "scene3d/dv_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// A matrix with an element that overflowed or is not a number becomes finite again (such
// elements read 0), so that inverses and picks never see NaN. The test looks at the exponent
// bits only, which the compiler does for all sixteen at once.
void KeepFinite(TdvMatrix &m) {
  // An exponent of all ones marks infinity or NaN: 1.0f is 0x3F800000 and passes, infinity is
  // 0x7F800000 and is caught. The results are collected with OR and no early exit, which lets the
  // loop run on several elements at once.
  uint32_t bad = 0;
  for (const auto &row : m.m)
    for (float v : row)
      bad |= (std::bit_cast<uint32_t>(v) & 0x7F800000u) == 0x7F800000u;
  if (!bad)
    return;
  for (auto &row : m.m)
    for (float &v : row)
      v = FiniteOrZero(v);
}

bool IsAffine(const TdvMatrix &m) {
  // The comparison is exact. A NaN in the last column fails it, which sends the caller to the full
  // product.
  return m.m[0][3] == 0 && m.m[1][3] == 0 && m.m[2][3] == 0 && m.m[3][3] == 1;
}

// A row of a matrix as four lanes the compiler works on at once.
using Lanes = float __attribute__((vector_size(16)));

Lanes LoadRow(const TdvMatrix &m, int row) {
  Lanes v;
  // memcpy asks for no 16-byte alignment of the matrix, which a cast to a Lanes pointer would.
  std::memcpy(&v, m.m[row], sizeof v);
  return v;
}

// R = A x B for two affine matrices (last column 0, 0, 0, 1): the same values as the full product,
// without the terms that are 0, a row at a time. False when an element of R is not finite.
bool MultiplyAffine(const TdvMatrix &a, const TdvMatrix &b, TdvMatrix &r) {
  // Both inputs are read in full before the first row of r is written, so r may be the same matrix
  // as a or b.
  const Lanes b0 = LoadRow(b, 0), b1 = LoadRow(b, 1), b2 = LoadRow(b, 2), b3 = LoadRow(b, 3);
  const auto row = [&](int i, float w) {
    // Row i of the product is the sum of b's rows weighted by row i of a. The fourth weight w is
    // a's last column: 0 for the axes, 1 for the translation. A shift of 2 along X under a parent
    // shifted by 5 gives 2 * b0 + b3, which is (7, 0, 0, 1).
    return a.m[i][0] * b0 + a.m[i][1] * b1 + a.m[i][2] * b2 + w * b3;
  };
  const Lanes r0 = row(0, 0), r1 = row(1, 0), r2 = row(2, 0), r3 = row(3, 1);
  std::memcpy(r.m[0], &r0, sizeof r0);
  std::memcpy(r.m[1], &r1, sizeof r1);
  std::memcpy(r.m[2], &r2, sizeof r2);
  std::memcpy(r.m[3], &r3, sizeof r3);
  // x - x is 0 for a finite x, NaN otherwise; so is their sum.
  const Lanes spread = (r0 - r0) + (r1 - r1) + (r2 - r2) + (r3 - r3);
  using Bits = int32_t __attribute__((vector_size(16)));
  // Comparing lanes gives -1 where they are equal and 0 elsewhere, and NaN equals nothing, so the
  // AND of the four lanes is nonzero only if each is finite. The product is stored in r either
  // way, and the caller cleans it after a false.
  const Bits finite = spread == Lanes{};
  return (finite[0] & finite[1] & finite[2] & finite[3]) != 0;
}

TdvVector Row(const TdvMatrix &m, int row) {
  return {m.m[row][0], m.m[row][1], m.m[row][2], m.m[row][3]};
}

} // namespace

TdvVisualObject::TdvVisualObject(TComponent *owner)
    : TdvObject(owner, true), m_position(MakeOwned<TdvPosition>()),
      m_scale(MakeOwned<TdvPosition>(TdvPoint{1, 1, 1})) {
  // Position and scale exist from the start and both lead to MatrixChanged. Angles, velocity,
  // margins, padding and the events block are made on first use, so code that reads those members
  // directly must allow for null.
  const TNotifyEvent matrix = TNotifyEvent::Bind<&TdvVisualObject::MatrixChanged>(this);
  m_position->OnChange = matrix;
  m_scale->OnChange = matrix;
}

TdvVisualObject::~TdvVisualObject() = default;

TdvPosition &TdvVisualObject::MadeRotateAngle() const {
  if (!m_rotate_angle) {
    // Making the angles does not change what the object shows, so a const getter may do it. The
    // bound events do change the object, hence the cast. Each axis has its own event because
    // RotateAxis must know which angle moved.
    auto *self = const_cast<TdvVisualObject *>(this);
    m_rotate_angle = MakeOwned<TdvPosition>();
    m_rotate_angle->OnXChange = TNotifyEvent::Bind<&TdvVisualObject::RotateXChanged>(self);
    m_rotate_angle->OnYChange = TNotifyEvent::Bind<&TdvVisualObject::RotateYChanged>(self);
    m_rotate_angle->OnZChange = TNotifyEvent::Bind<&TdvVisualObject::RotateZChanged>(self);
  }
  return *m_rotate_angle;
}

TdvPosition &TdvVisualObject::MadeVelocity() const {
  // No change event is bound here: ProcessTick reads the velocity on each tick.
  if (!m_velocity)
    m_velocity = MakeOwned<TdvPosition>();
  return *m_velocity;
}

TdvBounds &TdvVisualObject::MadeMargins() const {
  if (!m_margins) {
    m_margins = MakeOwned<TdvBounds>();
    m_margins->OnChange =
        TNotifyEvent::Bind<&TdvVisualObject::MarginsChanged>(const_cast<TdvVisualObject *>(this));
  }
  return *m_margins;
}

TdvBounds &TdvVisualObject::MadePadding() const {
  if (!m_padding) {
    m_padding = MakeOwned<TdvBounds>();
    m_padding->OnChange =
        TNotifyEvent::Bind<&TdvVisualObject::PaddingChanged>(const_cast<TdvVisualObject *>(this));
  }
  return *m_padding;
}

TdvVisualEvents &TdvVisualObject::Events() {
  // Makes the block, so it is meant for assigning a handler; code that just wants to call one goes
  // through AssignedEvents.
  if (!m_events)
    m_events = std::make_unique<TdvVisualEvents>();
  return *m_events;
}

const TdvVisualEvents &TdvVisualObject::AssignedEvents() const {
  // One empty block serves every object without handlers, so looking for a handler allocates
  // nothing.
  static const TdvVisualEvents none;
  return m_events ? *m_events : none;
}

void TdvVisualObject::BeforeDestruction() {
  // The object is made invisible first, so a Repaint during the teardown returns at once. The body
  // and the mouse capture are given up while the scene can still be reached; otherwise the scene
  // would keep a pointer to a dead object.
  m_absolute_opacity = 0;
  m_opacity_dirty = false;
  m_visible = false;
  FreeBody();
  if (IdvScene *scene = Scene(); scene && scene->Captured() == this)
    scene->SetCaptured(nullptr);
  Super::BeforeDestruction();
}

void TdvVisualObject::Loaded() {
  Super::Loaded();
  // SetRotation, SizeChanged and ChildAdded skip their matrix and layout work while loading; it is
  // made up for here once, when the values are in.
  MatrixChanged();
  if (GetChildrenCount() > 0)
    Realign();
}

// --- streams -------------------------------------------------------------------------------

void TdvVisualObject::DefineProperties(TFiler &filer) {
  Super::DefineProperties(filer);
  const TdvQuaternion &q = m_rotation;
  // The spelling of the name is part of the stored form and has to stay. The last argument is true
  // when any part of the quaternion is nonzero, which includes the identity with its real part of
  // 1.
  filer.DefineTextProperty(
      "Quanternion", [this] { return RotationText(); },
      [this](std::string_view text) { SetRotationText(text); },
      q.ImagPart.X != 0 || q.ImagPart.Y != 0 || q.ImagPart.Z != 0 || q.RealPart != 0);
}

std::string TdvVisualObject::RotationText() const { return dvQuaternionToString(m_rotation); }

void TdvVisualObject::SetRotationText(std::string_view text) {
  // A text that does not read fully keeps the values read before the failing one (the reader
  // fills them in place); the stream goes on with the object's other values.
  TdvQuaternion q = m_rotation;
  dvStringToQuaternion(text, q);
  SetRotation(q);
}

void TdvVisualObject::SetRotation(const TdvQuaternion &value) {
  // While loading the value is just stored, and Loaded builds the matrix from it.
  m_rotation = value;
  if (!IsLoading())
    MatrixChanged();
}

// --- geometry ------------------------------------------------------------------------------

void TdvVisualObject::SetPosition(const TdvPosition *value) { m_position->Assign(value); }
// The owned object is filled, not replaced, so the change event bound in the constructor remains
// with it and rebuilds the matrix.
void TdvVisualObject::SetScale(const TdvPosition *value) { m_scale->Assign(value); }
void TdvVisualObject::SetRotateAngle(const TdvPosition *value) { MadeRotateAngle().Assign(value); }
void TdvVisualObject::SetVelocity(const TdvPosition *value) { MadeVelocity().Assign(value); }

void TdvVisualObject::MatrixChanged(TObject *) {
  // The local matrix works on row vectors: rows 0 to 2 are the object's side, up and forward axes,
  // each times its scale, and row 3 is the position. These two start vectors are the unrotated
  // forward and up axes.
  TdvVector dir{0, 0, 1, 0}, up{0, 1, 0, 0};
  if (m_rotate_angle && !m_rotate_angle->Empty()) {
    const TdvMatrix r = dvQuaternionToMatrix(m_rotation);
    dir = dvVectorTransform(dir, r);
    up = dvVectorTransform(up, r);
  } else {
    if (m_rotate_angle)
      m_rotate_angle->SetPointNoChange({0, 0, 0, 1}); // the previous angles become 0 too
    // With no angles, or empty ones, the quaternion goes back to the exact identity, so rounding
    // errors from many small turns do not pile up in it.
    m_rotation = dvIdentityQuaternion;
  }
  // The third axis follows from the other two: unrotated, (0, 1, 0) cross (0, 0, 1) gives (1, 0,
  // 0). Swapping the arguments would mirror the object.
  const TdvVector side = dvVectorCrossProduct(up, dir);
  const float sx = FiniteOrZero(m_scale->X()), sy = FiniteOrZero(m_scale->Y()),
              sz = FiniteOrZero(m_scale->Z());
  m_local.m[0][0] = side.X * sx, m_local.m[0][1] = side.Y * sx, m_local.m[0][2] = side.Z * sx;
  m_local.m[1][0] = up.X * sy, m_local.m[1][1] = up.Y * sy, m_local.m[1][2] = up.Z * sy;
  m_local.m[2][0] = dir.X * sz, m_local.m[2][1] = dir.Y * sz, m_local.m[2][2] = dir.Z * sz;
  m_local.m[3][0] = m_position->X(), m_local.m[3][1] = m_position->Y();
  m_local.m[3][2] = m_position->Z();
  m_local.m[0][3] = m_local.m[1][3] = m_local.m[2][3] = 0;
  m_local.m[3][3] = 1;
  // The scale was filtered above, but the position was not, and a product may still overflow.
  KeepFinite(m_local);
  m_local_affine = true;
  RecalcAbsolute();
  // A dynamic body has to be told of the new place. Otherwise the next tick would read the body's
  // old matrix back and undo the change.
  if (m_dynamic && m_body && WithPhysics())
    Scene()->Physics()->SetBodyMatrix(m_body, GetAbsoluteMatrix());
  Repaint();
}

void TdvVisualObject::RecalcAbsolute() {
  // Children are not visited. The raised count, shared by all objects, shows that something moved,
  // and CheckAbsolute then finds an outdated child by its parent's revision.
  m_absolute_dirty = true;
  ++s_geometry_changes;
}

void TdvVisualObject::CheckAbsolute() {
  // Stamped with the count it started in: a change made while rebuilding (a handler, a body)
  // leaves the matrix to be checked again.
  const std::uint64_t now = s_geometry_changes;
  TdvVisualObject *parent = VisualParent();
  // The parent must be current before its revision is compared. If it was rebuilt from revision 4
  // to 5, a child built from 4 is rebuilt too and raises its own revision, which carries the
  // change down to the grandchildren.
  if (parent)
    parent->CurrentAbsolute();
  // The parent pointer is compared as well as the number, since a new parent may happen to have
  // the same revision as the old one.
  if (m_absolute_dirty || parent != m_built_under || (parent && parent->m_revision != m_built_from))
    UpdateAbsolute(parent);
  m_checked_at = now;
}

void TdvVisualObject::UpdateAbsolute(TdvVisualObject *parent) {
  m_absolute_dirty = false; // first: a change made by what follows stays marked
  ++m_revision;
  m_built_under = parent;
  m_built_from = 0;
  if (parent) {
    const TdvMatrix &above = parent->CurrentAbsolute();
    // Read after CurrentAbsolute, which may have rebuilt the parent and raised its revision.
    m_built_from = parent->m_revision;
    if (m_local_affine && IsAffine(above)) {
      // The fast product reports by itself whether the result is finite, so the scan of all
      // elements runs just in the rare case that it is not.
      if (!MultiplyAffine(m_local, above, m_absolute))
        KeepFinite(m_absolute);
    } else {
      m_absolute = dvMatrixMultiply(m_local, above);
      KeepFinite(m_absolute);
    }
  } else {
    m_absolute = m_local;
  }
  // This keeps a collider's body in place when an ancestor moves, as no setter of this object runs
  // then.
  if (m_collider && m_body && WithPhysics())
    Scene()->Physics()->SetBodyMatrix(m_body, m_absolute);
  // The frame being drawn uses the new matrix already: no second frame for it.
  if (IdvScene *scene = Scene(); scene && !scene->IsDrawing())
    Repaint(); // without a scene there is nobody to ask
}

TdvMatrix TdvVisualObject::GetInverseAbsoluteMatrix() {
  TdvMatrix m = GetAbsoluteMatrix();
  // The inverse is worked out anew on each call and not cached, so keep the result when converting
  // many points.
  dvInvertMatrix(m);
  return m;
}

// In row vector form the rows of the absolute matrix are the axes and the place. The axes still
// carry the scale: with an X scale of 2 and no scaled parent, the X axis has length 2.
TdvVector TdvVisualObject::AbsolutePosition() { return Row(GetAbsoluteMatrix(), 3); }
TdvVector TdvVisualObject::AbsoluteXAxis() { return Row(GetAbsoluteMatrix(), 0); }
TdvVector TdvVisualObject::AbsoluteYAxis() { return Row(GetAbsoluteMatrix(), 1); }
TdvVector TdvVisualObject::AbsoluteZAxis() { return Row(GetAbsoluteMatrix(), 2); }

TdvPoint TdvVisualObject::AbsoluteToLocal(const TdvPoint &point) {
  // A W of 1 makes the translation count for a point.
  return dvPointFromVector(
      dvVectorTransform(dvVectorFromPoint(point, 1), GetInverseAbsoluteMatrix()));
}

TdvPoint TdvVisualObject::LocalToAbsolute(const TdvPoint &point) {
  return dvPointFromVector(dvVectorTransform(dvVectorFromPoint(point, 1), GetAbsoluteMatrix()));
}

TdvVector TdvVisualObject::AbsoluteToLocalVector(const TdvVector &vector) {
  // The vector's own W decides about the translation: with 0 it is only turned and scaled, with 1
  // it is also moved.
  return dvVectorTransform(vector, GetInverseAbsoluteMatrix());
}

TdvVector TdvVisualObject::LocalToAbsoluteVector(const TdvVector &vector) {
  return dvVectorTransform(vector, GetAbsoluteMatrix());
}

void TdvVisualObject::RotateAxis(float TdvVector::*previous, float TdvPoint::*axis,
                                 const TdvVector &turn, float sign) {
  // Each change of an angle is applied as a turn on top of the current rotation instead of
  // rebuilding it from three angles, so the order of the changes matters. X going from 30 to 50
  // turns by a further 20, taken with the given sign.
  TdvPoint angles = m_rotate_angle->GetPoint();
  const float delta = dvNormalizeAngle(angles.*axis - m_rotate_angle->Previous().*previous);
  // A NaN or infinite angle makes no turn; the step below stores it as 0.
  if (delta != 0 && std::isfinite(delta)) {
    m_rotation = dvQuaternionMultiply(m_rotation, dvQuaternionFromAngleAxis(turn, sign * delta));
    MatrixChanged();
  }
  // The angles are read again because MatrixChanged sets them to 0 when it finds them empty.
  angles = m_rotate_angle->GetPoint();
  angles.*axis = FiniteOrZero(dvNormalizeAngle(angles.*axis));
  // Stored without the change event, which would call this method again. The previous angles
  // follow, so the next change is measured from here.
  m_rotate_angle->SetPointNoChange(dvVectorFromPoint(angles, 1));
}

void TdvVisualObject::RotateXChanged(TObject *) {
  RotateAxis(&TdvVector::X, &TdvPoint::X, {1, 0, 0, 0}, -1);
}
void TdvVisualObject::RotateYChanged(TObject *) {
  RotateAxis(&TdvVector::Y, &TdvPoint::Y, {0, 1, 0, 0}, 1);
}
void TdvVisualObject::RotateZChanged(TObject *) {
  RotateAxis(&TdvVector::Z, &TdvPoint::Z, {0, 0, 1, 0}, -1);
}

void TdvVisualObject::SetScreenPixel(bool value) {
  if (!StoreChanged(m_screen_pixel, value))
    return;
  // The value is pushed down the branch. A child that already has it returns at once and does not
  // pass it on.
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TdvObject *child = GetChild(i); child->IsVisual())
      static_cast<TdvVisualObject *>(child)->SetScreenPixel(value);
  Repaint();
}

// --- size ----------------------------------------------------------------------------------

void TdvVisualObject::SetWidth(float value) {
  // NaN differs from everything, itself included, so left as it is it would defeat the equality
  // test below.
  value = FiniteOrZero(value);
  if (value == m_width)
    return;
  // In the designer a size dragged past zero mirrors the object: a width of -3 becomes 3, and an X
  // scale of 1 becomes -1. At run time the negative width is kept.
  if (value < 0 && IsDesigning()) {
    value = -value;
    m_scale->SetX(-m_scale->X());
  }
  m_width = value;
  SizeChanged();
}

void TdvVisualObject::SetHeight(float value) {
  value = FiniteOrZero(value);
  if (value == m_height)
    return;
  if (value < 0 && IsDesigning()) {
    value = -value;
    m_scale->SetY(-m_scale->Y());
  }
  m_height = value;
  SizeChanged();
}

void TdvVisualObject::SetDepth(float value) {
  value = FiniteOrZero(value);
  if (value == m_depth)
    return;
  if (value < 0 && IsDesigning()) {
    value = -value;
    m_scale->SetZ(-m_scale->Z());
  }
  m_depth = value;
  SizeChanged();
}

void TdvVisualObject::SizeChanged() {
  if (!IsLoading()) {
    // An aligned object takes room from its siblings, so the parent lays out again; its own
    // children then follow the new size.
    if (m_align != dvNone)
      if (TdvVisualObject *parent = VisualParent())
        parent->Realign();
    if (GetChildrenCount() > 0)
      Realign();
    Repaint();
  }
  // The body is made with the size as its shape, so a new size needs a new body.
  if (m_body && WithPhysics())
    RecreateBody();
}

// --- appearance ----------------------------------------------------------------------------

void TdvVisualObject::SetVisible(bool value) {
  if (!StoreChanged(m_visible, value) || !value)
    return;
  if (LayerAlign() != dvLayerNone && !IsLoading())
    if (TdvVisualObject *parent = VisualParent())
      parent->Realign();
  StartTriggerAnimation(this, "IsVisible");
}

void TdvVisualObject::SetOpacity(float value) {
  // NaN is tested first, because clamp would let it through. Other values are brought into range:
  // 1.7 becomes 1.
  value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  if (value == m_opacity)
    return;
  m_opacity = value;
  RecalcOpacity();
  Repaint();
}

float TdvVisualObject::GetAbsoluteOpacity() {
  if (!m_opacity_dirty)
    return m_absolute_opacity;
  TdvVisualObject *parent = VisualParent();
  // Opacities multiply down the tree: 0.5 under a parent of 0.5 gives 0.25. The recursion stops at
  // the first ancestor whose cached value is still good.
  m_absolute_opacity = parent ? m_opacity * parent->GetAbsoluteOpacity() : m_opacity;
  m_opacity_dirty = false;
  return m_absolute_opacity;
}

void TdvVisualObject::RecalcOpacity() {
  // Unlike the matrices, the whole branch is marked at once, since GetAbsoluteOpacity looks at the
  // object's own flag and would not notice a change further up.
  m_opacity_dirty = true;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TdvObject *child = GetChild(i); child->IsVisual())
      static_cast<TdvVisualObject *>(child)->RecalcOpacity();
}

void TdvVisualObject::SetZWrite(bool value) {
  if (StoreChanged(m_zwrite, value))
    Repaint();
}

void TdvVisualObject::SetTwoSide(bool value) {
  if (StoreChanged(m_two_side, value))
    Repaint();
}

void TdvVisualObject::SetDesignHide(bool value) {
  m_design_hide = value;
  if (IsDesigning())
    Repaint();
}

TPopupMenu *TdvVisualObject::PopupMenu() const { return m_popup_menu.Get(); }
void TdvVisualObject::SetPopupMenu(TPopupMenu *value) { m_popup_menu = value; }

// --- the tree ------------------------------------------------------------------------------

void TdvVisualObject::ChildAdded(TdvObject *object) {
  if (object->IsVisual()) {
    auto *child = static_cast<TdvVisualObject *>(object);
    // Just the set state is handed down; a parent without it leaves the child's own setting alone.
    if (m_screen_pixel)
      child->SetScreenPixel(true);
    // Only the added branch changes: its matrices and opacities follow the new parent.
    child->RecalcAbsolute();
    child->RecalcOpacity();
    child->Repaint();
  }
  if (!IsLoading())
    Realign();
}

void TdvVisualObject::ChildRemoved(TdvObject *object) {
  // While this object is being destroyed, its children leave one after another, and a layout for
  // each would be wasted on an object that is going away.
  if (IsFreeing() || HasState(csDestroying))
    return;
  // The branch left on its own no longer moves nor fades with this object.
  if (object->IsVisual()) {
    auto *child = static_cast<TdvVisualObject *>(object);
    child->RecalcAbsolute();
    child->RecalcOpacity();
  }
  Realign();
  Repaint();
}

// --- physics -------------------------------------------------------------------------------

bool TdvVisualObject::WithPhysics() const {
  IdvScene *scene = Scene();
  // When this is true, both Scene() and its Physics() are non-null, which the callers rely on when
  // they use them without further checks.
  return scene && scene->Physics() && !scene->InvisibleAtRuntime();
}

void TdvVisualObject::SetCollider(bool value) {
  if (StoreChanged(m_collider, value))
    RecreateBody();
}

void TdvVisualObject::SetDynamic(bool value) {
  if (StoreChanged(m_dynamic, value))
    RecreateBody();
}

void TdvVisualObject::CreateBody() {
  IdvScene *scene = Scene();
  if (!scene)
    return;
  if (!scene->Physics() && !scene->InvisibleAtRuntime())
    scene->CreatePhysics();
  // An object that has a body keeps it: the physics makes no second one, and dropping the handle
  // would leave the first in the simulation for good.
  if ((m_collider || m_dynamic) && !m_body && WithPhysics())
    m_body = MakeBody(*scene->Physics(), {m_width, m_height, m_depth, 1});
}

void TdvVisualObject::FreeBody() {
  if (m_body && WithPhysics())
    Scene()->Physics()->FreeBody(m_body);
  // 0 means no body. The handle is dropped even when the physics is no longer there, since it
  // would refer to nothing.
  m_body = 0;
}

void TdvVisualObject::RecreateBody() {
  IdvScene *scene = Scene();
  if (!scene || scene->IsDesigning() || scene->InvisibleAtRuntime())
    return;
  // Freed first, as CreateBody leaves an object that has a body untouched. With both the collider
  // and the dynamic flag off, the object ends up without one.
  FreeBody();
  CreateBody();
}

void TdvVisualObject::CreateBodies() {
  CreateBody();
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TdvObject *child = GetChild(i); child->IsVisual())
      static_cast<TdvVisualObject *>(child)->CreateBodies();
}

void TdvVisualObject::DoCollision(TdvVisualObject *object, const TdvVector &point,
                                  const TdvVector &normal) {
  TdvVector p = point, n = normal;
  if (m_events)
    m_events->OnCollision(this, object, p, n);
}

void TdvVisualObject::ReadBodyBack() {
  TdvMatrix body;
  // The caller must have checked that the body and the physics exist, as ProcessTick does.
  Scene()->Physics()->GetBodyMatrix(m_body, body);
  KeepFinite(body);
  // The body's matrix is absolute: the parent's inverse brings it into the parent's space (a
  // root's is the identity).
  TdvMatrix local = body;
  if (TdvVisualObject *parent = VisualParent())
    local = dvMatrixMultiply(body, parent->GetInverseAbsoluteMatrix());
  // The engine keeps rotation and place only; the object's own Scale stays on its axes.
  TdvMatrix axes;
  const float scale[3] = {FiniteOrZero(m_scale->X()), FiniteOrZero(m_scale->Y()),
                          FiniteOrZero(m_scale->Z())};
  for (int row = 0; row < 3; ++row) {
    TdvVector axis = Row(local, row);
    axis.W = 0;
    // Unit length removes any scale that came in with the parent's inverse, so the object's own
    // scale is not applied on top of it.
    axis = dvVectorNormalize(axis);
    axes.m[row][0] = axis.X, axes.m[row][1] = axis.Y, axes.m[row][2] = axis.Z;
    m_local.m[row][0] = axis.X * scale[row], m_local.m[row][1] = axis.Y * scale[row];
    m_local.m[row][2] = axis.Z * scale[row], m_local.m[row][3] = 0;
  }
  m_local.m[3][0] = local.m[3][0], m_local.m[3][1] = local.m[3][1];
  m_local.m[3][2] = local.m[3][2], m_local.m[3][3] = 1;
  KeepFinite(m_local);
  m_local_affine = true;
  // Taken from the unscaled axes, because a quaternion holds rotation alone.
  m_rotation = dvQuaternionFromMatrix(axes);
  // Stored without the event: MatrixChanged would rebuild the matrix just read and send it back to
  // the body.
  m_position->SetPointNoChange({local.m[3][0], local.m[3][1], local.m[3][2], 1});
  RecalcAbsolute();
}

void TdvVisualObject::ProcessTick(float time, float delta_time) {
  TWeakRef<TdvVisualObject> self(this);
  Super::ProcessTick(time, delta_time);
  IdvScene *scene = Scene();
  if (!self || (scene && scene->InvisibleAtRuntime()))
    return;
  // The body is read before the velocity is applied, so that the velocity moves the object on from
  // where the simulation left it.
  if (m_dynamic && m_body && WithPhysics())
    ReadBodyBack();
  if (!m_velocity || m_velocity->Empty())
    return;
  TdvVector velocity = m_velocity->Vector();
  // With W at 0 the velocity is turned and scaled by the object's matrix but does not pick up its
  // position.
  velocity.W = 0;
  // The step grows with the tick: a velocity of 2 along X, unrotated and unscaled, moves the
  // object by 1 for a delta_time of 0.5. Setting the vector fires MatrixChanged, which also moves
  // a dynamic body.
  m_position->SetVector(
      dvVectorCombine(m_position->Vector(), LocalToAbsoluteVector(velocity), delta_time));
  if (self && m_collise_track && m_body && WithPhysics()) {
    std::vector<TdvVisualObject *> list;
    scene->Physics()->TrackCollisions(this, list);
  }
}

// --- drawing -------------------------------------------------------------------------------

TdvCanvas *TdvVisualObject::Canvas() const {
  // A canvas given to the object itself goes before the scene's. The result is null when there is
  // neither.
  if (TdvCanvas *own = m_canvas.Get())
    return own;
  IdvScene *scene = Scene();
  return scene ? scene->Canvas() : nullptr;
}

void TdvVisualObject::SetCanvas(TdvCanvas *canvas) { m_canvas = canvas; }

void TdvVisualObject::Repaint() {
  IdvScene *scene = Scene();
  // Hidden, sceneless and dying objects ask for nothing, so setters may call this without checks
  // of their own.
  if (!m_visible || !scene || IsFreeing() || HasState(csDestroying))
    return;
  if (scene->RealTime() && !scene->IsDesigning())
    return;
  scene->InvalidateScene();
}

void TdvVisualObject::ApplyLight() {
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TdvObject *child = GetChild(i); child->IsVisual())
      static_cast<TdvVisualObject *>(child)->ApplyLight();
}

void TdvVisualObject::BeforePaint() {
  if (m_events && m_events->OnBeforePaint.Assigned())
    m_events->OnBeforePaint(this, Canvas());
}

void TdvVisualObject::PaintChildren() {
  TdvCanvas *canvas = Canvas();
  // A handler may change the list: the index is checked again for every child.
  for (int i = 0; canvas && i < GetChildrenCount(); ++i) {
    TdvObject *object = GetChild(i);
    if (!object->IsVisual())
      continue;
    auto *child = static_cast<TdvVisualObject *>(object);
    if (!child->m_visible)
      continue;
    // The scene is handed down right before painting, because the child looks up its own scene for
    // the canvas and the absolute matrix.
    child->SetScene(Scene());
    child->PaintOn(*canvas);
  }
}

void TdvVisualObject::PaintOn(TdvCanvas &canvas) {
  // Written as a negated comparison so that a NaN scale is skipped as well. The sign does not
  // matter: -1 is drawn, 0.005 is not.
  if (!(std::fabs(m_scale->X()) >= 0.01f) || !(std::fabs(m_scale->Y()) >= 0.01f))
    return; // too small to see, branch included
  // The states and the matrix are set before the first handler runs, so OnBeforePaint and OnPaint
  // can draw in the object's own space.
  canvas.SetState(m_zwrite ? dvStateZWriteOn : dvStateZWriteOff);
  canvas.SetState(m_screen_pixel ? dvStateScreenMatrix : dvStateProjectionMatrix);
  canvas.SetState(m_two_side ? dvStateCullNone : dvStateCullCounterClockwise);
  canvas.SetMatrix(GetAbsoluteMatrix());
  // Handlers may free the object: every step checks that it still lives.
  TWeakRef<TdvVisualObject> alive(this);
  BeforePaint();
  if (alive)
    Paint();
  if (alive && m_events && m_events->OnPaint.Assigned())
    m_events->OnPaint(this, &canvas);
  if (alive)
    AfterPaint();
  if (alive)
    PaintChildren();
  if (alive && m_is_drag_over && !m_drag_disable_highlight) {
    // The children have left their own matrix and states on the canvas, so both are set again
    // before the highlight is drawn.
    canvas.SetMatrix(GetAbsoluteMatrix());
    canvas.Material()->SetDiffuseColor(0xB2005ACC);
    canvas.SetState(dvStateGouraud);
    canvas.SetState(dvStateZWriteOn);
    canvas.SetState(dvStateLightOff);
    canvas.SetState(dvStateTextureOff);
    // Slightly larger than the object, so that its faces do not coincide with the object's own and
    // flicker against them.
    canvas.FillCube({0, 0, 0}, {m_width + 0.01f, m_height + 0.01f, m_depth + 0.01f}, 0.4f);
  }
}

void TdvVisualObject::AddVisibleToList(std::vector<TObject *> &list) {
  // A hidden object leaves out its whole branch; a visible one is listed before its children.
  if (!m_visible)
    return;
  list.push_back(this);
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TdvObject *child = GetChild(i); child->IsVisual())
      static_cast<TdvVisualObject *>(child)->AddVisibleToList(list);
}

// --- alignment values ----------------------------------------------------------------------

void TdvVisualObject::SetAlign(TdvAlign value) {
  if (!StoreChanged(m_align, value))
    return;
  if (TdvVisualObject *parent = VisualParent())
    parent->Realign();
}

void TdvVisualObject::SetMargins(const TdvBounds *value) { MadeMargins().Assign(value); }
void TdvVisualObject::SetPadding(const TdvBounds *value) { MadePadding().Assign(value); }

void TdvVisualObject::MarginsChanged(TObject *) { Realign(); }

void TdvVisualObject::PaddingChanged(TObject *) {
  if (TdvVisualObject *parent = VisualParent())
    parent->Realign();
}

// --- the published table -------------------------------------------------------------------

namespace {

// A handler of the events block: read without making the block, set through it.
template <auto Field> void PublishEvent(ClassInfoBuilder<TdvVisualObject> &b, const char *name) {
  b.Event(
      name, [](const TdvVisualObject &o) { return o.AssignedEvents().*Field; },
      [](TdvVisualObject &o, const auto &value) { o.Events().*Field = value; });
}

} // namespace

TAMSEL_PUBLISH(TdvVisualObject, b) {
  b.Object("Position", &Self::Position, &Self::SetPosition);
  b.Object("Scale", &Self::Scale, &Self::SetScale);
  b.Object("RotateAngle", &Self::RotateAngle, &Self::SetRotateAngle);
  // Written whenever they differ from 1, so that 0 survives a round trip.
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(1.0f);
  // A value equal to its Default is not written and keeps its starting value on load, so a default
  // here has to agree with the one the object is built with.
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(1.0f);
  b.Float("Depth", &Self::Depth, &Self::SetDepth).Default(1.0f);
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(true);
  // Read-only and not stored: it gives the state of Visible under the name that SetVisible passes
  // to the triggers.
  b.Bool("IsVisible", &Self::Visible).Default(true).Stored(false);
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(true);
  b.Bool("Locked", &Self::Locked, &Self::SetLocked).AlwaysStored();
  b.Bool("ZWrite", &Self::ZWrite, &Self::SetZWrite).Default(true);
  b.Bool("TwoSide", &Self::TwoSide, &Self::SetTwoSide).Default(false);
  b.Bool("DesignHide", &Self::DesignHide, &Self::SetDesignHide).AlwaysStored();
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(0);
  b.Enum("DragMode", &Self::DragMode, &Self::SetDragMode).AlwaysStored();
  b.Bool("DragDisableHighlight", &Self::DragDisableHighlight, &Self::SetDragDisableHighlight)
      .AlwaysStored();
  b.WideText("Hint", &Self::Hint, &Self::SetHint);
  b.Bool("ShowHint", &Self::ShowHint, &Self::SetShowHint).Default(false);
  b.Bool("ShowContextMenu", &Self::ShowContextMenu, &Self::SetShowContextMenu).Default(true);
  // These states are published for the triggers and are not stored. The names must match the
  // strings given to StartTriggerAnimation.
  b.Bool("IsMouseOver", &Self::IsMouseOver).Default(false).Stored(false);
  b.Bool("IsFocused", &Self::IsFocused).Default(false).Stored(false);
  b.Bool("IsDragOver", &Self::IsDragOver).Default(false).Stored(false);
  PublishEvent<&TdvVisualEvents::OnMouseDown>(b, "OnMouseDown");
  PublishEvent<&TdvVisualEvents::OnMouseMove>(b, "OnMouseMove");
  PublishEvent<&TdvVisualEvents::OnMouseUp>(b, "OnMouseUp");
  PublishEvent<&TdvVisualEvents::OnMouseWheel>(b, "OnMouseWheel");
  PublishEvent<&TdvVisualEvents::OnClick>(b, "OnClick");
  PublishEvent<&TdvVisualEvents::OnDblClick>(b, "OnDblClick");
  PublishEvent<&TdvVisualEvents::OnKeyDown>(b, "OnKeyDown");
  PublishEvent<&TdvVisualEvents::OnKeyUp>(b, "OnKeyUp");
  PublishEvent<&TdvVisualEvents::OnDragEnter>(b, "OnDragEnter");
  PublishEvent<&TdvVisualEvents::OnDragOver>(b, "OnDragOver");
  PublishEvent<&TdvVisualEvents::OnDragDrop>(b, "OnDragDrop");
  PublishEvent<&TdvVisualEvents::OnDragLeave>(b, "OnDragLeave");
  PublishEvent<&TdvVisualEvents::OnDragEnd>(b, "OnDragEnd");
  PublishEvent<&TdvVisualEvents::OnBeforePaint>(b, "OnBeforePaint");
  PublishEvent<&TdvVisualEvents::OnPaint>(b, "OnPaint");
  PublishEvent<&TdvVisualEvents::OnCollision>(b, "OnCollision");
}
