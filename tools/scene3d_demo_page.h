#pragma once
// The 3D demo's page: a TdvScene filling a form, showing a lit cube seen from above and in
// front, standing on a grid, with a caption drawn from the glyph atlases. The demo program and
// the display tests build the same page.

#include "forms/form.h"
#include "scene3d/dv_scene_window.h"

class TdvGrid;
class TdvVisualObject;

struct TScene3DDemoPage {
  TdvScene *scene = nullptr;
  TdvVisualObject *cube = nullptr;
  TdvGrid *grid = nullptr;
};

// The page's size, and the colours tests probe.
constexpr int kScene3DDemoWidth = 480, kScene3DDemoHeight = 360;
constexpr uint32_t kScene3DDemoFill = 0xFF303030u;
constexpr uint32_t kScene3DDemoCube = 0xFF3C8CE6u;
// A transparent page clears to this colour instead (straight alpha).
constexpr uint32_t kScene3DDemoClearTransparent = 0x80FF0000u;
// Where the middle of the cube's front face shows, in the scene's pixels.
constexpr int kScene3DDemoCubeX = 240, kScene3DDemoCubeY = 200;

// Builds the page into Form (sized to the page); a transparent page makes the form layered.
void BuildScene3DDemoPage(TForm *form, TScene3DDemoPage &page, bool transparent = false);

// The physics page: nine boxes falling on a floor (Page.cube) in a RealTime scene.
constexpr uint32_t kScene3DPhysicsFloor = 0xFF8C8C96u;
void BuildScene3DPhysicsPage(TForm *form, TScene3DDemoPage &page);
