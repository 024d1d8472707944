#include "scene3d/dv_classes.h"

#include "rtl/class_info.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_bounds.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_position.h"

void dvRegisterValueClasses() {
  for (const TClassInfo *cls : {&TdvBitmap::StaticClassInfo(), &TdvPosition::StaticClassInfo(),
                                &TdvMeshData::StaticClassInfo(), &TdvMaterial::StaticClassInfo(),
                                &TdvBitmapRect::StaticClassInfo(), &TdvBounds::StaticClassInfo(),
                                &TdvFont::StaticClassInfo()})
    RegisterClass(*cls);
}
