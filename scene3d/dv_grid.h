#pragma once
// TdvGrid: a measuring grid of lines in its plane Z = 0, Width x Height around its origin, one
// line every Frequency units on both axes. A line at a whole multiple of Marks is a mark line,
// drawn with alpha 160 instead of LineColor's own. The grid is always 0.01 deep and is hit
// where a ray meets its plane inside its box.

#include "scene3d/dv_visual_object.h"

#include <string>

class TdvGrid : public TdvVisualObject {
  TAMSEL_CLASS(TdvGrid, TdvVisualObject)
public:
  explicit TdvGrid(TComponent *owner);

  // The line spacing; a value not above 0 (or not a number) becomes 0.01.
  float Frequency() const { return m_frequency; }
  void SetFrequency(float value);
  // Every Marks units a mark line; not above 0 gives none.
  float Marks() const { return m_marks; }
  void SetMarks(float value);
  // A colour text ("#50505050"); a new colour shows with the next frame.
  std::string LineColor() const;
  void SetLineColor(const std::string &value);
  TdvColor LineColorValue() const { return m_line_color; }

  // Any depth becomes 0.01.
  void SetDepth(float value) override;
  void Paint() override;
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;

  // The most lines drawn along each axis on either side of 0, so a tiny frequency on a large
  // grid stays a bounded frame.
  static constexpr int kMaxLinesPerSide = 4096;
  static constexpr uint8_t kMarkAlpha = 160;

private:
  float m_frequency = 1;
  float m_marks = 4;
  TdvColor m_line_color = 0x50505050;
};
