/*
 * Fills a form with one of two 3D pages: a still cube on a grid, or boxes dropped on a floor. Each
 * builder sizes the form, makes a scene, adds a light, the objects and a camera, and gives the
 * scene its parent once it is filled. The pointers left in the page record are how callers reach
 * the parts afterwards. Two small classes paint the cubes and the caption, taking their opacity
 * from the object itself.
 */
#include "tools/scene3d_demo_page.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_camera_light.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_grid.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_visual_object.h"

namespace {

// A solid cube of its size in one colour, lit.
class TDemoCube : public TdvVisualObject {
public:
  explicit TDemoCube(TComponent *owner, uint32_t color = kScene3DDemoCube)
      : TdvVisualObject(owner), m_color(color) {}
  void Paint() override {
    TdvCanvas *canvas = Canvas();
    // Colour and lighting are set on each paint, so the cube's look does not rest on what the
    // material held before.
    canvas->Material()->SetDiffuseColor(m_color);
    canvas->Material()->SetLighting(true);
    canvas->Material()->SetBitmap("");
    canvas->FillCube({0, 0, 0}, {Width(), Height(), Depth()}, GetAbsoluteOpacity());
  }

private:
  uint32_t m_color;
};

// A caption in screen pixels, its top-left corner at the object's position.
class TDemoCaption : public TdvVisualObject {
public:
  explicit TDemoCaption(TComponent *owner) : TdvVisualObject(owner) { SetScreenPixel(true); }
  void Paint() override {
    TdvCanvas *canvas = Canvas();
    // With depth testing off, the cube and the grid cannot hide the caption.
    canvas->SetState(dvStateCullNone);
    canvas->SetState(dvStateZTestOff);
    canvas->Font()->SetFamily("DejaVu Sans");
    canvas->Font()->SetSize(22);
    canvas->Material()->SetDiffuseColor(0xFFFFFFFF);
    canvas->Material()->SetLighting(false);
    canvas->Material()->SetBitmap("");
    canvas->FillText(u"Tamsel 3D", 0, 0, GetAbsoluteOpacity());
  }
};

} // namespace

void BuildScene3DDemoPage(TForm *form, TScene3DDemoPage &page, bool transparent) {
  form->SetBorderStyle(bsNone);
  form->SetClientWidth(kScene3DDemoWidth);
  form->SetClientHeight(kScene3DDemoHeight);

  auto *scene = new TdvScene(form);
  scene->SetName("Scene");
  scene->SetUsingDesignCamera(false);
  scene->SetTransparency(transparent);
  // The string is kScene3DDemoClearTransparent written out, so the two must change together.
  if (transparent)
    scene->SetFillColor("#80FF0000");
  scene->SetBounds(0, 0, kScene3DDemoWidth, kScene3DDemoHeight);
  page.scene = scene;

  // Light from the front, the left and above: the three faces in view differ in shade.
  auto *light = new TdvLight(scene);
  light->RotateAngle()->SetX(35);
  light->RotateAngle()->SetZ(-25);
  scene->AddObject(light);

  auto *grid = new TdvGrid(scene);
  grid->SetWidth(16);
  grid->SetHeight(16);
  grid->SetFrequency(1);
  grid->SetMarks(4);
  grid->SetLineColor("#50B0B0B0");
  // The cube is 3 deep around Z 0, so its underside lies at -1.5, level with the grid.
  grid->Position()->SetZ(-1.5f);
  scene->AddObject(grid);
  page.grid = grid;

  auto *cube = new TDemoCube(scene);
  cube->SetWidth(3);
  cube->SetHeight(3);
  cube->SetDepth(3);
  scene->AddObject(cube);
  page.cube = cube;

  auto *camera = new TdvCamera(scene);
  // The header's kScene3DDemoCubeX and kScene3DDemoCubeY hold for this view; moving the camera
  // means finding them anew.
  camera->Position()->SetPoint({5, -11, 6});
  camera->SetTarget(cube);
  scene->AddObject(camera);
  scene->SetCamera(camera);

  auto *caption = new TDemoCaption(scene);
  caption->Position()->SetPoint({16, 14, 0});
  scene->AddObject(caption);

  scene->SetParent(form);
}

// Fills page.scene and page.cube and leaves page.grid as it was.
void BuildScene3DPhysicsPage(TForm *form, TScene3DDemoPage &page) {
  form->SetBorderStyle(bsNone);
  form->SetClientWidth(kScene3DDemoWidth);
  form->SetClientHeight(kScene3DDemoHeight);

  auto *scene = new TdvScene(form);
  scene->SetName("Scene");
  scene->SetUsingDesignCamera(false);
  scene->SetBounds(0, 0, kScene3DDemoWidth, kScene3DDemoHeight);
  page.scene = scene;

  auto *light = new TdvLight(scene);
  light->RotateAngle()->SetX(35);
  light->RotateAngle()->SetZ(-25);
  scene->AddObject(light);

  // The floor: a static collider, its top at Z = 0.
  auto *floor = new TDemoCube(scene, kScene3DPhysicsFloor);
  floor->SetWidth(12);
  floor->SetHeight(12);
  floor->SetDepth(1);
  floor->Position()->SetZ(-0.5f);
  scene->AddObject(floor);
  floor->SetCollider(true);
  page.cube = floor;

  // Nine boxes in three layers, a little apart and turned, dropped from above the floor.
  constexpr uint32_t kColors[] = {0xFF3C8CE6u, 0xFFE6A03Cu, 0xFF5AC878u};
  for (int i = 0; i < 9; ++i) {
    auto *box = new TDemoCube(scene, kColors[i % 3]);
    box->SetWidth(1.2f);
    box->SetHeight(1.2f);
    box->SetDepth(1.2f);
    // Column i % 3 runs along X and row i / 3 along Y, while Z climbs 1.5 with each box. Box 0
    // starts at (-2, -1.5, 2), box 4 at (0, 0, 8) and box 8 at (2, 1.5, 14).
    box->Position()->SetPoint({-2.0f + 2.0f * (i % 3), -1.5f + 1.5f * (i / 3), 2.0f + 1.5f * i});
    box->RotateAngle()->SetZ(15.0f * i);
    box->RotateAngle()->SetX(10.0f * (i % 2));
    scene->AddObject(box);
    box->SetDynamic(true);
  }

  auto *camera = new TdvCamera(scene);
  camera->Position()->SetPoint({7, -13, 8});
  camera->SetTarget(floor);
  scene->AddObject(camera);
  scene->SetCamera(camera);

  scene->SetParent(form);
  // Switched on last, when the floor and all the boxes have their places and roles.
  scene->SetRealTime(true);
}
