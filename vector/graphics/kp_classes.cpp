/*
 * Hands the class descriptions of the folder's values, drawing tools, pictures and canvases to the
 * class registry, one after another from a single list.
 */
#include "vector/graphics/kp_classes.h"

#include "rtl/class_info.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_filter.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_font_brush.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_size_constraints.h"
#include "vector/graphics/kp_spline.h"
#include "vector/graphics/kp_storage.h"
#include "vector/graphics/kp_transform.h"
#include "vector/graphics/kp_wide_string_list.h"
#include "vector/graphics/kp_wide_strings.h"

void RegisterGraphicsClasses() {
  // The list holds the addresses of the descriptions that StaticClassInfo returns by reference, so
  // building it copies none of them. It is complete before the loop body first runs: every
  // StaticClassInfo call comes before the first RegisterClass, and registration then follows the
  // order written here. A new class needs its header included above and a line in the group it
  // belongs to.
  for (const TClassInfo *cls : {
           // values and their parts
           &TkpBounds::StaticClassInfo(),
           &TkpPosition::StaticClassInfo(),
           &TkpTransform::StaticClassInfo(),
           &TkpSizeConstraints::StaticClassInfo(),
           &TkpSpline::StaticClassInfo(),
           &TkpPathData::StaticClassInfo(),
           &TkpWideStrings::StaticClassInfo(),
           &TkpWideStringList::StaticClassInfo(),
           &TkpStorageItem::StaticClassInfo(),
           &TkpStorage::StaticClassInfo(),
           // fills, lines and type
           &TkpGradientPoint::StaticClassInfo(),
           &TkpGradientPoints::StaticClassInfo(),
           &TkpGradient::StaticClassInfo(),
           &TkpBrushBitmap::StaticClassInfo(),
           &TkpBrushResource::StaticClassInfo(),
           &TkpVisual::StaticClassInfo(),
           &TkpBrush::StaticClassInfo(),
           &TkpPen::StaticClassInfo(),
           &XPen::StaticClassInfo(),
           &TkpPrivateFont::StaticClassInfo(),
           &TkpFontGradient::StaticClassInfo(),
           &TkpFontTexture::StaticClassInfo(),
           &TkpFontPattern::StaticClassInfo(),
           &TkpFontBrush::StaticClassInfo(),
           &TkpFont::StaticClassInfo(),
           // pictures and drawing
           &TkpBitmap::StaticClassInfo(),
           &TkpFilter::StaticClassInfo(),
           &TkpFilterGdiPlus::StaticClassInfo(),
           &TkpCanvas::StaticClassInfo(),
           &TkpCanvasGdiPlus::StaticClassInfo(),
       })
    RegisterClass(*cls);
}
