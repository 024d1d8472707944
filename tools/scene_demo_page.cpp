#include "tools/scene_demo_page.h"

#include "rtl/class_builder.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_path_data.h"

#include <cmath>

namespace {

// A rounded rectangle of one colour, with a soft shadow when Shadow is set (a few widening,
// fading copies below and to the right).
class TDemoRoundRect : public TkpVisualObject {
  TAMSEL_CLASS(TDemoRoundRect, TkpVisualObject)
public:
  using TkpVisualObject::TkpVisualObject;
  TkpColor color = kSceneDemoCard;
  TkpColor hover_color = 0;
  float radius = 14;
  bool shadow = false;
  TkpRect GetUpdateRect() override {
    TkpRect r = TkpVisualObject::GetUpdateRect();
    if (shadow)
      r = {r.Left - 2, r.Top - 2, r.Right + 14, r.Bottom + 14};
    return r;
  }
  void Paint() override {
    TkpCanvas *canvas = Canvas();
    const TkpRect r = GetLocalRect();
    const float opacity = GetAbsoluteOpacity();
    if (shadow)
      for (int i = 6; i >= 1; --i) {
        canvas->Fill()->SetStyle(plBrushSolid);
        canvas->Fill()->SetSolidColor(0x18000000u);
        const float d = static_cast<float>(i);
        canvas->FillRect({r.Left + 2, r.Top + 4, r.Right + d, r.Bottom + d + 2}, radius + d,
                         radius + d, AllCorners, opacity);
      }
    canvas->Fill()->SetStyle(plBrushSolid);
    canvas->Fill()->SetSolidColor(hover_color && IsMouseOver() ? hover_color : color);
    canvas->FillRect(r, radius, radius, AllCorners, opacity);
  }
};

// A line or two of text.
class TDemoText : public TkpVisualObject {
  TAMSEL_CLASS(TDemoText, TkpVisualObject)
public:
  using TkpVisualObject::TkpVisualObject;
  WideString text;
  float size = 16;
  bool bold = false;
  TkpColor color = 0xFFFFFFFFu;
  TkpTextAlign align = plTextAlignNear;
  void Paint() override {
    TkpCanvas *canvas = Canvas();
    canvas->Font()->SetFamily("DejaVu Sans");
    canvas->Font()->SetSize(size);
    canvas->Font()->SetStyle(bold ? plFontBold : plFontRegular);
    canvas->Fill()->SetStyle(plBrushSolid); // text is filled with the canvas's fill
    canvas->Fill()->SetSolidColor(color);
    canvas->FillText(GetLocalRect(), GetLocalRect(), text, true, GetAbsoluteOpacity(), align,
                     plTextAlignCenter);
  }
};

// A picture made here: rings of colour with a soft edge.
class TDemoPicture : public TkpVisualObject {
  TAMSEL_CLASS(TDemoPicture, TkpVisualObject)
public:
  explicit TDemoPicture(TComponent *owner) : TkpVisualObject(owner) {
    m_picture = MakeOwned<TkpBitmap>();
    m_picture->SetSize(96, 96);
    for (int y = 0; y < 96; ++y) {
      uint32_t *row = m_picture->GetRowBits(y);
      for (int x = 0; x < 96; ++x) {
        const double d = std::hypot(x - 47.5, y - 47.5);
        const double a = std::clamp(46.0 - d, 0.0, 1.0);
        const int band = static_cast<int>(d / 8) % 3;
        const uint32_t rgb = band == 0 ? 0xF9A825u : band == 1 ? 0xEF6C00u : 0xFFF176u;
        const auto alpha = static_cast<uint32_t>(a * 255);
        auto ch = [&](int shift) { return ((rgb >> shift) & 0xFF) * alpha / 255; };
        row[x] = alpha << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
      }
    }
  }
  void Paint() override {
    Canvas()->DrawBitmap(m_picture.get(), {0, 0, 96, 96}, GetLocalRect(), GetAbsoluteOpacity(),
                         false);
  }

private:
  TOwned<TkpBitmap> m_picture;
};

TDemoText *AddText(TkpVisualObject *parent, float x, float y, float w, float h,
                   const WideString &text, float size, bool bold = false,
                   TkpColor color = 0xFFFFFFFFu) {
  auto *t = new TDemoText(nullptr);
  t->SetBounds(x, y, w, h);
  t->text = text;
  t->size = size;
  t->bold = bold;
  t->color = color;
  t->SetHitTest(false);
  parent->AddObject(t);
  return t;
}

} // namespace

TAMSEL_PUBLISH(TDemoRoundRect, b) {}
TAMSEL_PUBLISH(TDemoText, b) {}
TAMSEL_PUBLISH(TDemoPicture, b) {}

void BuildSceneDemoPage(TForm *form, TSceneDemoPage &page) {
  form->SetBorderStyle(bsNone);
  form->SetBounds(form->Left(), form->Top(), kSceneDemoWidth, kSceneDemoHeight);
  page.scene = new TKestleMain(form);
  page.scene->SetName("KestleMain1");
  page.scene->SetTransparency(true);
  page.scene->SetAlign(alClient);
  page.scene->SetParent(form);

  auto *layer = new TkpVisualObject(nullptr);
  layer->SetHitTest(false);
  page.scene->AddObject(layer);

  // The card: anything not on an object moves the form.
  auto *card = new TDemoRoundRect(nullptr);
  card->SetBounds(8, 8, kSceneDemoWidth - 24, kSceneDemoHeight - 24);
  card->shadow = true;
  card->SetAllowDrag(true);
  layer->AddObject(card);
  page.card = card;

  auto *picture = new TDemoPicture(nullptr);
  picture->SetBounds(32, 32, 96, 96);
  picture->SetHitTest(false);
  card->AddObject(picture);
  AddText(card, 148, 36, 360, 56, u"Tamsel", 44, true);
  AddText(card, 150, 92, 360, 48,
          u"A scene window on a borderless form: drag the card to move it, Esc ends.", 14, false,
          0xFFDCE6F0u);

  auto *button = new TDemoRoundRect(nullptr);
  button->SetBounds(kSceneDemoButtonX - 8, kSceneDemoButtonY - 8, kSceneDemoButtonW,
                    kSceneDemoButtonH);
  button->color = kSceneDemoButton;
  button->hover_color = kSceneDemoButtonHover;
  button->radius = 10;
  button->SetCursor(crHandPoint);
  button->SetHint(u"Counts your clicks");
  button->SetShowHint(true);
  button->SetCanFocused(true);
  TDemoText *label =
      AddText(button, 0, 0, kSceneDemoButtonW, kSceneDemoButtonH, u"Click me", 16, true);
  label->align = plTextAlignCenter;
  button->OnMouseEnter = TNotifyEvent::FromFunction([button](TObject *) { button->Repaint(); });
  button->OnMouseLeave = TNotifyEvent::FromFunction([button](TObject *) { button->Repaint(); });
  button->OnClick = TNotifyEvent::FromFunction([&page, label](TObject *) {
    ++page.clicks;
    label->text = u"Clicked " + Utf8ToWide(std::to_string(page.clicks)) +
                  (page.clicks == 1 ? u" time" : u" times");
    label->Repaint();
  });
  card->AddObject(button);
  page.button = button;

  auto *zone = new TDemoRoundRect(nullptr);
  zone->SetBounds(kSceneDemoDropX - 8, kSceneDemoDropY - 8, kSceneDemoDropW, kSceneDemoDropH);
  zone->color = kSceneDemoDropZone;
  zone->hover_color = 0xFF546E7Au;
  zone->radius = 8;
  zone->SetAcceptFileDragDrop(true);
  TDemoText *zone_text = AddText(zone, 10, 0, kSceneDemoDropW - 20, kSceneDemoDropH,
                                 u"Drop a file or a text here", 13, false, 0xFFCFD8DCu);
  zone->OnDragDrop = TkpDragDropEvent::FromFunction(
      [&page, zone_text](TObject *, const TkpDragObject &data, const TkpPoint &) {
        page.dropped = data.Data.ToWideString();
        zone_text->text = page.dropped;
        zone_text->Repaint();
      });
  card->AddObject(zone);
  page.drop_zone = zone;
}
