#pragma once
// The 2D toolkit's start-up and shutdown, run once by the program before any form or scene is
// made and once at its end.
//
// Start-up registers this layer's published classes (RegisterGraphicsClasses; the program
// registers those of the layers below, RegisterUtilClasses and RegisterFormsClasses), installs the
// canvas and image-codec classes as the defaults and starts the raster layer. The layers above this
// one (object tree, controls,
// ...) add their own registrations beforehand with AddToolkitStartup (most classes under a
// palette category), and what they must free with AddToolkitShutdown; the program then calls
// InitToolkit:
//
//   RegisterCoreToolkit();      // a higher layer: AddToolkitStartup(...), AddToolkitShutdown(...);
//                               // its Classes step calls InstallSceneServices
//   InitToolkit();
//   ... run ...
//   DoneToolkit();
//
// The raster layer's own start and end (InitGDIP, FreeGDIP) are in kp_filter.h. Everything here
// belongs to the UI thread.

#include <functional>

// When a registration of a higher layer runs. Start-up runs, in this order: the toolkit's
// classes, the Classes steps, the Palette steps, the default classes and
// the raster start, the AfterRaster steps.
enum class TkpStartupStage { Classes, Palette, AfterRaster };

// Adds a step run by InitToolkit at its stage, in the order added.
void AddToolkitStartup(TkpStartupStage stage, std::function<void()> step);
// Adds a step run by DoneToolkit before the registries are freed, last added first. The one
// shutdown list of the toolkit and the layers above it.
void AddToolkitShutdown(std::function<void()> step);

// Runs the start-up once (a second call does nothing and returns the first result). A step that
// fails (throws) ends start-up there: the later steps do not run, and the result is false.
bool InitToolkit();
// Frees what start-up set up, in groups: the canvas's text state; the raster layer, the higher
// layers' shutdown steps, the registries. A failing group skips the rest of that group only.
// Frees only what exists, also after a start-up that stopped early. Last, the scene services go
// back to the defaults (kp_scene_services.h).
void DoneToolkit();
