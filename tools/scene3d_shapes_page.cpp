/*
 * Lays out a scene of built-in shapes, a standing title and a text box, all seen from the front. A
 * template helper makes, places, colours and adds the shapes, while the title and the box are set
 * up by hand as they need text and fonts. The scene gets its form after its contents, and focus
 * comes last.
 */
#include "tools/scene3d_shapes_page.h"

#include "scene3d/dv_camera_light.h"
#include "scene3d/dv_extruded.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_grid.h"
#include "scene3d/dv_mesh_shapes.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_text_box3d.h"
#include "tools/scene3d_demo_page.h"

namespace {

// Makes a shape of equal width, height and depth and adds it to the scene once it is set up. T
// needs a constructor that takes the scene, and a Material().
template <class T> T *Add(TdvScene *scene, TdvPoint at, float size, const char *colour) {
  auto *shape = new T(scene);
  shape->Position()->SetPoint(at);
  shape->SetWidth(size);
  shape->SetHeight(size);
  shape->SetDepth(size);
  shape->Material()->SetDiffuse(colour);
  scene->AddObject(shape);
  return shape;
}

// Upright, its front face towards the camera.
void StandUp(TdvVisualObject *object) { object->RotateAngle()->SetX(-90); }

} // namespace

void BuildScene3DShapesPage(TForm *form, TScene3DShapesPage &page) {
  form->SetBorderStyle(bsNone);
  form->SetClientWidth(kScene3DDemoWidth);
  form->SetClientHeight(kScene3DDemoHeight);

  auto *scene = new TdvScene(form);
  scene->SetName("Shapes");
  scene->SetUsingDesignCamera(false);
  scene->SetBounds(0, 0, kScene3DDemoWidth, kScene3DDemoHeight);
  page.scene = scene;

  auto *light = new TdvLight(scene);
  light->RotateAngle()->SetX(35);
  light->RotateAngle()->SetZ(-25);
  scene->AddObject(light);

  auto *grid = new TdvGrid(scene);
  grid->SetWidth(20);
  grid->SetHeight(12);
  grid->SetLineColor("#50B0B0B0");
  // Just below the shapes: one of 1.8 around Z 0 reaches down to -0.9, the sphere to -0.95.
  grid->Position()->SetZ(-1);
  scene->AddObject(grid);

  // The row is spaced 2.6 apart, which leaves about 0.8 between neighbours.
  const float y = 2;
  Add<TdvCube>(scene, {-6.5f, y, 0}, 1.8f, "#FF3C8CE6");
  Add<TdvSphere>(scene, {-3.9f, y, 0}, 1.9f, "#FFE6643C");
  Add<TdvCylinder>(scene, {-1.3f, y, 0}, 1.8f, "#FF50C878");
  Add<TdvCone>(scene, {1.3f, y, 0}, 1.8f, "#FFE6C83C");
  Add<TdvRoundCube>(scene, {3.9f, y, 0}, 1.8f, "#FFB45AD2");
  Add<TdvStrokeCube>(scene, {6.5f, y, 0}, 1.8f, "#FFFFFFFF");

  auto *title = new TdvText3D(scene);
  title->SetText(u"Tamsel");
  title->Font()->SetFamily("DejaVu Sans");
  title->Font()->SetStyle(dvFontBold);
  title->Font()->SetSize(22);
  title->SetWordWrap(false);
  title->SetWidth(9);
  title->SetHeight(2.6f);
  title->SetDepth(0.6f);
  title->Material()->SetDiffuse("#FFF0F0F0");
  title->MaterialBack()->SetDiffuse("#FFF0F0F0");
  title->MaterialLeft()->SetDiffuse("#FF3C8CE6");
  // Once upright its height runs along Z, from 2.3 to 4.9, clear of the shapes, which end below 1.
  title->Position()->SetPoint({0, 3, 3.6f});
  StandUp(title);
  scene->AddObject(title);
  page.title = title;

  auto *box = new TdvTextBox3D(scene);
  box->SetText(u"Edit me in 3D");
  box->Font()->SetFamily("DejaVu Sans");
  box->Font()->SetSize(10);
  box->SetWidth(9);
  box->SetHeight(1.6f);
  box->SetDepth(0.2f);
  box->Material()->SetDiffuse("#FFFFFFFF");
  // Y -2 brings the box nearer to the camera than the shapes at Y 2.
  box->Position()->SetPoint({0, -2, -0.4f});
  StandUp(box);
  scene->AddObject(box);
  page.text_box = box;

  auto *camera = new TdvCamera(scene);
  camera->Position()->SetPoint({0, -16, 5});
  scene->AddObject(camera);
  scene->SetCamera(camera);
  // Aiming at the grid's centre, 6 lower and 16 away, tilts the view down by about 21 degrees.
  camera->SetTarget(grid);

  scene->SetParent(form);
  // Focus is set when the box is in the scene and the scene in its form.
  scene->SetFocused(box);
}
