// TkpCustomScene: the draw pass over the dirty rectangles, and its two ways of presenting: copied
// onto the form's picture in the form's paint pass, or shown on the layered parent form with the
// scene's child controls painted into the buffer over it.

#include "vector/core/kp_custom_scene.h"

#include "rtl/failure.h"
#include "rtl/numbers.h"

#include "forms/canvas.h"
#include "forms/form.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_pen.h"

#include <algorithm>

namespace {

// The list must not be empty, which Draw checks before calling. Starting from the first rectangle,
// not from an empty one, keeps the point 0, 0 out of the result.
TkpRect UnionOf(const std::vector<TkpRect> &rects) {
  TkpRect all = rects.front();
  for (const TkpRect &r : rects)
    all = plUnionRect(all, r);
  return all;
}

// A pixel a child control painted over the scene, shown at the scene's alpha there: its own
// colour (unpremultiplied) premultiplied by Alpha. A pixel left as it was comes back unchanged.
uint32_t WithKeptAlpha(uint32_t pixel, uint32_t alpha) {
  const uint32_t painted = pixel >> 24;
  if (painted == alpha)
    return pixel;
  // Without this test a painted alpha of 0 would divide by zero below; a scene alpha of 0 leaves
  // nothing to show.
  if (painted == 0 || alpha == 0)
    return 0;
  uint32_t out = alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (pixel >> shift) & 0xFF;
    // For an opaque child pixel with channel 200 over scene alpha 128 this gives (200 * 128 + 127)
    // / 255 = 100. Adding half the divisor rounds to nearest, and the cap at alpha keeps the
    // channel valid as a premultiplied value.
    out |= std::min(alpha, (c * alpha + painted / 2) / painted) << shift;
  }
  return out;
}

} // namespace

void TkpCustomScene::Paint() {
  // The form's paint pass: what it asks to paint becomes the dirty list, drawn into the buffer
  // and copied onto the form's picture.
  TCanvas *canvas = Super::Canvas();
  // A layered scene does not go through the form's picture; Draw presents it with UpdateLayer
  // instead.
  if (!canvas || IsLayered())
    return;
  m_state.updates.clear();
  const TPoint origin = canvas->Origin();
  const TRect client = ClientRect();
  for (const TRect &clip : canvas->SurfaceClip()) {
    // The clip is in surface coordinates, so the canvas origin is taken off first: with an origin
    // at 50, a clip starting at 60 becomes 10 in the scene.
    const TRect r = IntersectRect(OffsetRect(clip, -origin.X, -origin.Y), client);
    if (!IsRectEmpty(r))
      m_state.updates.push_back({static_cast<float>(r.Left), static_cast<float>(r.Top),
                                 static_cast<float>(r.Right), static_cast<float>(r.Bottom)});
  }
  // Set only for the length of this Draw. CopyToPaintCanvas takes a null here as the sign that
  // there is no paint pass to copy into.
  m_paint_canvas = canvas;
  Draw();
  m_paint_canvas = nullptr;
}

void TkpCustomScene::PrepareBackground(const TRect &presented) {
  TkpCanvas &canvas = *m_canvas;
  const bool on_form = ParentForm() != nullptr;
  const TkpBrushStyle style = m_fill->Style();
  auto fill = [&] {
    canvas.Fill()->Assign(m_fill.get());
    // The rectangle reaches one unit past the scene on each side, so its own edges fall outside
    // the picture.
    canvas.FillRect({-1, -1, static_cast<float>(Width() + 1), static_cast<float>(Height() + 1)}, 0,
                    0, AllCorners, 1, plCornerRound);
  };
  if (ParentBackground()) {
    // The buffer is emptied to full transparency because CopyToPaintCanvas blends it over what the
    // parent has already painted.
    canvas.Fill()->SetStyle(plBrushNone);
    for (const TkpRect &r : m_state.updates)
      canvas.ClearRect(r, 0);
  } else if (!m_transparency || on_form) {
    // A solid colour with alpha 0 is treated like no fill. Painting with it would leave the last
    // pass's pixels in the buffer, while ClearRect overwrites them.
    if (style == plBrushNone || (style == plBrushSolid && (m_fill->SolidColor() >> 24) == 0)) {
      const uint32_t color = m_transparency ? 0 : (m_fill->SolidColor() & 0x00FFFFFFu);
      for (const TkpRect &r : m_state.updates)
        canvas.ClearRect(r, color);
    } else {
      fill();
    }
  } else if (style != plBrushNone) {
    fill();
  } else if (uint32_t *bits = canvas.BufferBits()) {
    // A transparent scene on a control: what lies behind it is painted into the buffer.
    PaintParentBackground({bits, canvas.Width(), canvas.Height(), canvas.Width()}, presented);
  }
}

void TkpCustomScene::PaintParentBackground(plat::gfx::MutablePixels dest, const TRect &area,
                                           TPoint origin) {
  const TRect part = IntersectRect(area, {0, 0, dest.width, dest.height});
  if (!Parent() || IsRectEmpty(part))
    return;
  // The target is a window into dest: it starts at the first pixel of part and keeps the stride of
  // dest, so painting needs no copy. The area passed on is moved by -origin: a part starting at 10
  // with an origin at 4 asks for the parent's picture from 6.
  TCanvas target(plat::gfx::MutablePixels{dest.row(part.Top) + part.Left, part.Right - part.Left,
                                          part.Bottom - part.Top, dest.stride});
  TControl::PaintParentBackground(target, OffsetRect(part, -origin.X, -origin.Y));
}

void TkpCustomScene::Draw() {
  // A call made while a pass is running returns here, so the buffer and the dirty list are not
  // worked on twice at once.
  if (HasState(csLoading) || (FrameLink() && !m_state.design_time) || m_state.drawing ||
      m_state.updates.empty())
    return;
  m_state.drawing = true;
  ++m_draw_count;
  const TWeakRef<TkpCustomScene> self(this);
  TRect presented;
  Guarded(
      [&] {
        // Past 20 rectangles the list becomes their one bounding rectangle: fewer clips to test,
        // at the price of repainting the gaps between them.
        if (m_state.updates.size() > 20)
          m_state.updates.assign(1, UnionOf(m_state.updates));
        const TkpRect all = UnionOf(m_state.updates);
        presented = plWholeRect(all);
        TkpCanvas *canvas = m_canvas;
        // Presenting, further down, does not depend on this test: when BeginScene declines, the
        // buffer is shown with what it already holds.
        if (canvas && canvas->BeginScene()) {
          canvas->ResetClipRect();
          canvas->SetMatrix(TkpMatrix{});
          canvas->SetClipRects(m_state.updates);
          PrepareBackground(presented);
          canvas->SetStrokeThickness(1);
          canvas->SetStrokeCap(plCapFlat);
          canvas->SetStrokeJoin(plJoinMiter);
          canvas->SetStrokeDash(plDashSolid);
          canvas->Stroke()->SetStyle(plBrushSolid);
          canvas->Fill()->SetStyle(plBrushSolid);
          // Painting the roots can run handlers that destroy the scene, so each later stage tests
          // self again.
          PaintSceneRoots(*this, m_state.roots, *canvas);
          if (self && m_show_update_rects) {
            // The roots may have left their own clip and matrix behind; the outlines are in scene
            // coordinates and need both reset.
            canvas->ResetClipRect();
            canvas->SetMatrix(TkpMatrix{});
            canvas->Stroke()->SetStyle(plBrushSolid);
            canvas->Stroke()->SetSolidColor(0x9000FF00u);
            canvas->SetStrokeThickness(1);
            for (const TkpRect &r : m_state.updates)
              canvas->DrawRect(r, 0, 0, AllCorners, 0.5f, plCornerRound);
          }
          if (self) {
            canvas->ResetClipRect();
            canvas->EndScene();
          }
        }
        if (self) {
          if (IsLayered()) {
            PaintChildControls(presented);
            if (self)
              UpdateLayer(presented);
          } else {
            CopyToPaintCanvas();
          }
        }
      },
      this);
  if (!self)
    return;
  // What gathered in pending becomes the dirty list for the next Draw, and no new pass starts
  // here. This stands outside the guarded body, so a failure in painting does not leave the
  // drawing mark set and block later passes.
  m_state.updates.swap(m_state.pending);
  m_state.pending.clear();
  m_state.drawing = false;
}

void TkpCustomScene::CopyToPaintCanvas() {
  TCanvas *canvas = m_paint_canvas;
  if (!canvas || !m_canvas || !m_canvas->BufferBits())
    return;
  const plat::PixelsView pixels{m_canvas->BufferBits(), m_canvas->Width(), m_canvas->Height(),
                                m_canvas->Width()};
  const bool blend = ParentBackground();
  for (const TkpRect &r : m_state.updates) {
    const TRect rect = plWholeRect(r);
    if (!blend) {
      canvas->CopyPixels(pixels, rect, {rect.Left, rect.Top});
      continue;
    }
    // The parent's painting lies under the scene already: the buffer goes over it.
    const plat::gfx::MutablePixels target = canvas->Target();
    const TPoint origin = canvas->Origin();
    for (const TRect &clip : canvas->SurfaceClip()) {
      // All three rectangles are in surface coordinates. The last one is the buffer's own extent,
      // which keeps the reads from src inside it.
      const TRect part =
          IntersectRect(IntersectRect(clip, OffsetRect(rect, origin.X, origin.Y)),
                        {origin.X, origin.Y, origin.X + pixels.width, origin.Y + pixels.height});
      for (int y = part.Top; y < part.Bottom; ++y) {
        uint32_t *dst = target.row(y);
        const uint32_t *src = pixels.data + static_cast<size_t>(y - origin.Y) * pixels.stride;
        for (int x = part.Left; x < part.Right; ++x) {
          const uint32_t s = src[x - origin.X], d = dst[x];
          // The source is premultiplied, so it is added whole and only the target is weakened.
          // Source alpha 128 and channel 64 over a target channel of 200 give 64 + 200 * 127 / 255
          // = 163. The cap at 255 keeps a sum from running into the next channel.
          const uint32_t keep = 255 - (s >> 24);
          uint32_t out = 0;
          for (int shift = 0; shift < 32; shift += 8)
            out |=
                std::min<uint32_t>(255, ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF) * keep / 255)
                << shift;
          dst[x] = out;
        }
      }
    }
  }
}

// Works in three rounds: save the scene's alpha under the children, let them paint, then put the
// alpha back. It must run before UpdateLayer, which shows the buffer as it stands.
void TkpCustomScene::PaintChildControls(const TRect &area) {
  uint32_t *bits = m_canvas ? m_canvas->BufferBits() : nullptr;
  if (!bits || ControlCount() == 0)
    return;
  const int width = m_canvas->Width(), height = m_canvas->Height();
  const TRect dirty = IntersectRect(area, {0, 0, width, height});
  if (IsRectEmpty(dirty))
    return;
  // The scene's alpha where the controls may paint, kept aside (only there, and only over the
  // pass's area).
  m_control_areas.clear();
  size_t kept = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl *control = Controls(i);
    const TRect part = control->Visible() ? IntersectRect(control->BoundsRect(), dirty) : TRect{};
    if (IsRectEmpty(part))
      continue;
    m_control_areas.push_back(part);
    kept +=
        static_cast<size_t>(part.Right - part.Left) * static_cast<size_t>(part.Bottom - part.Top);
  }
  if (m_control_areas.empty())
    return;
  // The store only grows and is reused between passes. It holds one byte per pixel in the order of
  // m_control_areas, so the last round must walk the same list the same way. Where controls
  // overlap, the alpha is stored twice, and the second visit finds the pixel already settled.
  if (m_kept_alpha.size() < kept)
    m_kept_alpha.resize(kept);
  uint8_t *alpha = m_kept_alpha.data();
  for (const TRect &r : m_control_areas)
    for (int y = r.Top; y < r.Bottom; ++y) {
      const uint32_t *row = bits + static_cast<size_t>(y) * width;
      for (int x = r.Left; x < r.Right; ++x)
        *alpha++ = static_cast<uint8_t>(row[x] >> 24);
    }
  // The controls paint as on their form, clipped to the rectangles the pass drew.
  TCanvas canvas(plat::gfx::MutablePixels{bits, width, height, width});
  m_control_clip.clear();
  for (const TkpRect &r : m_state.updates)
    m_control_clip.push_back(IntersectRect(plWholeRect(r), dirty));
  canvas.SetSurfaceClip(m_control_clip);
  const TWeakRef<TkpCustomScene> self(this);
  // The count and the control are read anew each time round, because painting one control may
  // change the list or end the scene.
  for (int i = 0; self && i < ControlCount(); ++i) {
    TControl *control = Controls(i);
    if (!control->Visible() || IsRectEmpty(IntersectRect(control->BoundsRect(), dirty)))
      continue;
    canvas.Save();
    // Each control paints from 0, 0 at its own corner; Save and Restore keep the shift from adding
    // up.
    canvas.MoveOrigin(control->Left(), control->Top());
    PaintControlTree(*control, canvas);
    canvas.Restore();
  }
  // If painting replaced or resized the buffer, bits and the saved alphas no longer describe it,
  // and writing through them would miss the picture.
  if (!self || m_canvas->BufferBits() != bits || m_canvas->Width() != width ||
      m_canvas->Height() != height)
    return;
  // The controls' pixels take the scene's alpha where they lie (premultiplied by it, so they
  // stay valid pixels).
  alpha = m_kept_alpha.data();
  for (const TRect &r : m_control_areas)
    for (int y = r.Top; y < r.Bottom; ++y) {
      uint32_t *row = bits + static_cast<size_t>(y) * width;
      for (int x = r.Left; x < r.Right; ++x)
        row[x] = WithKeptAlpha(row[x], *alpha++);
    }
}

void TkpCustomScene::UpdateLayer(const TRect &area) {
  if (m_state.design_time || m_state.disable_update)
    return;
  TCustomForm *form = ParentForm();
  if (!form || !form->Window() || !m_canvas || !m_canvas->BufferBits())
    return;
  // A hidden layer is still presented, with alpha 0, so it vanishes from the screen. An opacity of
  // 1 or more gives 255, and 0.2 gives 51.
  const uint8_t alpha = !m_layer_visible ? 0
                        : m_opacity >= 1
                            ? 255
                            : static_cast<uint8_t>(Round(static_cast<double>(m_opacity) * 255));
  const plat::PixelsView pixels{m_canvas->BufferBits(), m_canvas->Width(), m_canvas->Height(),
                                m_canvas->Width()};
  form->PresentLayered(pixels, alpha,
                       IntersectRect(area, {0, 0, m_canvas->Width(), m_canvas->Height()}),
                       {Left(), Top()});
}
