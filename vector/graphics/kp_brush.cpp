#include "vector/graphics/kp_brush.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_registry.h"

namespace {

std::function<TkpBrush *(TComponent *)> &BrushResourceHook() {
  static std::function<TkpBrush *(TComponent *)> hook;
  return hook;
}

TkpBrush *BrushOfResource(TComponent *resource) {
  const auto &hook = BrushResourceHook();
  return resource && hook ? hook(resource) : nullptr;
}

// Resource brushes may name each other; a chain this long is a loop.
constexpr int kMaxResourceDepth = 16;

} // namespace

void SetBrushResourceHook(std::function<TkpBrush *(TComponent *resource)> hook) {
  BrushResourceHook() = std::move(hook);
}

// --- brush bitmap ------------------------------------------------------------------------------

TkpBrushBitmap::TkpBrushBitmap() : m_bitmap(new TkpBitmap(0, 0)) {}

TkpBrushBitmap::~TkpBrushBitmap() { m_bitmap->Free(); }

void TkpBrushBitmap::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void TkpBrushBitmap::SetWrapMode(TkpWrapMode value) {
  if (value == m_wrap_mode)
    return;
  m_wrap_mode = value;
  OnChange(this);
}

bool TkpBrushBitmap::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TkpBrushBitmap *>(source);
  if (!other)
    return TPersistent::Assign(source);
  if (other != this) {
    m_wrap_mode = other->m_wrap_mode;
    m_bitmap->Assign(other->m_bitmap);
  }
  OnChange(this);
  return true;
}

TAMSEL_PUBLISH(TkpBrushBitmap, b) {
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode);
}

// --- resource link -----------------------------------------------------------------------------

void TkpBrushResource::SetResource(TComponent *value) {
  if (value == m_resource.Get())
    return;
  m_resource = TWeakRef<TComponent>(value);
  if (const auto *live = dynamic_cast<const IkpLiveObject *>(value))
    m_resource_name = live->ResourceName();
}

TkpBrush *TkpBrushResource::Brush() const {
  if (TComponent *linked = m_resource.Get())
    return BrushOfResource(linked);
  if (m_resource_name.empty())
    return nullptr;
  TComponent *found = FindResource(m_resource_name);
  TkpBrush *brush = BrushOfResource(found);
  if (brush)
    m_resource = TWeakRef<TComponent>(found);
  return brush;
}

bool TkpBrushResource::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TkpBrushResource *>(source);
  if (!other)
    return TPersistent::Assign(source);
  m_resource = other->m_resource;
  m_resource_name = other->m_resource_name;
  return true;
}

TAMSEL_PUBLISH(TkpBrushResource, b) {
  b.Object("Resource", &Self::Resource, &Self::SetResource).Stored(false);
  b.String("ResourceName", &Self::ResourceName, &Self::SetResourceName);
}

// --- visual link -------------------------------------------------------------------------------

void TkpVisual::SetVisualObject(TComponent *value) {
  if (value == m_visual.Get())
    return;
  m_visual = TWeakRef<TComponent>(value);
  OnChange(this);
}

bool TkpVisual::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TkpVisual *>(source);
  if (!other)
    return TPersistent::Assign(source);
  SetVisualObject(other->VisualObject());
  return true;
}

TAMSEL_PUBLISH(TkpVisual, b) {
  b.Object("VisualObject", &Self::VisualObject, &Self::SetVisualObject);
}

// --- brush -------------------------------------------------------------------------------------

TkpBrush::TkpBrush(TkpBrushStyle default_style, TkpColor default_color)
    : m_style(default_style), m_gradient(new TkpGradient), m_visual(new TkpVisual),
      m_default_style(default_style), m_default_color(default_color),
      m_resource(new TkpBrushResource), m_bitmap(new TkpBrushBitmap), m_solid_color(default_color) {
  const TNotifyEvent changed = TNotifyEvent::Bind<&TkpBrush::PartChanged>(this);
  m_gradient->OnChange = changed;
  m_visual->OnChange = changed;
  m_resource->OnChange = changed;
  m_bitmap->OnChange = changed;
}

TkpBrush::~TkpBrush() {
  m_bitmap->Free();
  m_visual->Free();
  m_resource->Free();
  m_gradient->Free();
}

void TkpBrush::PartChanged(TObject *) { Changed(); }

void TkpBrush::SetStyle(TkpBrushStyle value) {
  if (value == m_style)
    return;
  m_style = value;
  Changed();
}

TkpColor TkpBrush::ResolvedColor(int depth) const {
  if (m_style == plBrushResource && depth < kMaxResourceDepth)
    if (const TkpBrush *brush = m_resource->Brush(); brush && brush != this)
      return brush->ResolvedColor(depth + 1);
  return m_solid_color;
}

TkpColor TkpBrush::SolidColor() const { return ResolvedColor(0); }

void TkpBrush::SetSolidColor(TkpColor value) {
  if (value == m_solid_color)
    return;
  m_solid_color = value;
  Changed();
}

std::string TkpBrush::Color() const { return plColorToStr(m_solid_color); }

void TkpBrush::SetColor(const std::string &text) {
  SetSolidColor(plStrToColor(text));
  if (m_style == plBrushGradient)
    m_gradient->SetColor(text);
}

void TkpBrush::SetPatternStyle(int32_t value) {
  if (value == m_pattern_style)
    return;
  m_pattern_style = value;
  Changed();
}

void TkpBrush::SetPatternColor(TkpColor value) {
  if (value == m_pattern_color)
    return;
  m_pattern_color = value;
  Changed();
}

void TkpBrush::SetGradient(const TkpGradient *value) {
  if (value)
    m_gradient->Assign(value);
}

void TkpBrush::SetBitmap(const TkpBrushBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void TkpBrush::SetResource(const TkpBrushResource *value) {
  if (value)
    m_resource->Assign(value);
}

void TkpBrush::SetVisual(const TkpVisual *value) {
  if (value)
    m_visual->Assign(value);
}

bool TkpBrush::ColorStored() const {
  return m_style == plBrushSolid && m_solid_color != m_default_color;
}

void TkpBrush::CopyBrush(const TkpBrush &source) {
  m_default_style = source.m_default_style;
  m_default_color = source.m_default_color;
  m_solid_color = source.SolidColor();
  m_style = source.m_style;
  switch (m_style) {
  case plBrushGradient:
    m_gradient->Assign(source.m_gradient);
    break;
  case plBrushBitmap:
    m_bitmap->Assign(source.m_bitmap);
    break;
  case plBrushResource:
    m_resource->Assign(source.m_resource);
    break;
  case plBrushVisual:
    m_visual->Assign(source.m_visual);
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
  if (brush != this)
    Quietly([&] { CopyBrush(*brush); });
  else
    Changed();
  return true;
}

TAMSEL_PUBLISH(TkpBrush, b) {
  b.String("Color", &Self::Color, &Self::SetColor).Stored(&Self::ColorStored);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::BitmapStored);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Stored(&Self::StyleStored);
  b.Object("Gradient", &Self::Gradient, &Self::SetGradient).Stored(&Self::GradientStored);
  b.Object("Resource", &Self::Resource, &Self::SetResource).Stored(&Self::ResourceStored);
  b.Object("Visual", &Self::Visual, &Self::SetVisual).Stored(&Self::VisualStored);
  b.Integer("PatternStyle", &Self::PatternStyle, &Self::SetPatternStyle);
  b.Integer("PatternColor", &Self::PatternColor, &Self::SetPatternColor);
  b.Integer("SolidColor", &Self::SolidColor, &Self::SetSolidColor);
  b.Enum("DefaultStyle", &Self::DefaultStyle, &Self::SetDefaultStyle).Stored(false);
  b.Integer("DefaultColor", &Self::DefaultColor, &Self::SetDefaultColor).Stored(false);
}
