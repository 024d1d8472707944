#include "scene3d/dv_grid.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_math.h"

#include <cmath>

namespace {

constexpr float kDepth = 0.01f;

// Whether V lies on a whole number, allowing for the rounding of a product of floats.
bool IsWhole(double v) {
  return std::fabs(v - std::round(v)) <= 1e-6 * std::max(1.0, std::fabs(v));
}

} // namespace

TdvGrid::TdvGrid(TComponent *owner) : TdvVisualObject(owner) { SetDepth(kDepth); }

void TdvGrid::SetFrequency(float value) {
  if (!(value > 0))
    value = 0.01f;
  if (StoreChanged(m_frequency, value))
    Repaint();
}

void TdvGrid::SetMarks(float value) {
  if (StoreChanged(m_marks, value))
    Repaint();
}

std::string TdvGrid::LineColor() const { return dvColorToStr(m_line_color); }

void TdvGrid::SetLineColor(const std::string &value) { m_line_color = dvStrToColor(value); }

void TdvGrid::SetDepth(float) { Super::SetDepth(kDepth); }

void TdvGrid::Paint() {
  TdvCanvas *canvas = Canvas();
  if (!canvas)
    return;
  canvas->Material()->SetLighting(false);
  canvas->Material()->SetBitmap("");
  const float opacity = GetAbsoluteOpacity();
  const double step = m_frequency;
  const bool marks = m_marks > 0 && std::isfinite(m_marks);
  const TdvColor mark_color = (m_line_color & 0x00FFFFFFu) | (TdvColor{kMarkAlpha} << 24);
  // Each line's coordinate is k x Frequency for a whole k: adding the step up in singles would
  // drift off the marks and, once the sum stops growing, never end.
  auto draw_lines = [&](float half, bool vertical) {
    for (int k = 0; k <= kMaxLinesPerSide; ++k) {
      const double c = k * step;
      if (!(c < half))
        break;
      const bool mark = marks && IsWhole(c) && IsWhole(c / m_marks);
      canvas->Material()->SetDiffuseColor(dvOpacity(mark ? mark_color : m_line_color, opacity));
      // The opacity is in the colour already; the line scales by the material's colour again.
      for (const float at : {static_cast<float>(c), static_cast<float>(-c)}) {
        if (vertical)
          canvas->DrawLine({at, -Height() / 2, 0}, {at, Height() / 2, 0}, 1);
        else
          canvas->DrawLine({-Width() / 2, at, 0}, {Width() / 2, at, 0}, 1);
      }
    }
  };
  draw_lines(Width() / 2, true);
  draw_lines(Height() / 2, false);
}

bool TdvGrid::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                               TdvVector &intersection) {
  TdvVector point;
  if (!dvRayCastPlaneIntersect(ray_pos, ray_dir, {0, 0, 0, 1}, {0, 0, 1, 0}, point))
    return false;
  intersection = LocalToAbsoluteVector({point.X, point.Y, point.Z, 1});
  return std::fabs(point.X) < Width() / 2 && std::fabs(point.Y) < Height() / 2;
}

TAMSEL_PUBLISH(TdvGrid, b) {
  b.Float("Depth", &Self::Depth, &Self::SetDepth).Default(kDepth);
  b.Float("Frequency", &Self::Frequency, &Self::SetFrequency).Default(1.0f);
  b.Float("Marks", &Self::Marks, &Self::SetMarks).Default(4.0f);
  b.String("LineColor", &Self::LineColor, &Self::SetLineColor);
}
