/*
 * Turns mouse and key input into a checked state and shows it through style triggers. The handlers
 * of TkpCustomCheck toggle through the virtual SetIsChecked, so a radio button can apply its group
 * rule there, and an accepted change ends in ChangeChecked, which stores it, starts the trigger
 * and fires OnChange. Inherited calls, animations and handlers may destroy the control, so a weak
 * reference is taken before them and tested before members are used again. The path check box adds
 * its own mark to the style each time the style is applied.
 */
#include "vector/controls/kp_check_box.h"

#include "rtl/class_builder.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_path_data.h"

#include <vector>

namespace {

constexpr uint16_t kEnterKey = 13;
constexpr uint16_t kSpaceKey = 32;

} // namespace

// --- the shared handling -------------------------------------------------------------------------

TkpCustomCheck::TkpCustomCheck(TComponent *owner) : TkpTextControl(owner) {
  SetAutoTranslate(true);
  SetAutoCapture(true);
  SetCanFocused(true);
  // This alignment, like AutoTranslate and CanFocused above, is repeated as a Default in the
  // publish block; keep the two in step.
  SetTextAlign(plTextAlignNear);
  SetSizeWithoutChange(120, 19);
}

Variant TkpCustomCheck::GetData() const { return Variant(m_is_checked); }

void TkpCustomCheck::SetData(const Variant &value) {
  // The event is tested first because what is left is read as a state. The kind is checked before
  // ToBool, so an integer 1 unchecks rather than checks. The state goes through the virtual
  // setter, so a radio button may still refuse it.
  if (VarIsEvent(value))
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else
    SetIsChecked(value.Kind() == TVarKind::Boolean && value.ToBool());
}

// Does not compare with the old state; callers decide whether there is a change. The state is
// stored first so that the trigger and the OnChange handler both see the new value.
void TkpCustomCheck::ChangeChecked(bool value) {
  m_is_checked = value;
  const TWeakRef<TkpCustomCheck> self(this);
  StartTriggerAnimation(this, "IsChecked");
  if (self.Get())
    FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpCustomCheck::SetIsChecked(bool value) {
  if (value != m_is_checked)
    ChangeChecked(value);
}

void TkpCustomCheck::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCustomCheck> self(this);
  TkpTextControl::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  // m_pressing lasts from the press to the release, while m_is_pressed follows whether the pointer
  // is inside during that time.
  m_pressing = true;
  m_is_pressed = true;
  StartTriggerAnimation(this, "IsPressed");
}

void TkpCustomCheck::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpCustomCheck> self(this);
  TkpTextControl::MouseMove(shift, x, y, dx, dy);
  if (!self.Get() || !m_pressing)
    return;
  // The edges count as inside: on a control 120 wide, x = 120 is still in.
  const bool inside = x >= 0 && x <= Width() && y >= 0 && y <= Height();
  // The trigger starts only when the pointer crosses the border, not on every move.
  if (StoreChanged(m_is_pressed, inside))
    StartTriggerAnimation(this, "IsPressed");
}

void TkpCustomCheck::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCustomCheck> self(this);
  TkpTextControl::MouseUp(button, shift, x, y);
  if (!self.Get() || !m_pressing)
    return;
  m_pressing = false;
  m_is_pressed = false;
  // A release outside abandons the press. The toggle comes last, after both flags are cleared,
  // because OnChange may read them or destroy the control.
  if (x >= 0 && x <= Width() && y >= 0 && y <= Height())
    SetIsChecked(!m_is_checked);
}

void TkpCustomCheck::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TkpCustomCheck> self(this);
  TkpTextControl::KeyDown(key, key_char, shift);
  // The key is passed by reference, so this sees the value the inherited handler left; a key it
  // set to 0 does not toggle.
  if (self.Get() && (key == kEnterKey || key == kSpaceKey))
    SetIsChecked(!m_is_checked);
}

void TkpCustomCheck::ApplyStyle() {
  const TWeakRef<TkpCustomCheck> self(this);
  TkpTextControl::ApplyStyle();
  // Newly applied style parts do not know the state yet, so the trigger is run once to bring them
  // to it.
  if (self.Get())
    StartTriggerAnimation(this, "IsChecked");
}

TAMSEL_PUBLISH(TkpCustomCheck, b) {
  b.Bool("IsPressed", &Self::IsPressed).Stored(false);
  b.Bool("IsChecked", &Self::IsChecked, &Self::SetIsChecked).Default(false);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignNear);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false);
  b.Event("OnChange", &Self::OnChange);
}

// --- check box -----------------------------------------------------------------------------------

TAMSEL_PUBLISH(TkpCheckBox, b) {}
TAMSEL_PUBLISH(TkpHudCheckBox, b) {}
TAMSEL_PUBLISH(TkpCheckCell, b) {}

// --- path check box ------------------------------------------------------------------------------

TkpPathCheckBox::TkpPathCheckBox(TComponent *owner)
    : TkpCheckBox(owner), m_path(MakeOwned<TkpPathData>()) {
  m_path->SetData("M 341.236,311.738 L 309.372,342.676 L 291.667,325.488 L 291.667,304.863 "
                  "L 309.372,321.997 L 341.236,291.113 Z");
  m_path->SetStoredEmpty(true); // an emptied mark must not load back as the check mark
  // Bound after the default mark is set, so that filling the path in the constructor does not call
  // PathNotify.
  m_path->OnChange = TNotifyEvent::Bind<&TkpPathCheckBox::PathNotify>(this);
}

TkpPathCheckBox::~TkpPathCheckBox() = default;

void TkpPathCheckBox::SetPath(const TkpPathData *value) {
  // Copies into the existing object, so a pointer obtained from Path() stays valid.
  if (value)
    m_path->Assign(value);
}

void TkpPathCheckBox::PathNotify(TObject *) {
  // Without a style there is nothing to update; ApplyStyle picks up the current path when a style
  // arrives.
  if (StyleObject())
    ApplyStyle();
}

void TkpPathCheckBox::ApplyStyle() {
  const TWeakRef<TkpPathCheckBox> self(this);
  TkpCheckBox::ApplyStyle();
  if (!self.Get())
    return;
  // A style whose "checkmark" is absent or is not a TkpPath gives null here and is left alone.
  if (auto *mark = dynamic_cast<TkpPath *>(FindResource("checkmark")))
    mark->SetData(m_path.get());
}

TAMSEL_PUBLISH(TkpPathCheckBox, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource);
  b.Object("Path", &Self::Path, &Self::SetPath);
}

// --- radio button --------------------------------------------------------------------------------

void TkpRadioButton::SetIsChecked(bool value) {
  if (value == m_is_checked)
    return;
  if (value)
    m_is_checked = true; // before the walk, so that the others may be unchecked
  // Both counts leave out this button, so checked_members tells whether another one holds the
  // group's check.
  int members = 0, checked_members = 0;
  IplScene *scene = Scene();
  TkpObject *root = scene ? scene->GetRoot() : nullptr;
  // A button under a later root is in no group: it neither unchecks the first root's buttons
  // nor is unchecked by them.
  if (root && root->Contains(this)) {
    std::vector<TkpObject *> controls;
    root->AddControlsToList(controls);
    // The group is collected before anything is unchecked, and weakly, because an OnChange handler
    // run by the loop below may destroy members.
    std::vector<TWeakRef<TkpRadioButton>> group;
    for (TkpObject *control : controls)
      if (auto *radio = dynamic_cast<TkpRadioButton *>(control);
          radio && radio != this && radio->m_group_name == m_group_name) {
        ++members;
        checked_members += radio->m_is_checked ? 1 : 0;
        group.emplace_back(radio);
      }
    const TWeakRef<TkpRadioButton> self(this);
    if (value)
      for (const auto &member : group)
        if (TkpRadioButton *radio = member.Get()) {
          // The member runs this same method and counts its own group. If A is checked and B is
          // being checked, A finds B already stored as checked, counts 1 and gives way; with B
          // stored later it would count 0 and refuse. A's OnChange therefore fires before B's.
          radio->SetIsChecked(false);
          if (!self.Get())
            return;
        }
  }
  // Clicking the only checked button of three counts 2 members and 0 checked, so it returns with
  // no trigger and no OnChange. Outside a scene both counts stay 0, so unchecking is refused there
  // while checking goes through.
  if (!value && (members == 0 || checked_members == 0))
    return; // the last checked button of a group stays checked
  // Calls ChangeChecked directly: when checking, m_is_checked is already true, so the inherited
  // SetIsChecked would see no change and skip the trigger and OnChange.
  ChangeChecked(value);
}

// Setting GroupName only stores it. Groups are worked out afresh in SetIsChecked, so giving two
// checked buttons the same name unchecks neither of them.
TAMSEL_PUBLISH(TkpRadioButton, b) { b.String("GroupName", &Self::GroupName, &Self::SetGroupName); }

TAMSEL_PUBLISH(TkpHudRadioButton, b) {}
