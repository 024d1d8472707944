/*
 * Makes the widget library's classes known to the class registry, in two groups: those that
 * streams and lookups need by name alone, and those that also appear under a palette category.
 * Both groups can be entered by two routes. RegisterWidgetClasses enters them at once, while
 * RegisterWidgetToolkit hands the same two functions to the toolkit's startup, one for each stage,
 * and does so once per process. A new widget class belongs in one of the lists here, and both
 * routes then pick it up.
 */
#include "widgets/kp_widget_classes.h"

#include "rtl/class_info.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_toolkit.h"
#include "widgets/kp_appearance.h"
#include "widgets/kp_badge.h"
#include "widgets/kp_chart.h"
#include "widgets/kp_control_base.h"
#include "widgets/kp_gauges.h"
#include "widgets/kp_gif.h"
#include "widgets/kp_image.h"
#include "widgets/kp_page_indicator.h"
#include "widgets/kp_picture_button.h"
#include "widgets/kp_png_animate.h"
#include "widgets/kp_progress_bar.h"
#include "widgets/kp_rating.h"
#include "widgets/kp_text.h"
#include "widgets/kp_widget_animations.h"
#include "widgets/kp_widget_layer.h"
#include "widgets/kp_widget_scroll_box.h"
#include "widgets/kp_wrappers.h"

namespace {

// Value objects the widgets hold, for streaming, without a palette category.
void RegisterStreamingClasses() {
  // The list holds pointers because an initializer list cannot hold references; each is
  // dereferenced for RegisterClass, which takes no category.
  for (const TClassInfo *cls :
       {&XSolidColor::StaticClassInfo(), &XTexture::StaticClassInfo(), &XPattern::StaticClassInfo(),
        &XGradient::StaticClassInfo(), &XBackGround::StaticClassInfo(), &XCorner::StaticClassInfo(),
        &XBorder::StaticClassInfo(), &XHighlight::StaticClassInfo(),
        &TkpGridSettings::StaticClassInfo(), &TkpControlEffect::StaticClassInfo(),
        &TkpFadeIn::StaticClassInfo(), &TkpGlowIn::StaticClassInfo(),
        &TkpControlAnimation::StaticClassInfo(), &TkpColorize::StaticClassInfo(),
        &TkpMask::StaticClassInfo(), &XOutline::StaticClassInfo(), &XTextFrame::StaticClassInfo(),
        &TkpTextFlatStyle::StaticClassInfo(), &TkpHotImage::StaticClassInfo()})
    RegisterClass(*cls);
  RegisterClass(TkpBarLayer::StaticClassInfo()); // the progress bar's two parts
  RegisterClass(TkpRingPen::StaticClassInfo());  // the round line's pens
  // The widget bases: known by name to streams and class lookups, kept off the palette.
  RegisterClass(TkpControlBase::StaticClassInfo());
  RegisterClass(TkpControlAdv::StaticClassInfo());
  // Bases are entered here and not in RegisterPalette, whose calls would put them under a
  // category.
  RegisterClass(TkeButtonBase::StaticClassInfo());
  RegisterClass(TkeGifBase::StaticClassInfo());
}

// The widgets under "KestleVCL" join here as they are written.
void RegisterPalette() {
  RegisterObjectClasses("KestleVCL",
                        {&TkeImage::StaticClassInfo(),        &TkeNumbImage::StaticClassInfo(),
                         &TkePopOverImage::StaticClassInfo(), &TkeText::StaticClassInfo(),
                         &TkeTextViewer::StaticClassInfo(),   &TkeButton::StaticClassInfo(),
                         &TkeCheckButton::StaticClassInfo(),  &TkePageIndicator::StaticClassInfo(),
                         &TkeBadge::StaticClassInfo(),        &TkeGif::StaticClassInfo(),
                         &TkeLayer::StaticClassInfo(),        &TkeScrollBox::StaticClassInfo(),
                         &TkeSlideLayer::StaticClassInfo(),   &TkeSlidePanel::StaticClassInfo(),
                         &TkeProgressBar::StaticClassInfo(),  &TkeTrackBar::StaticClassInfo(),
                         &TkeRoundLine::StaticClassInfo(),    &TkePie::StaticClassInfo(),
                         &TkeRotator::StaticClassInfo(),      &TkeChart::StaticClassInfo(),
                         &TkePngAnimate::StaticClassInfo(),   &TkeRating::StaticClassInfo()});
  // The control wrappers, in their own order.
  RegisterObjectClasses("KestleVCL",
                        {&TkeHotSpot::StaticClassInfo(), &TkeSizeGrip::StaticClassInfo(),
                         &TkeXWindowControl::StaticClassInfo(), &TkeListBox::StaticClassInfo(),
                         &TkeStringListBox::StaticClassInfo(), &TkeEdit::StaticClassInfo(),
                         &TkeMemo::StaticClassInfo(), &TkeCloseBox::StaticClassInfo(),
                         &TkeLine::StaticClassInfo(), &TkeCircle::StaticClassInfo(),
                         &TkeHTMLPanel::StaticClassInfo()});
  // The bitmap switch is the one animation entered here; TkpScaleAnimation is created by code, so
  // it has no entry in either group.
  RegisterObjectClasses("Animations", {&TkpBitmapAnimationEx::StaticClassInfo()});
}

} // namespace

// Runs both groups on the spot and keeps no record of it, so each call registers everything again;
// the once-only flag belongs to RegisterWidgetToolkit alone.
void RegisterWidgetClasses() {
  RegisterStreamingClasses();
  RegisterPalette();
}

// Repeated calls are harmless: the first queues the two functions and later ones return at once.
// The flag is a plain bool, so calls must not overlap on different threads.
void RegisterWidgetToolkit() {
  static bool added = false;
  if (added)
    return;
  // Set before the functions are queued, so a call made while they are being added returns early
  // and queues nothing twice.
  added = true;
  // Queued as two functions, not as one RegisterWidgetClasses, so that each group runs in its own
  // stage.
  AddToolkitStartup(TkpStartupStage::Classes, RegisterStreamingClasses);
  AddToolkitStartup(TkpStartupStage::Palette, RegisterPalette);
}
