#pragma once
// Enumerations shared by the toolkit's classes, declared once here; the classes that use them
// give their meaning. Each has its value names for streams and scripts.

#include "rtl/class_info.h"

#include <cstdint>

enum TkpAnimateSwitchStyle : int32_t {
  xasRandom,
  xasFadeIn,
  xasFadeOutIn,
  xasScrollLeft,
  xasScrollRight,
  xasScrollTop,
  xasScrollBottom,
  xasScrollRandom,
  xasTurnUp,
  xasTurnDown,
  xasTurnLeft,
  xasTurnRight,
  xasZoomOutFade,
  xasSlideX,
  xasSlideY,
  xasGrowX,
  xasGrowY,
  xasFlipX,
  xasFlipY,
  xasTossOut,
  xasTossIn,
  xasFadeInAfterFadeOut,
  xasFallFade,
  xasZoomInFade,
};
enum TkpResizeStyle : int32_t { xrsBoth, xrsHorz, xrsVert };
// The text operations' trimming, numbered as plat::gfx::TextTrimming.
enum TkpStringTrimming : int32_t {
  xstNone,
  xstCharacter,
  xstWord,
  xstEllipsisCharacter,
  xstEllipsisWord,
  xstEllipsisPath,
};
enum TkpStretchMarginMode : int32_t { xsmStretch, xsmTile };
enum TkpDirection : int32_t { xdHorz, xdVert };
enum TkpHighlightStyle : int32_t { xhGradient, xhGlass };
enum TkpScrollbarStyle : int32_t { xsbNone, xsbBoth, xsbHorz, xsbVert };
enum TkpImageWrapMode : int32_t { pliDefault, pliFit, pliFitMax, pliStretch, pliTile };
enum TkpImageHAlign : int32_t { plImageLeft, plImageCenter, plImageRight };
enum TkpImageVAlign : int32_t { plImageTop, plImageMiddle, plImageBottom };

const TEnumInfo &AnimateSwitchStyleInfo();
const TEnumInfo &ResizeStyleInfo();
const TEnumInfo &StringTrimmingInfo();
const TEnumInfo &StretchMarginModeInfo();
const TEnumInfo &DirectionInfo();
const TEnumInfo &HighlightStyleInfo();
const TEnumInfo &ScrollbarStyleInfo();
const TEnumInfo &ImageWrapModeInfo();
const TEnumInfo &ImageHAlignInfo();
const TEnumInfo &ImageVAlignInfo();
