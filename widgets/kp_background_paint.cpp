/*
 * Paints a widget's background in layers and cuts pictures into nine pieces that grow without
 * distorting their corners. FillBackground hands over to FillLayers, which reuses the canvas's
 * single fill brush, so each layer sets the brush up again before its FillRect. A texture with
 * stretch margins leaves that path and goes through DrawStretchMargins under a corner-shaped clip.
 * The bitmap and GIF functions share the geometry in ForEachPiece and differ only in the callback
 * that picks stretching or tiling. The public functions do their drawing inside Guarded.
 */
#include "widgets/kp_background_paint.h"

#include "rtl/failure.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_picture_helpers.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>

namespace {

// The alpha is the top byte of the colour, so a top byte of 128 gives 128 / 255, about 0.5.
float AlphaOf(TkpColor color) { return static_cast<float>(color >> 24) / 255.0f; }

// Color with its alpha scaled by Opacity.
TkpColor WithOpacity(TkpColor color, float opacity) { return plOpacity(color, opacity); }

// One piece: which operation draws it.
enum class PieceDraw { Stretched, ByMode };

// An inverted rectangle counts as empty, just like one of zero width or height.
bool HasArea(const TkpRect &r) { return r.Right > r.Left && r.Bottom > r.Top; }

// The nine pieces of a W x H source over D, in drawing order, handed to Draw(src, dst, how,
// number from 1).
// cx and cy are the left edge of the right column and the top of the bottom row, never left of
// (above) the left column's (top row's) end, so no piece is turned inside out.
template <class DrawPiece>
void ForEachPiece(const TkpRect &margins, float w, float h, const TkpRect &d, DrawPiece draw) {
  const float ml = margins.Left, mt = margins.Top, mr = margins.Right, mb = margins.Bottom;
  // With a 30 wide source, margins of 10 and a destination from 0 to 15, cx is max(10, 5) = 10 and
  // right_src is 30 - min(10, 5) = 25. Source columns 25 to 30 then land on 10 to 15, and the
  // middle column, 10 to 10, is dropped.
  const float cx = std::max(d.Left + ml, d.Right - mr);
  const float cy = std::max(d.Top + mt, d.Bottom - mb);
  // The right column and the bottom row show the outer part of their margin when cut short.
  const float right_src = w - std::min(mr, d.Right - cx);
  const float bottom_src = std::max(0.0f, h - std::min(mb, d.Bottom - cy));
  // Margins that overlap in the source leave no middle: at a width of 10 with margins of 6,
  // inner_right is 4, left of ml, so HasArea rejects those pieces.
  const float inner_right = std::max(0.0f, w - mr), inner_bottom = std::max(0.0f, h - mb);
  int number = 0;
  // The number goes up even for a piece that is skipped, so 2 and 3 mean the right and left edges
  // at any size; DrawGifStretchMargins depends on that.
  const auto piece = [&](TkpRect src, TkpRect dst, PieceDraw how) {
    ++number;
    if (HasArea(dst) && HasArea(src))
      draw(src, dst, how, number);
  };
  piece({ml, mt, inner_right, inner_bottom}, {d.Left + ml, d.Top + mt, cx, cy}, PieceDraw::ByMode);
  piece({right_src, mt, w, inner_bottom}, {cx, d.Top + mt, d.Right, cy}, PieceDraw::ByMode);
  piece({0, mt, ml, inner_bottom}, {d.Left, d.Top + mt, d.Left + ml, cy}, PieceDraw::ByMode);
  piece({ml, bottom_src, inner_right, h}, {d.Left + ml, cy, cx, d.Bottom}, PieceDraw::ByMode);
  piece({right_src, bottom_src, w, h}, {cx, cy, d.Right, d.Bottom}, PieceDraw::Stretched);
  piece({0, bottom_src, ml, h}, {d.Left, cy, d.Left + ml, d.Bottom}, PieceDraw::Stretched);
  piece({ml, 0, inner_right, mt}, {d.Left + ml, d.Top, cx, d.Top + mt}, PieceDraw::ByMode);
  piece({right_src, 0, w, mt}, {cx, d.Top, d.Right, d.Top + mt}, PieceDraw::Stretched);
  piece({0, 0, ml, mt}, {d.Left, d.Top, d.Left + ml, d.Top + mt}, PieceDraw::Stretched);
}

void FillLayers(TkpCanvas &canvas, const XBackGround &background, const XCorner *corner,
                float opacity, int32_t border_size, const TkpRect &rect) {
  // Without a corner object the radii are 0, which makes the shape a plain rectangle.
  const float xr = corner ? corner->xRadius() : 0, yr = corner ? corner->yRadius() : 0;
  const TkpCorners corners = corner ? corner->Corners() : AllCorners;
  const TkpCornerType type = corner ? corner->CornerType() : plCornerRound;
  TkpBrush &fill = *canvas.Fill();

  const XSolidColor &solid = *background.SolidColor();
  if (solid.Enabled() && AlphaOf(solid.Color()) * opacity > 0) {
    fill.SetStyle(plBrushSolid);
    // Opacity goes into the colour here, so FillRect gets 1; passing opacity there too would apply
    // it twice.
    fill.SetSolidColor(WithOpacity(solid.Color(), opacity));
    canvas.FillRect(rect, xr, yr, corners, 1, type);
  }

  const XTexture &texture = *background.Texture();
  const float texture_opacity = texture.Opacity() * opacity;
  if (texture.Enabled() && texture_opacity > 0 && IsBitmapUsable(texture.Bitmap())) {
    const TkpRect margins = texture.StretchMargins()->Rect();
    canvas.SetStrokeThickness(static_cast<float>(border_size));
    // Tile-stretch with four zero margins has nothing to cut and takes the brush path with its
    // wrap mode unchanged.
    const bool nine_pieces =
        texture.WrapMode() == plWrapTileStretch &&
        (margins.Left != 0 || margins.Top != 0 || margins.Right != 0 || margins.Bottom != 0);
    if (!nine_pieces) {
      fill.SetStyle(plBrushBitmap);
      fill.Bitmap()->SetWrapMode(texture.WrapMode());
      fill.Bitmap()->SetBitmap(texture.Bitmap());
      canvas.FillRect(rect, xr, yr, corners, texture_opacity, type);
    } else {
      // The pieces are plain rectangles, so the rounded shape has to come from a clip. It must be
      // undone before the gradient and pattern, which shape themselves through FillRect.
      const uint32_t state = canvas.SaveCanvas();
      canvas.IntersectClipWithCorners(rect, xr, yr, corners, type);
      DrawStretchMargins(&canvas, margins, texture.Bitmap(), rect, texture_opacity, {},
                         texture.StretchMarginMode());
      canvas.RestoreCanvas(state);
    }
  }

  const XGradient &gradient = *background.Gradient();
  if (gradient.Enabled()) {
    // Start and end points in the unit square, one row per direction: down, right, and the two
    // diagonals starting at the top left and top right. The clamp keeps an out-of-range direction
    // inside the table, so 7 uses the last row.
    static constexpr TkpPoint kEnds[4][2] = {
        {{0.5f, 0}, {0.5f, 1}}, {{0, 0.5f}, {1, 0.5f}}, {{0, 0}, {1, 1}}, {{1, 0}, {0, 1}}};
    const auto &ends = kEnds[std::clamp(static_cast<int>(gradient.Direction()), 0, 3)];
    fill.SetStyle(plBrushGradient);
    TkpGradient &g = *fill.Gradient();
    g.SetStyle(gradient.Style());
    // The gradient belongs to the canvas's brush and would otherwise keep the points of an earlier
    // fill.
    g.Points()->Clear();
    g.Points()->AddPoint(WithOpacity(gradient.StartColor(), opacity), 0);
    g.Points()->AddPoint(WithOpacity(gradient.StopColor(), opacity), 1);
    g.StartPosition()->SetPoint(ends[0]);
    g.StopPosition()->SetPoint(ends[1]);
    canvas.FillRect(rect, xr, yr, corners, 1, type);
  }

  const XPattern &pattern = *background.Pattern();
  if (pattern.Enabled() && AlphaOf(pattern.Color()) * opacity > 0) {
    fill.SetStyle(plBrushPattern);
    fill.SetPatternStyle(pattern.Style());
    // Unlike the solid colour, the pattern colour goes in unscaled, because FillRect applies the
    // opacity.
    fill.SetPatternColor(pattern.Color());
    canvas.FillRect(rect, xr, yr, corners, opacity, type);
  }
}

} // namespace

void FillBackground(TkpCanvas *canvas, const XBackGround *background, const XCorner *corner,
                    float opacity, int32_t border_size, const TkpRect &rect) {
  if (!canvas || !background)
    return;
  Guarded([&] { FillLayers(*canvas, *background, corner, opacity, border_size, rect); });
}

void DrawStretchMargins(TkpCanvas *canvas, const TkpRect &margins, TkpBitmap *bitmap,
                        const TkpRect &dst_rect, float opacity, const TkpColorizeParams &colorize,
                        TkpStretchMarginMode mode) {
  if (!canvas || !IsBitmapUsable(bitmap))
    return;
  Guarded([&] {
    const TkpColorAdjust adjust = ToColorAdjust(colorize);
    ForEachPiece(margins, static_cast<float>(bitmap->Width()), static_cast<float>(bitmap->Height()),
                 dst_rect, [&](const TkpRect &src, const TkpRect &dst, PieceDraw how, int) {
                   // Corners arrive as Stretched and so are never tiled, whatever the mode.
                   if (how == PieceDraw::ByMode && mode == xsmTile)
                     canvas->DrawTileBitmap(bitmap, src, dst, opacity, adjust, true);
                   else
                     canvas->DrawBitmapEx(bitmap, src, dst, opacity, adjust, true);
                 });
  });
}

void DrawGifStretchMargins(TkpCanvas *canvas, const TkpRect &margins, int32_t image,
                           const TkpRect &dst_rect, float opacity,
                           const TkpColorizeParams &colorize, TkpStretchMarginMode mode) {
  if (!canvas)
    return;
  Guarded([&] {
    const float w = canvas->GifWidth(image), h = canvas->GifHeight(image);
    // Without a positive frame size there are no source rectangles to compute.
    if (!(w > 0 && h > 0))
      return;
    const TkpColorAdjust adjust = ToColorAdjust(colorize);
    ForEachPiece(margins, w, h, dst_rect,
                 [&](const TkpRect &src, const TkpRect &dst, PieceDraw how, int number) {
                   // The right and left edges (second and third pieces) stay stretched.
                   const bool edge = number == 2 || number == 3;
                   if (how == PieceDraw::ByMode && mode == xsmTile && !edge)
                     canvas->GifDrawTileBitmap(image, src, dst, opacity, adjust, true);
                   else
                     canvas->GifDrawBitmapEx(image, src, dst, opacity, adjust, true);
                 });
  });
}
