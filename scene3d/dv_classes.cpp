#include "scene3d/dv_classes.h"

#include "rtl/class_info.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_bounds.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_filter.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_position.h"

void RegisterScene3DClasses() {
  for (const TClassInfo *cls : {
           // values
           &TdvPosition::StaticClassInfo(),
           &TdvBounds::StaticClassInfo(),
           &TdvBitmapRect::StaticClassInfo(),
           &TdvMaterial::StaticClassInfo(),
           &TdvFont::StaticClassInfo(),
           &TdvMeshData::StaticClassInfo(),
           &TdvBitmap::StaticClassInfo(),
           // pictures and drawing
           &TdvFilter::StaticClassInfo(),
           &TdvFilterGdiPlus::StaticClassInfo(),
           &TdvCanvas::StaticClassInfo(),
       })
    RegisterClass(*cls);
}
