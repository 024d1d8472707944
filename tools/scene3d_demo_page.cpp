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
  using TdvVisualObject::TdvVisualObject;
  void Paint() override {
    TdvCanvas *canvas = Canvas();
    canvas->Material()->SetDiffuseColor(kScene3DDemoCube);
    canvas->Material()->SetLighting(true);
    canvas->Material()->SetBitmap("");
    canvas->FillCube({0, 0, 0}, {Width(), Height(), Depth()}, GetAbsoluteOpacity());
  }
};

// A caption in screen pixels, its top-left corner at the object's position.
class TDemoCaption : public TdvVisualObject {
public:
  explicit TDemoCaption(TComponent *owner) : TdvVisualObject(owner) { SetScreenPixel(true); }
  void Paint() override {
    TdvCanvas *canvas = Canvas();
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
  camera->Position()->SetPoint({5, -11, 6});
  camera->SetTarget(cube);
  scene->AddObject(camera);
  scene->SetCamera(camera);

  auto *caption = new TDemoCaption(scene);
  caption->Position()->SetPoint({16, 14, 0});
  scene->AddObject(caption);

  scene->SetParent(form);
}
