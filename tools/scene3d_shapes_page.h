#pragma once
// The 3D demo's page of shapes: the built-in meshes in a row on a grid, a wire box, an extruded
// text above them and a focused text box in front, lit from the front and above. The demo
// program shows it with --shapes.

#include "forms/form.h"
#include "scene3d/dv_scene_window.h"

class TdvText3D;
class TdvTextBox3D;

struct TScene3DShapesPage {
  TdvScene *scene = nullptr;
  TdvText3D *title = nullptr;
  TdvTextBox3D *text_box = nullptr;
};

// Builds the page into Form, sized as the demo's page.
void BuildScene3DShapesPage(TForm *form, TScene3DShapesPage &page);
