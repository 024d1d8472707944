/*
 * Describes a gradient as a list of coloured points plus the geometry that places it: two
 * positions when linear, a transform when radial. The start and stop colours are not stored apart;
 * they are views of points 0 and 1. Changes to the positions and the transform reach the
 * gradient's OnChange through PartChanged, while the start and stop colour setters report theirs
 * directly. InterpolateColor hands the points to the platform's gradient code to get the colour at
 * one place.
 */
#include "vector/graphics/kp_gradient.h"

#include "rtl/class_builder.h"

#include "platform/gfx/gradient.h"
#include "vector/graphics/kp_color.h"

#include <vector>

// --- points ------------------------------------------------------------------------------------

TkpGradientPoint::TkpGradientPoint(TCollection *collection) : TCollectionItem(collection) {}

std::string TkpGradientPoint::Color() const { return plColorToStr(m_color); }

// The colour is held as a number; text is parsed on the way in and made again by Color.
void TkpGradientPoint::SetColor(const std::string &value) { m_color = plStrToColor(value); }

bool TkpGradientPoint::Assign(const TPersistent *source) {
  const auto *point = dynamic_cast<const TkpGradientPoint *>(source);
  if (!point)
    return TCollectionItem::Assign(source);
  m_color = point->m_color;
  m_offset = point->m_offset;
  return true;
}

TAMSEL_PUBLISH(TkpGradientPoint, b) {
  b.String("Color", &Self::Color, &Self::SetColor).AlwaysStored();
  b.Float("Offset", &Self::Offset, &Self::SetOffset).Default(0.0f);
  // The same colour as a number, not streamed because Color already carries it.
  b.Integer("IntColor", &Self::IntColor, &Self::SetIntColor).Stored(false);
}

// The collection makes its items through this function, so each one it adds is a TkpGradientPoint.
// The static casts in Points and AddPoint depend on that.
TkpGradientPoints::TkpGradientPoints()
    : TCollection(TkpGradientPoint::StaticClassInfo(),
                  [](TCollection *c) -> TCollectionItem * { return new TkpGradientPoint(c); }) {}

// The callers that ask for a fixed index test the result for null and treat it as a missing point.
TkpGradientPoint *TkpGradientPoints::Points(int index) const {
  return static_cast<TkpGradientPoint *>(Items(index));
}

TkpGradientPoint *TkpGradientPoints::AddPoint(TkpColor color, float offset) {
  auto *point = static_cast<TkpGradientPoint *>(Add());
  point->SetIntColor(color);
  point->SetOffset(offset);
  return point;
}

TAMSEL_PUBLISH(TkpGradientPoints, b) {}

// --- gradient ----------------------------------------------------------------------------------

TkpGradient::TkpGradient()
    : m_points(MakeOwned<TkpGradientPoints>()),
      m_start_position(MakeOwned<TkpPosition>(TkpPoint{0, 0})),
      m_stop_position(MakeOwned<TkpPosition>(TkpPoint{0, 1})),
      m_radial_transform(MakeOwned<TkpTransform>()) {
  const TNotifyEvent changed = TNotifyEvent::Bind<&TkpGradient::PartChanged>(this);
  m_start_position->OnChange = changed;
  m_stop_position->OnChange = changed;
  m_radial_transform->OnChange = changed;
  // These two points back StartColor and StopColor, so they must be added in this order. A fresh
  // gradient runs from black at (0,0) to white at (0,1).
  m_points->AddPoint(0xFF000000u, 0);
  m_points->AddPoint(0xFFFFFFFFu, 1);
}

void TkpGradient::SetPoints(const TkpGradientPoints *value) {
  if (value)
    m_points->Assign(value);
}

TkpColor TkpGradient::StartColor() const {
  const TkpGradientPoint *p = m_points->Points(0);
  return p ? p->IntColor() : 0;
}

TkpColor TkpGradient::StopColor() const {
  // Chosen by index, not by offset: with three points this is the second one, not the last.
  const TkpGradientPoint *p = m_points->Points(1);
  return p ? p->IntColor() : 0;
}

void TkpGradient::SetPointColor(int index, TkpColor value) {
  TkpGradientPoint *p = m_points->Points(index);
  // A missing point is not added, and an equal colour causes no notification.
  if (!p || p->IntColor() == value)
    return;
  p->SetIntColor(value);
  // The constructor does not bind the points to PartChanged, so the change is reported here.
  Changed();
}

void TkpGradient::SetStartColor(TkpColor value) { SetPointColor(0, value); }
void TkpGradient::SetStopColor(TkpColor value) { SetPointColor(1, value); }

// The text goes to the point's own SetColor, which parses it; without a first point nothing
// happens.
void TkpGradient::SetColor(const std::string &text) {
  if (TkpGradientPoint *p = m_points->Points(0))
    p->SetColor(text);
}

void TkpGradient::SetColor1(const std::string &text) {
  if (TkpGradientPoint *p = m_points->Points(1))
    p->SetColor(text);
}

TkpColor TkpGradient::InterpolateColor(float t) const {
  std::vector<plat::gfx::GradientStop> stops;
  stops.reserve(static_cast<size_t>(m_points->Count()));
  for (int i = 0; i < m_points->Count(); ++i) {
    const TkpGradientPoint *p = m_points->Points(i);
    // The stops go out in collection order, without sorting by offset, and t is passed on as
    // given.
    stops.push_back({p->IntColor(), p->Offset()});
  }
  return plat::gfx::gradient_color_at(stops, t);
}

bool TkpGradient::Assign(const TPersistent *source) {
  const auto *gradient = dynamic_cast<const TkpGradient *>(source);
  if (!gradient)
    return TPersistent::Assign(source);
  // Assigning a gradient to itself leaves before the notification is set up.
  if (gradient == this)
    return true;
  TNotifyOnce once(*this);
  m_points->Assign(gradient->Points());
  m_style = gradient->m_style;
  // Only the geometry that the source's style uses is copied. After copying a radial gradient,
  // this one still has its former start and stop positions, and they count again if the style goes
  // back to linear.
  if (gradient->IsRadial()) {
    m_radial_transform->Assign(gradient->RadialTransform());
  } else {
    m_stop_position->Assign(gradient->StopPosition());
    m_start_position->Assign(gradient->StartPosition());
  }
  return true;
}

// StartColor and StopColor are always written, after the points they repeat; the positions only
// for a linear gradient, the transform only for a radial one.
TAMSEL_PUBLISH(TkpGradient, b) {
  // Must stay ahead of StartColor and StopColor: reading those back recolours points 0 and 1,
  // which have to exist by then.
  b.Object("Points", &Self::Points, &Self::SetPoints);
  b.Enum("Style", &Self::Style, &Self::SetStyle);
  b.Object("StartPosition", &Self::StartPosition, &Self::SetStartPosition).Stored(&Self::IsLinear);
  b.Object("StopPosition", &Self::StopPosition, &Self::SetStopPosition).Stored(&Self::IsLinear);
  b.Object("RadialTransform", &Self::RadialTransform, &Self::SetRadialTransform)
      .Stored(&Self::IsRadial);
  b.Enum("Direction", &Self::Direction, &Self::SetDirection);
  b.Integer("StartColor", &Self::StartColor, &Self::SetStartColor);
  b.Integer("StopColor", &Self::StopColor, &Self::SetStopColor);
}
