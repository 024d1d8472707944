/*
 * Implements a family of buttons on top of TkpTextControl, with variants that add dialog keys, a
 * popup menu, a colour dialog, corner settings or state pictures. Mouse input changes m_pressing
 * and m_is_pressed and runs the press triggers; keys and repeat ticks end in Click, which some
 * variants extend. Handlers run along the way may free the button, so methods that go on after
 * such a call take a weak reference first and test it before touching members. Settings meant for
 * style parts are put on them again whenever ApplyStyle runs.
 */
#include "vector/controls/kp_buttons.h"

#include "forms/form.h"
#include "forms/menus.h"
#include "platform/dialogs/file_dialogs.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_shapes.h"
#include "vector/core/kp_timer.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_object_refs.h"

#include <optional>

namespace {

constexpr uint16_t kEnterKey = 13;
constexpr uint16_t kEscapeKey = 27;
constexpr uint16_t kSpaceKey = 32;
constexpr uint32_t kFirstRepeatMs = 500;
constexpr uint32_t kRepeatMs = 100;

// Both edges count as inside: on an 80 x 22 button the point 80,22 still holds it pressed.
bool InsideWithEdges(const TkpVisualObject &object, float x, float y) {
  return x >= 0 && x <= object.Width() && y >= 0 && y <= object.Height();
}

} // namespace

// --- custom button -------------------------------------------------------------------------------

TkpCustomButton::TkpCustomButton(TComponent *owner) : TkpTextControl(owner) {
  SetAutoTranslate(true);
  SetWordWrap(false);
  SetSizeWithoutChange(80, 22);
  SetAutoCapture(true);
  SetCanFocused(true);
}

TkpCustomButton::~TkpCustomButton() = default;

void TkpCustomButton::SetIsPressed(bool value) {
  // The value is dropped while StaysPressed is false, so StaysPressed has to be set before
  // IsPressed for a pressed state to take effect.
  if (m_stays_pressed && StoreChanged(m_is_pressed, value))
    PressTriggers();
}

void TkpCustomButton::SetData(const Variant &value) {
  if (VarIsEvent(value))
    OnClick = TNotifyEvent::FromMethod(VariantToEvent(value));
}

void TkpCustomButton::Click() {
  // Climbs the owner chain from the scene's component to the nearest form. The result is set
  // before the base click, so code run by that click already sees it and may overwrite it. Without
  // a scene or a form only the click happens.
  if (m_modal_result != 0)
    if (IplScene *scene = Scene())
      for (TComponent *owner = scene->GetComponent(); owner; owner = owner->Owner())
        if (auto *form = dynamic_cast<TCustomForm *>(owner)) {
          form->SetModalResult(m_modal_result);
          break;
        }
  TkpTextControl::Click();
}

void TkpCustomButton::DblClick() {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::DblClick();
  if (self.Get())
    Click(); // the first release clicked already: a double click gives two clicks
}

void TkpCustomButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  // Remembers that the left button went down here. It stays true while the pointer is dragged
  // outside, when m_is_pressed goes false, so that coming back can press the button again.
  m_pressing = true;
  if (m_stays_pressed) {
    // Each press flips the state, and neither moving nor releasing the mouse changes it back.
    m_is_pressed = !m_is_pressed;
  } else {
    m_is_pressed = true;
    if (m_repeat_click) {
      if (!m_repeat_timer)
        m_repeat_timer = MakeOwned<TkpTimer>(nullptr);
      // A timer kept from an earlier press may still have the short interval and the RepeatTick
      // handler, so it is stopped and set up anew.
      m_repeat_timer->SetEnabled(false);
      m_repeat_timer->SetInterval(kFirstRepeatMs);
      m_repeat_timer->OnTimer = TNotifyEvent::Bind<&TkpCustomButton::FirstRepeat>(this);
      m_repeat_timer->SetEnabled(true);
    }
  }
  PressTriggers();
}

void TkpCustomButton::FirstRepeat(TObject *) {
  // This tick does not click, it only changes the pace: with 500 ms to here and 100 ms after, the
  // first repeated click comes about 600 ms after the press.
  m_repeat_timer->SetInterval(kRepeatMs);
  m_repeat_timer->OnTimer = TNotifyEvent::Bind<&TkpCustomButton::RepeatTick>(this);
}

void TkpCustomButton::RepeatTick(TObject *) {
  Guarded([&] { Click(); }, this);
}

void TkpCustomButton::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::MouseMove(shift, x, y, dx, dy);
  if (!self.Get() || !m_pressing || m_stays_pressed)
    return;
  // Dragging off the button lifts it and dragging back presses it. The triggers run only when the
  // state really changes, not on each move.
  if (StoreChanged(m_is_pressed, InsideWithEdges(*this, x, y)))
    PressTriggers();
}

void TkpCustomButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  if (button == mbLeft) {
    // Stopped before the triggers and the base release, so no repeat click can come while those
    // run.
    if (m_repeat_timer)
      m_repeat_timer->SetEnabled(false);
    const bool was_pressing = m_pressing;
    m_pressing = false;
    // After a release outside, m_is_pressed is false already and the triggers are not run a second
    // time.
    if (was_pressing && !m_stays_pressed && StoreChanged(m_is_pressed, false)) {
      const TWeakRef<TkpCustomButton> self(this);
      PressTriggers();
      if (!self.Get())
        return;
    }
  }
  // Called for every mouse button, and after the pressed state is cleared, so a click raised there
  // finds a button without StaysPressed already up.
  TkpTextControl::MouseUp(button, shift, x, y);
}

void TkpCustomButton::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::KeyDown(key, key_char, shift);
  // The key is tested after the base call, so a handler that sets it to 0 there prevents the
  // click.
  if (self.Get() && (key == kEnterKey || key == kSpaceKey))
    Click();
}

void TkpCustomButton::ApplyStyle() {
  const TWeakRef<TkpCustomButton> self(this);
  TkpTextControl::ApplyStyle();
  // The new style's parts have not seen the current state yet, so the press triggers run again for
  // them.
  if (self.Get())
    PressTriggers();
}

TAMSEL_PUBLISH(TkpCustomButton, b) {
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Bool("StaysPressed", &Self::StaysPressed, &Self::SetStaysPressed).Default(false);
  b.Bool("IsPressed", &Self::IsPressed, &Self::SetIsPressed).Default(false);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Integer("ModalResult", &Self::ModalResult, &Self::SetModalResult).Default(0);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignCenter);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Bool("RepeatClick", &Self::RepeatClick, &Self::SetRepeatClick).Default(false);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false);
}

// --- button with Default and Cancel --------------------------------------------------------------

void TkpButton::DialogKey(uint16_t &key, TShiftState shift) {
  const TWeakRef<TkpButton> self(this);
  TkpCustomButton::DialogKey(key, shift);
  if (!self.Get())
    return;
  if (m_default && key == kEnterKey) {
    // Zeroed before Click, so the caller sees the key as used even when the click frees the
    // button. A button with both Default and Cancel set also clicks only once for one key.
    key = 0;
    Click();
    if (!self.Get())
      return;
  }
  if (m_cancel && key == kEscapeKey) {
    key = 0;
    Click();
  }
}

TAMSEL_PUBLISH(TkpButton, b) {
  b.Bool("Default", &Self::Default, &Self::SetDefault).Default(false);
  b.Bool("Cancel", &Self::Cancel, &Self::SetCancel).Default(false);
}

TAMSEL_PUBLISH(TkpRoundButton, b) {}

TkpCircleButton::TkpCircleButton(TComponent *owner) : TkpButton(owner) {
  SetSizeWithoutChange(21, 21);
}

TAMSEL_PUBLISH(TkpCircleButton, b) {}

TPopupMenu *TkpPopupButton::PopupMenu() const { return m_popup_menu.Get(); }

// Held weakly: once the menu is freed PopupMenu gives null, and Click does no more than a plain
// button's.
void TkpPopupButton::SetPopupMenu(TPopupMenu *value) { m_popup_menu = TWeakRef<TPopupMenu>(value); }

void TkpPopupButton::Click() {
  const TWeakRef<TkpPopupButton> self(this);
  TkpButton::Click();
  if (!self.Get())
    return;
  TPopupMenu *menu = PopupMenu();
  IplScene *scene = Scene();
  if (!menu || !scene)
    return;
  // The menu opens at the button's lower left corner. For an unscaled button 22 high at 10,30 in
  // the scene, that is 10,52 before the conversion to screen coordinates.
  const TkpPoint at = scene->LocalToScreen(LocalToAbsolute({0, Height()}));
  menu->SetPopupComponent(this);
  menu->Popup(static_cast<int>(Round(at.X)), static_cast<int>(Round(at.Y)));
}

TAMSEL_PUBLISH(TkpPopupButton, b) { b.Object("PopupMenu", &Self::PopupMenu, &Self::SetPopupMenu); }

TkpSpeedButton::TkpSpeedButton(TComponent *owner) : TkpCustomButton(owner) {
  SetCanFocused(false);
  SetRepeatClick(true);
  SetSizeWithoutChange(23, 23);
}

TAMSEL_PUBLISH(TkpSpeedButton, b) {
  // Published again because the constructor sets other values than the base class. The defaults
  // here must match the constructor, or a value left out of the stream as default would load
  // wrongly.
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
  b.Bool("RepeatClick", &Self::RepeatClick, &Self::SetRepeatClick).Default(true);
}

TAMSEL_PUBLISH(TkpHudButton, b) {}
TAMSEL_PUBLISH(TkpHudRoundButton, b) {}
TAMSEL_PUBLISH(TkpHudCircleButton, b) {}
TAMSEL_PUBLISH(TkpHudSpeedButton, b) {}

// --- colour button -------------------------------------------------------------------------------

TkpColorButton::TkpColorButton(TComponent *owner) : TkpCustomButton(owner) {
  SetAutoTranslate(false);
}

void TkpColorButton::ShowColor() {
  // A style without a shape named "fill" shows no colour; m_color is kept and tried again when the
  // next style is applied.
  if (auto *fill = dynamic_cast<TkpShape *>(FindResource("fill")))
    fill->Fill()->SetSolidColor(plStrToColor(m_color));
}

void TkpColorButton::SetColor(const std::string &value) {
  m_color = value;
  ShowColor();
  // Runs last, since a handler may free the button. It fires even when the same colour is set
  // again, but not while the component is loading.
  if (!(ComponentState() & csLoading))
    FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpColorButton::ApplyStyle() {
  const TWeakRef<TkpColorButton> self(this);
  TkpCustomButton::ApplyStyle();
  if (self.Get())
    ShowColor();
}

void TkpColorButton::Click() {
  const TWeakRef<TkpColorButton> self(this);
  TkpCustomButton::Click();
  if (!self.Get() || !m_use_standard_dialog)
    return;
  const std::optional<uint32_t> chosen = plat::CurrentColorDialog().choose(plStrToColor(m_color));
  // The dialog runs the loop: the button may be gone once it answers.
  if (chosen && self.Get())
    SetColor(plColorToStr(*chosen | 0xFF000000u));
}

TAMSEL_PUBLISH(TkpColorButton, b) {
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(false);
  b.String("Color", &Self::Color, &Self::SetColor).Default(std::string("#FF000000"));
  b.Bool("UseStandardDialog", &Self::UseStandardDialog, &Self::SetUseStandardDialog).Default(true);
  b.Event("OnChange", &Self::OnChange);
}

// --- corner button -------------------------------------------------------------------------------

void TkpCornerButton::ApplyStyle() {
  const TWeakRef<TkpCornerButton> self(this);
  TkpCustomButton::ApplyStyle();
  if (!self.Get())
    return;
  // The rectangle belongs to the style and may be replaced with it, so the button keeps the
  // settings in its own fields and copies them onto each new one. A style whose "background" is
  // not a TkpRectangle keeps its own look.
  if (auto *background = dynamic_cast<TkpRectangle *>(FindResource("background"))) {
    background->SetCornerType(m_corner_type);
    background->SetCorners(m_corners);
    background->SetxRadius(m_x_radius);
    background->SetyRadius(m_y_radius);
    background->SetSides(m_sides);
  }
}

TAMSEL_PUBLISH(TkpCornerButton, b) {
  b.Float("xRadius", &Self::xRadius, &Self::SetxRadius).Default(3.0f);
  b.Float("yRadius", &Self::yRadius, &Self::SetyRadius).Default(3.0f);
  b.Set<TkpCornerElement>("Corners", &Self::Corners, &Self::SetCorners).Default(AllCorners);
  b.Enum("CornerType", &Self::CornerType, &Self::SetCornerType).Default(plCornerRound);
  b.Set<TkpSideElement>("Sides", &Self::Sides, &Self::SetSides).Default(AllSides);
}

TAMSEL_PUBLISH(TkpHudCornerButton, b) {}

// --- bitmap-state button -------------------------------------------------------------------------

TkpBitmapStateButton::TkpBitmapStateButton(TComponent *owner)
    : TkpCustomButton(owner), m_bitmap(MakeOwned<TkpBitmap>(1, 1)),
      m_bitmap_hot(MakeOwned<TkpBitmap>(1, 1)), m_bitmap_down(MakeOwned<TkpBitmap>(1, 1)) {
  SetSizeWithoutChange(64, 64);
  // The three pictures live as long as the button and the setters copy into them, so CurrentBitmap
  // never returns null and these bindings need no renewal.
  for (TkpBitmap *picture : {m_bitmap.get(), m_bitmap_hot.get(), m_bitmap_down.get()})
    picture->OnChange = TNotifyEvent::Bind<&TkpBitmapStateButton::PictureNotify>(this);
}

TkpBitmapStateButton::~TkpBitmapStateButton() = default;

void TkpBitmapStateButton::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void TkpBitmapStateButton::SetBitmapHot(const TkpBitmap *value) {
  if (value)
    m_bitmap_hot->Assign(value);
}

void TkpBitmapStateButton::SetBitmapDown(const TkpBitmap *value) {
  if (value)
    m_bitmap_down->Assign(value);
}

TkpBitmap *TkpBitmapStateButton::CurrentBitmap() const {
  // Pressed wins over hovered: a button held down under the pointer shows the down picture.
  if (IsPressed())
    return m_bitmap_down.get();
  return IsMouseOver() ? m_bitmap_hot.get() : m_bitmap.get();
}

TkpRect TkpBitmapStateButton::PictureRect() const {
  const TkpBitmap *picture = CurrentBitmap();
  const TkpRect local{0, 0, Width(), Height()};
  TkpRect r{0, 0, static_cast<float>(picture->Width()), static_cast<float>(picture->Height())};
  // A picture too large in either direction is fitted to the button; a smaller one is centred at
  // its own size. On a 64 x 64 button a 32 x 32 picture lands at 16,16 to 48,48, while one of 128
  // x 64 takes the fitting branch.
  if (r.Right > local.Right || r.Bottom > local.Bottom)
    plFitRect(r, local);
  else
    plRectCenter(r, local);
  return r;
}

void TkpBitmapStateButton::Paint() {
  TkpBitmap *picture = CurrentBitmap();
  TkpCanvas *canvas = Canvas();
  if (!canvas || picture->IsEmpty())
    return;
  const TkpRect source{0, 0, static_cast<float>(picture->Width()),
                       static_cast<float>(picture->Height())};
  canvas->DrawBitmap(picture, source, PictureRect(), GetAbsoluteOpacity());
}

void TkpBitmapStateButton::MouseEnter() {
  const TWeakRef<TkpBitmapStateButton> self(this);
  TkpCustomButton::MouseEnter();
  // The hover state chooses the picture, so entering needs a new paint, asked for after the base
  // call has dealt with the change.
  if (self.Get())
    Repaint();
}

void TkpBitmapStateButton::MouseLeave() {
  const TWeakRef<TkpBitmapStateButton> self(this);
  TkpCustomButton::MouseLeave();
  if (self.Get())
    Repaint();
}

void TkpBitmapStateButton::StartTriggerAnimation(TkpObject *instance, std::string_view trigger) {
  const TWeakRef<TkpBitmapStateButton> self(this);
  TkpCustomButton::StartTriggerAnimation(instance, trigger);
  // The pressed state also chooses the picture, so a trigger whose text contains IsPressed
  // anywhere asks for a repaint; other triggers are left to the base.
  if (self.Get() && trigger.find("IsPressed") != std::string_view::npos)
    Repaint();
}

TAMSEL_PUBLISH(TkpBitmapStateButton, b) {
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.Object("BitmapHot", &Self::BitmapHot, &Self::SetBitmapHot);
  b.Object("BitmapDown", &Self::BitmapDown, &Self::SetBitmapDown);
}
