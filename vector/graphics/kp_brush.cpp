/*
 * Copies, links and publishes a brush and the parts it owns. Each Assign tries a cast to its own
 * class and leaves a source of another kind to TPersistent::Assign; the published object setters
 * of the brush go through those Assigns, so a part passed in is copied and the brush keeps its
 * own. CopyBrush carries over the part the source's style uses. Colour has two readings:
 * SolidColor follows resource links from brush to brush, while Color gives the brush's own stored
 * value.
 */
#include "vector/graphics/kp_brush.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_registry.h"

namespace {

// Resource brushes may name each other; a chain this long is a loop.
constexpr int kMaxResourceDepth = 16;

} // namespace

// --- brush bitmap ------------------------------------------------------------------------------

TkpBrushBitmap::TkpBrushBitmap() : m_bitmap(MakeOwned<TkpBitmap>(0, 0)) {}

// Defined here because the header only forward-declares TkpBitmap, and destroying the owned bitmap
// needs the complete type.
TkpBrushBitmap::~TkpBrushBitmap() = default;

void TkpBrushBitmap::SetBitmap(const TkpBitmap *value) {
  if (value)
    Bitmap()->Assign(value);
}

bool TkpBrushBitmap::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TkpBrushBitmap *>(source);
  if (!other)
    return TPersistent::Assign(source);
  // The wrap mode below is written straight to the field, past SetWrapMode, so the change is
  // reported through this guard once both values are in place.
  TNotifyOnce once(*this);
  if (other != this) {
    m_wrap_mode = other->m_wrap_mode;
    m_bitmap->Assign(other->Bitmap());
  }
  return true;
}

TAMSEL_PUBLISH(TkpBrushBitmap, b) {
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode);
}

// --- resource link -----------------------------------------------------------------------------

void TkpBrushResource::SetResource(TComponent *value) {
  // A null value clears the link but leaves the name, so a later Brush() can look the resource up
  // by that name again.
  if (value == m_resource.Get())
    return;
  m_resource = TWeakRef<TComponent>(value);
  if (const auto *live = dynamic_cast<const IkpLiveObject *>(value))
    m_resource_name = live->ResourceName();
}

TkpBrush *TkpBrushResource::Brush() const {
  // The lookup may store the object it finds in m_resource, which is why that field is mutable and
  // this const method can change it.
  return ResolveResource(m_resource, m_resource_name, &IkpLiveObject::ResourceBrush);
}

bool TkpBrushResource::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TkpBrushResource *>(source);
  if (!other)
    return TPersistent::Assign(source);
  // Both fields are copied directly instead of through SetResource, so a source that has a name
  // but no live object still passes its name on.
  m_resource = other->m_resource;
  m_resource_name = other->m_resource_name;
  return true;
}

TAMSEL_PUBLISH(TkpBrushResource, b) {
  // The object itself is not streamed; after loading, the link is found again from ResourceName.
  b.Object("Resource", &Self::Resource, &Self::SetResource).Stored(false);
  b.String("ResourceName", &Self::ResourceName, &Self::SetResourceName);
}

// --- visual link -------------------------------------------------------------------------------

void TkpVisual::SetVisualObject(TComponent *value) {
  if (value == m_visual.Get())
    return;
  m_visual = TWeakRef<TComponent>(value);
  Changed();
}

bool TkpVisual::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TkpVisual *>(source);
  if (!other)
    return TPersistent::Assign(source);
  // Going through the setter means a notification only when the object differs. Inside CopyBrush
  // it travels through the brush's PartChanged.
  SetVisualObject(other->VisualObject());
  return true;
}

TAMSEL_PUBLISH(TkpVisual, b) {
  b.Object("VisualObject", &Self::VisualObject, &Self::SetVisualObject);
}

// --- brush -------------------------------------------------------------------------------------

TkpBrush::TkpBrush(TkpBrushStyle default_style, TkpColor default_color)
    : m_style(default_style), m_default_style(default_style), m_default_color(default_color),
      m_solid_color(default_color) {}

TkpBrush::~TkpBrush() = default;

// Follows resource links until a brush has another style, its link does not resolve, or it links
// to itself; that brush's own colour is the result. The depth limit ends longer loops: if A and B
// name each other, A is visited at depths 0, 2 and so on, and at depth 16 it returns its own
// colour.
TkpColor TkpBrush::ResolvedColor(int depth) const {
  if (m_style == plBrushResource && depth < kMaxResourceDepth)
    if (const TkpBrush *brush = Resource()->Brush(); brush && brush != this)
      return brush->ResolvedColor(depth + 1);
  return m_solid_color;
}

TkpColor TkpBrush::SolidColor() const { return ResolvedColor(0); }

std::string TkpBrush::Color() const { return plColorToStr(m_solid_color); }

void TkpBrush::SetColor(const std::string &text) {
  SetSolidColor(plStrToColor(text));
  // The style is tested first so that a brush of another style does not create a gradient part
  // just to colour it.
  if (m_style == plBrushGradient)
    Gradient()->SetColor(text);
}

void TkpBrush::SetGradient(const TkpGradient *value) {
  if (value)
    Gradient()->Assign(value);
}

void TkpBrush::SetBitmap(const TkpBrushBitmap *value) {
  if (value)
    Bitmap()->Assign(value);
}

void TkpBrush::SetResource(const TkpBrushResource *value) {
  if (value)
    Resource()->Assign(value);
}

void TkpBrush::SetVisual(const TkpVisual *value) {
  if (value)
    Visual()->Assign(value);
}

// Writes the fields without Store, so only the parts can notify from here; the caller needs a
// TNotifyOnce around it to report the rest.
void TkpBrush::CopyBrush(const TkpBrush &source) {
  m_default_style = source.m_default_style;
  m_default_color = source.m_default_color;
  // Takes the resolved colour, not the source's own. If the source is white but links to a red
  // brush, the copy's own colour becomes red, and the copy falls back on red if the resource no
  // longer resolves.
  m_solid_color = source.SolidColor();
  m_style = source.m_style;
  // Only the active part is copied; parts this brush already has for other styles keep their
  // settings. Solid, pattern and none have no part to copy.
  switch (m_style) {
  case plBrushGradient:
    Gradient()->Assign(source.Gradient());
    break;
  case plBrushBitmap:
    Bitmap()->Assign(source.Bitmap());
    break;
  case plBrushResource:
    Resource()->Assign(source.Resource());
    break;
  case plBrushVisual:
    Visual()->Assign(source.Visual());
    break;
  default:
    break;
  }
  m_pattern_style = source.m_pattern_style;
  m_pattern_color = source.m_pattern_color;
}

bool TkpBrush::Assign(const TPersistent *source) {
  const auto *brush = dynamic_cast<const TkpBrush *>(source);
  if (!brush)
    return TPersistent::Assign(source);
  TNotifyOnce once(*this);
  if (brush != this)
    CopyBrush(*brush);
  return true;
}

// The stream holds the own colour of a solid brush off its default, the style off its default
// and the part the style uses, beside the always-written pattern and colour values.
TAMSEL_PUBLISH(TkpBrush, b) {
  b.String("Color", &Self::Color, &Self::SetColor).Stored([](const Self &o) {
    return o.m_style == plBrushSolid && o.m_solid_color != o.m_default_color;
  });
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored([](const Self &o) {
    return o.m_style == plBrushBitmap;
  });
  // The default is not streamed, so a brush that is read back needs the same constructor default
  // for an omitted style to come out right.
  b.Enum("Style", &Self::Style, &Self::SetStyle).Stored([](const Self &o) {
    return o.m_style != o.m_default_style;
  });
  b.Object("Gradient", &Self::Gradient, &Self::SetGradient).Stored([](const Self &o) {
    return o.m_style == plBrushGradient;
  });
  b.Object("Resource", &Self::Resource, &Self::SetResource).Stored([](const Self &o) {
    return o.m_style == plBrushResource;
  });
  b.Object("Visual", &Self::Visual, &Self::SetVisual).Stored([](const Self &o) {
    return o.m_style == plBrushVisual;
  });
  b.Integer("PatternStyle", &Self::PatternStyle, &Self::SetPatternStyle);
  b.Integer("PatternColor", &Self::PatternColor, &Self::SetPatternColor);
  // Written through the resolving getter, so a resource brush stores the linked brush's colour and
  // takes it as its own when read.
  b.Integer("SolidColor", &Self::SolidColor, &Self::SetSolidColor);
  b.Enum("DefaultStyle", &Self::DefaultStyle, &Self::SetDefaultStyle).Stored(false);
  b.Integer("DefaultColor", &Self::DefaultColor, &Self::SetDefaultColor).Stored(false);
}
