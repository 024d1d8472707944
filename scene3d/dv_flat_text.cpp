/*
 * Draws a line of text and a textured quad through the canvas, each centred on its object's
 * origin. Both objects own their content (a font, a bitmap) and bind its OnChange to a repaint, so
 * editing the content in place is enough to refresh the picture. Painting sets up the canvas's own
 * font or material first, because the measuring and drawing calls that follow work from that
 * state.
 */
#include "scene3d/dv_flat_text.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_math.h"

namespace {
// Used both by the constructors and as published defaults; the two must agree, or an object left
// at its defaults would not match what is published.
constexpr float kTextHeight = 0.1f;
constexpr float kImageWidth = 4, kImageHeight = 0.1f, kImageDepth = 3;
constexpr float kScreenPixelDepth = 0.1f;
} // namespace

// --- TdvText -------------------------------------------------------------------------------------

TdvText::TdvText(TComponent *owner)
    : TdvShape(owner, MakeOwned<TdvUnlitMaterial>()), m_font(MakeOwned<TdvFont>()) {
  m_font->OnChange = TNotifyEvent::Bind<&TdvText::FontChanged>(this);
  SetHeight(kTextHeight);
  SetZWrite(false);
}

void TdvText::SetFont(const TdvFont *value) { m_font->Assign(value); }

void TdvText::SetText(const WideString &value) { StoreRepaint(m_text, value); }

void TdvText::Paint() {
  TdvCanvas *canvas = Canvas();
  if (!canvas || m_text.empty())
    return;
  // Must precede TextSize, which measures with the canvas's font. A text measured as 120 x 20 then
  // starts at (-60, -10), which puts its middle on the origin.
  canvas->Font()->Assign(m_font.get());
  const TdvPoint size = canvas->TextSize(m_text);
  canvas->FillText(m_text, -size.X / 2, -size.Y / 2, GetAbsoluteOpacity());
}

bool TdvText::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                               TdvVector &intersection) {
  return BoxIntersect(ray_pos, ray_dir, intersection);
}

TAMSEL_PUBLISH(TdvText, b) {
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(kTextHeight);
  b.Bool("ZWrite", &Self::ZWrite, &Self::SetZWrite).Default(false);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.WideText("Text", &Self::Text, &Self::SetText);
}

// --- TdvImage ------------------------------------------------------------------------------------

TdvImage::TdvImage(TComponent *owner)
    : TdvCustomMesh(owner), m_bitmap(MakeOwned<TdvBitmap>()), m_quad(MakeOwned<TdvMeshData>()) {
  m_bitmap->OnChange = TNotifyEvent::Bind<&TdvImage::BitmapChanged>(this);
  // A unit square at y = 0 whose normals point to -Y. V runs from 1 at z = -0.5 to 0 at z = 0.5,
  // which sets the picture upright.
  m_quad->Vertices() = {
      dvMeshVertex(-0.5f, 0, -0.5f, 0, -1, 0, 0, 1), dvMeshVertex(0.5f, 0, -0.5f, 0, -1, 0, 1, 1),
      dvMeshVertex(0.5f, 0, 0.5f, 0, -1, 0, 1, 0), dvMeshVertex(-0.5f, 0, 0.5f, 0, -1, 0, 0, 0)};
  // Two triangles sharing the edge between corners 1 and 3, both wound the same way.
  m_quad->Indices() = {0, 3, 1, 3, 2, 1};
  SetWidth(kImageWidth);
  SetHeight(kImageHeight);
  SetDepth(kImageDepth);
}

void TdvImage::SetBitmap(const TdvBitmap *value) { m_bitmap->Assign(value); }

void TdvImage::SetDepth(float value) { Super::SetDepth(ScreenPixel() ? kScreenPixelDepth : value); }

void TdvImage::Paint() {
  TdvCanvas *canvas = Canvas();
  // Widened before multiplying: 65536 x 65536 does not fit in a 32-bit int.
  if (!canvas || int64_t{m_bitmap->Width()} * m_bitmap->Height() < 1)
    return;
  TdvMaterial *material = canvas->Material();
  material->SetTexture(m_bitmap.get());
  material->SetDiffuseColor(dvOpacity(0xFFFFFFFF, GetAbsoluteOpacity()));
  material->SetLighting(false);
  material->SetBitmapMode(dvTexReplace);
  canvas->SetState(dvStateFilterLinear);
  // The size scales the unit quad: the default 4 x 3 image spans x -2 to 2 and z -1.5 to 1.5.
  // Height plays no part, as the quad is flat.
  canvas->FillMesh({0, 0, 0}, {Width(), 0, Depth()}, GetAbsoluteOpacity(), *m_quad);
  // The material belongs to the canvas, so it must not go on pointing at this object's bitmap.
  material->SetTexture(nullptr);
}

bool TdvImage::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                TdvVector &intersection) {
  return BoxIntersect(ray_pos, ray_dir, intersection);
}

TAMSEL_PUBLISH(TdvImage, b) {
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(kImageWidth);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(kImageHeight);
  b.Float("Depth", &Self::Depth, &Self::SetDepth).Default(kImageDepth);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
}
