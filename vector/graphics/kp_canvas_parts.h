#pragma once
// Internal to the canvas: the value objects it owns and copies (brushes, the font, bitmaps),
// made and freed in one place.

#include "rtl/class_info.h"
#include "rtl/event.h"
#include "rtl/streams.h"
#include "vector/graphics/kp_canvas.h"

#include "platform/gfx/raster.h"

// A solid brush of Color.
TkpBrush *NewCanvasBrush(TkpColor color);
TkpBrush *CopyCanvasBrush(const TkpBrush *source);
void FreeCanvasBrush(TkpBrush *&brush);
// Target takes Source's value.
void AssignCanvasBrush(TkpBrush *target, const TkpBrush *source);

TkpFont *NewCanvasFont();
TkpFont *CopyCanvasFont(const TkpFont *source);
void FreeCanvasFont(TkpFont *&font);
void AssignCanvasFont(TkpFont *target, const TkpFont *source);
// Font's change notification.
void WatchFont(TkpFont *font, const TNotifyEvent &handler);

// Frees the fill, stroke and font copies of a slot.
void FreeSaveCopies(TkpSaveData &slot);

TObjectId CanvasBitmapId(TkpBitmap *bitmap);
// A bitmap's pixels; empty for no bitmap or an empty one.
plat::gfx::MutablePixels CanvasBitmapPixels(TkpBitmap *bitmap);
// Marks the bitmap as bound to a canvas (NeedUpdate cleared, Release as its release-image
// notification); Unbind forgets the binding.
void BindCanvasBitmap(TkpBitmap *bitmap, const TNotifyEvent &release);
void UnbindCanvasBitmap(TObject *bitmap);
TkpBitmap *CanvasBitmapFromId(TObjectId id);
// Into a TkpBitmap: its size becomes Width x Height and, when Bits is given, it takes those
// pixels. False for any other destination.
bool CopySurfaceToBitmap(TPersistent *dest, int width, int height, const uint32_t *bits);
// The pixels as a picture, through TkpBitmap::SaveToStream.
void SaveSurfaceToStream(TStream &stream, int width, int height, const uint32_t *bits);

// The canvas's Fill, Stroke and Font as read-only object properties.
void AddCanvasObjectProperties(ClassInfoBuilder<TkpCanvas> &builder);
