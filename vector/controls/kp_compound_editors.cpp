/*
 * Builds labelled editors: each compound is a control holding a caption and one editor, most with
 * a plain holder between compound and editor, and two also showing the value as text. The
 * constructors make the parts and enter them in m_parts, which later hides them from child
 * streaming and resets their sizes before a realign. Value reads and writes go straight to the
 * editor, so no compound keeps a copy of the value. A change in the editor comes back through
 * EditorChange, which passes it on and, where there is a value label, refreshes it afterwards.
 * Parts are held weakly, so each access checks that the part still exists.
 */
#include "vector/controls/kp_compound_editors.h"

#include "platform/locale.h"
#include "rtl/class_builder.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_image_control.h"
#include "vector/controls/kp_memo.h"
#include "vector/controls/kp_number_box.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/controls/kp_text_box.h"
#include "vector/controls/kp_text_control.h"
#include "vector/controls/kp_track.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_object_refs.h"

#include <algorithm>
#include <cmath>

namespace {

// A part: made here every time, so locked and never written as a child.
template <class T> T *AddPart(TkpVisualObject *parent, TkpAlign align) {
  // The part gets no component owner. The parent it is added to is its only tie here, since the
  // compounds and their part lists keep just weak references.
  auto *part = new T(nullptr);
  part->SetAlign(align);
  part->SetLocked(true);
  part->SetStored(false);
  parent->AddObject(part);
  return part;
}

// A named part whose settings stream inline as the compound's own.
template <class T> T *AddSubComponent(TkpVisualObject *parent, const char *name, TkpAlign align) {
  T *part = AddPart<T>(parent, align);
  part->SetName(name);
  part->SetSubComponent(true);
  return part;
}

// The caption is entered as Height: its height comes from the left alignment, while its width
// stays adjustable. A caption widened from 70 to 100 keeps the 100 through later realigns.
TkpLabel *AddCaption(TkpControl *compound, TkpCompoundParts &parts) {
  auto *label = AddSubComponent<TkpLabel>(compound, "TextLabel", vaLeft);
  label->SetText(u"Caption");
  label->SetWidth(70);
  label->Padding()->SetRight(5);
  label->SetTextAlign(plTextAlignFar);
  label->SetWordWrap(false);
  parts.Add(label, TkpLaidOut::Height);
  return label;
}

// A plain control that holds an editor.
TkpControl *AddHolder(TkpControl *compound, TkpCompoundParts &parts, TkpAlign align,
                      float width = -1) {
  // The holder takes up the area given by its alignment, so an editor inside it can be centred
  // vertically at its own height instead of being stretched to the compound's.
  auto *holder = AddPart<TkpControl>(compound, align);
  // A negative width keeps the control's own default. The width must be set before the Add below,
  // because Add records the size at that moment and every realign goes back to it.
  if (width >= 0)
    holder->SetWidth(width);
  parts.Add(holder, TkpLaidOut::Both);
  return holder;
}

// Two parts are entered: the holder with both dimensions laid out, and the label with only its
// width, so a height given to the label survives. The "0" stands until the first UpdateValueLabel,
// as the constructors do not call it.
TkpValueLabel *AddValueLabel(TkpControl *compound, TkpCompoundParts &parts) {
  TkpControl *holder = AddHolder(compound, parts, vaRight);
  auto *label = AddSubComponent<TkpValueLabel>(holder, "ValueLabel", vaVertCenter);
  label->SetText(u"0");
  label->Padding()->SetLeft(5);
  parts.Add(label, TkpLaidOut::Width);
  return label;
}

} // namespace

// The size is copied at the time of the call and never updated afterwards. Whatever a part should
// return to must therefore be set before it is added here.
void TkpCompoundParts::Add(TkpVisualObject *part, TkpLaidOut laid_out) {
  m_parts.push_back({TWeakRef<TkpVisualObject>(part), laid_out, part->Width(), part->Height()});
}

TGetChildProc TkpCompoundParts::Without(const TGetChildProc &proc) const {
  // The returned function refers to both proc and this list instead of copying them, so it may be
  // used only while both exist. The GetChildren methods pass it on as a temporary for a single
  // call. Parts are matched by identity, so a child that was added to the compound from outside
  // still reaches proc.
  return [&proc, this](TComponent *child) {
    for (const Part &part : m_parts)
      if (part.object.Get() == child)
        return;
    proc(child);
  };
}

// Only the dimension that layout controls goes back to its recorded value; the other keeps what it
// is now. A part recorded at 100 x 20 and now 150 x 30 becomes 100 x 30 when entered as Width, 150
// x 20 as Height and 100 x 20 as Both. Freed parts are skipped.
void TkpCompoundParts::RestoreSizes() const {
  for (const Part &part : m_parts)
    if (TkpVisualObject *object = part.object.Get())
      object->SetSizeWithoutChange(
          part.laid_out == TkpLaidOut::Height ? object->Width() : part.width,
          part.laid_out == TkpLaidOut::Width ? object->Height() : part.height);
}

// Each compound passes its editor's change on through the same steps: its delegate with the
// editor as sender, else its script routine.
#define TAMSEL_PASS_CHANGE(sender)                                                                 \
  do {                                                                                             \
    if (OnChange) {                                                                                \
      const TNotifyEvent handler = OnChange;                                                       \
      handler(sender);                                                                             \
    } else {                                                                                       \
      RunHandler(TkpHandler::OnChange_, {ObjectToVariant(sender)}, true);                          \
    }                                                                                              \
  } while (false)

// --- track bar -----------------------------------------------------------------------------------

TkpCompoundTrackBar::TkpCompoundTrackBar(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(200, 20);
  m_text_label = TWeakRef<TkpLabel>(AddCaption(this, m_parts));
  m_value_label = TWeakRef<TkpValueLabel>(AddValueLabel(this, m_parts));
  // The client holder gets the space left between the caption on the left and the value label on
  // the right, so the track bar grows and shrinks with the compound.
  TkpControl *holder = AddHolder(this, m_parts, vaClient);
  auto *track = AddSubComponent<TkpTrackBar>(holder, "TrackBar", vaVertCenter);
  m_parts.Add(track, TkpLaidOut::Width);
  // The handlers are bound to this object, so the track bar reports to the compound first and the
  // compound decides what its own listeners hear.
  track->OnChange = TNotifyEvent::Bind<&TkpCompoundTrackBar::EditorChange>(this);
  track->OnTracking = TNotifyEvent::Bind<&TkpCompoundTrackBar::EditorTracking>(this);
  m_track_bar = TWeakRef<TkpTrackBar>(track);
}

float TkpCompoundTrackBar::Value() const {
  return m_track_bar.Get() ? m_track_bar.Get()->Value() : 0;
}

void TkpCompoundTrackBar::SetValue(float value) {
  // Setting the track bar can run EditorChange and with it a user handler that frees this
  // compound. The weak reference tells whether members may still be touched. The label is
  // refreshed here as well, so it is right even when the track bar reports no change.
  const TWeakRef<TkpCompoundTrackBar> self(this);
  if (TkpTrackBar *track = m_track_bar.Get())
    track->SetValue(value);
  if (self.Get())
    UpdateValueLabel();
}

void TkpCompoundTrackBar::SetDecimalDigits(int32_t value) {
  // Digits outside 0 to 15 are pulled to the nearest end: -3 is stored as 0 and 20 as 15. The
  // label is rewritten only if the stored number differs.
  if (StoreChanged(m_decimal_digits, std::clamp(value, 0, 15)))
    UpdateValueLabel();
}

void TkpCompoundTrackBar::SetSuffix(const WideString &value) {
  if (StoreChanged(m_suffix, value))
    UpdateValueLabel();
}

WideString TkpCompoundTrackBar::ValueText() const {
  const TkpTrackBar *track = m_track_bar.Get();
  const float frequency = track ? track->Frequency() : 0;
  const float value = Value();
  // A whole, nonzero frequency means whole steps, so the value is shown without decimals:
  // frequency 5 and value 15 give "15". Zero also equals its own truncation and must be excluded
  // first; like 0.5, it leads to the fixed-decimals form. A missing track bar counts as frequency
  // 0.
  if (frequency != 0 && std::trunc(frequency) == frequency)
    return Utf8ToWide(IntToStr(Trunc(value))) + m_suffix;
  WideString text = Utf8ToWide(FloatToStrFixed(value, m_decimal_digits));
  // The fixed form has "." as its separator, which is exchanged for the locale's: 2.5 with two
  // digits is "2.50", or "2,50" where the locale uses a comma. The suffix is appended only
  // afterwards, so a dot inside it is left alone.
  std::replace(text.begin(), text.end(), u'.', plat::CurrentLocale().decimal_separator());
  return text + m_suffix;
}

void TkpCompoundTrackBar::UpdateValueLabel() {
  if (TkpValueLabel *label = m_value_label.Get())
    label->SetText(ValueText());
}

// A value moved by a click or a key changes without tracking: the label follows it too.
void TkpCompoundTrackBar::EditorChange(TObject *sender) {
  // The user handler may free the compound, hence the check before the label is touched. Updating
  // after the handler also means that a value the handler itself sets is the one shown, because
  // ValueText reads the track bar anew.
  const TWeakRef<TkpCompoundTrackBar> self(this);
  TAMSEL_PASS_CHANGE(sender);
  if (self.Get())
    UpdateValueLabel();
}

// The parts' settings already go out through the published objects below. Listing the parts as
// children too would write them a second time, next to the ones the constructor makes on loading.
void TkpCompoundTrackBar::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(m_parts.Without(proc), root);
}

// The recorded sizes have to be back before the base class aligns the parts; restored afterwards,
// they would overwrite the result of the layout.
void TkpCompoundTrackBar::Realign() {
  m_parts.RestoreSizes();
  TkpControl::Realign();
}

TAMSEL_PUBLISH(TkpCompoundTrackBar, b) {
  b.Object("TextLabel", &Self::TextLabel);
  b.Object("TrackBar", &Self::TrackBar);
  b.Object("ValueLabel", &Self::ValueLabel);
  // Value is only a view of the track bar's own value, which is streamed with the TrackBar object,
  // so it is not stored again here.
  b.Float("Value", &Self::Value, &Self::SetValue).Stored(false);
  b.Integer("DecimalDigits", &Self::DecimalDigits, &Self::SetDecimalDigits).Default(2);
  b.WideText("Suffix", &Self::Suffix, &Self::SetSuffix).Default(WideString());
  b.Event("OnChange", &Self::OnChange);
}

// --- angle bar -----------------------------------------------------------------------------------

TkpCompoundAngleBar::TkpCompoundAngleBar(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(200, 20);
  m_text_label = TWeakRef<TkpLabel>(AddCaption(this, m_parts));
  m_value_label = TWeakRef<TkpValueLabel>(AddValueLabel(this, m_parts));
  // The 40 is the holder's recorded starting width, not a fixed one: client alignment still gives
  // it the remaining space at each realign.
  TkpControl *holder = AddHolder(this, m_parts, vaClient, 40);
  auto *knob = AddSubComponent<TkpAngleButton>(holder, "AngleBar", vaFit);
  // Fitting the knob into its holder decides width and height alike, so both are reset, unlike the
  // vertically centred editors that keep their own height.
  m_parts.Add(knob, TkpLaidOut::Both);
  knob->OnChange = TNotifyEvent::Bind<&TkpCompoundAngleBar::EditorChange>(this);
  m_angle_button = TWeakRef<TkpAngleButton>(knob);
}

float TkpCompoundAngleBar::Value() const {
  return m_angle_button.Get() ? m_angle_button.Get()->Value() : 0;
}

void TkpCompoundAngleBar::SetValue(float value) {
  // As with the track bar, the knob's change may end in a handler that frees the compound, so the
  // label is refreshed only if this object is still there.
  const TWeakRef<TkpCompoundAngleBar> self(this);
  if (TkpAngleButton *knob = m_angle_button.Get())
    knob->SetValue(value);
  if (self.Get())
    UpdateValueLabel();
}

void TkpCompoundAngleBar::UpdateValueLabel() {
  // The fraction is cut off, not rounded: 89.9 is shown as "89". The knob's value itself keeps its
  // fraction.
  if (TkpValueLabel *label = m_value_label.Get())
    label->SetText(Utf8ToWide(IntToStr(Trunc(Value()))));
}

void TkpCompoundAngleBar::EditorChange(TObject *sender) {
  const TWeakRef<TkpCompoundAngleBar> self(this);
  TAMSEL_PASS_CHANGE(sender);
  if (self.Get())
    UpdateValueLabel();
}

void TkpCompoundAngleBar::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(m_parts.Without(proc), root);
}

void TkpCompoundAngleBar::Realign() {
  m_parts.RestoreSizes();
  TkpControl::Realign();
}

TAMSEL_PUBLISH(TkpCompoundAngleBar, b) {
  b.Object("TextLabel", &Self::TextLabel);
  b.Object("AngleButton", &Self::AngleButton);
  b.Object("ValueLabel", &Self::ValueLabel);
  b.Float("Value", &Self::Value, &Self::SetValue).Stored(false);
  b.Event("OnChange", &Self::OnChange);
}

// --- text box ------------------------------------------------------------------------------------

TkpCompoundTextBox::TkpCompoundTextBox(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(200, 21);
  m_text_label = TWeakRef<TkpLabel>(AddCaption(this, m_parts));
  TkpControl *holder = AddHolder(this, m_parts, vaClient);
  auto *box = AddSubComponent<TkpTextBox>(holder, "TextBox", vaVertCenter);
  // Only the width follows the holder. A height set on the text box stays through realigns, and
  // the box is centred at that height.
  m_parts.Add(box, TkpLaidOut::Width);
  box->OnChange = TNotifyEvent::Bind<&TkpCompoundTextBox::EditorChange>(this);
  m_text_box = TWeakRef<TkpTextBox>(box);
}

WideString TkpCompoundTextBox::Value() const {
  // Without a text box the value reads as empty text, and SetValue then does nothing.
  return m_text_box.Get() ? m_text_box.Get()->Text() : WideString();
}

void TkpCompoundTextBox::SetValue(const WideString &value) {
  if (TkpTextBox *box = m_text_box.Get())
    box->SetText(value);
}

// Nothing of the compound is used once the handler returns, so this needs no weak reference to
// itself, unlike the compounds that have a value label to refresh.
void TkpCompoundTextBox::EditorChange(TObject *sender) { TAMSEL_PASS_CHANGE(sender); }

void TkpCompoundTextBox::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(m_parts.Without(proc), root);
}

void TkpCompoundTextBox::Realign() {
  m_parts.RestoreSizes();
  TkpControl::Realign();
}

TAMSEL_PUBLISH(TkpCompoundTextBox, b) {
  b.Object("TextLabel", &Self::TextLabel);
  b.Object("TextBox", &Self::TextBox);
  b.WideText("Value", &Self::Value, &Self::SetValue).Stored(false);
  b.Event("OnChange", &Self::OnChange);
}

// --- memo ----------------------------------------------------------------------------------------

TkpCompoundMemo::TkpCompoundMemo(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(200, 60);
  m_text_label = TWeakRef<TkpLabel>(AddCaption(this, m_parts));
  // A memo should fill the whole area beside the caption, so it is aligned directly in the
  // compound with no holder, and both its dimensions are reset before a realign.
  auto *memo = AddSubComponent<TkpMemo>(this, "Memo", vaClient);
  memo->OnChange = TNotifyEvent::Bind<&TkpCompoundMemo::EditorChange>(this);
  m_parts.Add(memo, TkpLaidOut::Both);
  m_memo = TWeakRef<TkpMemo>(memo);
}

WideString TkpCompoundMemo::Value() const {
  return m_memo.Get() ? m_memo.Get()->Text() : WideString();
}

void TkpCompoundMemo::SetValue(const WideString &value) {
  if (TkpMemo *memo = m_memo.Get())
    memo->SetText(value);
}

void TkpCompoundMemo::EditorChange(TObject *sender) { TAMSEL_PASS_CHANGE(sender); }

void TkpCompoundMemo::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(m_parts.Without(proc), root);
}

void TkpCompoundMemo::Realign() {
  m_parts.RestoreSizes();
  TkpControl::Realign();
}

TAMSEL_PUBLISH(TkpCompoundMemo, b) {
  b.Object("TextLabel", &Self::TextLabel);
  b.Object("Memo", &Self::Memo);
  b.WideText("Value", &Self::Value, &Self::SetValue).Stored(false);
  b.Event("OnChange", &Self::OnChange);
}

// --- number box ----------------------------------------------------------------------------------

TkpCompoundNumberBox::TkpCompoundNumberBox(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(200, 21);
  m_text_label = TWeakRef<TkpLabel>(AddCaption(this, m_parts));
  TkpControl *holder = AddHolder(this, m_parts, vaClient);
  auto *box = AddSubComponent<TkpNumberBox>(holder, "NumberBox", vaVertCenter);
  m_parts.Add(box, TkpLaidOut::Width);
  box->OnChange = TNotifyEvent::Bind<&TkpCompoundNumberBox::EditorChange>(this);
  m_number_box = TWeakRef<TkpNumberBox>(box);
}

float TkpCompoundNumberBox::Value() const {
  // A freed number box reads as 0, which a caller cannot tell from a real zero.
  return m_number_box.Get() ? m_number_box.Get()->Value() : 0;
}

void TkpCompoundNumberBox::SetValue(float value) {
  if (TkpNumberBox *box = m_number_box.Get())
    box->SetValue(value);
}

void TkpCompoundNumberBox::EditorChange(TObject *sender) { TAMSEL_PASS_CHANGE(sender); }

void TkpCompoundNumberBox::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(m_parts.Without(proc), root);
}

void TkpCompoundNumberBox::Realign() {
  m_parts.RestoreSizes();
  TkpControl::Realign();
}

TAMSEL_PUBLISH(TkpCompoundNumberBox, b) {
  b.Object("TextLabel", &Self::TextLabel);
  b.Object("NumberBox", &Self::NumberBox);
  b.Float("Value", &Self::Value, &Self::SetValue).Stored(false);
  b.Event("OnChange", &Self::OnChange);
}

// --- popup box -----------------------------------------------------------------------------------

TkpCompoundPopupBox::TkpCompoundPopupBox(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(200, 21);
  m_text_label = TWeakRef<TkpLabel>(AddCaption(this, m_parts));
  TkpControl *holder = AddHolder(this, m_parts, vaClient);
  auto *box = AddSubComponent<TkpPopupBox>(holder, "PopupBox", vaVertCenter);
  m_parts.Add(box, TkpLaidOut::Width);
  box->OnChange = TNotifyEvent::Bind<&TkpCompoundPopupBox::EditorChange>(this);
  m_popup_box = TWeakRef<TkpPopupBox>(box);
}

// Value is the index of the chosen item, not its text. -1 also stands for a popup box that no
// longer exists.
int TkpCompoundPopupBox::Value() const {
  return m_popup_box.Get() ? m_popup_box.Get()->ItemIndex() : -1;
}

void TkpCompoundPopupBox::SetValue(int value) {
  if (TkpPopupBox *box = m_popup_box.Get())
    box->SetItemIndex(value);
}

void TkpCompoundPopupBox::EditorChange(TObject *sender) { TAMSEL_PASS_CHANGE(sender); }

void TkpCompoundPopupBox::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(m_parts.Without(proc), root);
}

void TkpCompoundPopupBox::Realign() {
  m_parts.RestoreSizes();
  TkpControl::Realign();
}

TAMSEL_PUBLISH(TkpCompoundPopupBox, b) {
  b.Object("TextLabel", &Self::TextLabel);
  b.Object("PopupBox", &Self::PopupBox);
  // Here Value has a default of -1 instead of being marked as not stored, so an index other than
  // -1 is written with the compound itself.
  b.Integer("Value", &Self::Value, &Self::SetValue).Default(-1);
  b.Event("OnChange", &Self::OnChange);
}

// --- colour button -------------------------------------------------------------------------------

TkpCompoundColorButton::TkpCompoundColorButton(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(200, 21);
  m_text_label = TWeakRef<TkpLabel>(AddCaption(this, m_parts));
  // The holder is aligned left with a width of 60 instead of filling the client area, so the
  // button stays that wide however wide the compound gets. Since 60 is the recorded width, each
  // realign returns to it.
  TkpControl *holder = AddHolder(this, m_parts, vaLeft, 60);
  auto *button = AddSubComponent<TkpColorButton>(holder, "ColorButton", vaVertCenter);
  m_parts.Add(button, TkpLaidOut::Width);
  button->OnChange = TNotifyEvent::Bind<&TkpCompoundColorButton::EditorChange>(this);
  m_color_button = TWeakRef<TkpColorButton>(button);
}

// The colour is passed in both directions as the button's own string, with no parsing or checking
// here. It is empty when the button is gone.
std::string TkpCompoundColorButton::Value() const {
  return m_color_button.Get() ? m_color_button.Get()->Color() : std::string();
}

void TkpCompoundColorButton::SetValue(const std::string &value) {
  if (TkpColorButton *button = m_color_button.Get())
    button->SetColor(value);
}

void TkpCompoundColorButton::EditorChange(TObject *sender) { TAMSEL_PASS_CHANGE(sender); }

void TkpCompoundColorButton::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(m_parts.Without(proc), root);
}

void TkpCompoundColorButton::Realign() {
  m_parts.RestoreSizes();
  TkpControl::Realign();
}

TAMSEL_PUBLISH(TkpCompoundColorButton, b) {
  b.Object("TextLabel", &Self::TextLabel);
  b.Object("ColorButton", &Self::ColorButton);
  b.String("Value", &Self::Value, &Self::SetValue).Stored(false);
  b.Event("OnChange", &Self::OnChange);
}

// --- image ---------------------------------------------------------------------------------------

TkpCompoundImage::TkpCompoundImage(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(200, 60);
  m_text_label = TWeakRef<TkpLabel>(AddCaption(this, m_parts));
  // Like the memo, the image fills the area beside the caption directly. This compound has no
  // Value; the picture is reached and streamed through the published Image object.
  auto *image = AddSubComponent<TkpImageControl>(this, "Image", vaClient);
  image->OnChange = TNotifyEvent::Bind<&TkpCompoundImage::EditorChange>(this);
  m_parts.Add(image, TkpLaidOut::Both);
  m_image = TWeakRef<TkpImageControl>(image);
}

void TkpCompoundImage::EditorChange(TObject *sender) { TAMSEL_PASS_CHANGE(sender); }

void TkpCompoundImage::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(m_parts.Without(proc), root);
}

void TkpCompoundImage::Realign() {
  // Both dimensions of the image return to their recorded size, while the caption gets back only
  // its height, so a caption width set by the user still decides how much room the image has.
  m_parts.RestoreSizes();
  TkpControl::Realign();
}

TAMSEL_PUBLISH(TkpCompoundImage, b) {
  b.Object("TextLabel", &Self::TextLabel);
  b.Object("Image", &Self::Image);
  b.Event("OnChange", &Self::OnChange);
}

#undef TAMSEL_PASS_CHANGE
