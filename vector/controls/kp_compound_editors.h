#pragma once
// Labelled compound editors for property panels: a caption (TextLabel) on the left and one editor
// beside it. Caption and editor are sub-components: a stream writes their settings inline as the
// compound's own ("TextLabel.Text = ...", "TrackBar.Max = ..."), and reads them back into the
// parts the compound made. The compound offers the editor's value as Value and passes the
// editor's change on as its OnChange, with the editor as sender.
//
// Every part is made by the constructor, locked and never written as a child. The compounds look
// up their style by class name; the built-in style has none, so only the parts show.

#include "vector/core/kp_control.h"

#include <string>
#include <vector>

class TkpAngleButton;
class TkpColorButton;
class TkpImageControl;
class TkpLabel;
class TkpMemo;
class TkpNumberBox;
class TkpPopupBox;
class TkpTextBox;
class TkpTrackBar;
class TkpValueLabel;

// Which sides of a part the layout sets (the others are the part's own, streamed settings).
enum class TkpLaidOut { Width, Height, Both };

// The parts a compound made for itself. Before each layout they take back the sizes they were
// made with on the sides the layout sets: where no room is left the layout keeps a part's size,
// and a size kept from an earlier layout would make the result depend on the order of changes.
class TkpCompoundParts {
public:
  void Add(TkpVisualObject *part, TkpLaidOut laid_out);
  // Proc for every child but the parts.
  TGetChildProc Without(const TGetChildProc &proc) const;
  void RestoreSizes() const;

private:
  struct Part {
    TWeakRef<TkpVisualObject> object;
    TkpLaidOut laid_out;
    float width, height;
  };
  std::vector<Part> m_parts;
};

class TkpCompoundTrackBar : public TkpControl {
  TAMSEL_CLASS(TkpCompoundTrackBar, TkpControl)
public:
  explicit TkpCompoundTrackBar(TComponent *owner);
  TkpLabel *TextLabel() const { return m_text_label.Get(); }
  TkpTrackBar *TrackBar() const { return m_track_bar.Get(); }
  TkpValueLabel *ValueLabel() const { return m_value_label.Get(); }
  float Value() const;
  void SetValue(float value);
  int32_t DecimalDigits() const { return m_decimal_digits; }
  // Kept within 0 .. 15, as the number box keeps it.
  void SetDecimalDigits(int32_t value);
  const WideString &Suffix() const { return m_suffix; }
  void SetSuffix(const WideString &value);
  // The value label's text: a whole Frequency shows whole numbers, else DecimalDigits decimals
  // in the locale's separator; then Suffix.
  WideString ValueText() const;
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void Realign() override;
  TNotifyEvent OnChange;

private:
  void EditorChange(TObject *sender);
  void EditorTracking(TObject *) { UpdateValueLabel(); }
  void UpdateValueLabel();
  TkpCompoundParts m_parts;
  TWeakRef<TkpLabel> m_text_label;
  TWeakRef<TkpTrackBar> m_track_bar;
  TWeakRef<TkpValueLabel> m_value_label;
  int32_t m_decimal_digits = 2;
  WideString m_suffix;
};

class TkpCompoundAngleBar : public TkpControl {
  TAMSEL_CLASS(TkpCompoundAngleBar, TkpControl)
public:
  explicit TkpCompoundAngleBar(TComponent *owner);
  TkpLabel *TextLabel() const { return m_text_label.Get(); }
  TkpAngleButton *AngleButton() const { return m_angle_button.Get(); }
  TkpValueLabel *ValueLabel() const { return m_value_label.Get(); }
  float Value() const;
  void SetValue(float value);
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void Realign() override;
  TNotifyEvent OnChange;

private:
  void EditorChange(TObject *sender);
  void UpdateValueLabel();
  TkpCompoundParts m_parts;
  TWeakRef<TkpLabel> m_text_label;
  TWeakRef<TkpAngleButton> m_angle_button;
  TWeakRef<TkpValueLabel> m_value_label;
};

class TkpCompoundTextBox : public TkpControl {
  TAMSEL_CLASS(TkpCompoundTextBox, TkpControl)
public:
  explicit TkpCompoundTextBox(TComponent *owner);
  TkpLabel *TextLabel() const { return m_text_label.Get(); }
  TkpTextBox *TextBox() const { return m_text_box.Get(); }
  WideString Value() const;
  void SetValue(const WideString &value);
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void Realign() override;
  TNotifyEvent OnChange;

private:
  void EditorChange(TObject *sender);
  TkpCompoundParts m_parts;
  TWeakRef<TkpLabel> m_text_label;
  TWeakRef<TkpTextBox> m_text_box;
};

class TkpCompoundMemo : public TkpControl {
  TAMSEL_CLASS(TkpCompoundMemo, TkpControl)
public:
  explicit TkpCompoundMemo(TComponent *owner);
  TkpLabel *TextLabel() const { return m_text_label.Get(); }
  TkpMemo *Memo() const { return m_memo.Get(); }
  WideString Value() const;
  void SetValue(const WideString &value);
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void Realign() override;
  TNotifyEvent OnChange;

private:
  void EditorChange(TObject *sender);
  TkpCompoundParts m_parts;
  TWeakRef<TkpLabel> m_text_label;
  TWeakRef<TkpMemo> m_memo;
};

class TkpCompoundNumberBox : public TkpControl {
  TAMSEL_CLASS(TkpCompoundNumberBox, TkpControl)
public:
  explicit TkpCompoundNumberBox(TComponent *owner);
  TkpLabel *TextLabel() const { return m_text_label.Get(); }
  TkpNumberBox *NumberBox() const { return m_number_box.Get(); }
  float Value() const;
  void SetValue(float value);
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void Realign() override;
  TNotifyEvent OnChange;

private:
  void EditorChange(TObject *sender);
  TkpCompoundParts m_parts;
  TWeakRef<TkpLabel> m_text_label;
  TWeakRef<TkpNumberBox> m_number_box;
};

class TkpCompoundPopupBox : public TkpControl {
  TAMSEL_CLASS(TkpCompoundPopupBox, TkpControl)
public:
  explicit TkpCompoundPopupBox(TComponent *owner);
  TkpLabel *TextLabel() const { return m_text_label.Get(); }
  TkpPopupBox *PopupBox() const { return m_popup_box.Get(); }
  int Value() const;
  void SetValue(int value);
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void Realign() override;
  TNotifyEvent OnChange;

private:
  void EditorChange(TObject *sender);
  TkpCompoundParts m_parts;
  TWeakRef<TkpLabel> m_text_label;
  TWeakRef<TkpPopupBox> m_popup_box;
};

class TkpCompoundColorButton : public TkpControl {
  TAMSEL_CLASS(TkpCompoundColorButton, TkpControl)
public:
  explicit TkpCompoundColorButton(TComponent *owner);
  TkpLabel *TextLabel() const { return m_text_label.Get(); }
  TkpColorButton *ColorButton() const { return m_color_button.Get(); }
  std::string Value() const;
  void SetValue(const std::string &value);
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void Realign() override;
  TNotifyEvent OnChange;

private:
  void EditorChange(TObject *sender);
  TkpCompoundParts m_parts;
  TWeakRef<TkpLabel> m_text_label;
  TWeakRef<TkpColorButton> m_color_button;
};

class TkpCompoundImage : public TkpControl {
  TAMSEL_CLASS(TkpCompoundImage, TkpControl)
public:
  explicit TkpCompoundImage(TComponent *owner);
  TkpLabel *TextLabel() const { return m_text_label.Get(); }
  TkpImageControl *Image() const { return m_image.Get(); }
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void Realign() override;
  TNotifyEvent OnChange;

private:
  void EditorChange(TObject *sender);
  TkpCompoundParts m_parts;
  TWeakRef<TkpLabel> m_text_label;
  TWeakRef<TkpImageControl> m_image;
};
