// Tiles: an item's GUI object layer with its shadow, icon, caption and close box, the wobble of
// edit mode, the page layers and the folders' children layouts.

#include "launcher/item_model.h"
#include "launcher/launcher_settings.h"
#include "launcher/res_images.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "scene3d/dv_animations.h"
#include "scene3d/dv_gui_layers.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_position.h"
#include "util/font_styles.h"
#include "vector/core/kp_image.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_geometry.h"
#include "widgets/kp_appearance.h"
#include "widgets/kp_text.h"

namespace {

// The caption font of the settings, antialiased.
void SetCaptionFont(TkpFont &font) {
  // The drawn captions and the canvas that measures them both take their font from here, so a
  // measured height fits the drawn text. The text itself gets opacity 1; the border and the shadow
  // have opacity settings of their own.
  const LauncherSettings &s = Launcher();
  font.SetAntiAlias(true);
  font.SetFamily(WideToUtf8(s.ShortcutCaptionFontName));
  font.SetSize(static_cast<float>(s.ShortcutCaptionFontSize));
  font.SetColor(plColor2(s.ShortcutCaptionFontColor, 1));
  font.SetFontStyle(TextToFontStyles(WideToUtf8(s.ShortcutCaptionFontStyle)));
}

// Set up before it joins the layer, so that the setters ask for no repaints.
TkpImage *NewImage(TdvGUIObjectLayer &layer, TscItemData *item, TkpImageWrap wrap, bool hit_test) {
  auto *image = new TkpImage(&layer);
  image->SetWrapMode(wrap);
  image->SetHitTest(hit_test);
  image->SetTagObject(item);
  return image;
}

// A grouping layer in window pixels that draws nothing.
TdvVisualObject *NewLayout(TComponent *owner) {
  auto *layout = new TdvGUILayout(owner);
  layout->SetWidth(1);
  layout->SetHeight(1);
  layout->SetDepth(1);
  layout->SetLayerAlign(dvLayerNone);
  layout->SetHitTest(false);
  layout->SetLocked(false);
  layout->SetOpacity(1);
  return layout;
}

} // namespace

// Needs the item's Container to be set beforehand and does nothing without it. A part is stored in
// the item only after it has joined the layer, so a part that failed leaves its reference empty
// and PlaceTileParts passes over it.
void TscItemModel::BuildTile(TscItemData *item) {
  TdvVisualObject *container = item ? item->Container.Get() : nullptr;
  if (!container)
    return;
  const LauncherSettings &s = Launcher();
  const float size = static_cast<float>(s.IconSize);
  // Before a layout the metrics hold no tile height (0), so twice the icon size stands in: an icon
  // size of 72 gives a tile of 144 by 144.
  const float tile_height = static_cast<float>(m_laid_out ? m_metrics.TileHeight : 2 * s.IconSize);

  // Freed with its container as its child; no owner, so that adding a tile does not notify every
  // tile already there.
  auto *layer = new TdvGUIObjectLayer(nullptr);
  layer->SetDepth(1);
  layer->SetWidth(2 * size);
  layer->SetHeight(tile_height);
  layer->SetTagObject(item);
  layer->SetParent(container);
  // Recorded before the parts are built, so that FreeItem finds the tile even when some of them
  // fail.
  item->Layer = layer;
  // The tile paints whole at its first frame: the parts need not ask for repaints meanwhile.
  layer->BeginUpdate();

  Guarded([&] {
    TkpImage *shadow = NewImage(*layer, item, plImageFit, false);
    shadow->SetBounds(0, 0, 2 * size, tile_height);
    shadow->SetVisible(false);
    LoadResImage(*shadow->Bitmap(), u"shadow.png");
    layer->AddObject(shadow);
    item->ShadowImage = shadow;
  });
  Guarded([&] {
    TkpImage *icon = NewImage(*layer, item, plImageStretch, true);
    // With a size of 72 the icon spans 36 to 108 in a tile 144 wide, which leaves half an icon
    // free on either side.
    icon->SetBounds(size / 2, size / 2, size, size);
    // A folder with an icon of its own starts on the loading image as a shortcut does; folder.png
    // is only for folders without one.
    LoadResImage(*icon->Bitmap(),
                 item->IsFolder && !item->CustomFolderIcon ? u"folder.png" : u"Loading.png");
    icon->SetCursor(s.IconCursorHandPoint ? crHandPoint : crDefault);
    // The handlers are taken from Hooks at this moment, so Hooks must be filled before tiles are
    // built; a later change does not reach existing tiles.
    icon->OnMouseDown = Hooks.IconMouseDown;
    icon->OnMouseMove = Hooks.IconMouseMove;
    icon->OnMouseUp = Hooks.IconMouseUp;
    icon->OnMouseEnter = Hooks.IconMouseEnter;
    icon->OnMouseLeave = Hooks.IconMouseLeave;
    layer->AddObject(icon);
    item->IconImage = icon;
  });
  Guarded([&] {
    auto *caption = new TkeText(layer);
    caption->SetTagObject(item);
    caption->SethAlign(plTextAlignCenter);
    caption->SetTrimming(xstEllipsisPath);
    SetCaptionFont(*caption->Font());
    caption->SetWordWrap(s.EnabledShortcutCaptionTwoLines);
    // With a size of 72 the caption starts at 18 and is 108 wide, leaving 18 on the right as well;
    // its top is 111, 3 below the icon's lower edge at 108.
    caption->SetBounds(size / 4, 1.5f * size + 3, 1.5f * size,
                       static_cast<float>(m_metrics.CaptionHeight));
    caption->SetVisible(s.ShowShortcutCaption);
    XTextFrame *frame = caption->TextFrame();
    frame->SetColor(plColor2(s.ShortcutCaptionFontBorderColor, s.ShortcutCaptionFontBorderOpacity));
    frame->SetEnabled(s.ShortcutCaptionFontBorder);
    TkpTextFlatStyle *flat = caption->FlatStyle();
    flat->SetColor(plColor2(s.ShortcutCaptionFontShadowColor, s.ShortcutCaptionFontShadowOpacity));
    flat->SetOffsetX(0);
    flat->SetOffsetY(1);
    flat->SetEnabled(s.ShortcutCaptionFontShadow);
    caption->SetText(item->Text);
    layer->AddObject(caption);
    item->Caption = caption;
  });
  Guarded([&] {
    TkpImage *close = NewImage(*layer, item, plImageFit, true);
    close->SetBounds(size / 2 - 12, size / 2 - 12, 22, 22);
    close->SetVisible(false);
    close->SetCursor(crHandPoint);
    close->OnMouseDown = Hooks.CloseBoxMouseDown;
    close->OnMouseUp = Hooks.CloseBoxMouseUp;
    layer->AddObject(close);
    item->CloseBox = close;
  });
  Guarded([&] {
    // Swings the whole layer, and so every part with it, between 3 and -3. It is only prepared
    // here and kept in the item; no call in this method starts it.
    auto *wobble = new TdvFloatAnimation(layer);
    wobble->SetParent(layer);
    wobble->SetPropertyName("RotateAngle.z");
    wobble->SetStartValue(3);
    wobble->SetStopValue(-3);
    wobble->SetDuration(0.2f);
    wobble->SetLoop(true);
    wobble->SetAutoReverse(true);
    wobble->SetStartFromCurrent(false);
    item->Wobble = wobble;
  });
  // Reached even when a part fails, because each part is guarded by itself; this pairs with the
  // BeginUpdate above.
  layer->EndUpdate();
}

// Item must not be null. The icon size comes from the live setting but the tile and caption sizes
// from the stored metrics, so the metrics must be up to date before this runs.
void TscItemModel::PlaceTileParts(TscItemData *item) {
  const float size = static_cast<float>(Launcher().IconSize);
  const float w = static_cast<float>(m_metrics.TileWidth);
  const float h = static_cast<float>(m_metrics.TileHeight);
  if (TkpImage *shadow = item->ShadowImage.Get())
    shadow->SetBounds(0, 0, w, h);
  if (TkpImage *icon = item->IconImage.Get())
    icon->SetBounds(size / 2, size / 2, size, size);
  if (TkeText *caption = item->Caption.Get())
    caption->SetBounds(size / 4, 1.5f * size + 3, 1.5f * size,
                       static_cast<float>(m_metrics.CaptionHeight));
  if (TkpImage *close = item->CloseBox.Get())
    close->SetBounds(size / 2 - 11, size / 2 - 11, 22, 22);
}

int32_t TscItemModel::MeasureCaptionHeight(TscItemData *item) {
  TdvGUIObjectLayer *layer = item ? item->Layer.Get() : nullptr;
  TkpCanvas *canvas = layer ? layer->Canvas2D() : nullptr;
  // Any canvas will do for measuring, so one small canvas is created on first need and kept for
  // later calls. If creating it fails the pointer stays null and the next call tries again.
  if (!canvas) {
    // A tile gets its canvas with its first frame, after the first layout.
    if (!m_measure_canvas)
      m_measure_canvas = GuardedOr<TOwned<TkpCanvas>>(
          nullptr, [] { return TOwned<TkpCanvas>(new TkpCanvasGdiPlus(50, 100)); });
    canvas = m_measure_canvas.get();
  }
  // Without a canvas, or when measuring fails, the height known so far is kept.
  if (!canvas)
    return m_metrics.CaptionHeight;
  return GuardedOr(m_metrics.CaptionHeight, [&] {
    // Set at every call, because the caption settings may have changed since the canvas was last
    // used.
    SetCaptionFont(*canvas->Font());
    TkpRect rect{};
    canvas->CalcTextRect(rect, plRect(0, 0, 50, 100), u"a", false, plTextAlignNear,
                         plTextAlignNear);
    return static_cast<int32_t>(Round(2.0 * (rect.Bottom - rect.Top))) + 2;
  });
}

// Returns null when there is no page strip or the strip is not in a scene, so callers must expect
// a folder without a layout.
TdvVisualObject *TscItemModel::NewFolderLayout() {
  TdvVisualObject *strip = PageStrip();
  IdvScene *scene = strip ? strip->Scene() : nullptr;
  TdvObject *root = strip;
  // Climbs from the strip to its topmost ancestor, which becomes both owner and parent of the new
  // layout.
  while (root && root->Parent())
    root = root->Parent();
  if (!scene || !root)
    return nullptr;
  TdvVisualObject *layout = NewLayout(root);
  layout->SetParent(root);
  layout->SetVisible(false);
  return layout;
}

TdvVisualObject *TscItemModel::NewPageLayer(int n) {
  TdvVisualObject *strip = PageStrip();
  if (!strip || n < 0 || n >= kPageLayers)
    return nullptr;
  // The slots are weak references, so a layer freed along with its strip reads as null here and is
  // created anew.
  if (TdvVisualObject *existing = m_page_layers[n].Get())
    return existing;
  return GuardedOr<TdvVisualObject *>(nullptr, [&] {
    TdvVisualObject *page = NewLayout(strip);
    page->SetParent(strip);
    page->SetVisible(false);
    auto *show = new TdvFloatAnimation(page);
    show->SetParent(page);
    show->SetPropertyName("Position.Z");
    show->SetDuration(0.2f);
    show->OnFinish = Hooks.PageShown;
    // Filled in last: when a step above fails, the slot stays empty, null is returned and a later
    // call can try again.
    m_page_layers[n] = page;
    return page;
  });
}
