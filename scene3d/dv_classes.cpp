/*
 * Enters the 3D engine's classes in the class registry and sets the two factories, one for
 * canvases and one for physics, that scenes draw on. RegisterScene3DToolkit only hands the steps
 * to the toolkit, which runs the registrations in its Classes stage and the clean-up at shutdown.
 * RegisterScene3DClasses does the registering itself and can also be called directly. Classes that
 * are only looked up by name go through RegisterClass, while objects that belong to a category go
 * through dvRegisterObjectClasses.
 */
#include "scene3d/dv_classes.h"

#include "rtl/class_info.h"
#include "scene3d/dv_animations.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_bitmap_resources.h"
#include "scene3d/dv_bounds.h"
#include "scene3d/dv_camera_light.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_canvas_layer.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_extruded.h"
#include "scene3d/dv_filter.h"
#include "scene3d/dv_flat_text.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_grid.h"
#include "scene3d/dv_gui_layers.h"
#include "scene3d/dv_gui_selection.h"
#include "scene3d/dv_gui_text.h"
#include "scene3d/dv_layer.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_mesh_shapes.h"
#include "scene3d/dv_named_bitmaps.h"
#include "scene3d/dv_object_categories.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_physics_newton.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "scene3d/dv_shape.h"
#include "scene3d/dv_text_box3d.h"
#include "scene3d/dv_visual_object.h"
#include "vector/graphics/kp_toolkit.h"

// Has no guard of its own against a second call; the once-only flag sits in
// RegisterScene3DToolkit. The factories are set here too, so a caller that skips this function
// also leaves the default canvas class and the physics factory unset by this unit.
void RegisterScene3DClasses() {
  for (const TClassInfo *cls : {
           // values
           &TdvPosition::StaticClassInfo(),
           &TdvBounds::StaticClassInfo(),
           &TdvBitmapRect::StaticClassInfo(),
           &TdvMaterial::StaticClassInfo(),
           &TdvUnlitMaterial::StaticClassInfo(),
           &TdvFont::StaticClassInfo(),
           &TdvMeshData::StaticClassInfo(),
           &TdvBitmap::StaticClassInfo(),
           // pictures and drawing
           &TdvFilter::StaticClassInfo(),
           &TdvFilterGdiPlus::StaticClassInfo(),
           &TdvCanvas::StaticClassInfo(),
           // the object tree and its resources
           &TdvObject::StaticClassInfo(),
           &TdvVisualObject::StaticClassInfo(),
           &TdvBitmapStream::StaticClassInfo(),
           &TdvBitmapCollection::StaticClassInfo(),
           &TdvBitmapList::StaticClassInfo(),
           &TdvDirectXCanvas::StaticClassInfo(),
           &TdvGrid::StaticClassInfo(),
           &TdvBufferLayer::StaticClassInfo(),
           &TdvShape::StaticClassInfo(),
           &TdvVGLayer::StaticClassInfo(),
           &TdvScreenVGLayer::StaticClassInfo(),
           &TdvShape3D::StaticClassInfo(),
           // the scene windows
           &TdvScene::StaticClassInfo(),
           &TKEBrimMain::StaticClassInfo(),
       })
    RegisterClass(*cls);
  // The device canvas is the class scenes make their canvases of.
  dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
  // Scenes make their physics on Bullet (inert when its module is missing).
  dvSetPhysicsFactory(&dvNewNewtonPhysics);
  // A category may be filled by several calls: "Shapes" and "GUI" are each named again further
  // down, so the code relies on a later call adding to the category. TdvGrid stands both here and
  // in the plain list above.
  dvRegisterObjectClasses("Shapes",
                          {&TdvPlane::StaticClassInfo(), &TdvCube::StaticClassInfo(),
                           &TdvMesh::StaticClassInfo(), &TdvSphere::StaticClassInfo(),
                           &TdvCylinder::StaticClassInfo(), &TdvRoundCube::StaticClassInfo(),
                           &TdvCone::StaticClassInfo(), &TdvText::StaticClassInfo(),
                           &TdvImage::StaticClassInfo(), &TdvGrid::StaticClassInfo(),
                           &TdvStrokeCube::StaticClassInfo()});
  dvRegisterObjectClasses("3D",
                          {&TdvText3D::StaticClassInfo(), &TdvPath3D::StaticClassInfo(),
                           &TdvRectangle3D::StaticClassInfo(), &TdvEllipse3D::StaticClassInfo()});
  dvRegisterObjectClasses("Controls", {&TdvTextBox3D::StaticClassInfo()});
  // Layers drawn by application code through a 2D canvas.
  dvRegisterObjectClasses("Shapes", {&TdvCanvasLayer::StaticClassInfo()});
  dvRegisterObjectClasses("GUI", {&TdvGUICanvasLayer::StaticClassInfo()});
  // GUI layer controls, and the older names streams still use.
  dvRegisterObjectClasses("GUI", {&TdvGUILayout::StaticClassInfo(), &TdvGUIImage::StaticClassInfo(),
                                  &TdvGUIPlane::StaticClassInfo(), &TdvGUIText::StaticClassInfo(),
                                  &TdvGUISelection::StaticClassInfo()});
  // These two names get no category, unlike the GUI controls above them; they are entered only so
  // that a lookup by class name finds them.
  RegisterClass(TdvScreenImage::StaticClassInfo());
  RegisterClass(TdvScreenDummy::StaticClassInfo());
  dvRegisterObjectClasses("Shapes", {&TdvObjectLayer::StaticClassInfo()});
  dvRegisterObjectClasses("GUI", {&TdvGUIObjectLayer::StaticClassInfo()});
  dvRegisterObjectClasses("Animations", {&TdvColorAnimation::StaticClassInfo(),
                                         &TdvFloatAnimation::StaticClassInfo(),
                                         &TdvPositionAnimation::StaticClassInfo()});
  dvRegisterObjectClasses("Scene",
                          {&TdvCamera::StaticClassInfo(), &TdvLight::StaticClassInfo(),
                           &TdvDummy::StaticClassInfo(), &TdvProxyObject::StaticClassInfo()});
  dvRegisterObjectClasses("Resources", {&TdvBitmapObject::StaticClassInfo()});
}

void RegisterScene3DToolkit() {
  static bool added = false;
  if (added)
    return;
  // Set before the steps are added and not cleared again, so the start-up and shutdown steps are
  // handed over once in the life of the process.
  added = true;
  AddToolkitStartup(TkpStartupStage::Classes, RegisterScene3DClasses);
  // One shutdown step does all three in a fixed order: the animation thread goes first, then the
  // object categories and the named bitmaps. The lambda captures nothing, so it depends on no
  // object that could be gone by then.
  AddToolkitShutdown([] {
    dvFreeAniThread();
    dvFreeObjectCategories();
    dvFreeNamedBitmaps();
  });
}
