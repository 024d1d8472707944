#pragma once
// What the 2D toolkit asks of the scene layer above it: painting a visual object for a visual
// brush, the parent's background under a transparent flush, and a scene's texts again after a
// language change. The scene layer installs its implementation once at start-up (from its
// AddToolkitStartup step, see kp_toolkit.h); DoneToolkit puts the defaults back. The defaults
// do nothing: visual brushes paint nothing, a transparent flush shows the system's form colour,
// a language update changes no scene. UI thread only.

#include "platform/event_loop.h"
#include "platform/geometry.h"
#include "platform/gfx/raster.h"
#include "platform/service_slot.h"
#include "vector/graphics/kp_types.h"

class IplScene;
class TComponent;
class TkpCanvas;

class IkpSceneServices {
public:
  virtual ~IkpSceneServices() = default;
  // Paints Visual (a visual object) and its children stretched into Rect on Canvas at Opacity,
  // leaving the object's own opacity as it was.
  virtual void PaintVisual(TComponent *visual, TkpCanvas *canvas, const TkpRect &rect,
                           float opacity);
  // Paints the background of the Parent window over Area (in Dest's coordinates).
  virtual void PaintParentBackground(plat::Handle parent, plat::gfx::MutablePixels dest,
                                     const plat::IntRect &area);
  // Applies the scene's styles again, and with them its texts (the scene's UpdateResource).
  virtual void UpdateSceneLang(IplScene *scene);
};

IkpSceneServices &DefaultSceneServices();
using SceneServicesSlot = plat::ServiceSlot<IkpSceneServices, DefaultSceneServices>;

// The services in use.
inline IkpSceneServices &SceneServices() { return SceneServicesSlot::current(); }
// For the scene layer's start-up; the caller keeps Services alive until DoneToolkit.
inline void InstallSceneServices(IkpSceneServices &services) {
  SceneServicesSlot::install(services);
}
// Whether the scene layer's services are installed: after start-up with the scene layer, the
// program checks it (and vector/core's tests do).
inline bool SceneServicesInstalled() { return SceneServicesSlot::installed(); }
// For tests: services in use for a scope.
using ScopedSceneServices = SceneServicesSlot::Scoped;
