#pragma once
// The canvas class the toolkit instantiates (DefaultCanvasClass): bitmaps make their drawing
// surface through it on first use, scenes their buffered canvas. The canvas implementation
// installs it at start-up; until then there is none and Canvas() gives null.

class TkpBitmap;
class TkpCanvas;

struct TkpCanvasClass {
  // A canvas drawing into Bitmap's own pixels (CreateFromBitmap), its matrix the identity;
  // null when none can be made.
  TkpCanvas *(*CreateFromBitmap)(TkpBitmap *bitmap) = nullptr;
  // A canvas with a pixel buffer of its own (Create).
  TkpCanvas *(*Create)(int width, int height) = nullptr;
  // Frees a canvas made by either.
  void (*Free)(TkpCanvas *canvas) = nullptr;

  bool Installed() const { return CreateFromBitmap && Free; }
};

const TkpCanvasClass &DefaultCanvasClass();
// The class a scene makes its buffered canvas with: the installed one, else the built-in one
// (TkpCanvasGdiPlus), so a scene draws before the toolkit starts.
const TkpCanvasClass &SceneCanvasClass();
void SetDefaultCanvasClass(const TkpCanvasClass &cls);
