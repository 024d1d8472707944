/*
 * Builds a 2D scene on a borderless form and wires its handlers to a page record that callers can
 * read. Small helpers make shapes, cards and texts and hang them on a parent; the builder nests
 * them as layer, card, then picture, texts, button and drop zone. Clicks and drops change the
 * record and the visible text together. The handlers keep a reference to the record and plain
 * pointers to the objects, so the record must outlive the scene.
 */
#include "tools/scene_demo_page.h"

#include "vector/core/kp_effects.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_shapes.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A shape filled with one colour and without an outline.
template <class Shape>
Shape *AddShape(TkpObject *parent, float x, float y, float w, float h, TkpColor fill) {
  // Made without an owner and then added to its parent. Bounds are relative to that parent, so a
  // shape placed on the card counts from the card's corner.
  auto *shape = new Shape(nullptr);
  shape->SetBounds(x, y, w, h);
  shape->Fill()->SetSolidColor(fill);
  shape->Stroke()->SetStyle(plBrushNone);
  parent->AddObject(shape);
  return shape;
}

// A rectangle whose corners are rounded by Radius.
TkpRectangle *AddCard(TkpObject *parent, float x, float y, float w, float h, TkpColor fill,
                      float radius) {
  auto *card = AddShape<TkpRectangle>(parent, x, y, w, h, fill);
  card->SetxRadius(radius);
  card->SetyRadius(radius);
  return card;
}

// The shape's fill turns to Hover while the pointer rests on it.
void FillOnHover(TkpShape *shape, TkpColor hover) {
  // The normal colour is read here, once, so the shape must have its fill before this call. The
  // call also takes over both of the shape's mouse handlers.
  const TkpColor normal = shape->Fill()->SolidColor();
  shape->OnMouseEnter = TNotifyEvent::FromFunction(
      [shape, hover](TObject *) { shape->Fill()->SetSolidColor(hover); });
  shape->OnMouseLeave = TNotifyEvent::FromFunction(
      [shape, normal](TObject *) { shape->Fill()->SetSolidColor(normal); });
}

// Text in DejaVu Sans that lets the pointer through to what lies below it.
TkpText *AddText(TkpObject *parent, float x, float y, float w, float h, const WideString &text,
                 float size, TkpFontStyle style = plFontRegular, TkpColor color = 0xFFFFFFFFu) {
  auto *t = new TkpText(nullptr);
  t->SetBounds(x, y, w, h);
  t->SetText(text);
  t->Font()->SetFamily("DejaVu Sans");
  t->Font()->SetSize(size);
  t->Font()->SetStyle(style);
  t->Fill()->SetSolidColor(color);
  t->SetHorzTextAlign(plTextAlignNear);
  // Otherwise a label would take the hover and the clicks meant for the button below it.
  t->SetHitTest(false);
  parent->AddObject(t);
  return t;
}

// A picture made here: rings of colour with a soft edge, premultiplied.
void DrawRings(TkpBitmap &picture, int size) {
  picture.SetSize(size, size);
  // For 96 pixels the centre is 47.5, between the two middle pixels, and the radius 46, which
  // keeps the disc inside the picture.
  const double centre = (size - 1) / 2.0, outer = size / 2.0 - 2;
  for (int y = 0; y < size; ++y) {
    uint32_t *row = picture.GetRowBits(y);
    for (int x = 0; x < size; ++x) {
      const double d = std::hypot(x - centre, y - centre);
      // Full up to a pixel inside the radius, then fading to nothing: at distance 45.5 of 46 it is
      // 0.5, which becomes alpha 127.
      const double a = std::clamp(outer - d, 0.0, 1.0);
      // Rings are 8 pixels wide and repeat after three colours: distance 20 gives band 2, distance
      // 25 band 0 again.
      const int band = static_cast<int>(d / 8) % 3;
      const uint32_t rgb = band == 0 ? 0xF9A825u : band == 1 ? 0xEF6C00u : 0xFFF176u;
      const auto alpha = static_cast<uint32_t>(a * 255);
      // Scales each channel by alpha, as premultiplied pixels need; outside the disc the whole
      // pixel becomes 0.
      auto ch = [&](int shift) { return ((rgb >> shift) & 0xFF) * alpha / 255; };
      row[x] = alpha << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
    }
  }
}

} // namespace

void BuildSceneDemoPage(TForm *form, TSceneDemoPage &page) {
  form->SetBorderStyle(bsNone);
  // Keeps the form where it is and changes its size alone.
  form->SetBounds(form->Left(), form->Top(), kSceneDemoWidth, kSceneDemoHeight);
  page.scene = new TKestleMain(form);
  page.scene->SetName("KestleMain1");
  page.scene->SetTransparency(true);
  page.scene->SetAlign(alClient);
  page.scene->SetParent(form);

  // A plain holder for the card that takes no part in hit testing itself.
  auto *layer = new TkpVisualObject(nullptr);
  layer->SetHitTest(false);
  page.scene->AddObject(layer);

  // The card, with a soft shadow below it: anything not on an object moves the form.
  TkpRectangle *card =
      AddCard(layer, 8, 8, kSceneDemoWidth - 24, kSceneDemoHeight - 24, kSceneDemoCard, 14);
  // The card starts at 8, 8 and leaves 16 pixels free at the right and the bottom, more than at
  // the other sides, as the shadow falls downwards.
  card->SetAllowDrag(true);
  auto *shadow = new TkpShadowEffect(nullptr);
  shadow->SetDirection(90);
  shadow->SetDistance(5);
  shadow->SetSoftness(0.4f);
  shadow->SetOpacity(0.55f);
  card->AddObject(shadow);
  shadow->SetEnabled(true);

  auto *picture = new TkpImage(nullptr);
  picture->SetBounds(32, 32, 96, 96);
  // The picture lets the pointer through, so the card can be dragged by it too.
  picture->SetHitTest(false);
  TLocal<TkpBitmap> rings;
  // The rings are drawn at the size of the picture's bounds, 96 x 96, so the two numbers belong
  // together.
  DrawRings(rings, 96);
  picture->SetBitmap(&rings);
  card->AddObject(picture);
  AddText(card, 148, 36, 360, 56, u"Tamsel", 44, plFontBold);
  AddText(card, 150, 92, 360, 48,
          u"A scene window on a borderless form: drag the card to move it, Esc ends.", 14,
          plFontRegular, 0xFFDCE6F0u);

  TkpRoundRect *button =
      AddShape<TkpRoundRect>(card, kSceneDemoButtonX - 8, kSceneDemoButtonY - 8, kSceneDemoButtonW,
                             kSceneDemoButtonH, kSceneDemoButton);
  // Must follow AddShape, which sets the fill that is taken as the normal colour.
  FillOnHover(button, kSceneDemoButtonHover);
  button->SetCursor(crHandPoint);
  button->SetHint(u"Counts your clicks");
  button->SetShowHint(true);
  button->SetCanFocused(true);
  // The label covers the whole button, so the centred text sits in its middle.
  TkpText *label =
      AddText(button, 0, 0, kSceneDemoButtonW, kSceneDemoButtonH, u"Click me", 16, plFontBold);
  label->SetHorzTextAlign(plTextAlignCenter);
  // One handler serves both events, so they share the counter and the wording: "Clicked 1 time",
  // then "Clicked 2 times".
  auto count_click = TNotifyEvent::FromFunction([&page, label](TObject *) {
    ++page.clicks;
    label->SetText(u"Clicked " + Utf8ToWide(std::to_string(page.clicks)) +
                   (page.clicks == 1 ? u" time" : u" times"));
  });
  // A quick second click comes as a double click, not as a click: it counts all the same.
  button->OnClick = count_click;
  button->OnDblClick = count_click;

  // The constants are in the form's pixels while bounds here count from the card, hence the 8
  // taken off: 300 becomes 292.
  TkpRectangle *zone = AddCard(card, kSceneDemoDropX - 8, kSceneDemoDropY - 8, kSceneDemoDropW,
                               kSceneDemoDropH, kSceneDemoDropZone, 8);
  FillOnHover(zone, kSceneDemoDropZoneHover);
  zone->SetAcceptFileDragDrop(true);
  TkpText *zone_text = AddText(zone, 10, 0, kSceneDemoDropW - 20, kSceneDemoDropH,
                               u"Drop a file or a text here", 13, plFontRegular, 0xFFCFD8DCu);
  // A drag over the zone lights it as the pointer does.
  zone->OnDragEnter =
      TkpDragEnterEvent::FromFunction([zone](TObject *, const TkpDragObject &, const TkpPoint &) {
        zone->Fill()->SetSolidColor(kSceneDemoDropZoneHover);
      });
  // Goes back to the same colour that FillOnHover noted, so the pointer and a drag leave the zone
  // alike.
  zone->OnDragLeave = TNotifyEvent::FromFunction(
      [zone](TObject *) { zone->Fill()->SetSolidColor(kSceneDemoDropZone); });
  zone->OnDragDrop = TkpDragDropEvent::FromFunction(
      [&page, zone, zone_text](TObject *, const TkpDragObject &data, const TkpPoint &) {
        // A drop puts the normal colour back by itself and does not wait for a leave event.
        zone->Fill()->SetSolidColor(kSceneDemoDropZone);
        // Replaces whatever was dropped before; the zone then shows exactly what the record holds.
        page.dropped = data.Data.ToWideString();
        zone_text->SetText(page.dropped);
      });
}
