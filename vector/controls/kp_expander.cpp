/*
 * Keeps a content panel under a header and folds it by changing the expander's own height. The
 * constructor makes the content, and AddObject passes ordinary children on to it. ApplyStyle finds
 * the header's button and check box in the style and binds their events, which lead back to
 * SetIsExpanded and CheckBoxChanged. Realign sizes the content only while expanded, so a collapsed
 * expander leaves the content's height alone and can add it to the button's height on opening.
 * Calls that may run foreign code are followed by a weak reference check before members are used
 * again.
 */
#include "vector/controls/kp_expander.h"

#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "vector/controls/kp_check_box.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_effect.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_numbers.h"
#include "vector/graphics/kp_position.h"

namespace {

// Only the starting value of the content's top padding; Realign reads the padding itself, so a
// later change of the padding moves the content.
constexpr float kHeaderHeight = 25;

} // namespace

TkpExpanderButton::TkpExpanderButton(TComponent *owner) : TkpCustomButton(owner) {
  SetCanFocused(false);
}

TAMSEL_PUBLISH(TkpExpanderButton, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
}

TkpExpander::TkpExpander(TComponent *owner) : TkpTextControl(owner) {
  SetAutoTranslate(true);
  SetSizeWithoutChange(130, 130);
  auto *content = new TkpContent(nullptr);
  content->SetClipChildren(false);
  content->SetHitTest(false);
  content->SetLocked(true);
  content->SetStored(false);
  content->Padding()->SetTop(kHeaderHeight);
  content->SetBounds(0, 0, 130, 130);
  // Set before the content is added, so that code run by the adding already finds it through
  // m_content.
  m_content = TWeakRef<TkpContent>(content);
  TkpTextControl::AddObject(content);
}

// A null child also goes to the base class, as does any child while there is no content.
void TkpExpander::AddObject(TkpObject *child) {
  TkpContent *content = m_content.Get();
  if (!content || !child || child == content || child == StyleObject() ||
      dynamic_cast<TkpEffect *>(child) || dynamic_cast<TkpAnimation *>(child)) {
    TkpTextControl::AddObject(child);
    return;
  }
  content->AddObject(child);
}

// With a height of 130 and a top padding of 25, the content is placed at 0, 25 and gets a height
// of 105.
void TkpExpander::Realign() {
  TkpTextControl::Realign();
  TkpContent *content = m_content.Get();
  if (!content || m_realigning || HasState(csLoading) || IsFreeing() || !m_is_expanded)
    return;
  // Sizing the content can lead back here; the flag stops that inner call. It is cleared only if
  // the expander outlived the call.
  m_realigning = true;
  const TWeakRef<TkpExpander> self(this);
  const float top = content->Padding()->Top();
  content->SetBounds(0, top, Width(), Height() - top);
  if (self.Get())
    m_realigning = false;
}

// The new height is the button's plus the content's, or the button's alone: a button of 25 and a
// content of 105 give 130 open and 25 collapsed. Without a button part the height stays as it is.
void TkpExpander::SetIsExpanded(bool value) {
  if (value == m_is_expanded)
    return;
  const TWeakRef<TkpExpander> self(this);
  // The style comes first because m_button, which supplies the header's height, is filled by
  // ApplyStyle.
  if (NeedStyle())
    ApplyResource();
  if (!self.Get())
    return;
  // Stored before the height changes, so that a Realign caused by collapsing sees false and does
  // not squeeze the content.
  m_is_expanded = value;
  TkpContent *content = m_content.Get();
  TkpCustomButton *button = m_button.Get();
  if (value) {
    if (content)
      content->SetVisible(true);
    if (button && content)
      SetHeight(button->Height() + content->Height());
    Repaint();
  } else {
    Repaint();
    if (content)
      content->SetVisible(false);
    if (button)
      SetHeight(button->Height());
  }
  if (self.Get())
    ExpandedTriggers();
}

// The button's animation also watches the expander's IsExpanded, not a property of its own. The
// first call may free the expander, so m_button is read only after the check.
void TkpExpander::ExpandedTriggers() {
  const TWeakRef<TkpExpander> self(this);
  StartTriggerAnimation(this, "IsExpanded");
  if (TkpCustomButton *button = self.Get() ? m_button.Get() : nullptr)
    button->StartTriggerAnimation(this, "IsExpanded");
}

void TkpExpander::SetIsChecked(bool value) {
  if (!StoreChanged(m_is_checked, value))
    return;
  if (TkpContent *content = m_content.Get())
    content->SetEnabled(value);
  if (TkpCheckBox *check = m_check_box.Get()) {
    // The box shows the state; its change handler is for the user's clicks.
    const TNotifyEvent handler = check->OnChange;
    check->OnChange = {};
    check->SetIsChecked(value);
    // Setting the box may have replaced the style; the handler goes back only to a box that is
    // still the current part.
    if (m_check_box.Get() == check)
      check->OnChange = handler;
  }
}

void TkpExpander::SetShowCheck(bool value) {
  if (!StoreChanged(m_show_check, value))
    return;
  if (TkpCheckBox *check = m_check_box.Get())
    check->SetVisible(value);
}

// Takes the state from the box and stores it directly, so nothing is written back to the box.
// Unlike SetIsChecked, it fires OnCheckChange.
void TkpExpander::CheckBoxChanged(TObject *sender) {
  auto *check = dynamic_cast<TkpCheckBox *>(sender);
  if (!check)
    return;
  m_is_checked = check->IsChecked();
  if (TkpContent *content = m_content.Get())
    content->SetEnabled(m_is_checked);
  FireHandler(OnCheckChange, TkpHandler::OnChange_);
}

void TkpExpander::ButtonClicked(TObject *) { SetIsExpanded(!m_is_expanded); }

void TkpExpander::ApplyStyle() {
  const TWeakRef<TkpExpander> self(this);
  TkpTextControl::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *check = dynamic_cast<TkpCheckBox *>(FindResource("checkbox"))) {
    m_check_box = TWeakRef<TkpCheckBox>(check);
    check->SetVisible(m_show_check);
    // Unbound while the stored state is copied in, so that applying a style does not count as a
    // click.
    check->OnChange = {};
    check->SetIsChecked(m_is_checked);
    check->OnChange = TNotifyEvent::Bind<&TkpExpander::CheckBoxChanged>(this);
  }
  if (auto *button = dynamic_cast<TkpCustomButton *>(FindResource("button"))) {
    m_button = TWeakRef<TkpCustomButton>(button);
    button->OnClick = TNotifyEvent::Bind<&TkpExpander::ButtonClicked>(this);
    button->ApplyResource();
    // Applying the button's style or starting its animation can free the expander or replace the
    // part, so both are checked before the button is used again.
    if (!self.Get() || m_button.Get() != button)
      return;
    button->StartTriggerAnimation(this, "IsExpanded");
    if (!self.Get() || m_button.Get() != button)
      return;
    button->SetCanFocused(false);
  }
  StartTriggerAnimation(this, "IsExpanded");
}

// The part references are dropped before the base class releases the style.
void TkpExpander::FreeStyle() {
  m_check_box = {};
  m_button = {};
  TkpTextControl::FreeStyle();
}

void TkpExpander::DefineProperties(TFiler &filer) {
  TkpTextControl::DefineProperties(filer);
  filer.DefineTextProperty(
      "ContentSize",
      [this] {
        TkpContent *content = m_content.Get();
        return plFloatToStr(content ? content->Height() : 0);
      },
      [this](std::string_view text) {
        if (TkpContent *content = m_content.Get())
          content->SetHeight(plStrToFloat(text));
      },
      true);
}

// The defaults of IsExpanded, ShowCheck, IsChecked and AutoTranslate repeat the state a new
// expander has; change both together.
TAMSEL_PUBLISH(TkpExpander, b) {
  b.Bool("IsExpanded", &Self::IsExpanded, &Self::SetIsExpanded).Default(true);
  b.Bool("ShowCheck", &Self::ShowCheck, &Self::SetShowCheck).Default(false);
  b.Bool("IsChecked", &Self::IsChecked, &Self::SetIsChecked).Default(true);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignCenter);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Event("OnCheckChange", &Self::OnCheckChange);
}
