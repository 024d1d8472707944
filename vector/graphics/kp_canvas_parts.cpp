#include "vector/graphics/kp_canvas_parts.h"

// Brushes, fonts and bitmaps join the canvas as their classes arrive; until then a canvas has
// none, and every operation that needs one draws nothing.

TkpBrush *NewCanvasBrush(TkpColor) { return nullptr; }
TkpBrush *CopyCanvasBrush(const TkpBrush *) { return nullptr; }
void FreeCanvasBrush(TkpBrush *&brush) { brush = nullptr; }
void AssignCanvasBrush(TkpBrush *, const TkpBrush *) {}

TkpFont *NewCanvasFont() { return nullptr; }
TkpFont *CopyCanvasFont(const TkpFont *) { return nullptr; }
void FreeCanvasFont(TkpFont *&font) { font = nullptr; }
void AssignCanvasFont(TkpFont *, const TkpFont *) {}
void WatchFont(TkpFont *, const TNotifyEvent &) {}

void FreeSaveCopies(TkpSaveData &slot) {
  FreeCanvasBrush(slot.Fill);
  FreeCanvasBrush(slot.Stroke);
  FreeCanvasFont(slot.Font);
}

TObjectId CanvasBitmapId(TkpBitmap *) { return 0; }
TkpBitmap *CanvasBitmapFromId(TObjectId) { return nullptr; }
plat::gfx::MutablePixels CanvasBitmapPixels(TkpBitmap *) { return {}; }
void BindCanvasBitmap(TkpBitmap *, const TNotifyEvent &) {}
void UnbindCanvasBitmap(TObject *) {}
bool CopySurfaceToBitmap(TPersistent *, int, int, const uint32_t *) { return false; }
void SaveSurfaceToStream(TStream &, int, int, const uint32_t *) {}

void AddCanvasObjectProperties(ClassInfoBuilder<TkpCanvas> &) {}
