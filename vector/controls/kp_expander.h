#pragma once
// A captioned panel that folds its content away under its header. The header's "button" part
// toggles IsExpanded between header plus content and the header alone; its "checkbox" part
// (shown with ShowCheck) enables or disables the content. The content's height is streamed as
// "ContentSize", so a collapsed expander opens again to the height it had.

#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_text_control.h"

class TkpCheckBox;
class TkpContent;

class TkpExpanderButton : public TkpCustomButton {
  TAMSEL_CLASS(TkpExpanderButton, TkpCustomButton)
public:
  explicit TkpExpanderButton(TComponent *owner);
};

class TkpExpander : public TkpTextControl {
  TAMSEL_CLASS(TkpExpander, TkpTextControl)
public:
  explicit TkpExpander(TComponent *owner);

  bool IsExpanded() const { return m_is_expanded; }
  virtual void SetIsExpanded(bool value);
  bool ShowCheck() const { return m_show_check; }
  void SetShowCheck(bool value);
  bool IsChecked() const { return m_is_checked; }
  void SetIsChecked(bool value);

  // Holds what the expander shows below its header; made by the expander, never streamed.
  TkpContent *Content() const { return m_content.Get(); }
  // The style's parts while a style is applied, else null.
  TkpCheckBox *CheckBox() const { return m_check_box.Get(); }
  TkpCustomButton *Button() const { return m_button.Get(); }

  // Everything but the content, the style copy, effects and animations goes into the content.
  void AddObject(TkpObject *child) override;
  // While expanded the content fills the expander below its padding's top.
  void Realign() override;
  void ApplyStyle() override;
  void FreeStyle() override;
  void DefineProperties(TFiler &filer) override;

  TNotifyEvent OnCheckChange;

private:
  void CheckBoxChanged(TObject *sender);
  void ButtonClicked(TObject *sender);
  void ExpandedTriggers();

  TWeakRef<TkpContent> m_content;
  TWeakRef<TkpCheckBox> m_check_box;
  TWeakRef<TkpCustomButton> m_button;
  bool m_is_expanded = true;
  bool m_show_check = false;
  bool m_is_checked = true;
  bool m_realigning = false;
};
