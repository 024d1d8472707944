/*
 * Builds a launcher page in one scene and tells callers where its parts lie in window pixels. The
 * builder splits the area below the search panel into a grid, places a layer per tile around the
 * layout's centre and keeps the pointers in the page record. The query functions read those
 * pointers and work out the same grid again from the tile count and the scene's size, so they need
 * a page that has been built. The background and the icons are painted in code, pixel by pixel.
 */
#include "tools/scene3d_launcher_page.h"

#include "rtl/wide_string.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_gui_layers.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_position.h"
#include "vector/controls/kp_text_box.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kPanelWidth = 400, kPanelHeight = 50;
constexpr int kIconSide = 64;
constexpr float kLargestIcon = 96;

uint32_t Premultiplied(uint32_t argb) {
  const uint32_t a = argb >> 24;
  // Adding 127 before the division rounds to the nearest value: 0x80FF0000 gives red (255 * 128 +
  // 127) / 255 = 128, so 0x80800000. An opaque colour comes back unchanged.
  auto channel = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255 << shift; };
  return a << 24 | channel(16) | channel(8) | channel(0);
}

// An opaque colour of the colour wheel, Step of Steps around it.
uint32_t Hue(int step, int steps) {
  // The whole part of h picks one of six sectors and the fraction moves one channel between 40 and
  // 200. Step 1 of 20 gives h = 0.3, sector 0 and rise 60, so up is 88 and the colour 0xFFC85828.
  // The maximum guards against dividing by zero steps.
  const double h = 6.0 * step / std::max(steps, 1);
  const int sector = static_cast<int>(h) % 6;
  const auto rise = static_cast<uint32_t>(std::lround(200 * (h - std::floor(h))));
  const uint32_t hi = 200, lo = 40, up = lo + rise * (hi - lo) / 200,
                 down = hi - rise * (hi - lo) / 200;
  const uint32_t rgb[6][3] = {{hi, up, lo},   {down, hi, lo}, {lo, hi, up},
                              {lo, down, hi}, {up, lo, hi},   {hi, lo, down}};
  return 0xFF000000u | rgb[sector][0] << 16 | rgb[sector][1] << 8 | rgb[sector][2];
}

// A rounded icon: a coloured square with a lighter inner square, transparent corners.
void PaintIcon(TkpBitmap &bitmap, uint32_t colour) {
  bitmap.SetSize(kIconSide, kIconSide);
  uint32_t *bits = bitmap.Bits();
  // Halves each channel and adds 0x7F. The mask clears the low bits so that none slides into the
  // channel below, and a sum reaches 0xFE at most, so nothing carries: 0xC85828 becomes 0xE3AB93.
  const uint32_t light = 0xFF000000u | (((colour & 0xFEFEFE) >> 1) + 0x7F7F7F);
  for (int y = 0; y < kIconSide; ++y)
    for (int x = 0; x < kIconSide; ++x) {
      // How far the pixel lies beyond the centre of the nearest corner's circle, zero between the
      // corners. Pixel (3, 3) gives 49 + 49 = 98 and is painted; (2, 2) gives 128 and stays
      // transparent.
      const int dx = std::max({0, 10 - x, x - (kIconSide - 11)});
      const int dy = std::max({0, 10 - y, y - (kIconSide - 11)});
      uint32_t pixel = 0;
      if (dx * dx + dy * dy <= 100)
        pixel = x >= 20 && x < 44 && y >= 20 && y < 44 ? light : colour;
      bits[y * kIconSide + x] = pixel;
    }
  // The pixels were written straight through Bits(), so the bitmap is told once they are all in
  // place.
  bitmap.BitmapChanged();
}

// A vertical gradient from dark teal to dark violet, premultiplied.
void PaintBackground(TdvBitmap &bitmap) {
  // The colour changes by row alone, so a narrow strip will do for the whole window.
  bitmap.SetSize(2, 256);
  uint32_t *bits = nullptr;
  // If mapping fails the bitmap keeps its size but gets no gradient, and the builder carries on
  // with it.
  if (!bitmap.Map(bits, true))
    return;
  for (int y = 0; y < 256; ++y) {
    // Runs from 0x184050 in the top row to 0x481870 in the bottom one.
    const uint32_t r = 0x18 + y * 0x30 / 255, g = 0x40 - y * 0x28 / 255, b = 0x50 + y * 0x20 / 255;
    bits[y * 2] = bits[y * 2 + 1] = Premultiplied(0xFF000000u | r << 16 | g << 8 | b);
  }
  bitmap.Unmap();
}

// Tile sizes are whole pixels, rounded down, so the tiles may stop a little short of the page's
// right and bottom edges.
struct Grid {
  int columns, rows;
  float tile_width, tile_height, page_width, page_height;
};

Grid GridOf(int tiles, int width, int height) {
  // Picks the columns so that tiles come out roughly square, then enough rows for all. With 20
  // tiles in 960 x 600 the page is 510 high, the root of 37.6 rounds up to 7 columns, and 3 rows
  // of 137 x 170 tiles follow. No tiles still gives a 1 x 1 grid. The height must exceed
  // kLauncherDemoPageTop, as the page's height is a divisor.
  const float page_width = static_cast<float>(width);
  const float page_height = static_cast<float>(height - kLauncherDemoPageTop);
  const int columns =
      std::max(1, static_cast<int>(std::ceil(std::sqrt(tiles * page_width / page_height))));
  const int rows = std::max(1, (tiles + columns - 1) / columns);
  return {columns,    rows,       std::floor(page_width / columns), std::floor(page_height / rows),
          page_width, page_height};
}

} // namespace

// Expects empty tiles and pictures lists in the page: the builder appends to them, and a tile's
// number must equal its index there.
void BuildScene3DLauncherPage(TForm *form, TScene3DLauncherPage &page, int tiles, int width,
                              int height) {
  form->SetBorderStyle(bsNone);
  form->SetClientWidth(width);
  form->SetClientHeight(height);

  auto *scene = new TdvScene(form);
  scene->SetName("LauncherScene");
  scene->SetUsingDesignCamera(false);
  scene->SetLighting(false);
  scene->SetAllowDrag(false);
  scene->SetFillColor("#FF303030");
  scene->SetBounds(0, 0, width, height);
  page.scene = scene;

  // The background first, so everything else draws over it.
  auto *background = new TdvGUIImage(scene);
  TLocal<TdvBitmap> gradient;
  PaintBackground(gradient);
  background->SetBitmap(&gradient);
  background->SetWidth(static_cast<float>(width));
  background->SetHeight(static_cast<float>(height));
  background->Position()->SetPoint({width / 2.0f, height / 2.0f, 0});
  scene->AddObject(background);
  page.background = background;

  const Grid grid = GridOf(tiles, width, height);
  auto *layout = new TdvGUILayout(scene);
  layout->SetWidth(grid.page_width);
  layout->SetHeight(grid.page_height);
  layout->SetDepth(1);
  layout->Position()->SetPoint(
      {grid.page_width / 2, kLauncherDemoPageTop + grid.page_height / 2, 0});
  scene->AddObject(layout);
  page.page = layout;

  const float icon = std::min(kLargestIcon, std::min(grid.tile_width, grid.tile_height) * 0.6f);
  for (int i = 0; i < tiles; ++i) {
    const int column = i % grid.columns, row = i / grid.columns;
    auto *tile = new TdvGUIObjectLayer(scene);
    tile->SetWidth(grid.tile_width);
    tile->SetHeight(grid.tile_height);
    // Positions are centres, measured from the layout's own centre. In the default page tile 0
    // lies at (-411.5, -170).
    tile->Position()->SetPoint({-grid.page_width / 2 + grid.tile_width * (column + 0.5f),
                                -grid.page_height / 2 + grid.tile_height * (row + 0.5f), 0});
    tile->SetParent(layout);

    // The caption fills the tile (the layer sizes its first root), its text at the bottom.
    auto *caption = new TkpText(scene);
    caption->SetText(Utf8ToWide("Item " + std::to_string(i + 1)));
    caption->Font()->SetSize(std::min(13.0f, grid.tile_height / 8));
    caption->Fill()->SetSolidColor(0xFFFFFFFF);
    caption->SetVertTextAlign(plTextAlignFar);
    caption->SetHitTest(false);
    tile->AddObject(caption);

    auto *picture = new TkpImage(scene);
    TLocal<TkpBitmap> bitmap;
    PaintIcon(bitmap, Hue(i, tiles));
    picture->SetBitmap(&bitmap);
    picture->SetWrapMode(plImageStretch);
    // Six tenths of the icon lie above the tile's middle, which leaves room for the caption below
    // it.
    picture->SetBounds((grid.tile_width - icon) / 2, grid.tile_height / 2 - icon * 0.6f, icon,
                       icon);
    // The pointer handlers test a weak reference, so an event that comes after the tile is gone
    // does nothing.
    const TWeakRef<TdvGUIObjectLayer> tile_ref(tile);
    picture->OnMouseEnter = TNotifyEvent::FromFunction([tile_ref](TObject *) {
      if (TdvGUIObjectLayer *t = tile_ref.Get()) {
        t->Fill()->SetStyle(plBrushSolid);
        t->Fill()->SetSolidColor(0x40FFFFFF);
      }
    });
    picture->OnMouseLeave = TNotifyEvent::FromFunction([tile_ref](TObject *) {
      if (TdvGUIObjectLayer *t = tile_ref.Get())
        t->Fill()->SetStyle(plBrushNone);
    });
    // The number is captured by value, and repeated clicks on one tile are noted each time.
    picture->OnClick =
        TNotifyEvent::FromFunction([&page, i](TObject *) { page.clicked.push_back(i); });
    tile->AddObject(picture);
    page.tiles.push_back(tile);
    page.pictures.push_back(picture);
  }

  // The search panel: one layout root holding the text box.
  auto *panel = new TdvGUIObjectLayer(scene);
  panel->SetWidth(kPanelWidth);
  panel->SetHeight(kPanelHeight);
  panel->Position()->SetPoint({width / 2.0f, kLauncherDemoPageTop / 2.0f, 0});
  panel->Fill()->SetStyle(plBrushSolid);
  panel->Fill()->SetSolidColor(0x32FFFFFF);
  scene->AddObject(panel);
  // The layer sizes its first root, so the text box sits inside a layout, where it keeps its
  // margin of 10 pixels.
  auto *root = new TkpLayout(scene);
  panel->AddObject(root);
  auto *text_box = new TkpTextBox(scene);
  text_box->SetParent(root);
  text_box->SetBounds(10, 10, kPanelWidth - 20, kPanelHeight - 20);
  text_box->SetText(u"Search");
  page.panel = panel;
  page.text_box = text_box;
  scene->SetParent(form);
}

// An index outside the list makes at() throw. The result matches the built page while the scene
// keeps its original size.
TRect LauncherTileRect(const TScene3DLauncherPage &page, int index) {
  const TdvGUIObjectLayer *tile = page.tiles.at(static_cast<size_t>(index));
  const Grid grid =
      GridOf(static_cast<int>(page.tiles.size()), page.scene->Width(), page.scene->Height());
  // Undoes the builder's placing: tile 0 of the default page gives 480 - 411.5 - 68.5 = 0.
  const float left = grid.page_width / 2 + tile->Position()->X() - grid.tile_width / 2;
  const float top =
      kLauncherDemoPageTop + grid.page_height / 2 + tile->Position()->Y() - grid.tile_height / 2;
  return {static_cast<int32_t>(left), static_cast<int32_t>(top),
          static_cast<int32_t>(left + grid.tile_width),
          static_cast<int32_t>(top + grid.tile_height)};
}

// The picture's position is its top-left corner within the tile, unlike the tile's own, which is a
// centre.
TPoint LauncherTilePictureCentre(const TScene3DLauncherPage &page, int index) {
  const TRect tile = LauncherTileRect(page, index);
  const TkpImage *picture = page.pictures.at(static_cast<size_t>(index));
  return {tile.Left + static_cast<int32_t>(picture->Position()->X() + picture->Width() / 2),
          tile.Top + static_cast<int32_t>(picture->Position()->Y() + picture->Height() / 2)};
}

// The text box has equal margins in the panel, so the panel's centre is also its own.
TPoint LauncherTextBoxCentre(const TScene3DLauncherPage &page) {
  return {static_cast<int32_t>(page.panel->Position()->X()),
          static_cast<int32_t>(page.panel->Position()->Y())};
}
