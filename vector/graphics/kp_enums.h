#pragma once
// Enumerations shared by the toolkit's classes, declared once here; the classes that use them
// give their meaning. Each has its value names for streams and scripts.

#include "rtl/enum_info.h"

#include <cstdint>

TAMSEL_ENUM(TkpAnimateSwitchStyle, xasRandom, xasFadeIn, xasFadeOutIn, xasScrollLeft,
            xasScrollRight, xasScrollTop, xasScrollBottom, xasScrollRandom, xasTurnUp, xasTurnDown,
            xasTurnLeft, xasTurnRight, xasZoomOutFade, xasSlideX, xasSlideY, xasGrowX, xasGrowY,
            xasFlipX, xasFlipY, xasTossOut, xasTossIn, xasFadeInAfterFadeOut, xasFallFade,
            xasZoomInFade);
TAMSEL_ENUM(TkpResizeStyle, xrsBoth, xrsHorz, xrsVert);
// The text operations' trimming, numbered as plat::gfx::TextTrimming.
TAMSEL_ENUM(TkpStringTrimming, xstNone, xstCharacter, xstWord, xstEllipsisCharacter,
            xstEllipsisWord, xstEllipsisPath);
TAMSEL_ENUM(TkpStretchMarginMode, xsmStretch, xsmTile);
TAMSEL_ENUM(TkpDirection, xdHorz, xdVert);
TAMSEL_ENUM(TkpOrientation, plHorizontal, plVertical);
TAMSEL_ENUM(TkpHighlightStyle, xhGradient, xhGlass);
TAMSEL_ENUM(TkpScrollbarStyle, xsbNone, xsbBoth, xsbHorz, xsbVert);
TAMSEL_ENUM(TkpImageWrapMode, pliDefault, pliFit, pliFitMax, pliStretch, pliTile);
TAMSEL_ENUM(TkpImageHAlign, plImageLeft, plImageCenter, plImageRight);
TAMSEL_ENUM(TkpImageVAlign, plImageTop, plImageMiddle, plImageBottom);
