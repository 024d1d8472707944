#pragma once
// Angles, points and rectangles of the 2D toolkit, and their texts "(x,y)" and
// "(left,top,right,bottom)".

#include "rtl/types.h"
#include "vector/graphics/kp_types.h"

#include <span>
#include <string>
#include <string_view>

void plSinCos(float angle, float &sin, float &cos);
float plRadToDeg(float angle);
float plDegToRad(float angle);
// Degrees brought into -180 <= r < 360 by whole turns.
float plNormalizeAngle(float angle);

TkpPoint plPoint(float x, float y);
TkpRect plRect(float left, float top, float right, float bottom);
// The upper point, or the left one of two at the same height.
TkpPoint plMinPoint(const TkpPoint &p1, const TkpPoint &p2);
TkpPoint plScalePoint(const TkpPoint &p, float fx, float fy);
TkpPoint plPointFromVector(const TkpVector &v);

// Bounding rectangle of the points; no points leave (61440, 61440, -61440, -61440).
void plNormalizeRect(std::span<const TkpPoint> points, TkpRect &r);
// The rectangle with its edges in order.
TkpRect plNormalizeRect2(const TkpRect &r);
void plOffsetRect(TkpRect &r, float shift_x, float shift_y);
void plMultiplyRect(TkpRect &r, float factor_x, float factor_y);
void plInflateRect(TkpRect &r, float grow_x, float grow_y);
TkpRect plUnionRect(const TkpRect &r1, const TkpRect &r2);
float plRectWidth(const TkpRect &r);
float plRectHeight(const TkpRect &r);
// Moves R, keeping its size, so that its centre lies on Bounds' centre (halves of the size
// differences rounded to even); returns the moved R.
TkpRect plRectCenter(TkpRect &r, const TkpRect &bounds);
// Shrinks R to fit Bounds keeping its proportions (never enlarges), centres it there and
// returns the divisor; bounds without width or height return 1 and leave R.
float plFitRect(TkpRect &r, const TkpRect &bounds);
// False only when the width and the height are both above 0.
bool plIsRectEmpty(const TkpRect &r);
// Overlap or touch (shared edges count).
bool plIntersectRect(const TkpRect &r1, const TkpRect &r2);
// The common area when the rectangles strictly overlap; else a zero rectangle and false.
bool plRectIntersection(TkpRect &result, const TkpRect &r1, const TkpRect &r2);
// Edges inclusive.
bool plPtInRect(const TkpPoint &p, const TkpRect &r);
// A coordinate as whole pixels: cut toward zero and kept within +-2^30; not finite gives 0.
int plWholeCoord(float v);
// R's edges, each as plWholeCoord gives it.
TRect plWholeRect(const TkpRect &r);

// "(1.500,-2)": each number as plFloatToStr writes it, no blanks.
std::string plPointToString(const TkpPoint &p);
std::string plRectToString(const TkpRect &r);
// Tokens cut at ",", "(" and ")"; the first (the text before "(") is dropped and a missing or
// malformed number reads as 0.
TkpPoint plStringToPoint(std::string_view text);
TkpRect plStringToRect(std::string_view text);
