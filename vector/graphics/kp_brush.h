#pragma once
// TkpBrush: how an area or a line is painted: not at all, a solid colour, a gradient, a bitmap,
// a named brush resource, the picture of another visual object, or a hatch pattern. The brush
// owns one part of each kind, made when first asked for (most brushes are solid and never need
// one), kept for the brush's life, and switches between them only through Style; parts not in
// use keep their settings and are not streamed. A change inside any part reaches the brush's
// OnChange.

#include "rtl/component.h"
#include "rtl/enum_info.h"
#include "rtl/value_object.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>
#include <functional>
#include <string>

class TkpBitmap;

TAMSEL_ENUM(TkpBrushStyle, plBrushNone, plBrushSolid, plBrushGradient, plBrushBitmap,
            plBrushResource, plBrushVisual, plBrushPattern);
TAMSEL_ENUM(TkpWrapMode, plWrapTile, plWrapTileFlipX, plWrapTileFlipY, plWrapTileFlipXY,
            plWrapTileStretch, plWrapTileOriginal);
// The 53 hatch patterns, 0 (xhsHorizontal) to 52 (xhsSolidDiamond); brushes keep the number.
TAMSEL_ENUM_OF(TkpHatchStyle, uint8_t, xhsHorizontal, xhsVertical, xhsForwardDiagonal,
               xhsBackwardDiagonal, xhsCross, xhsDiagonalCross, xhs05Percent, xhs10Percent,
               xhs20Percent, xhs25Percent, xhs30Percent, xhs40Percent, xhs50Percent, xhs60Percent,
               xhs70Percent, xhs75Percent, xhs80Percent, xhs90Percent, xhsLightDownwardDiagonal,
               xhsLightUpwardDiagonal, xhsDarkDownwardDiagonal, xhsDarkUpwardDiagonal,
               xhsWideDownwardDiagonal, xhsWideUpwardDiagonal, xhsLightVertical, xhsLightHorizontal,
               xhsNarrowVertical, xhsNarrowHorizontal, xhsDarkVertical, xhsDarkHorizontal,
               xhsDashedDownwardDiagonal, xhsDashedUpwardDiagonal, xhsDashedHorizontal,
               xhsDashedVertical, xhsSmallConfetti, xhsLargeConfetti, xhsZigZag, xhsWave,
               xhsDiagonalBrick, xhsHorizontalBrick, xhsWeave, xhsPlaid, xhsDivot, xhsDottedGrid,
               xhsDottedDiamond, xhsShingle, xhsTrellis, xhsSphere, xhsSmallGrid,
               xhsSmallCheckerBoard, xhsLargeCheckerBoard, xhsOutlinedDiamond, xhsSolidDiamond);

// A bitmap fill: the picture and how it covers the painted area.
class TkpBrushBitmap : public TValueObject {
  TAMSEL_CLASS(TkpBrushBitmap, TValueObject)
public:
  TkpBrushBitmap();
  ~TkpBrushBitmap() override;

  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  // Copies the given bitmap (null is ignored); notifies nothing itself.
  void SetBitmap(const TkpBitmap *value);
  TkpWrapMode WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(TkpWrapMode value) { Store(m_wrap_mode, value); }
  // From another brush bitmap: wrap mode and picture, then one notification.
  bool Assign(const TPersistent *source) override;

private:
  TOwned<TkpBitmap> m_bitmap;
  TkpWrapMode m_wrap_mode = plWrapTile;
};

class TkpBrush;

// A link to a named brush resource (an object of the scene layer), held weakly: the link is
// gone once the resource is freed, and the name stays to find it again.
class TkpBrushResource : public TValueObject {
  TAMSEL_CLASS(TkpBrushResource, TValueObject)
public:
  TComponent *Resource() const { return m_resource.Get(); }
  // Links the object and takes its resource name; no notification.
  void SetResource(TComponent *value);
  const std::string &ResourceName() const { return m_resource_name; }
  void SetResourceName(const std::string &value) { m_resource_name = value; }
  // The linked resource's brush (IkpLiveObject::ResourceBrush); without a link, that of the
  // newest live resource named ResourceName, which is then linked; null when neither resolves.
  TkpBrush *Brush() const;
  // From another resource link: the same object and its name. The link notifies nothing.
  bool Assign(const TPersistent *source) override;

private:
  mutable TWeakRef<TComponent> m_resource;
  std::string m_resource_name;
};

// A fill with the picture of another visual object, held weakly.
class TkpVisual : public TValueObject {
  TAMSEL_CLASS(TkpVisual, TValueObject)
public:
  TComponent *VisualObject() const { return m_visual.Get(); }
  void SetVisualObject(TComponent *value);
  bool Assign(const TPersistent *source) override;

private:
  TWeakRef<TComponent> m_visual;
};

class TkpBrush : public TValueObject {
  TAMSEL_CLASS(TkpBrush, TValueObject)
public:
  // The style and colour the owner gives; they also decide what is written to streams.
  explicit TkpBrush(TkpBrushStyle default_style = plBrushSolid,
                    TkpColor default_color = 0xFFFFFFFFu);
  ~TkpBrush() override;

  TkpBrushStyle Style() const { return m_style; }
  void SetStyle(TkpBrushStyle value) { Store(m_style, value); }
  // With Style plBrushResource and a resource that resolves, that brush's colour (resolved the
  // same way); otherwise the own colour.
  TkpColor SolidColor() const;
  void SetSolidColor(TkpColor value) { Store(m_solid_color, value); }
  // The own colour as text; writing it also sets a gradient brush's first point colour.
  std::string Color() const;
  void SetColor(const std::string &text);
  int32_t PatternStyle() const { return m_pattern_style; }
  void SetPatternStyle(int32_t value) { Store(m_pattern_style, value); }
  TkpColor PatternColor() const { return m_pattern_color; }
  void SetPatternColor(TkpColor value) { Store(m_pattern_color, value); }

  TkpBrushStyle DefaultStyle() const { return m_default_style; }
  void SetDefaultStyle(TkpBrushStyle value) { m_default_style = value; }
  TkpColor DefaultColor() const { return m_default_color; }
  void SetDefaultColor(TkpColor value) { m_default_color = value; }

  // The owned parts, made on first use; the setters copy into them.
  TkpGradient *Gradient() const { return Part(m_gradient); }
  void SetGradient(const TkpGradient *value);
  TkpBrushBitmap *Bitmap() const { return Part(m_bitmap); }
  void SetBitmap(const TkpBrushBitmap *value);
  TkpBrushResource *Resource() const { return Part(m_resource); }
  void SetResource(const TkpBrushResource *value);
  TkpVisual *Visual() const { return Part(m_visual); }
  void SetVisual(const TkpVisual *value);

  // From another brush, notified once: defaults, the resolved colour, style, the part that
  // style uses, pattern style and colour.
  bool Assign(const TPersistent *source) override;

protected:
  // Everything Assign copies from another brush; the caller holds the notifications.
  void CopyBrush(const TkpBrush &source);

private:
  void PartChanged(TObject *) { Changed(); }
  TkpColor ResolvedColor(int depth) const;
  // The part, made and connected to OnChange when first asked for.
  template <class T> T *Part(TOwned<T> &part) const {
    if (!part) {
      part = MakeOwned<T>();
      part->OnChange = TNotifyEvent::Bind<&TkpBrush::PartChanged>(const_cast<TkpBrush *>(this));
    }
    return part.get();
  }

  TkpBrushStyle m_style;
  mutable TOwned<TkpGradient> m_gradient;
  mutable TOwned<TkpVisual> m_visual;
  TkpBrushStyle m_default_style;
  TkpColor m_default_color;
  mutable TOwned<TkpBrushResource> m_resource;
  mutable TOwned<TkpBrushBitmap> m_bitmap;
  int32_t m_pattern_style = xhsDiagonalCross;
  TkpColor m_pattern_color = 0xFF0000FFu;
  TkpColor m_solid_color;
};
