/*
 * Draws colour controls and keeps their values in step: bars, strip and square turn pointer
 * positions into numbers from 0 to 1, and the square combines hue, saturation, lightness and alpha
 * into one packed colour. Data runs from a bar or strip into the square's setters, from there to a
 * linked swatch, and then outward through OnChange to the panel and the combo. Linked controls are
 * held by weak references. A change handler may destroy the control that raised it, so code that
 * goes on afterwards first checks a weak reference to itself. Generated pictures are cached in
 * bitmaps, with different rules for when they are refilled.
 */
#include "vector/controls/kp_color_controls.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "vector/controls/kp_popup.h"
#include "vector/controls/kp_text_box.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_shape.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Colours are packed with alpha in the top byte, then red, green and blue.
constexpr TkpColor kWhite = 0xFFFFFFFFu;
constexpr TkpColor kBlack = 0xFF000000u;
constexpr TkpColor kCheckerGrey = 0xFFD3D3D3u;
constexpr TkpColor kMarkerOutline = 0xFF757575u;

// Within 0..1; anything not at least 0 (NaN included) is 0.
float Unit(float value) {
  // The test is negated because every comparison with NaN is false; written as value < 0 it would
  // let NaN through to the second line.
  if (!(value >= 0))
    return 0;
  return value > 1 ? 1 : value;
}

// Whole pixels of a side, 0 for anything that is no positive finite size.
int PictureSide(float side) {
  // Infinity would pass the first test, so it is turned away separately.
  if (!(side >= 1) || !std::isfinite(side))
    return 0;
  // The limit is applied before the cast because a float beyond int's range has no defined
  // conversion. Fractions are cut off: 10.9 gives 10.
  return static_cast<int>(std::min(side, 65535.0f));
}

// A picture of the given size, kept when it has it already; null when that size is refused.
TkpBitmap *SizedPicture(TOwned<TkpBitmap> &picture, int width, int height) {
  // A refused size also drops the picture held so far, so the caller's owner ends up empty.
  if (width <= 0 || height <= 0 || !BitmapSizeAllowed(width, height)) {
    picture.reset();
    return nullptr;
  }
  // A new size gives a new bitmap with nothing of the old drawing in it, so the caller has to fill
  // it. The returned pointer stays owned by the argument.
  if (!picture || picture->Width() != width || picture->Height() != height)
    picture = MakeOwned<TkpBitmap>(width, height);
  return picture->IsEmpty() ? nullptr : picture.get();
}

// Writes opaque or straight colours that are their own premultiplied form (alpha 255).
void PutPixel(uint32_t *bits, int width, int x, int y, TkpColor color) {
  // Both factors are widened before the multiplication, so a large picture cannot overflow int.
  // There is no bounds check: x and y must lie inside the picture.
  bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = color;
}

// The marker of the quad and the hue strip: black and white rings around a filled dot, in a
// square of side 10 centred on Centre.
void PaintMarker(TkpCanvas &canvas, const TkpPoint &centre, TkpColor fill, float opacity) {
  // Half the side shrinks from 5 to 4 to 3: black ring, white ring, then the dot. One of the two
  // rings stands out on light as well as dark colours.
  TkpRect r{centre.X - 5, centre.Y - 5, centre.X + 5, centre.Y + 5};
  canvas.Stroke()->SetStyle(plBrushSolid);
  canvas.SetStrokeThickness(1);
  canvas.Stroke()->SetSolidColor(kBlack);
  canvas.DrawEllipse(r, opacity);
  plInflateRect(r, -1, -1);
  canvas.Stroke()->SetSolidColor(kWhite);
  canvas.DrawEllipse(r, opacity);
  plInflateRect(r, -1, -1);
  canvas.Fill()->SetStyle(plBrushSolid);
  canvas.Fill()->SetSolidColor(fill);
  canvas.FillEllipse(r, opacity);
}

// Maps an absolute point into the object's own coordinates. A singular matrix cannot be inverted,
// so the answer is NaN, which fails every comparison in the hit tests that use it.
TkpPoint LocalPoint(TkpVisualObject &object, float x, float y) {
  if (object.AbsoluteMatrixSingular())
    return {NAN, NAN};
  return object.AbsoluteToLocal({x, y});
}

} // namespace

// --- generated pictures --------------------------------------------------------------------------

void FillHuePicture(TkpBitmap &picture, bool vertical, float saturation) {
  // The position is divided by the full size, so hue starts at 0 and stops short of 1: four rows
  // get 0, 0.25, 0.5 and 0.75.
  const int w = picture.Width(), h = picture.Height();
  uint32_t *bits = picture.Bits();
  if (!bits)
    return;
  if (vertical) {
    for (int y = 0; y < h; ++y) {
      const TkpColor c =
          plHSLtoRGB(static_cast<float>(y) / static_cast<float>(h), saturation, 0.5f);
      std::fill_n(bits + static_cast<size_t>(y) * static_cast<size_t>(w), w, c);
    }
  } else {
    // Only the top row is computed; the rows below are copies of it, which costs one colour
    // conversion per column instead of one per pixel.
    for (int x = 0; x < w; ++x)
      PutPixel(bits, w, x, 0,
               plHSLtoRGB(static_cast<float>(x) / static_cast<float>(w), saturation, 0.5f));
    for (int y = 1; y < h; ++y)
      std::copy_n(bits, w, bits + static_cast<size_t>(y) * static_cast<size_t>(w));
  }
  // The pixels were written straight through Bits, so the picture has to be told that they
  // changed.
  picture.SetNeedUpdate(true);
}

namespace {

// Where T falls on plHSLtoRGB's ramp for one channel, once per picture: 0 rising, 1 at Q,
// 2 falling, 3 at P. T is wrapped as the routine wraps it.
int RampPiece(double &t) {
  // The wrapped value is written back through the reference, because RampByte needs it later. For
  // hue 0.9 the red position 1.233 becomes 0.233 and lands on piece 1, green stays at 0.9 on piece
  // 3, and blue at 0.567 is on piece 2.
  if (t < 0)
    t += 1;
  if (t > 1)
    t -= 1;
  return t < 1.0 / 6 ? 0 : t < 0.5 ? 1 : t < 2.0 / 3 ? 2 : 3;
}

// Round's halves-to-even in the default rounding mode, without a library call per channel.
int NearestInt(double v) {
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(v));
#else
  return static_cast<int>(Round(v));
#endif
}

// The channel byte with the routine's own arithmetic for its piece, so the pixels are exactly
// plHSLtoRGB's.
template <int Piece> uint32_t RampByte(double p, double q, double t) {
  double v;
  // The piece is a template argument, so the choice is made at compile time and the pixel loop has
  // no branch for it.
  if constexpr (Piece == 0)
    v = p + (q - p) * 6 * t;
  else if constexpr (Piece == 1)
    v = q;
  else if constexpr (Piece == 2)
    v = p + (q - p) * (2.0 / 3 - t) * 6;
  else
    v = p;
  // Clamping comes before the unsigned cast, so a result just outside 0..255 cannot spill into the
  // neighbouring channels when the bytes are shifted together.
  return static_cast<uint32_t>(std::clamp(NearestInt(v * 255), 0, 255));
}

// Turns a run-time piece number into a type that carries it as a constant. Nested three deep, one
// level per channel, it selects one of 4 * 4 * 4 = 64 versions of the row filler, once per
// picture.
template <class F> void WithPiece(int piece, F &&f) {
  switch (piece) {
  case 0:
    f(std::integral_constant<int, 0>{});
    break;
  case 1:
    f(std::integral_constant<int, 1>{});
    break;
  case 2:
    f(std::integral_constant<int, 2>{});
    break;
  default:
    f(std::integral_constant<int, 3>{});
    break;
  }
}

// Fills the square with saturation growing to the right and lightness falling downwards. R, G and
// B are the ramp pieces of the channels; they hold for the whole picture because they depend on
// hue alone.
template <int R, int G, int B>
void FillSatLumRows(uint32_t *bits, int w, int h, float hue, const double (&t)[3]) {
  // Saturation depends only on the column, so it is worked out once and reused by all rows.
  std::vector<float> sats(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x)
    sats[static_cast<size_t>(x)] = static_cast<float>(x) / static_cast<float>(w);
  for (int y = 0; y < h; ++y) {
    // The top row has lightness 1 and the bottom row 1/h: with four rows the values are 1, 0.75,
    // 0.5 and 0.25.
    const float l = 1 - static_cast<float>(y) / static_cast<float>(h);
    uint32_t *row = bits + static_cast<size_t>(y) * static_cast<size_t>(w);
    row[0] = plHSLtoRGB(hue, 0, l); // no saturation: grey
    for (int x = 1; x < w; ++x) {
      const float s = sats[static_cast<size_t>(x)];
      // Q and P are the upper and lower ends of the channel ramp, equally far from the lightness.
      // For l = 0.75 and s = 0.5, q is 0.875 and p is 0.625.
      const double q = l < 0.5 ? l * (1.0 + s) : l + s - static_cast<double>(l) * s;
      const double p = 2.0 * l - q;
      row[x] = 0xFF000000u | RampByte<R>(p, q, t[0]) << 16 | RampByte<G>(p, q, t[1]) << 8 |
               RampByte<B>(p, q, t[2]);
    }
  }
}

} // namespace

// Fills the picture with all saturations and lightnesses of one hue, white at the top left. Hue is
// expected in 0..1, since RampPiece wraps by a single turn at most.
void FillSatLumPicture(TkpBitmap &picture, float hue) {
  const int w = picture.Width(), h = picture.Height();
  uint32_t *bits = picture.Bits();
  if (!bits)
    return;
  // The three channels follow the same ramp, a third of a turn apart. RampPiece must run before
  // FillSatLumRows because it also wraps these positions in place.
  double t[3] = {hue + 1.0 / 3, static_cast<double>(hue), hue - 1.0 / 3};
  const int r = RampPiece(t[0]), g = RampPiece(t[1]), b = RampPiece(t[2]);
  WithPiece(r, [&](auto rp) {
    WithPiece(g, [&](auto gp) {
      WithPiece(b, [&](auto bp) {
        FillSatLumRows<decltype(rp)::value, decltype(gp)::value, decltype(bp)::value>(bits, w, h,
                                                                                      hue, t);
      });
    });
  });
  picture.SetNeedUpdate(true);
}

// Cells are counted from the top left corner and cut off at the right and bottom edges. With cell
// 3, pixel (4, 0) is in cell 1 + 0, an odd sum, and gets the odd colour; pixel (4, 3) has sum 2
// and gets the even one.
void FillCheckerboard(TkpBitmap &picture, int cell, TkpColor odd, TkpColor even) {
  const int w = picture.Width(), h = picture.Height();
  uint32_t *bits = picture.Bits();
  if (!bits || cell <= 0)
    return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      PutPixel(bits, w, x, y, (x / cell + y / cell) % 2 ? odd : even);
  picture.SetNeedUpdate(true);
}

// Draws a white and grey checkerboard clipped to the rectangle. Cells are counted from origin, not
// from the rectangle's corner, so moving the rectangle does not shift the pattern.
void PaintCheckerboard(TkpCanvas &canvas, const TkpRect &rect, const TkpPoint &origin, float cell,
                       float opacity) {
  // Negated comparisons turn away NaN sides along with empty rectangles, and a cell of 0 would
  // otherwise be a divisor below.
  if (!(rect.Right > rect.Left) || !(rect.Bottom > rect.Top) || !(cell > 0))
    return;
  // The clip set next must not outlive this call; the matching RestoreCanvas at the end takes it
  // away again.
  const uint32_t state = canvas.SaveCanvas();
  canvas.IntersectClipRect(rect);
  canvas.Stroke()->SetStyle(plBrushNone);
  canvas.Fill()->SetStyle(plBrushSolid);
  canvas.Fill()->SetSolidColor(kWhite);
  // The whole area is painted white first, so only the grey half of the cells needs drawing one by
  // one.
  canvas.FillRect(rect, 0, 0, AllCorners, opacity);
  canvas.Fill()->SetSolidColor(kCheckerGrey);
  // Only the cells the surface shows: a huge control would otherwise ask for millions.
  const TkpRect visible = VisibleLocalRect(&canvas, rect);
  if (visible.Right > visible.Left && visible.Bottom > visible.Top) {
    // Rounding outwards includes cells that are only partly visible. With origin 0, cell 5 and a
    // visible span of 7 to 23, the indices run from 1 to 5; whatever sticks out is cut by the
    // clip.
    const double first_i = std::floor((visible.Left - origin.X) / cell);
    const double last_i = std::ceil((visible.Right - origin.X) / cell);
    const double first_j = std::floor((visible.Top - origin.Y) / cell);
    const double last_j = std::ceil((visible.Bottom - origin.Y) / cell);
    // Indices left of or above the origin are negative, and fmod keeps the sign of its argument,
    // so the sum is made positive before the odd test.
    for (double i = first_i; i <= last_i; ++i)
      for (double j = first_j; j <= last_j; ++j)
        if (std::fmod(std::fabs(i + j), 2.0) == 1.0) {
          const float x = origin.X + static_cast<float>(i) * cell;
          const float y = origin.Y + static_cast<float>(j) * cell;
          canvas.FillRect({x, y, x + cell, y + cell}, 0, 0, AllCorners, opacity);
        }
  }
  canvas.RestoreCanvas(state);
}

// --- bitmap track bars ---------------------------------------------------------------------------

TkpBitmapTrackBar::TkpBitmapTrackBar(TComponent *owner) : TkpTrackBar(owner) {
  SetResource("trackbarstyle");
}

TkpBitmapTrackBar::~TkpBitmapTrackBar() = default;

// Position of a pixel along the bar as a fraction from 0 to just below 1, measured downwards on a
// vertical bar and to the right otherwise.
float TkpBitmapTrackBar::Along(const TkpBitmap &picture, int x, int y) const {
  if (Orientation() == plVertical)
    return static_cast<float>(y) / static_cast<float>(picture.Height());
  return static_cast<float>(x) / static_cast<float>(picture.Width());
}

// Layout can change the size of the background part, so the picture is checked again after the
// base class has done its work.
void TkpBitmapTrackBar::Realign() {
  TkpTrackBar::Realign();
  UpdateBitmap();
}

// Looks up the part that shows the picture each time a style is applied. The base call may end in
// this object's destruction, hence the check before any member is touched.
void TkpBitmapTrackBar::ApplyStyle() {
  const TWeakRef<TkpBitmapTrackBar> self(this);
  TkpTrackBar::ApplyStyle();
  if (!self.Get())
    return;
  // A style without a "background" shape leaves the reference null, and UpdateBitmap then does
  // nothing.
  m_background = TWeakRef<TkpShape>(dynamic_cast<TkpShape *>(FindResource("background")));
  m_picture.reset(); // a new part shows nothing yet
  UpdateBitmap();
}

// The reference is cleared before the base class releases the style, so nothing can reach the part
// while it is going away.
void TkpBitmapTrackBar::FreeStyle() {
  m_background = TWeakRef<TkpShape>();
  TkpTrackBar::FreeStyle();
}

// Makes the picture in the size of the background part, has the subclass fill it through
// FillBitmap, and sets it as the part's fill. Calling it often is cheap, because an unchanged size
// returns early.
void TkpBitmapTrackBar::UpdateBitmap() {
  TkpShape *part = m_background.Get();
  if (!part)
    return;
  Guarded(
      [&] {
        const int w = PictureSide(part->Width()), h = PictureSide(part->Height());
        if (m_picture && m_picture->Width() == w && m_picture->Height() == h)
          return; // refilled only when the part's size changes
        TkpBitmap *picture = SizedPicture(m_picture, w, h);
        if (!picture)
          return;
        FillBitmap(*picture);
        part->Fill()->SetStyle(plBrushBitmap);
        part->Fill()->Bitmap()->SetBitmap(picture);
        Repaint();
      },
      this);
}

TkpHueTrackBar::TkpHueTrackBar(TComponent *owner) : TkpBitmapTrackBar(owner) {
  // Hue is a fraction of a full turn, so the bar runs from 0 to 1 and starts in the middle.
  SetRangeQuietly(0, 1, 0.5f);
}

void TkpHueTrackBar::FillBitmap(TkpBitmap &picture) {
  FillHuePicture(picture, Orientation() == plVertical, 0.9f);
}

TkpAlphaTrackBar::TkpAlphaTrackBar(TComponent *owner) : TkpBitmapTrackBar(owner) {
  SetRangeQuietly(0, 1, 1);
}

void TkpAlphaTrackBar::FillBitmap(TkpBitmap &picture) {
  // The checkerboard goes in first as pixels, and the gradient is then drawn over it. If no scene
  // can be started, the plain checkerboard remains.
  FillCheckerboard(picture, 3, 0xFFA0A0A0u, kWhite);
  TkpCanvas *canvas = picture.Canvas();
  if (!canvas || !canvas->BeginScene())
    return;
  TkpBrush *fill = canvas->Fill();
  fill->SetStyle(plBrushGradient);
  TkpGradient *gradient = fill->Gradient();
  gradient->SetStyle(plLinearGradient);
  // White with alpha 0, so the colour stays white along the bar and only its opacity changes: the
  // checks show fully at the left and disappear at the right.
  gradient->SetStartColor(0x00FFFFFFu);
  gradient->SetStopColor(kWhite);
  gradient->StartPosition()->SetPoint({0, 0});
  gradient->StopPosition()->SetPoint({1, 0}); // left to right whatever the orientation
  canvas->Stroke()->SetStyle(plBrushNone);
  canvas->FillRect(
      {0, 0, static_cast<float>(picture.Width()), static_cast<float>(picture.Height())}, 0, 0,
      AllCorners, 1);
  canvas->EndScene();
}

TkpBWTrackBar::TkpBWTrackBar(TComponent *owner) : TkpBitmapTrackBar(owner) {
  SetRangeQuietly(0, 1, 0.5f);
}

void TkpBWTrackBar::FillBitmap(TkpBitmap &picture) {
  uint32_t *bits = picture.Bits();
  if (!bits)
    return;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      // Equal red, green and blue give a grey. On a horizontal bar 100 wide, column 50 gives
      // 127.5, which rounds to 128, and the last column gives 252.
      const auto v = static_cast<uint32_t>(Round(Along(picture, x, y) * 255));
      PutPixel(bits, picture.Width(), x, y, plColor(v, v, v));
    }
  picture.SetNeedUpdate(true);
}

// The base constructors have already chosen "trackbarstyle"; the call here comes later and
// replaces it. The other two variants work the same way.
TkpHudHueTrackBar::TkpHudHueTrackBar(TComponent *owner) : TkpHueTrackBar(owner) {
  SetResource("hudtrackbarstyle");
}
TkpHudAlphaTrackBar::TkpHudAlphaTrackBar(TComponent *owner) : TkpAlphaTrackBar(owner) {
  SetResource("hudtrackbarstyle");
}
TkpHudBWTrackBar::TkpHudBWTrackBar(TComponent *owner) : TkpBWTrackBar(owner) {
  SetResource("hudtrackbarstyle");
}

TAMSEL_PUBLISH(TkpBitmapTrackBar, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource).Default(std::string("trackbarstyle"));
}
// These defaults repeat what the constructor sets. Change both together, or a new control would no
// longer hold its declared default.
TAMSEL_PUBLISH(TkpHueTrackBar, b) {
  b.Float("Max", &Self::Max, &Self::SetMax).Default(1.0f);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(0.5f);
}
TAMSEL_PUBLISH(TkpAlphaTrackBar, b) {
  b.Float("Max", &Self::Max, &Self::SetMax).Default(1.0f);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(1.0f);
}
TAMSEL_PUBLISH(TkpBWTrackBar, b) {
  b.Float("Max", &Self::Max, &Self::SetMax).Default(1.0f);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(0.5f);
}
TAMSEL_PUBLISH(TkpHudHueTrackBar, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource)
      .Default(std::string("hudtrackbarstyle"));
}
TAMSEL_PUBLISH(TkpHudAlphaTrackBar, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource)
      .Default(std::string("hudtrackbarstyle"));
}
TAMSEL_PUBLISH(TkpHudBWTrackBar, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource)
      .Default(std::string("hudtrackbarstyle"));
}

// --- swatch --------------------------------------------------------------------------------------

TkpColorBox::TkpColorBox(TComponent *owner) : TkpControl(owner) {}

// The colour is laid over a checkerboard with its own alpha, so a translucent colour lets the
// checks show and an opaque one hides them.
void TkpColorBox::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  Guarded(
      [&] {
        const float opacity = GetAbsoluteOpacity();
        const TkpRect r = GetLocalRect();
        PaintCheckerboard(*canvas, r, {0, 0}, 5, opacity);
        canvas->Stroke()->SetStyle(plBrushNone);
        canvas->Fill()->SetStyle(plBrushSolid);
        canvas->Fill()->SetSolidColor(m_color);
        canvas->FillRect(r, 0, 0, AllCorners, opacity);
      },
      this);
}

TAMSEL_PUBLISH(TkpColorBox, b) {}

// --- saturation/lightness square -----------------------------------------------------------------

TkpColorQuad::TkpColorQuad(TComponent *owner) : TkpControl(owner) { SetAutoCapture(true); }

TkpColorQuad::~TkpColorQuad() = default;

// Stores a value limited to 0..1 and tells whether the field changed. The second comparison
// catches values that only differ before limiting: with 1 stored, 1.5 is cut to 1 and reported as
// no change, so no event follows.
bool TkpColorQuad::StoreUnit(float &field, float value) {
  if (value == field)
    return false;
  const float kept = Unit(value);
  if (kept == field)
    return false;
  field = kept;
  return true;
}

// Hue, saturation and lightness give the lower three bytes, and the top byte is replaced by the
// square's own alpha: 0.5 becomes 127.5, rounded to 128, or 0x80.
TkpColor TkpColorQuad::QuadColor() const {
  const auto alpha = static_cast<uint32_t>(std::clamp<int64_t>(Round(m_alpha * 255.0), 0, 255));
  return (plHSLtoRGB(m_hue, m_sat, m_lum) & 0x00FFFFFFu) | (alpha << 24);
}

// Tells the linked swatch first, then OnChange, then repaints, so a handler finds the swatch
// already up to date. Either call may destroy the square; a false from FireHandler ends the method
// before a member is used again.
void TkpColorQuad::Changed(bool repaint) {
  Guarded(
      [&] {
        const TWeakRef<TkpColorQuad> self(this);
        if (TkpColorBox *box = ColorBox())
          box->SetColor(QuadColor());
        if (!self.Get() || !FireHandler(OnChange, TkpHandler::OnChange_))
          return;
        if (repaint)
          Repaint();
      },
      this);
}

void TkpColorQuad::SetHue(float value) {
  if (!StoreUnit(m_hue, value))
    return;
  // Paint only makes a picture when none is held, so without this reset the square would go on
  // showing the old hue.
  m_picture.reset(); // the square shows one hue
  Changed(true);
}

void TkpColorQuad::SetSat(float value) {
  if (StoreUnit(m_sat, value))
    Changed(true);
}

void TkpColorQuad::SetLum(float value) {
  if (StoreUnit(m_lum, value))
    Changed(true);
}

void TkpColorQuad::SetAlpha(float value) {
  if (StoreUnit(m_alpha, value))
    Changed(false); // the square does not show alpha
}

// A newly linked swatch takes the current colour at once instead of waiting for the next change.
// The one linked before keeps its last colour.
void TkpColorQuad::SetColorBox(TkpColorBox *value) {
  if (value == ColorBox())
    return;
  m_color_box = TWeakRef<TkpColorBox>(value);
  if (value)
    value->SetColor(QuadColor());
}

TkpRect TkpColorQuad::GetAbsoluteRect() {
  TkpRect r = TkpControl::GetAbsoluteRect();
  plInflateRect(r, 11, 11); // the marker reaches past the edges
  return r;
}

// The marker's radius of 5 reaches over the edge, so that margin counts as a hit and a marker in a
// corner can still be grabbed.
bool TkpColorQuad::PointInObject(float x, float y) {
  const TkpPoint p = LocalPoint(*this, x, y);
  return p.X > -5 && p.X < Width() + 5 && p.Y > -5 && p.Y < Height() + 5;
}

// Lightness grows upwards while y grows downwards, hence the subtraction: at height 100, y = 25
// gives 0.75. Positions outside are limited by the setters, so dragging past an edge stays at that
// edge. Each setter raises its own change, and the first may destroy the square.
void TkpColorQuad::PickAt(float x, float y) {
  const TWeakRef<TkpColorQuad> self(this);
  if (Height() != 0)
    SetLum(1 - y / Height());
  if (self.Get() && Width() != 0)
    SetSat(x / Width());
}

void TkpColorQuad::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpColorQuad> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  // A press only starts the pick; the values are set by the moves and by the release, so a plain
  // click takes effect in MouseUp.
  if (self.Get() && button == mbLeft)
    m_picking = true;
}

void TkpColorQuad::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpColorQuad> self(this);
  TkpControl::MouseMove(shift, x, y, dx, dy);
  // The left button must still be reported as down, so moves after a release that never arrived
  // here change nothing.
  if (self.Get() && m_picking && shift.Contains(ssLeft))
    PickAt(x, y);
}

void TkpColorQuad::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpColorQuad> self(this);
  if (m_picking) {
    // Cleared before PickAt, whose handlers may run other code or destroy the control.
    m_picking = false;
    PickAt(x, y);
    if (!self.Get())
      return;
  }
  TkpControl::MouseUp(button, shift, x, y);
}

void TkpColorQuad::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  Guarded(
      [&] {
        const float opacity = GetAbsoluteOpacity();
        // The picture is filled in a local owner and handed over only when finished. Should
        // filling throw, the member stays null and the next paint tries again instead of drawing a
        // half-made picture.
        if (!m_picture) {
          TOwned<TkpBitmap> made;
          if (TkpBitmap *picture =
                  SizedPicture(made, PictureSide(Width()), PictureSide(Height()))) {
            FillSatLumPicture(*picture, m_hue);
            m_picture = std::move(made);
          }
        }
        if (m_picture) {
          // Kept after a size change, drawn stretched until the hue changes.
          const TkpRect src{0, 0, static_cast<float>(m_picture->Width()),
                            static_cast<float>(m_picture->Height())};
          canvas->DrawBitmap(m_picture.get(), src, GetLocalRect(), opacity);
        }
        // The reverse of PickAt: saturation 0.25 on a width of 200 puts the marker at x = 50, and
        // lightness 0.75 on a height of 100 puts it at y = 25. Its dot leaves out the square's
        // alpha.
        PaintMarker(*canvas, {m_sat * Width(), (1 - m_lum) * Height()},
                    plHSLtoRGB(m_hue, m_sat, m_lum), opacity);
      },
      this);
}

TAMSEL_PUBLISH(TkpColorQuad, b) {
  b.Float("Hue", &Self::Hue, &Self::SetHue).Default(0.0f);
  b.Float("Sat", &Self::Sat, &Self::SetSat).Default(0.0f);
  b.Float("Lum", &Self::Lum, &Self::SetLum).Default(0.0f);
  b.Float("Alpha", &Self::Alpha, &Self::SetAlpha).Default(1.0f);
  b.Object("ColorBox", &Self::ColorBox, &Self::SetColorBox);
  b.Bool("AutoCapture", &Self::AutoCapture, &Self::SetAutoCapture).Default(true);
  b.Event("OnChange", &Self::OnChange);
}

// --- hue strip -----------------------------------------------------------------------------------

TkpColorPicker::TkpColorPicker(TComponent *owner) : TkpControl(owner) { SetAutoCapture(true); }

TkpColorPicker::~TkpColorPicker() = default;

// Limits and compares like the square's StoreUnit, then passes the hue on to the linked square
// before repainting. The square's handlers may destroy this strip, so it is checked in between.
void TkpColorPicker::SetHue(float value) {
  if (value == m_hue)
    return;
  const float kept = Unit(value);
  if (kept == m_hue)
    return;
  m_hue = kept;
  Guarded(
      [&] {
        const TWeakRef<TkpColorPicker> self(this);
        if (TkpColorQuad *quad = ColorQuad())
          quad->SetHue(m_hue);
        if (self.Get())
          Repaint();
      },
      this);
}

// Gives the pure colour of the hue, fully saturated at half lightness. It is not the colour last
// passed to SetColor, whose other parts are held by the linked square.
TkpColor TkpColorPicker::Color() const { return plHSLtoRGB(m_hue, 1.0f, 0.5f); }

// Splits a colour, keeps the hue here and hands all four parts to the linked square. Without a
// square, only the hue survives.
void TkpColorPicker::SetColor(TkpColor value) {
  Guarded(
      [&] {
        float h, s, l;
        plRGBtoHSL(value, h, s, l);
        const TWeakRef<TkpColorPicker> self(this);
        SetHue(h);
        TkpColorQuad *quad = self.Get() ? ColorQuad() : nullptr;
        if (!quad)
          return;
        const TWeakRef<TkpColorQuad> linked(quad);
        quad->SetAlpha(static_cast<float>(value >> 24) / 255.0f);
        // SetHue above already forwards a changed hue, but it returns early when the strip had
        // this hue before; the square may still hold a different one. Every setter can run
        // handlers, so the square is checked before each further call.
        if (linked.Get())
          quad->SetHue(h);
        if (linked.Get())
          quad->SetSat(s);
        if (linked.Get())
          quad->SetLum(l);
      },
      this);
}

// At hue 0 or 1 the marker's centre lies on the edge and half of it, 5 units, sticks out above or
// below.
TkpRect TkpColorPicker::GetAbsoluteRect() {
  TkpRect r = TkpControl::GetAbsoluteRect();
  r.Top -= 5;
  r.Bottom += 5;
  return r;
}

// The margin of 5 is only vertical, where the marker can overhang; the left and right edges
// themselves do not count as hits.
bool TkpColorPicker::PointInObject(float x, float y) {
  const TkpPoint p = LocalPoint(*this, x, y);
  return p.X > 0 && p.X < Width() && p.Y > -5 && p.Y < Height() + 5;
}

// Only the height matters: y = 30 on a strip 120 high gives hue 0.25. SetHue limits positions
// beyond the ends.
void TkpColorPicker::PickAt(float y) {
  if (Height() != 0)
    SetHue(y / Height());
}

void TkpColorPicker::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpColorPicker> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (self.Get() && button == mbLeft)
    m_picking = true;
}

void TkpColorPicker::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpColorPicker> self(this);
  TkpControl::MouseMove(shift, x, y, dx, dy);
  if (self.Get() && m_picking && shift.Contains(ssLeft))
    PickAt(y);
}

void TkpColorPicker::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpColorPicker> self(this);
  // As in the square, the flag is cleared first, the release sets the final value, and the base
  // class is only called if the strip still exists.
  if (m_picking) {
    m_picking = false;
    PickAt(y);
    if (!self.Get())
      return;
  }
  TkpControl::MouseUp(button, shift, x, y);
}

void TkpColorPicker::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  Guarded(
      [&] {
        const float opacity = GetAbsoluteOpacity();
        // The strip's colours do not depend on the chosen hue, so one picture is enough; after a
        // size change it is drawn stretched.
        if (!m_picture) {
          TOwned<TkpBitmap> made;
          if (TkpBitmap *picture =
                  SizedPicture(made, PictureSide(Width()), PictureSide(Height()))) {
            FillHuePicture(*picture, true, 0.9f);
            m_picture = std::move(made);
          }
        }
        if (m_picture)
          canvas->DrawBitmap(m_picture.get(),
                             {0, 0, static_cast<float>(m_picture->Width()),
                              static_cast<float>(m_picture->Height())},
                             GetLocalRect(), opacity);
        // The dot uses the same saturation of 0.9 as the strip, so it matches the colour beneath
        // it, unlike Color(), which uses 1.
        PaintMarker(*canvas, {Width() / 2, m_hue * Height()}, plHSLtoRGB(m_hue, 0.9f, 0.5f),
                    opacity);
      },
      this);
}

TAMSEL_PUBLISH(TkpColorPicker, b) {
  b.Float("Hue", &Self::Hue, &Self::SetHue).Default(0.0f);
  b.Object("ColorQuad", &Self::ColorQuad, &Self::SetColorQuad);
  b.Bool("AutoCapture", &Self::AutoCapture, &Self::SetAutoCapture).Default(true);
}

// --- gradient editor -----------------------------------------------------------------------------

TkpGradientEdit::TkpGradientEdit(TComponent *owner)
    : TkpControl(owner), m_gradient(MakeOwned<TkpGradient>()) {
  // Edits made directly on the gradient arrive in DoChanged too, so they reach OnChange and the
  // picker without going through this control's mouse code.
  m_gradient->OnChange = TNotifyEvent::Bind<&TkpGradientEdit::DoChanged>(this);
  SetAutoCapture(true);
  SetSizeWithoutChange(200, 20);
}

TkpGradientEdit::~TkpGradientEdit() = default;

// The current index can be -1 or left over from a longer list, so it is tested here before a point
// is read with it.
bool TkpGradientEdit::HasPoint(int index) const {
  return index >= 0 && index < m_gradient->Points()->Count();
}

// Null is ignored. The control keeps its own gradient object, with the handler bound in the
// constructor, and only takes over the contents.
void TkpGradientEdit::SetGradient(const TkpGradient *value) {
  if (value)
    m_gradient->Assign(value);
}

// The index is stored without a range check, so -1 can stand for no selection. OnSelectPoint runs
// before the picker gets the point's colour, and a handler that destroys the control ends the
// method.
void TkpGradientEdit::SetCurrentPoint(int value) {
  if (value == m_current_point)
    return;
  m_current_point = value;
  const TWeakRef<TkpGradientEdit> self(this);
  if (!FireHandler(OnSelectPoint, [] { return true; }))
    return;
  if (TkpColorPicker *picker = ColorPicker(); picker && HasPoint(m_current_point))
    picker->SetColor(m_gradient->Points()->Points(m_current_point)->IntColor());
}

void TkpGradientEdit::SetColorPicker(TkpColorPicker *value) {
  m_color_picker = TWeakRef<TkpColorPicker>(value);
  if (value && HasPoint(m_current_point))
    value->SetColor(m_gradient->Points()->Points(m_current_point)->IntColor());
}

void TkpGradientEdit::UpdateGradient() {
  if (TkpColorPicker *picker = ColorPicker(); picker && HasPoint(m_current_point))
    picker->SetColor(m_gradient->Points()->Points(m_current_point)->IntColor());
}

// Listeners hear of the change first; the picker is refreshed only if the control is still there
// afterwards.
void TkpGradientEdit::DoChanged(TObject *) {
  if (FireHandler(OnChange, TkpHandler::OnChange_))
    UpdateGradient();
}

// A point's handle is a square of side 10 along the bottom edge. The bar is inset by 10 on both
// sides: at width 220, offset 0.5 is centred on 10 + 0.5 * 200 = 110, so the handle spans 105 to
// 115. An index without a point gives an empty rectangle.
TkpRect TkpGradientEdit::GetPointRect(int index) const {
  if (!HasPoint(index))
    return {};
  const float x = 10 + m_gradient->Points()->Points(index)->Offset() * (Width() - 20);
  return {x - 5, Height() - 10, x + 5, Height()};
}

// The reverse of GetPointRect: x = 110 at width 220 gives 0.5. The width must be above 20, which
// the callers check, because at exactly 20 this divides by zero.
float TkpGradientEdit::OffsetAt(float x) const { return Unit((x - 10) / (Width() - 20)); }

// A press on a handle selects that point and starts a drag. A press on the bar inserts a new point
// there and selects it, but starts no drag.
void TkpGradientEdit::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpGradientEdit> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (!self.Get())
    return;
  m_dragging = false;
  if (button != mbLeft)
    return;
  TkpGradientPoints *points = m_gradient->Points();
  // Where handles overlap, the point with the lowest index is taken.
  for (int i = 0; i < points->Count(); ++i) {
    const TkpRect r = GetPointRect(i);
    if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) {
      SetCurrentPoint(i);
      if (!self.Get() || !FireHandler(OnSelectPoint, [] { return true; }))
        return;
      m_dragging = true;
      Repaint();
      return;
    }
  }
  // A bar of 20 or less has no length to place a point on.
  if (!(y > 0 && y < Height() - 10) || !(Width() > 20))
    return;
  const float t = OffsetAt(x);
  // Looks for the first point to the right of the press. The search starts at 1, so nothing goes
  // in front of the first point, and a press at or beyond the last point adds nothing. With
  // offsets 0, 0.4 and 1, a press at 0.6 inserts at index 2.
  int before = -1;
  for (int i = 1; i < points->Count(); ++i)
    if (points->Points(i)->Offset() > t) {
      before = i;
      break;
    }
  if (before < 0)
    return;
  // Read before the insertion, so the new point takes the colour the gradient already shows there
  // and does not influence it.
  const TkpColor color = m_gradient->InterpolateColor(t);
  auto *point = static_cast<TkpGradientPoint *>(points->Insert(before));
  point->SetIntColor(color);
  point->SetOffset(t);
  SetCurrentPoint(before);
  if (!self.Get())
    return;
  Repaint();
  // Also refreshes the picker when the new index equals the old current one, a case in which
  // SetCurrentPoint returns at once.
  DoChanged(this);
}

void TkpGradientEdit::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpGradientEdit> self(this);
  TkpControl::MouseMove(shift, x, y, dx, dy);
  if (!self.Get() || !m_dragging || !shift.Contains(ssLeft) || !HasPoint(m_current_point))
    return;
  TkpGradientPoints *points = m_gradient->Points();
  const int count = points->Count();
  // Dragged more than 10 above or below the control, an inner point is hidden, and Paint leaves it
  // out. The first and last points stay visible.
  m_hide_point = (y < -10 || y > Height() + 10) && count >= 2 && m_current_point > 0 &&
                 m_current_point < count - 1;
  if (Width() > 20) {
    TkpGradientPoint *point = points->Points(m_current_point);
    point->SetOffset(OffsetAt(x));
    // Reaching the next point's offset passes it, so a point dragged to the end goes last.
    if (TkpGradientPoint *next = points->Points(m_current_point + 1);
        next && point->Offset() >= next->Offset()) {
      // Keeps the list sorted by offset while dragging, moving at most one place up per move
      // event. The index is then read back from the point, so the selection follows it.
      point->SetIndex(m_current_point + 1);
      // Assigned directly and not through SetCurrentPoint: the same point is still selected, only
      // its place has changed, so OnSelectPoint does not fire.
      m_current_point = point->Index();
    }
    if (TkpGradientPoint *previous = points->Points(m_current_point - 1);
        previous && point->Offset() < previous->Offset()) {
      // Here an equal offset does not swap, unlike the test above; otherwise two points at the
      // same offset would trade places back and forth.
      point->SetIndex(m_current_point - 1);
      m_current_point = point->Index();
    }
  }
  Repaint();
  DoChanged(this);
}

void TkpGradientEdit::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpGradientEdit> self(this);
  TkpControl::MouseUp(button, shift, x, y);
  if (!self.Get())
    return;
  m_hide_point = false;
  // Remembered before the flag is cleared, because the drag has to be over whatever happens below.
  const bool dragging = m_dragging;
  m_dragging = false;
  // Only a drag released more than 10 below the control deletes its point, and only with at least
  // two points present, so one always remains.
  if (!dragging || !(y > Height() + 10) || m_gradient->Points()->Count() < 2 ||
      !HasPoint(m_current_point)) {
    Repaint();
    return;
  }
  // The selection moves to the point before: deleting point 2 selects point 1.
  const int deleted = m_current_point;
  m_gradient->Points()->Delete(deleted);
  // The first point deleted: nothing is selected for a moment, then the new first point.
  SetCurrentPoint(deleted - 1);
  if (self.Get() && m_current_point < 0)
    SetCurrentPoint(0);
  if (!self.Get())
    return;
  Repaint();
  DoChanged(this);
}

void TkpGradientEdit::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  Guarded(
      [&] {
        const float opacity = GetAbsoluteOpacity();
        // Inset like the handles, so offsets 0 and 1 lie exactly at the ends of the bar.
        const TkpRect bar{10, 0, Width() - 10, Height() - 10};
        // Below 10 high the bar has no rows: no picture is asked for.
        if (TkpBitmap *picture =
                SizedPicture(m_picture, PictureSide(Width()), PictureSide(Height() - 10))) {
          // The picture is refilled on every paint, so a changed gradient needs no more than a
          // Repaint. It is as wide as the whole control and gets squeezed into the bar, which is
          // 20 narrower.
          uint32_t *bits = picture->Bits();
          const int w = picture->Width();
          for (int c = 0; c < w; ++c) {
            // The bitmap holds premultiplied colours, while the gradient gives straight ones that
            // may be translucent. One colour is worked out per column and repeated downwards.
            const TkpColor color = plPremultyAlpha(
                m_gradient->InterpolateColor(static_cast<float>(c) / static_cast<float>(w)));
            for (int r = 0; r < picture->Height(); ++r)
              bits[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)] =
                  color;
          }
          picture->SetNeedUpdate(true);
          PaintCheckerboard(*canvas, bar, {0, 0}, 10, opacity);
          canvas->DrawBitmap(picture,
                             {0, 0, static_cast<float>(w), static_cast<float>(picture->Height())},
                             bar, opacity);
        }
        canvas->Stroke()->SetStyle(plBrushSolid);
        canvas->SetStrokeThickness(0);
        canvas->Fill()->SetStyle(plBrushSolid);
        TkpGradientPoints *points = m_gradient->Points();
        for (int i = 0; i < points->Count(); ++i) {
          if (i == m_current_point && m_hide_point)
            continue;
          TkpRect r = GetPointRect(i);
          // Shrunk by 1 to leave room for the white ring that marks the current point at the full
          // handle size.
          plInflateRect(r, -1, -1);
          canvas->Fill()->SetSolidColor(points->Points(i)->IntColor());
          canvas->FillEllipse(r, opacity);
          canvas->Stroke()->SetSolidColor(kMarkerOutline);
          canvas->DrawEllipse(r, opacity);
          if (i == m_current_point) {
            canvas->Stroke()->SetSolidColor(kWhite);
            canvas->DrawEllipse(GetPointRect(i), opacity);
          }
        }
      },
      this);
}

TAMSEL_PUBLISH(TkpGradientEdit, b) {
  b.Object("ColorPicker", &Self::ColorPicker, &Self::SetColorPicker);
  b.Bool("AutoCapture", &Self::AutoCapture, &Self::SetAutoCapture).Default(true);
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnSelectPoint", &Self::OnSelectPoint);
}

// --- colour panel --------------------------------------------------------------------------------

namespace {
// Creates a built-in part of a control. It has no owner component and lives as a child of the
// control; being marked as not stored, it is left out when the control is written, since the
// constructor makes it anew.
template <class T> T *MadePart(TkpControl *owner, TkpAlign align) {
  auto *part = new T(nullptr);
  part->SetStored(false);
  part->SetLocked(true);
  part->SetAlign(align);
  owner->AddObject(part);
  return part;
}
} // namespace

TkpColorPanel::TkpColorPanel(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(150, 150);
  auto *alpha = MadePart<TkpAlphaTrackBar>(this, vaBottom);
  alpha->SetHeight(15);
  alpha->Padding()->SetRect({0, 0, 15, 0});
  alpha->SetDisableFocusEffect(true);
  // The bars report to this panel, which passes their values to the square; the square's own
  // change then comes back through QuadChange.
  alpha->OnChange = TNotifyEvent::Bind<&TkpColorPanel::AlphaChange>(this);
  m_alpha_track = TWeakRef<TkpAlphaTrackBar>(alpha);
  auto *hue = MadePart<TkpHueTrackBar>(this, vaRight);
  hue->SetWidth(15);
  hue->SetOrientation(plVertical);
  hue->SetDisableFocusEffect(true);
  hue->OnChange = TNotifyEvent::Bind<&TkpColorPanel::HueChange>(this);
  m_hue_track = TWeakRef<TkpHueTrackBar>(hue);
  auto *quad = MadePart<TkpColorQuad>(this, vaClient);
  quad->Padding()->SetRect({5, 5, 3, 3});
  quad->OnChange = TNotifyEvent::Bind<&TkpColorPanel::QuadChange>(this);
  m_quad = TWeakRef<TkpColorQuad>(quad);
  // Comes last because it works through the three parts and their handlers, which must be in place
  // by now.
  SetColor("#FFFFFFFF");
}

// The square holds the panel's colour, so the bar's value only goes there. If it differs from what
// is stored, the square raises its change and QuadChange informs the swatch and the listeners.
void TkpColorPanel::AlphaChange(TObject *) {
  if (TkpColorQuad *quad = ColorQuad(); quad && AlphaTrack())
    quad->SetAlpha(AlphaTrack()->Value());
}

void TkpColorPanel::HueChange(TObject *) {
  if (TkpColorQuad *quad = ColorQuad(); quad && HueTrack())
    quad->SetHue(HueTrack()->Value());
}

// The single way out for changes, whether they began in the square or in a bar. The swatch is
// updated before OnChange, and its update may already have destroyed the panel.
void TkpColorPanel::QuadChange(TObject *) {
  const TWeakRef<TkpColorPanel> self(this);
  if (TkpColorBox *box = ColorBox())
    box->SetColor(plStrToColor(Color()));
  if (self.Get())
    FireHandler(OnChange, TkpHandler::OnChange_);
}

std::string TkpColorPanel::Color() const {
  const TkpColorQuad *quad = ColorQuad();
  // Without a square there is nothing to read, and the text is that of colour 0.
  return plColorToStr(quad ? quad->QuadColor() : 0);
}

void TkpColorPanel::SetColor(const std::string &value) {
  const TWeakRef<TkpColorPanel> self(this);
  const TNotifyEvent saved = OnChange;
  // Each part set below would otherwise raise OnChange by itself, with colours that are only half
  // updated. The handler is put aside, and QuadChange at the end announces the finished colour
  // once.
  OnChange = TNotifyEvent();
  Guarded(
      [&] {
        const TkpColor color = plStrToColor(value);
        float h, s, l;
        plRGBtoHSL(color, h, s, l);
        if (TkpColorQuad *quad = ColorQuad()) {
          quad->SetLum(l);
          // Asked for again because SetLum may have run handlers that removed the square.
          if (TkpColorQuad *still = ColorQuad())
            still->SetSat(s);
        }
        // Hue and alpha go to the bars and not to the square; the bars' change handlers pass them
        // on, so bar and square end with the same value.
        if (TkpHueTrackBar *hue = self.Get() ? HueTrack() : nullptr)
          hue->SetValue(h);
        if (TkpAlphaTrackBar *alpha = self.Get() ? AlphaTrack() : nullptr)
          alpha->SetValue(static_cast<float>(color >> 24) / 255.0f);
      },
      this);
  if (!self.Get())
    return;
  OnChange = saved;
  // Nothing is announced while the panel is being loaded; Loaded sets the colour once more at the
  // end and then does it.
  if (!HasState(csLoading))
    QuadChange(this);
}

void TkpColorPanel::SetColorBox(TkpColorBox *value) {
  if (value == ColorBox())
    return;
  m_color_box = TWeakRef<TkpColorBox>(value);
  if (value)
    value->SetColor(plStrToColor(Color()));
}

// Only shows or hides the bar. The alpha in the square is kept, so a translucent colour stays
// translucent.
void TkpColorPanel::SetUseAlpha(bool value) {
  if (!StoreChanged(m_use_alpha, value))
    return;
  if (TkpAlphaTrackBar *alpha = AlphaTrack())
    alpha->SetVisible(value);
}

// Leaves the three built-in parts out of the reported children, because the constructor creates
// them; other children are passed on.
void TkpColorPanel::GetChildren(const TGetChildProc &proc, TComponent *root) {
  const TkpObject *quad = ColorQuad(), *hue = HueTrack(), *alpha = AlphaTrack();
  TkpControl::GetChildren(
      [&](TComponent *child) {
        if (child != quad && child != hue && child != alpha)
          proc(child);
      },
      root);
}

void TkpColorPanel::Loaded() {
  TkpControl::Loaded();
  SetColor(Color()); // the bars and the box agree with the streamed square
}

TAMSEL_PUBLISH(TkpColorPanel, b) {
  b.String("Color", &Self::Color, &Self::SetColor).Default(std::string("#FFFFFFFF"));
  b.Object("ColorBox", &Self::ColorBox, &Self::SetColorBox);
  b.Bool("UseAlpha", &Self::UseAlpha, &Self::SetUseAlpha).Default(true);
  b.Event("OnChange", &Self::OnChange);
}

// --- colour combo --------------------------------------------------------------------------------

TkpComboColorBox::TkpComboColorBox(TComponent *owner) : TkpControl(owner) {
  SetResource("comboboxstyle");
  SetSizeWithoutChange(60, 22);
  SetCanFocused(true);
  SetAutoCapture(true);
  auto *popup = new TkpPopup(nullptr); // freed as the box's child, never written
  popup->SetResource("combopopupstyle");
  popup->SetPlacementTarget(this);
  popup->SetStaysOpen(false);
  popup->SetStored(false);
  popup->SetLocked(true);
  popup->SetDesignHide(true);
  popup->SetSizeWithoutChange(240, 160);
  popup->Margins()->SetRect({5, 5, 5, 5});
  TkpControl::AddObject(popup);
  m_popup = TWeakRef<TkpPopup>(popup);

  auto *box = new TkpColorBox(nullptr);
  box->SetStored(false);
  box->SetWidth(50);
  box->SetAlign(vaRight);
  box->Padding()->SetRect({15, 70, 15, 30});
  popup->AddObject(box);

  auto *text = new TkpTextBox(nullptr);
  text->SetStored(false);
  text->SetLocked(true);
  // Lets in only what a colour such as #FF00FF80 is made of: the hash sign and hexadecimal digits.
  text->SetFilterChar(u"#0123456789abcdefABCDEF");
  text->SetBounds(160, 20, 70, 22);
  text->SetAlign(vaTopRight);
  text->SetDisableFocusEffect(true);
  text->OnChange = TNotifyEvent::Bind<&TkpComboColorBox::DoTextChange>(this);
  popup->AddObject(text);
  m_text_box = TWeakRef<TkpTextBox>(text);

  auto *panel = new TkpColorPanel(nullptr);
  panel->SetStored(false);
  panel->SetDisableFocusEffect(true);
  panel->SetAlign(vaClient);
  panel->OnChange = TNotifyEvent::Bind<&TkpComboColorBox::DoColorChange>(this);
  // The swatch is linked to the panel, which gives it the current colour right away and keeps it
  // up to date from then on.
  panel->SetColorBox(box);
  popup->AddObject(panel);
  m_panel = TWeakRef<TkpColorPanel>(panel);
  // The panel set its colour in its own constructor, before the handler above was bound, so the
  // text has to be filled in by hand this once.
  text->SetText(Utf8ToWide(panel->Color()));
}

// The panel holds the colour; this control keeps no copy. Without a panel the result is the text
// of colour 0.
std::string TkpComboColorBox::Color() const {
  return ColorPanel() ? ColorPanel()->Color() : plColorToStr(0);
}

void TkpComboColorBox::SetColor(const std::string &value) {
  if (TkpColorPanel *panel = ColorPanel())
    panel->SetColor(value);
}

bool TkpComboColorBox::UseAlpha() const { return ColorPanel() ? ColorPanel()->UseAlpha() : true; }

void TkpComboColorBox::SetUseAlpha(bool value) {
  if (TkpColorPanel *panel = ColorPanel())
    panel->SetUseAlpha(value);
}

// Works as a toggle: with the popup open, the same call closes it.
void TkpComboColorBox::DropDown() {
  TkpPopup *popup = Popup();
  if (!popup)
    return;
  if (popup->IsOpen()) {
    popup->ClosePopup();
    return;
  }
  popup->SetPlacement(plPlacementBottom);
  if (TkpColorPanel *panel = ColorPanel())
    panel->ApplyResource();
  popup->Popup();
}

// Follows a colour change in the panel: the text comes first, then the swatch is repainted, then
// OnChange fires. Setting the text may run handlers, so the box is checked before it goes on.
void TkpComboColorBox::DoColorChange(TObject *) {
  const TWeakRef<TkpComboColorBox> self(this);
  if (TkpTextBox *text = ColorText())
    text->SetText(Utf8ToWide(Color()));
  if (!self.Get())
    return;
  Repaint();
  FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpComboColorBox::DoTextChange(TObject *) {
  TkpTextBox *text = ColorText();
  if (!text)
    return;
  // Remembered before the typed text is tried, so that a failure can put the earlier colour back.
  const std::string kept = Color();
  if (!Guarded([&] { SetColor(WideToUtf8(text->Text())); }, this))
    SetColor(kept);
}

Variant TkpComboColorBox::GetData() const { return Variant(Color()); }

// Takes three kinds of value: an event becomes the OnChange handler, text is read as a colour, and
// a number as a packed colour of which the low 32 bits count, so -1 gives opaque white. Anything
// else is ignored.
void TkpComboColorBox::SetData(const Variant &value) {
  if (VarIsEvent(value))
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else if (value.IsText())
    SetColor(value.ToString());
  else if (int64_t number; value.TryToInt64(number))
    SetColor(plColorToStr(static_cast<TkpColor>(number)));
}

void TkpComboColorBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpComboColorBox> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (self.Get() && button == mbLeft)
    DropDown();
}

void TkpComboColorBox::ApplyStyle() {
  const TWeakRef<TkpComboColorBox> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  // The style's content part does the drawing, so the paint handler is bound again each time a
  // style is applied. A style without such a part simply shows no swatch.
  if (auto *content = dynamic_cast<TkpContent *>(FindResource("Content")))
    content->OnPaint = TOnPaintEvent::Bind<&TkpComboColorBox::PaintSwatch>(this);
}

void TkpComboColorBox::PaintSwatch(TObject *, TkpCanvas *canvas, const TkpRect &rect) {
  if (!canvas)
    return;
  Guarded(
      [&] {
        const float opacity = GetAbsoluteOpacity();
        TkpRect r = rect;
        // Leaves 2.5 units free on every side between the swatch and the edge of the content.
        plInflateRect(r, -2.5f, -2.5f);
        PaintCheckerboard(*canvas, r, {0, 0}, 5, opacity); // cells from the content's origin
        canvas->Fill()->SetStyle(plBrushSolid);
        canvas->Fill()->SetSolidColor(plStrToColor(Color()));
        canvas->FillRect(r, 0, 0, AllCorners, opacity);
        canvas->Stroke()->SetStyle(plBrushSolid);
        canvas->Stroke()->SetSolidColor(plStrToColor("#FF000000"));
        canvas->SetStrokeThickness(1);
        canvas->DrawRect(r, 0, 0, AllCorners, opacity);
      },
      this);
}

// The popup is built by the constructor, so it is not reported as a child; the swatch, text box
// and panel sit inside it and drop out with it.
void TkpComboColorBox::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpPopup *popup = Popup();
  TkpControl::GetChildren(
      [&proc, popup](TComponent *child) {
        if (child != popup)
          proc(child);
      },
      root);
}

TkpHudComboColorBox::TkpHudComboColorBox(TComponent *owner) : TkpComboColorBox(owner) {
  SetResource("hudcomboboxstyle");
  // The base constructor has already built the popup with the ordinary style, so only its resource
  // name needs replacing.
  if (TkpPopup *popup = Popup())
    popup->SetResource("hudcombopopupstyle");
}

TAMSEL_PUBLISH(TkpComboColorBox, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource).Default(std::string("comboboxstyle"));
  // White is also what the panel's constructor sets, so the default matches a newly created box.
  b.String("Color", &Self::Color, &Self::SetColor).Default(std::string("#FFFFFFFF"));
  b.Bool("UseAlpha", &Self::UseAlpha, &Self::SetUseAlpha).Default(true);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Bool("AutoCapture", &Self::AutoCapture, &Self::SetAutoCapture).Default(true);
  b.Event("OnChange", &Self::OnChange);
}
TAMSEL_PUBLISH(TkpHudComboColorBox, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource)
      .Default(std::string("hudcomboboxstyle"));
}
