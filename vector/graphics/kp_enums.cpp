#include "vector/graphics/kp_enums.h"

const TEnumInfo &AnimateSwitchStyleInfo() {
  static const TEnumInfo info("TkpAnimateSwitchStyle", {"xasRandom",       "xasFadeIn",
                                                        "xasFadeOutIn",    "xasScrollLeft",
                                                        "xasScrollRight",  "xasScrollTop",
                                                        "xasScrollBottom", "xasScrollRandom",
                                                        "xasTurnUp",       "xasTurnDown",
                                                        "xasTurnLeft",     "xasTurnRight",
                                                        "xasZoomOutFade",  "xasSlideX",
                                                        "xasSlideY",       "xasGrowX",
                                                        "xasGrowY",        "xasFlipX",
                                                        "xasFlipY",        "xasTossOut",
                                                        "xasTossIn",       "xasFadeInAfterFadeOut",
                                                        "xasFallFade",     "xasZoomInFade"});
  return info;
}

const TEnumInfo &ResizeStyleInfo() {
  static const TEnumInfo info("TkpResizeStyle", {"xrsBoth", "xrsHorz", "xrsVert"});
  return info;
}

const TEnumInfo &StringTrimmingInfo() {
  static const TEnumInfo info("TkpStringTrimming",
                              {"xstNone", "xstCharacter", "xstWord", "xstEllipsisCharacter",
                               "xstEllipsisWord", "xstEllipsisPath"});
  return info;
}

const TEnumInfo &StretchMarginModeInfo() {
  static const TEnumInfo info("TkpStretchMarginMode", {"xsmStretch", "xsmTile"});
  return info;
}

const TEnumInfo &DirectionInfo() {
  static const TEnumInfo info("TkpDirection", {"xdHorz", "xdVert"});
  return info;
}

const TEnumInfo &HighlightStyleInfo() {
  static const TEnumInfo info("TkpHighlightStyle", {"xhGradient", "xhGlass"});
  return info;
}

const TEnumInfo &ScrollbarStyleInfo() {
  static const TEnumInfo info("TkpScrollbarStyle", {"xsbNone", "xsbBoth", "xsbHorz", "xsbVert"});
  return info;
}

const TEnumInfo &ImageWrapModeInfo() {
  static const TEnumInfo info("TkpImageWrapMode",
                              {"pliDefault", "pliFit", "pliFitMax", "pliStretch", "pliTile"});
  return info;
}

const TEnumInfo &ImageHAlignInfo() {
  static const TEnumInfo info("TkpImageHAlign", {"plImageLeft", "plImageCenter", "plImageRight"});
  return info;
}

const TEnumInfo &ImageVAlignInfo() {
  static const TEnumInfo info("TkpImageVAlign", {"plImageTop", "plImageMiddle", "plImageBottom"});
  return info;
}
