#include "vector/controls/kp_window.h"

#include "forms/form.h"
#include "rtl/class_builder.h"
#include "util/font_styles.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_shape.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"

namespace {

// The caption bar's height over the frame's stroke.
constexpr float kCaptionHeight = 20;

} // namespace

// --- close button --------------------------------------------------------------------------------

TkpCloseButton::TkpCloseButton(TComponent *owner) : TkpControl(owner) {
  SetCanFocused(false);
  SetAutoCapture(true); // the release closes wherever it happens
  SetSizeWithoutChange(20, 20);
}

void TkpCloseButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCloseButton> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (self.Get() && button == mbLeft)
    m_closing_press = true;
}

void TkpCloseButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCloseButton> self(this);
  TkpControl::MouseUp(button, shift, x, y);
  if (!self.Get() || !m_closing_press)
    return;
  if (m_close_form)
    if (IplScene *scene = Scene())
      for (TComponent *owner = scene->GetComponent(); owner; owner = owner->Owner())
        if (auto *form = dynamic_cast<TCustomForm *>(owner)) {
          form->Close();
          break;
        }
  if (!self.Get())
    return;
  m_closing_press = false;
  FireHandler(OnClick, TkpHandler::OnClick_);
}

TAMSEL_PUBLISH(TkpCloseButton, b) {
  b.Bool("CloseForm", &Self::CloseForm, &Self::SetCloseForm).Default(true);
  b.Event("OnClick", &Self::OnClick);
}

TAMSEL_PUBLISH(TkpHudCloseButton, b) {}

// --- size grip -----------------------------------------------------------------------------------

TkpSizeGrip::TkpSizeGrip(TComponent *owner) : TkpControl(owner) {
  SetAlign(vaBottomRight);
  SetSizeWithoutChange(18, 18);
}

TAMSEL_PUBLISH(TkpSizeGrip, b) {
  b.Enum("ResizeStyle", &Self::ResizeStyle, &Self::SetResizeStyle).Default(xrsBoth);
  b.Enum("Align", &Self::Align, &Self::SetAlign).Default(vaBottomRight);
}

TAMSEL_PUBLISH(TkpHudSizeGrip, b) {}

// --- window --------------------------------------------------------------------------------------

TkpWindow::TkpWindow(TComponent *owner) : TkpTextControl(owner) {
  SetAutoTranslate(true);
  SetHitTest(false);
  SetTextAlign(plTextAlignNear);
  SetSizeWithoutChange(200, 200);
}

void TkpWindow::ApplyStyle() {
  const TWeakRef<TkpWindow> self(this);
  TkpTextControl::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *close = dynamic_cast<TkpVisualObject *>(FindResource("close"))) {
    close->SetVisible(m_show_close_button);
    if (auto *button = dynamic_cast<TkpCloseButton *>(close); button && OnCloseClick) {
      button->SetCloseForm(false);
      button->OnClick = OnCloseClick;
    }
  }
  if (auto *grip = dynamic_cast<TkpVisualObject *>(FindResource("sizegrip"))) {
    grip->SetVisible(m_show_size_grip);
    if (auto *size_grip = dynamic_cast<TkpSizeGrip *>(grip))
      size_grip->SetResizeStyle(m_resize_style);
  }
}

TAMSEL_PUBLISH(TkpWindow, b) {
  b.Bool("ShowCloseButton", &Self::ShowCloseButton, &Self::SetShowCloseButton).Default(true);
  b.Bool("ShowSizeGrip", &Self::ShowSizeGrip, &Self::SetShowSizeGrip).Default(true);
  b.Event("OnCloseClick", &Self::OnCloseClick);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignNear);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Enum("ResizeStyle", &Self::ResizeStyle, &Self::SetResizeStyle).Default(xrsBoth);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
}

// --- HUD window ----------------------------------------------------------------------------------

TkpHudWindow::TkpHudWindow(TComponent *owner)
    : TkpWindow(owner), m_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xEA2F2F2Fu)),
      m_stroke(MakeOwned<TkpBrush>(plBrushSolid, 0x5B000000u)) {
  m_fill->OnChange = TNotifyEvent::Bind<&TkpHudWindow::BrushNotify>(this);
  m_stroke->OnChange = TNotifyEvent::Bind<&TkpHudWindow::BrushNotify>(this);
  // A regular caption is then written to streams, so it does not load bold.
  Font()->SetDefaultStyles(plFontBold, Font()->FontStyle() | fsBold);
}

TkpHudWindow::~TkpHudWindow() = default;

void TkpHudWindow::SetFill(const TkpBrush *value) {
  if (value)
    m_fill->Assign(value);
}

void TkpHudWindow::SetStroke(const TkpBrush *value) {
  if (value)
    m_stroke->Assign(value);
}

void TkpHudWindow::BrushNotify(TObject *) {
  if (StyleObject() && !HasState(csLoading))
    Guarded([&] { ApplyStyle(); }, this);
}

void TkpHudWindow::ApplyStyle() {
  const TWeakRef<TkpHudWindow> self(this);
  TkpWindow::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *close = dynamic_cast<TkpCloseButton *>(FindResource("close"))) {
    close->SetAlign(m_button_align == plButtonAlignRight ? vaRight : vaLeft);
    // A button hidden by ShowCloseButton stays hidden.
    if (close->Visible())
      close->SetVisible(m_show_caption);
  }
  if (auto *back = dynamic_cast<TkpShape *>(FindResource("back")))
    back->SetFill(m_fill.get());
  if (auto *stroke = dynamic_cast<TkpShape *>(FindResource("stroke"))) {
    stroke->SetStroke(m_stroke.get());
    stroke->SetStrokeThickness(m_stroke_thickness);
    stroke->SetStrokeCap(m_stroke_cap);
    stroke->SetStrokeDash(m_stroke_dash);
    stroke->SetStrokeJoin(m_stroke_join);
    stroke->Margins()->SetRect(
        {m_stroke_thickness, m_stroke_thickness, m_stroke_thickness, m_stroke_thickness});
  }
  if (auto *caption = dynamic_cast<TkpVisualObject *>(FindResource("caption"))) {
    caption->SetHeight(m_stroke_thickness + kCaptionHeight);
    caption->Padding()->SetRect({m_stroke_thickness, m_stroke_thickness, m_stroke_thickness, 0});
    caption->SetVisible(m_show_caption);
  }
  if (auto *text = dynamic_cast<TkpVisualObject *>(FindResource("text")))
    text->SetVisible(m_show_caption);
}

TAMSEL_PUBLISH(TkpHudWindow, b) {
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Object("Stroke", &Self::Stroke, &Self::SetStroke);
  b.Float("StrokeThickness", &Self::StrokeThickness, &Self::SetStrokeThickness).Default(1.0f);
  b.Enum("StrokeCap", &Self::StrokeCap, &Self::SetStrokeCap).Default(plCapFlat);
  b.Enum("StrokeDash", &Self::StrokeDash, &Self::SetStrokeDash).Default(plDashSolid);
  b.Enum("StrokeJoin", &Self::StrokeJoin, &Self::SetStrokeJoin).Default(plJoinMiter);
  b.Enum("ButtonAlign", &Self::ButtonAlign, &Self::SetButtonAlign).Default(plButtonAlignLeft);
  b.Bool("ShowCaption", &Self::ShowCaption, &Self::SetShowCaption).Default(true);
  b.Bool("DisableShadowOnOSX", &Self::DisableShadowOnOSX, &Self::SetDisableShadowOnOSX)
      .Default(true);
}
