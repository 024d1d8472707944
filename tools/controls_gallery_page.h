#pragma once
// The controls gallery: every control of the captioned and plain, button and check families (and
// the shapes of the controls layer) in six columns of states: normal, hover, pressed, focused,
// checked and disabled, each in a cell of its own on a dark page. The gallery program renders it
// headless into a PNG or shows it in a window; the display test probes that window.

#include "vector/core/kp_object.h"

class TForm;
class TKestleMain;

// The page's size and the colours and places tests probe.
constexpr int kGalleryCellW = 150, kGalleryCellH = 64, kGalleryLeft = 140, kGalleryTop = 30;
constexpr int kGalleryColumns = 6;
constexpr int kGalleryWidth = kGalleryLeft + kGalleryColumns * kGalleryCellW + 10;
constexpr uint32_t kGalleryPage = 0xFF101216u;
// The number of rows the page holds.
int GalleryRows();
constexpr int GalleryHeight(int rows) { return kGalleryTop + rows * kGalleryCellH + 10; }

// Adds the page to Root (a visual object of at least the page's size) and puts each control in
// its state. Clicking, focus and the hover of the live page still work as usual.
void BuildControlsGallery(TkpObject *root);

// Sizes Form to the page and fills it with a scene window showing the page.
TKestleMain *BuildControlsGalleryForm(TForm *form);
