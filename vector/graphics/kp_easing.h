#pragma once
// Interpolation and Robert Penner's easing curves. The easing routines take the time t, the
// start value b, the change c and the duration d; they give b at t = 0 and b + c at t = d in
// every direction. A direction outside the three, a duration of 0 or a result that is not a
// number gives 0.

#include "rtl/enum_info.h"

#include <cstdint>

// Both are 4 bytes and published by the animations under their value names.
TAMSEL_ENUM(TkpAnimationType, plAnimationIn, plAnimationOut, plAnimationInOut);
TAMSEL_ENUM(TkpInterpolationType, plInterpolationLinear, plInterpolationQuadratic,
            plInterpolationCubic, plInterpolationQuartic, plInterpolationQuintic,
            plInterpolationSinusoidal, plInterpolationExponential, plInterpolationCircular,
            plInterpolationElastic, plInterpolationBack, plInterpolationBounce);

float plInterpolateSingle(float start, float stop, float t);
float plInterpolateRotation(float start, float stop, float t);

double plInterpolateLinear(double t, double b, double c, double d);
double plInterpolateQuad(double t, double b, double c, double d, TkpAnimationType direction);
double plInterpolateCubic(double t, double b, double c, double d, TkpAnimationType direction);
double plInterpolateQuart(double t, double b, double c, double d, TkpAnimationType direction);
double plInterpolateQuint(double t, double b, double c, double d, TkpAnimationType direction);
double plInterpolateSine(double t, double b, double c, double d, TkpAnimationType direction);
double plInterpolateExpo(double t, double b, double c, double d, TkpAnimationType direction);
double plInterpolateCirc(double t, double b, double c, double d, TkpAnimationType direction);
double plInterpolateBounce(double t, double b, double c, double d, TkpAnimationType direction);
// S is the overshoot; 0 stands for 1.70158.
double plInterpolateBack(double t, double b, double c, double d, double s,
                         TkpAnimationType direction);
// A is the amplitude (0 or below |c|: c itself), P the period (0: 0.3 d, or 0.45 d in and out).
double plInterpolateElastic(double t, double b, double c, double d, double a, double p,
                            TkpAnimationType direction);

// The curve of an interpolation kind with its default overshoot, amplitude and period, as the
// animations use it.
double plInterpolateByType(TkpInterpolationType kind, double t, double b, double c, double d,
                           TkpAnimationType direction);
