/*
 * Places a bitmap or a vector path beside a button's caption by adjusting named parts of the
 * loaded style. Assigning a picture, path or brush raises its change notification, which leads
 * back to the placing code, so setters only copy. The placing code finds the parts by name on each
 * run and keeps no pointer to them, and a style that lacks a part just skips that step. Padding is
 * written to all four sides first and docking then overrides the side facing the caption, so that
 * order matters.
 */
#include "vector/controls/kp_picture_buttons.h"

#include "forms/action_list.h"
#include "forms/actions.h"
#include "rtl/class_builder.h"
#include "vector/controls/kp_image_list.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_path_data.h"

namespace {

void PadAll(TkpVisualObject &part, float value) {
  part.Padding()->SetRect({value, value, value, value});
}

// Docks the picture part on the layout's side, sized along that side, with Spacing on the side
// that faces the caption (every side when centred).
void DockPicture(TkpVisualObject &part, TkpButtonLayout layout, float size, float spacing) {
  // Only the facing side is written here, so callers run PadAll first; that also wipes the spacing
  // an earlier layout left on another side. With padding 2, spacing 6 and plGlyphLeft, the part
  // ends with 6 on its right and 2 on the other three sides. plGlyphCenter replaces the padding
  // altogether.
  TkpBounds &pad = *part.Padding();
  switch (layout) {
  case plGlyphLeft:
    part.SetAlign(vaLeft);
    part.SetWidth(size);
    pad.SetRight(spacing);
    break;
  case plGlyphRight:
    part.SetAlign(vaRight);
    part.SetWidth(size);
    pad.SetLeft(spacing);
    break;
  case plGlyphTop:
    part.SetAlign(vaTop);
    part.SetHeight(size);
    pad.SetBottom(spacing);
    break;
  case plGlyphBottom:
    part.SetAlign(vaBottom);
    part.SetHeight(size);
    pad.SetTop(spacing);
    break;
  case plGlyphCenter:
    part.SetAlign(vaCenter);
    part.SetWidth(size);
    part.SetHeight(size);
    PadAll(part, spacing);
    break;
  }
}

void PadText(TkpControl &button, float padding) {
  if (auto *text = dynamic_cast<TkpVisualObject *>(button.FindResource("text")))
    PadAll(*text, padding);
}

} // namespace

// --- bitmap button -------------------------------------------------------------------------------

TkpBitmapButton::TkpBitmapButton(TComponent *owner)
    : TkpCustomButton(owner), m_bitmap(MakeOwned<TkpBitmap>(1, 1)) {
  // The bitmap starts as 1 x 1, which PlaceImage and ActionChange both take to mean that no
  // picture is set.
  SetSizeWithoutChange(50, 60);
  m_bitmap->OnChange = TNotifyEvent::Bind<&TkpBitmapButton::BitmapNotify>(this);
}

// Defined here because the header only forward-declares the bitmap class, and destroying the owned
// member needs the full type.
TkpBitmapButton::~TkpBitmapButton() = default;

void TkpBitmapButton::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value); // its change notification places the picture
}

// Returns true when the style has no "image" part at all, so ApplyStyle still pads the caption of
// such a style. False is kept for a part that exists but has nothing to show.
bool TkpBitmapButton::PlaceImage() {
  auto *image = dynamic_cast<TkpImage *>(FindResource("image"));
  if (!image)
    return true;
  image->SetBitmap(m_bitmap.get());
  PadAll(*image, m_padding);
  // A side of 1 or less counts as no picture, so a 1 x 16 bitmap takes no room either. A bitmap
  // with a resource name keeps its room whatever its size.
  if ((image->Bitmap()->Width() <= 1 || image->Bitmap()->Height() <= 1) &&
      image->Bitmap()->ResourceName().empty()) {
    image->SetAlign(vaNone); // no room kept for a missing picture
    return false;
  }
  DockPicture(*image, m_layout, m_size, m_spacing);
  return true;
}

void TkpBitmapButton::ApplyStyle() {
  // The weak reference covers the button being freed during the inherited call; after that no
  // member may be touched.
  const TWeakRef<TkpBitmapButton> self(this);
  TkpCustomButton::ApplyStyle();
  if (self.Get() && PlaceImage())
    PadText(*this, m_padding);
}

void TkpBitmapButton::ActionChange(TObject *sender, bool check_defaults) {
  const TWeakRef<TkpBitmapButton> self(this);
  TkpCustomButton::ActionChange(sender, check_defaults);
  // A picture wider than 1 is never replaced, whether it was set by hand or taken from an earlier
  // action. A sender that is not an action stops here too, after the inherited part has run.
  auto *action = dynamic_cast<TCustomAction *>(sender);
  if (!self.Get() || !action || m_bitmap->Width() > 1)
    return;
  TActionList *list = action->ActionList();
  auto *images = list ? dynamic_cast<TkpImageList *>(list->Images()) : nullptr;
  if (!images)
    return;
  if (TkpBitmap *picture = images->Images(action->ImageIndex())) {
    // The size goes first: copying the picture docks it at once through BitmapNotify, which reads
    // the stored size.
    SetBitmapSize(static_cast<float>(images->Width()));
    SetBitmap(picture);
  }
}

TAMSEL_PUBLISH(TkpBitmapButton, b) {
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.Enum("BitmapLayout", &Self::BitmapLayout, &Self::SetBitmapLayout).Default(plGlyphLeft);
  b.Float("BitmapSpacing", &Self::BitmapSpacing, &Self::SetBitmapSpacing).Default(0.0f);
  b.Float("BitmapSize", &Self::BitmapSize, &Self::SetBitmapSize).Default(32.0f);
  b.Float("BitmapPadding", &Self::BitmapPadding, &Self::SetBitmapPadding).Default(2.0f);
}

// Both values set here differ from the base class, so the published defaults below are restated to
// match; keep the two in step.
TkpToolButton::TkpToolButton(TComponent *owner) : TkpBitmapButton(owner) {
  SetCanFocused(false);
  SetBitmapLayout(plGlyphTop);
}

TAMSEL_PUBLISH(TkpToolButton, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
  b.Enum("BitmapLayout", &Self::BitmapLayout, &Self::SetBitmapLayout).Default(plGlyphTop);
}

// --- path button ---------------------------------------------------------------------------------

TkpPathButton::TkpPathButton(TComponent *owner)
    : TkpCustomButton(owner), m_path(MakeOwned<TkpPathData>()),
      m_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFFFFFFFFu)),
      m_stroke(MakeOwned<TkpBrush>(plBrushSolid, 0xFF000000u)) {
  SetSizeWithoutChange(50, 60);
  // All three parts share one handler, so a change made directly on Path(), PathFill() or
  // PathStroke() reaches the style just as a setter call does.
  m_path->OnChange = TNotifyEvent::Bind<&TkpPathButton::PartNotify>(this);
  m_fill->OnChange = TNotifyEvent::Bind<&TkpPathButton::PartNotify>(this);
  m_stroke->OnChange = TNotifyEvent::Bind<&TkpPathButton::PartNotify>(this);
}

TkpPathButton::~TkpPathButton() = default;

void TkpPathButton::SetPath(const TkpPathData *value) {
  if (value)
    m_path->Assign(value);
}

void TkpPathButton::SetPathFill(const TkpBrush *value) {
  if (value)
    m_fill->Assign(value);
}

void TkpPathButton::SetPathStroke(const TkpBrush *value) {
  if (value)
    m_stroke->Assign(value);
}

// Before a style is loaded there are no parts to fill, so only the repaint happens; ApplyStyle
// picks up the stored values later.
void TkpPathButton::PartNotify(TObject *) {
  Repaint();
  if (StyleObject())
    ApplyStyle();
}

void TkpPathButton::ApplyStyle() {
  const TWeakRef<TkpPathButton> self(this);
  TkpCustomButton::ApplyStyle();
  if (!self.Get())
    return;
  // The drawing part and the docked part are looked up separately: a style may have "path" without
  // "pathowner", and then the path is drawn but nothing is docked or padded.
  if (auto *path = dynamic_cast<TkpPath *>(FindResource("path"))) {
    path->SetData(m_path.get());
    path->SetFill(m_fill.get());
    path->SetStroke(m_stroke.get());
    path->SetStrokeThickness(m_stroke_thickness);
    path->SetStrokeCap(m_stroke_cap);
    path->SetStrokeJoin(m_stroke_join);
    path->SetStrokeDash(m_stroke_dash);
  }
  auto *owner = dynamic_cast<TkpVisualObject *>(FindResource("pathowner"));
  if (!owner)
    return;
  PadAll(*owner, m_padding);
  // A path that draws nothing keeps no room; one linked to a path resource draws that one.
  if (m_path->IsEmpty() && !m_path->ResourcePath()) {
    // vaNone undoes an earlier docking, and the early return leaves the caption without the extra
    // padding.
    owner->SetAlign(vaNone);
    return;
  }
  DockPicture(*owner, m_layout, m_size, m_spacing);
  PadText(*this, m_padding);
}

TAMSEL_PUBLISH(TkpPathButton, b) {
  b.Object("Path", &Self::Path, &Self::SetPath);
  b.Enum("PathLayout", &Self::PathLayout, &Self::SetPathLayout).Default(plGlyphLeft);
  b.Float("PathSpacing", &Self::PathSpacing, &Self::SetPathSpacing).Default(0.0f);
  b.Float("PathSize", &Self::PathSize, &Self::SetPathSize).Default(32.0f);
  b.Float("PathPadding", &Self::PathPadding, &Self::SetPathPadding).Default(2.0f);
  b.Object("PathFill", &Self::PathFill, &Self::SetPathFill);
  b.Object("PathStroke", &Self::PathStroke, &Self::SetPathStroke);
  b.Float("PathStrokeThickness", &Self::PathStrokeThickness, &Self::SetPathStrokeThickness)
      .Default(1.0f);
  b.Enum("PathStrokeCap", &Self::PathStrokeCap, &Self::SetPathStrokeCap).Default(plCapFlat);
  b.Enum("PathStrokeDash", &Self::PathStrokeDash, &Self::SetPathStrokeDash).Default(plDashSolid);
  b.Enum("PathStrokeJoin", &Self::PathStrokeJoin, &Self::SetPathStrokeJoin).Default(plJoinMiter);
}

TkpToolPathButton::TkpToolPathButton(TComponent *owner) : TkpPathButton(owner) {
  SetCanFocused(false);
  SetPathLayout(plGlyphTop);
}

TAMSEL_PUBLISH(TkpToolPathButton, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
  b.Enum("PathLayout", &Self::PathLayout, &Self::SetPathLayout).Default(plGlyphTop);
}
