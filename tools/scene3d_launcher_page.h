#pragma once
// A launcher-like page of the 3D demo: one opaque scene filling a form, a background picture
// (TdvGUIImage), a page (TdvGUILayout) of tiles (each a TdvGUIObjectLayer whose roots are a
// caption and a picture) and a search panel (a TdvGUIObjectLayer with one TkpLayout root holding
// a text box). Hovering a tile's picture lights the tile; clicking it notes the tile. The demo
// program (--launcher), the display tests and the benchmark build the same page.

#include "forms/form.h"
#include "scene3d/dv_scene_window.h"

#include <vector>

class TdvGUIImage;
class TdvGUILayout;
class TdvGUIObjectLayer;
class TkpImage;
class TkpTextBox;

struct TScene3DLauncherPage {
  TdvScene *scene = nullptr;
  TdvGUIImage *background = nullptr;
  TdvGUILayout *page = nullptr;
  std::vector<TdvGUIObjectLayer *> tiles;
  std::vector<TkpImage *> pictures;
  TdvGUIObjectLayer *panel = nullptr;
  TkpTextBox *text_box = nullptr;
  // The tiles whose picture was clicked, in order.
  std::vector<int> clicked;
};

constexpr int kLauncherDemoWidth = 960, kLauncherDemoHeight = 600, kLauncherDemoTiles = 20;
constexpr uint32_t kLauncherDemoFill = 0xFF303030u;
// Where the page begins below the panel, in window pixels.
constexpr int kLauncherDemoPageTop = 90;

// Builds the page into Form, sized Width x Height, with Tiles tiles laid out in a grid.
// Page must outlive the scene (the tiles' handlers note clicks in it).
void BuildScene3DLauncherPage(TForm *form, TScene3DLauncherPage &page,
                              int tiles = kLauncherDemoTiles, int width = kLauncherDemoWidth,
                              int height = kLauncherDemoHeight);

// The centre of tile Index's picture in window pixels.
TPoint LauncherTilePictureCentre(const TScene3DLauncherPage &page, int index);
// A tile's rectangle in window pixels (right and bottom outside).
TRect LauncherTileRect(const TScene3DLauncherPage &page, int index);
// The centre of the text box in window pixels.
TPoint LauncherTextBoxCentre(const TScene3DLauncherPage &page);
