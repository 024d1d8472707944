/*
 * Registers the scene core's classes for streaming and for the palette, and installs the object
 * through which the graphics layer calls back into scenes. RegisterCoreToolkit only queues this
 * work as toolkit start-up steps, together with a shutdown step, whereas RegisterCoreClasses does
 * it at once. The callbacks paint a visual brush's object, find the scene behind a message target
 * to paint its background, and refresh a scene's styles after a language change. Both ways of
 * registering share one services object, which lives until the program ends.
 */
#include "vector/core/kp_core_classes.h"

#include "rtl/class_info.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_effects.h"
#include "vector/core/kp_frame.h"
#include "vector/core/kp_guider_line_pen.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_lang.h"
#include "vector/core/kp_object.h"
#include "vector/core/kp_position_animation.h"
#include "vector/core/kp_resource_objects.h"
#include "vector/core/kp_resources.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_scroll_arrows.h"
#include "vector/core/kp_selection.h"
#include "vector/core/kp_shapes.h"
#include "vector/core/kp_text.h"
#include "vector/core/kp_timer.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_scene_services.h"
#include "vector/graphics/kp_toolkit.h"
#include "vector/graphics/kp_translation.h"

namespace {

// For streaming, without a palette category.
void RegisterStreamingClasses() {
  // The list is kept by hand: a class added to the core is not registered here until its class
  // info is added too.
  for (const TClassInfo *cls :
       {&TkpObject::StaticClassInfo(), &TkpTimer::StaticClassInfo(),
        &TkpVisualObject::StaticClassInfo(), &TkpCustomScene::StaticClassInfo(),
        &TkpScene::StaticClassInfo(), &TKestleMain::StaticClassInfo(),
        &TkpControl::StaticClassInfo(), &TkpBackground::StaticClassInfo(),
        &TkpContent::StaticClassInfo(), &TkpLayout::StaticClassInfo(),
        &TkpBrushObject::StaticClassInfo(), &TkpPathObject::StaticClassInfo(),
        &TkpBitmapObject::StaticClassInfo(), &TkpResources::StaticClassInfo(),
        &TkpLang::StaticClassInfo(),
        // value objects and collections the classes above hold
        &TkpKeys::StaticClassInfo(), &TkpColorKey::StaticClassInfo(),
        &TkpFloatKey::StaticClassInfo(), &TkpGuiderLinePen::StaticClassInfo()})
    RegisterClass(*cls);
}

// Each call pairs a category name with the classes shown under it. Kept apart from the streaming
// list so that RegisterCoreToolkit can run it at a later step of its own.
void RegisterPalette() {
  RegisterObjectClasses("Layout", {&TkpFrame::StaticClassInfo()});
  RegisterObjectClasses(
      "Animations",
      {&TkpColorAnimation::StaticClassInfo(), &TkpGradientAnimation::StaticClassInfo(),
       &TkpFloatAnimation::StaticClassInfo(), &TkpRectAnimation::StaticClassInfo(),
       &TkpBitmapAnimation::StaticClassInfo(), &TkpBitmapListAnimation::StaticClassInfo(),
       &TkpColorKeyAnimation::StaticClassInfo(), &TkpFloatKeyAnimation::StaticClassInfo(),
       &TkpPathAnimation::StaticClassInfo(), &TkpPathSwitcher::StaticClassInfo(),
       &TkpPositionAnimation::StaticClassInfo()});
  RegisterObjectClasses(
      "Effects", {&TkpShadowEffect::StaticClassInfo(), &TkpBlurEffect::StaticClassInfo(),
                  &TkpGlowEffect::StaticClassInfo(), &TkpInnerGlowEffect::StaticClassInfo(),
                  &TkpBevelEffect::StaticClassInfo(), &TkpReflectionEffect::StaticClassInfo()});
  RegisterObjectClasses("Shapes",
                        {&TkpLine::StaticClassInfo(), &TkpRectangle::StaticClassInfo(),
                         &TkpRoundRect::StaticClassInfo(), &TkpBlurRoundRect::StaticClassInfo(),
                         &TkpText::StaticClassInfo(), &TkpPath::StaticClassInfo(),
                         &TkpImage::StaticClassInfo(), &TkpPaintBox::StaticClassInfo()});
  RegisterObjectClasses(
      "Shapes", {&TkpScrollArrowLeft::StaticClassInfo(), &TkpScrollArrowRight::StaticClassInfo()});
  RegisterObjectClasses("Design",
                        {&TkpSelection::StaticClassInfo(), &TkpSelectionPoint::StaticClassInfo(),
                         &TkpDesignFrame::StaticClassInfo()});
}

// What the toolkit below asks of the scene layer.
class TkpCoreSceneServices final : public IkpSceneServices {
public:
  // A visual brush paints its object through PaintTo, at the brush's opacity.
  void PaintVisual(TComponent *visual, TkpCanvas *canvas, const TkpRect &rect,
                   float opacity) override {
    // The cast gives null both for a null component and for one that is not a visual object; the
    // brush then paints nothing.
    if (auto *object = dynamic_cast<TkpVisualObject *>(visual))
      object->PaintToWithOpacity(canvas, rect, opacity);
  }
  // Under a transparent flush of a scene's buffer: what lies behind the scene window (its
  // parent's painting and the controls before it). Parent is the scene's message target; Area is
  // in the client pixels of the form's window the buffer goes to.
  void PaintParentBackground(plat::Handle parent, plat::gfx::MutablePixels dest,
                             const plat::IntRect &area) override {
    // The toolkit knows the scene only by the handle its canvas was given through SetParent, so
    // the scene is found by comparing that handle with each listed scene's message target. Scenes
    // that are not a TkpCustomScene are passed over.
    for (IplScene *scene : SceneList()) {
      auto *host = dynamic_cast<TkpCustomScene *>(scene->GetComponent());
      if (!host || host->MessageHandle() != parent)
        continue;
      // The area counts from the form's window, not from the scene, so the scene's offset within
      // the form goes along with it.
      host->PaintParentBackground(dest, {area.left, area.top, area.right, area.bottom},
                                  host->FormOffset());
      return;
    }
    // Reached only when no listed scene has this message target; the base class then gets the
    // arguments unchanged.
    IkpSceneServices::PaintParentBackground(parent, dest, area);
  }
  // A language change re-applies every scene's styles, and with them its texts.
  void UpdateSceneLang(IplScene *scene) override {
    if (scene)
      scene->UpdateResource();
  }
};

void InstallCoreSceneServices() {
  // Static because the services are handed over by reference and must outlive this call; a
  // repeated call installs the same object again.
  static TkpCoreSceneServices services;
  InstallSceneServices(services);
}

} // namespace

// Has no guard of its own: each call runs the registrations again, unlike RegisterCoreToolkit.
void RegisterCoreClasses() {
  RegisterStreamingClasses();
  RegisterPalette();
  InstallCoreSceneServices();
}

void RegisterCoreToolkit() {
  // Set before the steps are added, so a further call returns early and no step is queued twice.
  static bool added = false;
  if (added)
    return;
  added = true;
  // The services go in with the classes, so they are installed even where the palette step does
  // not run.
  AddToolkitStartup(TkpStartupStage::Classes, [] {
    RegisterStreamingClasses();
    InstallCoreSceneServices();
  });
  AddToolkitStartup(TkpStartupStage::Palette, RegisterPalette);
  // The popups go first, while the default style and the animation thread still exist; the thread
  // is freed last.
  AddToolkitShutdown([] {
    FreeOpenPopups();
    FreeDefaultStyle();
    FreeAniThread();
  });
}
