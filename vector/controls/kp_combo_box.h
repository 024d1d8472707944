#pragma once
// Combo boxes. TkpComboBox shows its current item in its style's "content" part and offers all
// items in a TkpComboListBox inside a TkpPopup below it; TkpStringComboBox makes the items from
// strings. TkpComboTextBox is a text box whose drop-down list fills its text, TkpComboTrackBar a
// number box whose drop-down holds a track bar.
//
// The owned parts scripts may write (a combo's ListBox, the combo track bar's TrackBar) take
// only an object of their class and keep it weakly: a freed one is never used, a foreign one is
// refused.

#include "vector/controls/kp_list_box.h"
#include "vector/controls/kp_popup.h"
#include "vector/controls/kp_text_box.h"
#include "vector/controls/kp_track.h"

class TkpWideStringList;
class TkpWideStrings;

// What a drop-down list box tells the control it serves when an item is chosen.
class IkpComboOwner {
public:
  virtual void ChooseItem(int index) = 0;

protected:
  ~IkpComboOwner() = default;
};

class TkpComboListBox : public TkpListBox, public IkpComboListBox {
  TAMSEL_CLASS(TkpComboListBox, TkpListBox)
public:
  explicit TkpComboListBox(TComponent *owner);
  // The control it serves (a combo box or combo text box), held weakly.
  TkpControl *ComboOwner() const { return m_combo_owner.Get(); }
  void SetComboOwner(TkpControl *value) { m_combo_owner = TWeakRef<TkpControl>(value); }

  // Enter chooses the current item and closes the drop-down.
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  // A release over an item chooses it; the drop-down closes in every case.
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

private:
  TkpPopup *OpenPopup() const;
  void Choose(int index);
  TWeakRef<TkpControl> m_combo_owner;
};

class TkpComboBox : public TkpControl, public IkpListBoxHost, public IkpComboOwner {
  TAMSEL_CLASS(TkpComboBox, TkpControl)
public:
  explicit TkpComboBox(TComponent *owner);

  TkpPopup *Popup() const { return m_popup.Get(); }
  TkpComboListBox *ListBox() const { return m_list_box.Get(); }
  // Only a combo list box is taken; anything else is refused.
  void SetListBox(TkpObject *value);
  TkpListBox *HostedListBox() const override { return ListBox(); }
  int Count() const;
  int ItemIndex() const;
  // Every assignment, the same index too: the list box's index, the bound controls, OnChange.
  virtual void SetItemIndex(int value);
  float ItemHeight() const;
  void SetItemHeight(float value);
  int32_t DropDownCount() const { return m_drop_down_count; }
  void SetDropDownCount(int32_t value) { m_drop_down_count = value; }
  TkpPlacement Placement() const { return m_placement; }
  void SetPlacement(TkpPlacement value) { m_placement = value; }
  std::string ListBoxResource() const;
  void SetListBoxResource(const std::string &value);

  virtual void Clear();
  // Opens the drop-down below the box, as wide as it, or closes an open one.
  virtual void DropDown();
  // Draws the current item into the content part.
  virtual void DoContentPaint(TObject *sender, TkpCanvas *canvas, const TkpRect &rect);
  void ChooseItem(int index) override { SetItemIndex(index); }

  std::string ItemClass() const override { return "TkpListBoxItem"; }
  // List items go to the list box, everything else to the box itself.
  void AddObject(TkpObject *child) override;
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void Realign() override;
  void ApplyStyle() override;
  void FreeStyle() override;

  TNotifyEvent OnChange;

protected:
  // The drop-down's height for Rows rows.
  float DropDownHeight(int rows) const;

private:
  TWeakRef<TkpPopup> m_popup;
  TWeakRef<TkpComboListBox> m_list_box;
  TWeakRef<TkpVisualObject> m_content;
  int32_t m_drop_down_count = 8;
  TkpPlacement m_placement = plPlacementBottom;
  bool m_realigning = false;
};

class TkpHudComboBox : public TkpComboBox {
  TAMSEL_CLASS(TkpHudComboBox, TkpComboBox)
public:
  explicit TkpHudComboBox(TComponent *owner);
};

class TkpStringComboBox : public TkpComboBox {
  TAMSEL_CLASS(TkpStringComboBox, TkpComboBox)
public:
  explicit TkpStringComboBox(TComponent *owner);
  ~TkpStringComboBox() override;

  TkpWideStrings *Items() const;
  void SetItems(const TkpWideStrings *value);
  float StringItemHeight() const { return m_item_height; }
  void SetStringItemHeight(float value);
  TkpTextAlign TextAlign() const { return m_text_align; }
  void SetTextAlign(TkpTextAlign value);
  const std::string &ItemStyle() const { return m_item_style; }
  void SetItemStyle(const std::string &value) { m_item_style = value; }

  // The string at ItemIndex; empty outside the items.
  Variant GetData() const override;
  // Replaces the string at ItemIndex.
  void SetData(const Variant &value) override;
  // Rebuilds the items from the strings, keeping the index (clamped) without OnChange.
  void Rebuild();
  // The items are made from the strings: none is streamed.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

private:
  TkpWideStringList *m_items = nullptr; // owned
  float m_item_height = 19;
  TkpTextAlign m_text_align = plTextAlignCenter;
  std::string m_item_style = "listboxitemstyle";
};

class TkpHudStringComboBox : public TkpStringComboBox {
  TAMSEL_CLASS(TkpHudStringComboBox, TkpStringComboBox)
public:
  explicit TkpHudStringComboBox(TComponent *owner);
};

// A text box with a drop-down list that fills its text.
class TkpComboTextBox : public TkpCustomTextBox, public IkpListBoxHost, public IkpComboOwner {
  TAMSEL_CLASS(TkpComboTextBox, TkpCustomTextBox)
public:
  explicit TkpComboTextBox(TComponent *owner);
  ~TkpComboTextBox() override;

  TkpPopup *Popup() const { return m_popup.Get(); }
  TkpComboListBox *ListBox() const { return m_list_box.Get(); }
  void SetListBox(TkpObject *value);
  TkpListBox *HostedListBox() const override { return ListBox(); }
  TkpWideStrings *Items() const;
  void SetItems(const TkpWideStrings *value);
  int Count() const;
  int ItemIndex() const;
  // The list's index; an index that names a string puts it in the text and confirms it.
  void SetItemIndex(int value);
  float ItemHeight() const { return m_item_height; }
  void SetItemHeight(float value);
  int32_t DropDownCount() const { return m_drop_down_count; }
  void SetDropDownCount(int32_t value) { m_drop_down_count = value; }
  std::string ListBoxResource() const;
  void SetListBoxResource(const std::string &value);

  void DropDown();
  void ChooseItem(int index) override { SetItemIndex(index); }
  void Rebuild();

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void Realign() override;
  // The items are made from the strings; neither they nor the drop-down are written.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

private:
  void PopupClosed(TObject *);
  TkpWideStringList *m_items = nullptr; // owned
  TWeakRef<TkpPopup> m_popup;
  TWeakRef<TkpComboListBox> m_list_box;
  float m_item_height = 19;
  int32_t m_drop_down_count = 8;
};

class TkpHudComboTextBox : public TkpComboTextBox {
  TAMSEL_CLASS(TkpHudComboTextBox, TkpComboTextBox)
public:
  explicit TkpHudComboTextBox(TComponent *owner);
};

// A number text with a drop-down track bar.
class TkpComboTrackBar : public TkpCustomTextBox {
  TAMSEL_CLASS(TkpComboTrackBar, TkpCustomTextBox)
public:
  explicit TkpComboTrackBar(TComponent *owner);

  TkpPopup *Popup() const { return m_popup.Get(); }
  TkpTrackBar *TrackBar() const { return m_track_bar.Get(); }
  // Only a track bar is taken; anything else is refused.
  void SetTrackBar(TkpObject *value);
  float Min() const;
  void SetMin(float value);
  float Max() const;
  void SetMax(float value);
  float Value() const;
  void SetValue(float value);
  float Frequency() const;
  void SetFrequency(float value);

  // The track bar's change: its value as text ("." always), all selected, OnChange.
  virtual void DoTrackChange(TObject *sender);
  void DropDown();
  // The text read into the track bar (its value shown again when it is no number).
  void Change() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  // The drop-down is made by the box, never written.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

private:
  void PopupClosed(TObject *);
  TWeakRef<TkpPopup> m_popup;
  TWeakRef<TkpTrackBar> m_track_bar;
};

class TkpHudComboTrackBar : public TkpComboTrackBar {
  TAMSEL_CLASS(TkpHudComboTrackBar, TkpComboTrackBar)
public:
  explicit TkpHudComboTrackBar(TComponent *owner);
};
