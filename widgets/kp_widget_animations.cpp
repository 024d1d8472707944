#include "widgets/kp_widget_animations.h"

#include "platform/random.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_easing.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>

// --- scale -------------------------------------------------------------------------------------

TkpScaleAnimation::TkpScaleAnimation(TComponent *owner)
    : TkpPropertyAnimation(owner), m_start(MakeOwned<TkpPosition>(TkpPoint{1, 1})),
      m_stop(MakeOwned<TkpPosition>(TkpPoint{1, 1})),
      m_current(MakeOwned<TkpPosition>(TkpPoint{1, 1})) {
  m_start->SetPoint({1, 1});
  m_stop->SetPoint({1, 1});
  m_current->SetPoint({1, 1});
  SetDuration(0.3f);
}

TkpScaleAnimation::~TkpScaleAnimation() = default;

void TkpScaleAnimation::SetStartValue(const TkpPosition *value) { m_start->Assign(value); }
void TkpScaleAnimation::SetStopValue(const TkpPosition *value) { m_stop->Assign(value); }

void TkpScaleAnimation::Start() { StartFromHeld<TPersistent>(*m_start); }

void TkpScaleAnimation::ProcessAnimation() {
  Guarded([this] { Step(); }, this);
}

void TkpScaleAnimation::Step() {
  auto *held = dynamic_cast<TPersistent *>(HeldObject());
  if (!held)
    return;
  const float t = GetNormalizedTime();
  m_current->SetPoint({plInterpolateSingle(m_start->X(), m_stop->X(), t),
                       plInterpolateSingle(m_start->Y(), m_stop->Y(), t)});
  auto *target = dynamic_cast<TkpVisualObject *>(TargetObject());
  const float w = target ? target->Width() : 0, h = target ? target->Height() : 0;
  held->Assign(m_current.get());
  if (!target)
    return;
  const float sx = m_current->X(), sy = m_current->Y();
  const float centre_x = (1 - sx) * w / 2, centre_y = (1 - sy) * h / 2;
  const float far_x = (1 - sx) * w, far_y = (1 - sy) * h;
  struct Anchor {
    const char *name;
    float x, y;
  };
  const Anchor anchors[] = {
      {"", centre_x, centre_y},           {"center", centre_x, centre_y},
      {"top", centre_x, target->Top()},   {"bottom", centre_x, far_y},
      {"left", target->Left(), centre_y}, {"right", far_x, centre_y},
      {"topright", far_x, target->Top()}, {"bottomleft", target->Left(), far_y},
      {"bottomright", far_x, far_y}};
  for (const Anchor &anchor : anchors)
    if (m_direction == anchor.name) {
      target->SetBounds(anchor.x, anchor.y, w, h);
      return;
    }
}

TAMSEL_PUBLISH(TkpScaleAnimation, b) {
  b.Object("StartValue", &Self::StartValue, &Self::SetStartValue);
  b.Object("StopValue", &Self::StopValue, &Self::SetStopValue);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
  b.Bool("StartFromCurrent", &Self::StartFromCurrent, &Self::SetStartFromCurrent).Default(false);
  b.String("Direction", &Self::Direction, &Self::SetDirection);
}

// --- bitmap switch -----------------------------------------------------------------------------

namespace {

// Every widget makes a switch; one seed from the system per process keeps that cheap, and each
// switch still draws its own sequence.
uint32_t NextSwitchSeed() {
  static std::minstd_rand seeds = [] {
    uint32_t seed = 0;
    plat::fill_random({reinterpret_cast<uint8_t *>(&seed), sizeof seed});
    return std::minstd_rand(seed);
  }();
  return static_cast<uint32_t>(seeds());
}

} // namespace

TkpBitmapAnimationEx::TkpBitmapAnimationEx(TComponent *owner)
    : TkpPropertyAnimation(owner), m_start(MakeOwned<TkpBitmap>(1, 1)),
      m_stop(MakeOwned<TkpBitmap>(1, 1)), m_current(MakeOwned<TkpBitmap>(1, 1)),
      m_random(NextSwitchSeed()) {
  SetDuration(1);
}

TkpBitmapAnimationEx::~TkpBitmapAnimationEx() = default;

void TkpBitmapAnimationEx::SetStartValue(const TkpBitmap *value) { m_start->Assign(value); }
void TkpBitmapAnimationEx::SetStopValue(const TkpBitmap *value) { m_stop->Assign(value); }

void TkpBitmapAnimationEx::Start() {
  m_random_direction = static_cast<int>(m_random() % 4);
  m_effective = m_style;
  if (m_style == xasRandom) {
    // One of the first 22 values with 0 (xasRandom itself) read as xasScrollLeft: the last two
    // styles are never picked.
    const int pick = static_cast<int>(m_random() % 22);
    m_effective = pick == 0 ? xasScrollLeft : static_cast<TkpAnimateSwitchStyle>(pick);
  }
  TkpAnimation::Start();
}

namespace {

TkpRect Box(float left, float top, float right, float bottom) { return {left, top, right, bottom}; }

} // namespace

void TkpBitmapAnimationEx::ComposeFrame(TkpAnimateSwitchStyle style, float t) {
  const int width = m_start->Width(), height = m_start->Height();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const TkpRect r{0, 0, w, h};
  TkpBitmap *old_picture = m_start.get();
  TkpBitmap *new_picture = m_stop.get();
  // Styles that start from a copy of one picture take it in place of clearing the frame; the
  // copy comes before the canvas is taken, as it may reallocate the pixels.
  TkpBitmap *under = nullptr;
  switch (style) {
  case xasFadeIn:
  case xasGrowX:
  case xasGrowY:
  case xasTossIn:
    under = old_picture;
    break;
  case xasTossOut:
    under = new_picture;
    break;
  default:
    break;
  }
  // Two opaque pictures turning share one edge and copy over every pixel of the frame. The
  // frame is cleared all the same: drawing over a cleared frame measured faster than over the
  // last one.
  bool tiled = false;
  switch (style) {
  case xasTurnUp:
  case xasTurnDown:
  case xasTurnLeft:
  case xasTurnRight:
    tiled = old_picture->IsOpaque() && new_picture->IsOpaque();
    break;
  default:
    break;
  }
  if (under)
    m_current->AssignNoChange(under);
  else if (m_current->Width() != width || m_current->Height() != height)
    m_current->SetSize(width, height);
  else
    m_current->Clear(0);
  TkpCanvas *canvas = m_current->Canvas();
  if (!canvas || !canvas->BeginScene())
    return;
  // Edges on whole pixels: nearest-pixel drawing shows the same, and an unscaled piece is then
  // a plain copy.
  const auto draw = [&](TkpBitmap *picture, const TkpRect &dst, float opacity = 1) {
    canvas->DrawBitmap(
        picture, r,
        {std::round(dst.Left), std::round(dst.Top), std::round(dst.Right), std::round(dst.Bottom)},
        opacity, true);
  };
  const auto scroll = [&](int direction) {
    switch (direction) {
    case 0:
      draw(old_picture, Box(-t * w, 0, w - t * w, h));
      draw(new_picture, Box((1 - t) * w, 0, w + (1 - t) * w, h));
      break;
    case 1:
      draw(old_picture, Box(t * w, 0, w + t * w, h));
      draw(new_picture, Box(-(1 - t) * w, 0, w - (1 - t) * w, h));
      break;
    case 2:
      draw(old_picture, Box(0, -t * h, w, h - t * h));
      draw(new_picture, Box(0, (1 - t) * h, w, h + (1 - t) * h));
      break;
    default:
      draw(old_picture, Box(0, t * h, w, h + t * h));
      draw(new_picture, Box(0, -(1 - t) * h, w, h - (1 - t) * h));
      break;
    }
  };
  // The toss's rectangle at time S: right by S * W, up by S * W * cos 60 / sin 60.
  const auto toss = [&](float s) {
    const float u = std::round(s * w);
    const float v = std::round(s * w * 0.5f / (std::sqrt(3.0f) / 2));
    return Box(u, -v, w + u, h - v);
  };
  switch (style) {
  case xasRandom:
    break;
  case xasFadeIn:
    draw(new_picture, r, t);
    break;
  case xasFadeOutIn:
    draw(old_picture, r, 1 - t);
    draw(new_picture, r, t);
    break;
  case xasScrollLeft:
    scroll(0);
    break;
  case xasScrollRight:
    scroll(1);
    break;
  case xasScrollTop:
    scroll(2);
    break;
  case xasScrollBottom:
    scroll(3);
    break;
  case xasScrollRandom:
    scroll(m_random_direction);
    break;
  case xasTurnUp:
    draw(old_picture, Box(0, 0, w, (1 - t) * h));
    draw(new_picture, Box(0, (1 - t) * h, w, h));
    break;
  case xasTurnDown:
    draw(old_picture, Box(0, t * h, w, h));
    draw(new_picture, Box(0, 0, w, t * h));
    break;
  case xasTurnLeft:
    draw(old_picture, Box(0, 0, (1 - t) * w, h));
    draw(new_picture, Box((1 - t) * w, 0, w, h));
    break;
  case xasTurnRight:
    draw(old_picture, Box(t * w, 0, w, h));
    draw(new_picture, Box(0, 0, t * w, h));
    break;
  case xasZoomOutFade: {
    draw(old_picture, r, 1 - t);
    const float a = (1 - t) * w / 3, b = (1 - t) * h / 3;
    draw(new_picture, Box(a, b, w - a, h - b), t);
    break;
  }
  case xasSlideX:
    draw(old_picture, Box(-t * w, 0, w - t * w, h));
    draw(new_picture, Box(-(1 - t) * w, 0, t * w, h));
    break;
  case xasSlideY:
    draw(old_picture, Box(0, -t * h, w, h - t * h));
    draw(new_picture, Box(0, -(1 - t) * h, w, t * h));
    break;
  case xasGrowX:
    draw(new_picture, Box((w - t * w) / 2, 0, (w + t * w) / 2, h));
    break;
  case xasGrowY:
    draw(new_picture, Box(0, (h - t * h) / 2, w, (h + t * h) / 2));
    break;
  case xasFlipX:
    if (t < 0.5f)
      draw(old_picture, Box(t * w, 0, (1 - t) * w, h));
    else
      draw(new_picture, Box((1 - t) * w, 0, t * w, h));
    break;
  case xasFlipY:
    if (t < 0.5f)
      draw(old_picture, Box(0, t * h, w, (1 - t) * h));
    else
      draw(new_picture, Box(0, (1 - t) * h, w, t * h));
    break;
  case xasTossOut:
    draw(old_picture, toss(t), std::min(1.3f - t, 1.0f));
    break;
  case xasTossIn:
    draw(new_picture, toss(1 - t), std::min(t + 0.2f, 1.0f));
    break;
  case xasFadeInAfterFadeOut:
    if (t < 0.5f)
      draw(old_picture, r, (0.5f - t) / 0.5f);
    else
      draw(new_picture, r, (t - 0.5f) / 0.5f);
    break;
  case xasFallFade:
    if (t < 0.5f) {
      const float k = 0.4f * t * h;
      draw(old_picture, Box(0, k, w, h + k), (0.5f - t) / 0.5f);
    } else {
      const float k = 0.4f * (1 - t) * h;
      draw(new_picture, Box(0, -k, w, h - k), (t - 0.5f) / 0.5f);
    }
    break;
  case xasZoomInFade:
    draw(old_picture, Box(t * w / 2, t * h / 2, w - t * w / 2, h - t * h / 2), 1 - t);
    draw(new_picture,
         Box(-(1 - t) * w / 2, -(1 - t) * h / 2, w + (1 - t) * w / 2, h + (1 - t) * h / 2), t);
    break;
  }
  canvas->EndScene();
  // A frame started from an opaque copy, or tiled by two opaque pictures, is opaque: saying so
  // spares whoever draws it (every frame) a scan of its pixels.
  const bool opaque = tiled || (under && under->IsOpaque());
  if (opaque)
    m_current->KnowOpaque(true);
}

void TkpBitmapAnimationEx::ProcessAnimation() {
  // A frame that fails leaves the previous one in the property.
  Guarded(
      [this] {
        ResolveTarget();
        auto *target = dynamic_cast<TPersistent *>(HeldObject());
        if (!target)
          return;
        ComposeFrame(m_effective, GetNormalizedTime());
        target->Assign(m_current.get());
      },
      this);
}

// BitmapStored is written whenever it differs from its construction value (True), so a stream
// keeps a False; streams that wrote True read as before.
TAMSEL_PUBLISH(TkpBitmapAnimationEx, b) {
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName).Stored([](const Self &o) {
    return !SameText(o.PropertyName(), "bitmap");
  });
  // Before the pictures whose writing it decides.
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(true);
  b.Object("StartValue", &Self::StartValue, &Self::SetStartValue).Stored(&Self::BitmapStored);
  b.Object("StopValue", &Self::StopValue, &Self::SetStopValue).Stored(&Self::BitmapStored);
  b.Enum("Style2", &Self::Style2, &Self::SetStyle2).Default(xasFadeOutIn);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(xasFadeOutIn);
  b.Enum("switchEffect", &Self::Style, &Self::SetStyle).Default(xasFadeOutIn).Stored(false);
  b.Enum("switchEffect2", &Self::Style2, &Self::SetStyle2).Default(xasFadeOutIn).Stored(false);
}
