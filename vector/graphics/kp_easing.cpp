/*
 * Computes animation values from a time, a start, a change and a duration. The power curves share
 * one routine, every bounce direction is built from the out bounce, and a dispatcher picks the
 * curve for an interpolation kind. Computed easing results are narrowed to double in one place,
 * which also turns infinities and NaN into 0. Time is not clamped: outside 0..d most curves
 * extrapolate, while the circular ones can meet a negative root and so give 0.
 */
#include "vector/graphics/kp_easing.h"

#include <cmath>

namespace {

// The curves are evaluated in extended precision and rounded once, so that the end points and
// the midpoints come out exact.
using Ext = long double;
constexpr Ext kPi = 3.141592653589793238462643383279502884L;

// The test follows the narrowing so that it also catches an extended value too large for double,
// not just NaN.
double Finish(Ext value) {
  const double out = static_cast<double>(value);
  return std::isfinite(out) ? out : 0.0;
}

// The switches on direction rely on this check: once it has passed, their default branch can only
// mean in-out.
bool ValidDirection(TkpAnimationType direction) {
  return direction == plAnimationIn || direction == plAnimationOut || direction == plAnimationInOut;
}

// The power curves share one shape: in c T^n + b, out and in-out mirrored around the end.
double Power(double t, double b, double c, double d, TkpAnimationType direction, int n) {
  if (d == 0 || !ValidDirection(direction))
    return 0;
  // T runs 0..1 over the whole duration and U runs 0..2, so the in-out form changes halves at U =
  // 1.
  const Ext T = t / static_cast<Ext>(d), U = t / (static_cast<Ext>(d) / 2);
  const Ext sign = n % 2 == 0 ? -1 : 1; // even powers mirror with a minus
  switch (direction) {
  case plAnimationIn:
    return Finish(c * std::pow(T, n) + b);
  case plAnimationOut: {
    const Ext V = T - 1;
    // V runs from -1 to 0, and sign makes the bracket end at c for either parity. Halfway, n = 2
    // gives -(0.25 - 1) = 0.75 and n = 3 gives -0.125 + 1 = 0.875 of c.
    return Finish(sign * c * (std::pow(V, n) + sign) + b);
  }
  default:
    if (U < 1)
      return Finish(c / 2.0L * std::pow(U, n) + b);
    const Ext V = U - 2;
    return Finish(sign * c / 2.0L * (std::pow(V, n) + 2 * sign) + b);
  }
}

// 7.5625 is 2.75 squared, so with X = 2.75 T each arc is (X - k)^2 + offset: exact at the
// points where the curve touches its end value.
Ext BounceOut(Ext t, Ext b, Ext c, Ext d) {
  // Neighbouring arcs meet at the full change, so the curve has no jump: at X = 2 both 0.25 + 0.75
  // and 0.0625 + 0.9375 are 1. The caller must have excluded d = 0.
  const Ext X = 2.75L * t / d;
  auto arc = [&](Ext k, Ext offset) { return c * ((X - k) * (X - k) + offset) + b; };
  if (X < 1)
    return arc(0, 0);
  if (X < 2)
    return arc(1.5L, 0.75L);
  if (X < 2.5L)
    return arc(2.25L, 0.9375L);
  return arc(2.625L, 0.984375L);
}

// The out bounce run backwards in time and flipped in value. It is asked for a start of 0 so that
// b is added only once.
Ext BounceIn(Ext t, Ext b, Ext c, Ext d) { return c - BounceOut(d - t, 0, c, d) + b; }

} // namespace

// t is not limited to 0..1: from 0 to 10, t = 1.5 gives 15. Non-finite results are passed on,
// unlike in plInterpolateRotation.
float plInterpolateSingle(float start, float stop, float t) { return start + (stop - start) * t; }

// Angles are treated as plain numbers, without wrapping: from 350 to 10, t = 0.5 gives 180, the
// long way round.
float plInterpolateRotation(float start, float stop, float t) {
  const float out = start + (stop - start) * t;
  return std::isfinite(out) ? out : 0.0f;
}

double plInterpolateLinear(double t, double b, double c, double d) {
  if (d == 0)
    return 0;
  return Finish(static_cast<Ext>(c) * t / d + b);
}

double plInterpolateQuad(double t, double b, double c, double d, TkpAnimationType direction) {
  // The in-out second half is written as -c/2 (V (V - 2) - 1) with V = U - 1; it equals the
  // mirrored form with V = U - 2 that Power uses.
  return Power(t, b, c, d, direction, 2);
}

double plInterpolateCubic(double t, double b, double c, double d, TkpAnimationType direction) {
  return Power(t, b, c, d, direction, 3);
}

double plInterpolateQuart(double t, double b, double c, double d, TkpAnimationType direction) {
  return Power(t, b, c, d, direction, 4);
}

double plInterpolateQuint(double t, double b, double c, double d, TkpAnimationType direction) {
  return Power(t, b, c, d, direction, 5);
}

double plInterpolateSine(double t, double b, double c, double d, TkpAnimationType direction) {
  if (d == 0 || !ValidDirection(direction))
    return 0;
  const Ext T = t / static_cast<Ext>(d);
  switch (direction) {
  case plAnimationIn:
    return Finish(-c * std::cos(T * kPi / 2) + c + b);
  case plAnimationOut:
    return Finish(c * std::sin(T * kPi / 2) + b);
  default:
    // The cosine falls from 1 to -1 over the run, so the bracket goes from 0 to -2 and the change
    // from 0 to c, passing c / 2 at T = 0.5.
    return Finish(-c / 2.0L * (std::cos(kPi * T) - 1) + b);
  }
}

double plInterpolateExpo(double t, double b, double c, double d, TkpAnimationType direction) {
  if (d == 0 || !ValidDirection(direction))
    return 0;
  const Ext T = t / static_cast<Ext>(d), U = t / (static_cast<Ext>(d) / 2);
  switch (direction) {
  case plAnimationIn:
    // The exponential never reaches its limit: at t = 0 it would still add c / 1024, so the exact
    // end value is returned outright, here and in the other directions.
    return t == 0 ? b : Finish(c * std::exp2(10 * (T - 1)) + b);
  case plAnimationOut:
    return t == d ? b + c : Finish(c * (1 - std::exp2(-10 * T)) + b);
  default:
    if (t == 0)
      return b;
    if (t == d)
      return b + c;
    if (U < 1)
      return Finish(c / 2.0L * std::exp2(10 * (U - 1)) + b);
    return Finish(c / 2.0L * (2 - std::exp2(-10 * (U - 1))) + b);
  }
}

double plInterpolateCirc(double t, double b, double c, double d, TkpAnimationType direction) {
  if (d == 0 || !ValidDirection(direction))
    return 0;
  const Ext T = t / static_cast<Ext>(d), U = t / (static_cast<Ext>(d) / 2);
  switch (direction) {
  case plAnimationIn:
    return Finish(-c * (std::sqrt(1 - T * T) - 1) + b);
  case plAnimationOut: {
    const Ext V = T - 1;
    return Finish(c * std::sqrt(1 - V * V) + b);
  }
  default:
    if (U < 1)
      return Finish(-c / 2.0L * (std::sqrt(1 - U * U) - 1) + b);
    const Ext V = U - 2;
    return Finish(c / 2.0L * (std::sqrt(1 - V * V) + 1) + b);
  }
}

double plInterpolateBack(double t, double b, double c, double d, double s,
                         TkpAnimationType direction) {
  if (d == 0 || !ValidDirection(direction))
    return 0;
  const Ext S = s == 0 ? 1.70158L : static_cast<Ext>(s);
  const Ext T = t / static_cast<Ext>(d), U = t / (static_cast<Ext>(d) / 2);
  // (S + 1) X + S and (S + 1) X - S written as S (X + 1) + X and S (X - 1) + X, which are exact
  // at the ends.
  switch (direction) {
  case plAnimationIn:
    return Finish(c * T * T * (S * (T - 1) + T) + b);
  case plAnimationOut: {
    const Ext V = T - 1;
    return Finish(c * (V * V * (S * (V + 1) + V) + 1) + b);
  }
  default: {
    // Each in-out half is scaled by c / 2, which would halve the overshoot. With the default S,
    // the factor 1.525 brings the dip back to about a tenth of c, as in the one-way curves.
    const Ext S2 = S * 1.525L;
    if (U < 1)
      return Finish(c / 2.0L * (U * U * (S2 * (U - 1) + U)) + b);
    const Ext V = U - 2;
    return Finish(c / 2.0L * (V * V * (S2 * (V + 1) + V) + 2) + b);
  }
  }
}

double plInterpolateBounce(double t, double b, double c, double d, TkpAnimationType direction) {
  if (d == 0 || !ValidDirection(direction))
    return 0;
  switch (direction) {
  case plAnimationIn:
    return Finish(BounceIn(t, b, c, d));
  case plAnimationOut:
    return Finish(BounceOut(t, b, c, d));
  default:
    // Each half plays a whole bounce at double speed and half height. The start is passed as 0 and
    // b added after the halving, otherwise b would be halved too.
    if (t < d / 2)
      return Finish(BounceIn(2 * static_cast<Ext>(t), 0, c, d) * 0.5L + b);
    return Finish(BounceOut(2 * static_cast<Ext>(t) - d, 0, c, d) * 0.5L + c * 0.5L + b);
  }
}

double plInterpolateElastic(double t, double b, double c, double d, double a, double p,
                            TkpAnimationType direction) {
  if (d == 0 || !ValidDirection(direction))
    return 0;
  if (t == 0)
    return b;
  Ext period = p;
  if (p == 0)
    period = d * (direction == plAnimationInOut ? 0.45L : 0.3L);
  if (period == 0)
    return 0;
  Ext amplitude = a, s;
  // An amplitude below |c| would push the arcsine argument beyond 1 and give NaN, so c replaces
  // it, with a quarter period as the matching shift.
  if (a == 0 || a < std::fabs(c)) {
    amplitude = c;
    s = period / 4;
  } else {
    // The shift makes amplitude x wave(0) equal -c, which cancels the change where the wave
    // begins. With c = 10 and a = 20, asin(0.5) gives period / 12, and 20 x sin(-30 degrees) + 10
    // = 0.
    s = period / (2 * kPi) * std::asin(c / static_cast<Ext>(a));
  }
  const Ext T = t / static_cast<Ext>(d), U = t / (static_cast<Ext>(d) / 2);
  auto wave = [&](Ext v) { return std::sin((v * d - s) * (2 * kPi) / period); };
  switch (direction) {
  case plAnimationIn: {
    if (T == 1)
      return b + c;
    const Ext V = T - 1;
    return Finish(-(amplitude * std::exp2(10 * V) * wave(V)) + b);
  }
  case plAnimationOut:
    if (T == 1)
      return b + c;
    return Finish(amplitude * std::exp2(-10 * T) * wave(T) + c + b);
  default: {
    if (U == 2)
      return b + c;
    // Both halves give b + c / 2 at V = 0, because amplitude x wave(0) is -c, so they join without
    // a jump.
    const Ext V = U - 1;
    if (U < 1)
      return Finish(-0.5L * amplitude * std::exp2(10 * V) * wave(V) + b);
    return Finish(amplitude * std::exp2(-10 * V) * wave(V) * 0.5L + c + b);
  }
  }
}

double plInterpolateByType(TkpInterpolationType kind, double t, double b, double c, double d,
                           TkpAnimationType direction) {
  switch (kind) {
  case plInterpolationLinear:
    return plInterpolateLinear(t, b, c, d);
  case plInterpolationQuadratic:
    return plInterpolateQuad(t, b, c, d, direction);
  case plInterpolationCubic:
    return plInterpolateCubic(t, b, c, d, direction);
  case plInterpolationQuartic:
    return plInterpolateQuart(t, b, c, d, direction);
  case plInterpolationQuintic:
    return plInterpolateQuint(t, b, c, d, direction);
  case plInterpolationSinusoidal:
    return plInterpolateSine(t, b, c, d, direction);
  case plInterpolationExponential:
    return plInterpolateExpo(t, b, c, d, direction);
  case plInterpolationCircular:
    return plInterpolateCirc(t, b, c, d, direction);
  case plInterpolationElastic:
    // The two zeros select the default amplitude and period inside the routine, as the single 0
    // does for the overshoot of the back curve.
    return plInterpolateElastic(t, b, c, d, 0, 0, direction);
  case plInterpolationBack:
    return plInterpolateBack(t, b, c, d, 0, direction);
  case plInterpolationBounce:
    return plInterpolateBounce(t, b, c, d, direction);
  }
  // Reached only by a kind outside the enumeration.
  return 0;
}
