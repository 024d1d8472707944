/*
 * Implements the combo controls: a list combo, one filled from strings, an editable text combo and
 * a number box with a drop-down track bar, plus their HUD variants. Constructors make a popup as
 * the control's child and put a list or a track bar in it, both held by weak references. The
 * selection lives in the list box and the number in the track bar, so the combo's getters and
 * setters forward to them. A choice in the open list goes back through IkpComboOwner::ChooseItem,
 * and then the popup closes. Handlers can free a control, so methods that run them hold weak
 * references and check these before going on.
 */
#include "vector/controls/kp_combo_box.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vector/controls/kp_number_box.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_numbers.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t kEnterKey = 13, kEndKey = 35, kHomeKey = 36, kLeftKey = 37, kUpKey = 38,
                   kRightKey = 39, kDownKey = 40;

// A drop-down owned by Box: not stored, locked, closed when something else is clicked.
TkpPopup *MakeDropDown(TkpControl *box) {
  auto *popup = new TkpPopup(nullptr); // freed as its child: not written among its components
  popup->SetStored(false);
  popup->SetLocked(true);
  popup->SetDesignHide(true);
  popup->SetStaysOpen(false);
  popup->SetPlacementTarget(box);
  // Qualified, so that no override of AddObject gets to redirect the popup; it becomes a direct
  // child of the control.
  box->TkpControl::AddObject(popup);
  return popup;
}

TkpComboListBox *MakeList(TkpControl *box, TkpPopup *popup) {
  auto *list = new TkpComboListBox(nullptr);
  list->SetStored(false);
  list->SetAlign(vaClient);
  list->SetShowCheckboxes(false);
  // TkpComboListBox::Choose reports to this owner, and AdoptList refuses a list whose owner is
  // another combo.
  list->SetComboOwner(box);
  popup->AddObject(list);
  return list;
}

// The list's style is taken when the drop-down opens or paints, not while a combo is read: a
// name that finds the combo itself as a template would copy it again inside its own reading.
void SetResourceLater(TkpControl *list, const std::string &value) {
  list->BeginUpdate();
  list->SetResource(value);
  list->EndUpdate();
}

// Proc for everything but the drop-down, which a combo makes itself (marking a combo stored
// marks its children so).
TGetChildProc WithoutPart(const TGetChildProc &proc, const TkpObject *part) {
  // Proc is captured by reference, so the filter may be used only while the caller's Proc lives;
  // the callers here pass it straight on to GetChildren. A null Part filters nothing out.
  return [&proc, part](TComponent *child) {
    if (child != part)
      proc(child);
  };
}

// Rows of the drop-down: at most Count, none for a negative DropDownCount.
int Rows(int32_t drop_down_count, int count) {
  // With a DropDownCount of 8, 3 items give 3 rows and 20 items give 8; a count of -1 gives 0.
  return std::max(0, std::min(drop_down_count, count));
}

// The first item whose text starts with Typed, ignoring case; -1 when none.
int ItemStartingWith(TkpListBox *list, char16_t typed) {
  // List must not be null: both callers have already seen a non-zero Count, which takes a list.
  // The search starts at the top each time, so typing the same letter again finds the same item,
  // not the next one.
  const WideString key = WideLowerCase(WideString(1, typed));
  for (int i = 0; i < list->Count(); ++i)
    if (TkpListBoxItem *item = list->ItemByIndex(i);
        item && !item->Text().empty() && WideLowerCase(item->Text().substr(0, 1)) == key)
      return i;
  return -1;
}

// Takes Value as a combo's list box when it is one serving nobody else.
bool AdoptList(TkpControl *box, TkpObject *value, TWeakRef<TkpComboListBox> &kept,
               TkpPopup *popup) {
  auto *list = dynamic_cast<TkpComboListBox *>(value);
  if (!list || (list->ComboOwner() && list->ComboOwner() != box))
    return false; // another class, or another combo's list
  list->SetComboOwner(box);
  // The list has to be a child of the popup, because OpenPopup looks for the popup in the list's
  // parent.
  if (popup && list->Parent() != popup)
    popup->AddObject(list);
  kept = TWeakRef<TkpComboListBox>(list);
  return true;
}

} // namespace

// --- drop-down list box --------------------------------------------------------------------------

TkpComboListBox::TkpComboListBox(TComponent *owner) : TkpListBox(owner) {
  SetHideSelectionUnfocused(false);
}

// Null when the parent is no popup or the popup is closed; KeyDown and MouseUp then behave as in a
// plain list box.
TkpPopup *TkpComboListBox::OpenPopup() const {
  auto *popup = dynamic_cast<TkpPopup *>(Parent());
  return popup && popup->IsOpen() ? popup : nullptr;
}

// The combo is reached by interface; an owner that is missing or does not implement IkpComboOwner
// makes this do nothing.
void TkpComboListBox::Choose(int index) {
  if (auto *owner = dynamic_cast<IkpComboOwner *>(ComboOwner()))
    owner->ChooseItem(index);
}

// Takes only Enter, and only while the drop-down is open; other input goes to the base list.
// Choosing can run handlers that free the popup or this list, so after Choose only the weak
// reference and the caller's key are touched. Zeroing the key marks it as used.
void TkpComboListBox::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  TkpPopup *popup = OpenPopup();
  if (key != kEnterKey || !popup) {
    TkpListBox::KeyDown(key, key_char, shift);
    return;
  }
  const TWeakRef<TkpPopup> open(popup);
  Choose(ItemIndex());
  if (TkpPopup *still = open.Get())
    still->ClosePopup();
  key = 0;
}

// The base class handles the release first and may free the list, hence the check after it. A
// release over an item chooses that item; a release outside the list or on empty space closes the
// popup without choosing.
void TkpComboListBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpComboListBox> self(this);
  TkpListBox::MouseUp(button, shift, x, y);
  if (!self.Get())
    return;
  TkpPopup *popup = OpenPopup();
  if (!popup)
    return;
  const TWeakRef<TkpPopup> open(popup);
  if (x >= 0 && y >= 0 && x <= Width() && y <= Height())
    if (TkpListBoxItem *item = ItemByPoint(x, y))
      Choose(IndexOfItem(item));
  if (TkpPopup *still = open.Get())
    still->ClosePopup();
}

TAMSEL_PUBLISH(TkpComboListBox, b) {
  // This default mirrors the value set in the constructor; the two have to change together.
  b.Bool("HideSelectionUnfocused", &Self::HideSelectionUnfocused, &Self::SetHideSelectionUnfocused)
      .Default(false);
}

// --- combo box -----------------------------------------------------------------------------------

TkpComboBox::TkpComboBox(TComponent *owner) : TkpControl(owner) {
  SetCanFocused(true);
  SetSizeWithoutChange(100, 22);
  TkpPopup *popup = MakeDropDown(this);
  m_popup = TWeakRef<TkpPopup>(popup);
  m_list_box = TWeakRef<TkpComboListBox>(MakeList(this, popup));
}

void TkpComboBox::SetListBox(TkpObject *value) { AdoptList(this, value, m_list_box, Popup()); }

int TkpComboBox::Count() const { return ListBox() ? ListBox()->Count() : 0; }

int TkpComboBox::ItemIndex() const { return ListBox() ? ListBox()->ItemIndex() : -1; }

// The list does the selecting; bound controls, OnChange, style effects and the repaint follow in
// that order. The old index is not compared with the new one, so setting the same index again
// still fires OnChange. Steps that can run outside code are followed by a check, and a false
// result from FireHandler ends the method.
void TkpComboBox::SetItemIndex(int value) {
  const TWeakRef<TkpComboBox> self(this);
  if (TkpComboListBox *list = ListBox())
    list->SetItemIndex(value);
  if (!self.Get())
    return;
  UpdateBoundControls();
  if (!self.Get() || !FireHandler(OnChange, TkpHandler::OnChange_))
    return;
  if (TkpVisualObject *style = StyleObject())
    style->UpdateEffects();
  Repaint();
}

float TkpComboBox::ItemHeight() const { return ListBox() ? ListBox()->ItemHeight() : 0; }

void TkpComboBox::SetItemHeight(float value) {
  if (TkpComboListBox *list = ListBox())
    list->SetItemHeight(value);
}

std::string TkpComboBox::ListBoxResource() const {
  return ListBox() ? ListBox()->Resource() : std::string();
}

void TkpComboBox::SetListBoxResource(const std::string &value) {
  if (TkpComboListBox *list = ListBox())
    SetResourceLater(list, value);
}

void TkpComboBox::Clear() {
  if (TkpComboListBox *list = ListBox())
    list->Clear();
}

// An item height of 19 and 8 rows give 19 x 8 + 14 = 166. Without an item height the rows are
// sized from the box itself: a height of 22 makes 18 per row, so 8 rows give 18 x 8 + 15 = 159.
float TkpComboBox::DropDownHeight(int rows) const {
  const float item = ItemHeight();
  return item > 0 ? item * static_cast<float>(rows) + 14
                  : static_cast<float>(rows) * (Height() - 4) + 15;
}

void TkpComboBox::DropDown() {
  TkpPopup *popup = Popup();
  if (!popup)
    return;
  if (popup->IsOpen()) {
    popup->ClosePopup();
    return;
  }
  popup->SetPlacement(m_placement);
  Guarded(
      [&] {
        // Sized anew at each opening, since the item count, the item height and the width of the
        // box may have changed since the last one.
        popup->SetBounds(popup->Left(), popup->Top(), Width(),
                         DropDownHeight(Rows(m_drop_down_count, Count())));
      },
      this);
  const TWeakRef<TkpComboBox> self(this);
  popup->Popup();
  // Opening may run handlers that free the combo or close the popup again, so both are checked.
  // The list then takes the focus, so that Enter reaches TkpComboListBox::KeyDown.
  if (self.Get() && popup->IsOpen())
    if (TkpComboListBox *list = ListBox())
      list->SetFocus();
}

// Shows the selection by drawing the list's own selected item into the style's content part, so no
// second copy of its look has to be kept. Without a selection nothing is drawn.
void TkpComboBox::DoContentPaint(TObject *sender, TkpCanvas *canvas, const TkpRect &rect) {
  TkpComboListBox *list = ListBox();
  TkpListBoxItem *item = list ? list->Selected() : nullptr;
  if (!item || !canvas)
    return;
  // The item is drawn unscaled as the content's child at the content's width, its style laid
  // out for it, and then given back its own size and layout.
  const float width = item->Width(), height = item->Height();
  const float wide = rect.Right - rect.Left;
  Guarded(
      [&] {
        item->ApplyResource();
        item->SetSizeWithoutChange(wide, height);
        item->Realign();
        // Centres the item vertically: in a content part from 2 to 20, an item 14 high gets (2 +
        // 20 - 14) / 2 = 4 as its top and ends at 18.
        const float top = (rect.Top + rect.Bottom - height) / 2;
        item->PaintTo(canvas, {rect.Left, top, rect.Right, top + height},
                      dynamic_cast<TkpVisualObject *>(sender));
      },
      this);
  item->SetSizeWithoutChange(width, height);
  item->Realign();
}

// Items given to the combo are handed to its list box. Other children, and items arriving while
// there is no list, are added to the combo itself.
void TkpComboBox::AddObject(TkpObject *child) {
  if ((dynamic_cast<TkpListBoxItem *>(child) || dynamic_cast<TkpSelectionItem *>(child)) &&
      ListBox()) {
    ListBox()->AddObject(child);
    return;
  }
  TkpControl::AddObject(child);
}

// The counterpart of AddObject: the popup is left out, but stored items inside its list are
// reported as if they were the combo's own children. Items marked as not stored are skipped.
void TkpComboBox::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(WithoutPart(proc, Popup()), root);
  if (TkpComboListBox *list = ListBox())
    for (int i = 0; i < list->Count(); ++i)
      if (TkpListBoxItem *item = list->ItemByIndex(i); item && item->Stored())
        proc(item);
}

void TkpComboBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpComboBox> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (self.Get() && button == mbLeft)
    DropDown();
}

// Moves one item per call whatever the size of the delta: down the list for a negative one, up
// otherwise. With nothing selected, a negative delta selects item 0. The wheel counts as handled
// even at the ends, where the index stays.
void TkpComboBox::MouseWheel(TShiftState, int32_t wheel_delta, bool &handled) {
  const int index = ItemIndex();
  if (wheel_delta < 0) {
    if (index < Count() - 1)
      SetItemIndex(index + 1);
  } else if (index > 0) {
    SetItemIndex(index - 1);
  }
  handled = true;
}

void TkpComboBox::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TkpComboBox> self(this);
  TkpControl::KeyDown(key, key_char, shift);
  const int count = Count();
  if (!self.Get() || count == 0)
    return;
  const int index = ItemIndex();
  // A printable character jumps to the first item starting with it. The character is used up
  // whether or not an item is found, but key keeps its value.
  if (key_char >= 32) {
    if (const int found = ItemStartingWith(ListBox(), key_char); found >= 0)
      SetItemIndex(found);
    key_char = 0;
    return;
  }
  switch (key) {
  case kEndKey:
    SetItemIndex(count - 1);
    break;
  case kHomeKey:
    SetItemIndex(0);
    break;
  case kLeftKey:
  case kUpKey:
    // At the first or last item the arrow keys change nothing, yet they still reach the key = 0
    // below and count as used.
    if (index > 0)
      SetItemIndex(index - 1);
    break;
  case kRightKey:
    if (index < count - 1)
      SetItemIndex(index + 1);
    break;
  case kDownKey:
    // Alt+Down toggles the drop-down; Down alone moves on by one item, as Right does.
    if (shift.Contains(ssAlt))
      DropDown();
    else if (index < count - 1)
      SetItemIndex(std::min(index + 1, count - 1));
    break;
  default:
    // Leaves key untouched, so that a key the combo has no use for stays available to the caller.
    return;
  }
  key = 0;
}

void TkpComboBox::Realign() {
  TkpControl::Realign();
  if (m_realigning)
    return;
  // Guards against re-entry: a Realign of the combo set off by the popup's new width must not
  // resize the popup again.
  m_realigning = true;
  if (TkpPopup *popup = Popup(); popup && popup->Width() != Width())
    popup->SetWidth(Width());
  m_realigning = false;
}

void TkpComboBox::ApplyStyle() {
  const TWeakRef<TkpComboBox> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  // The search may find no content part. The combo itself is refused, as the handler would
  // otherwise land on its own OnPaint.
  if (auto *content = dynamic_cast<TkpVisualObject *>(FindResource("content"));
      content && content != this) {
    content->OnPaint = TOnPaintEvent::Bind<&TkpComboBox::DoContentPaint>(this);
    m_content = TWeakRef<TkpVisualObject>(content);
    if (TkpListBoxItem *item = ListBox() ? ListBox()->Selected() : nullptr)
      item->SetWidth(content->Width());
  }
}

// Unhooks the painter, so that the old style part no longer calls this combo. The part may already
// be gone, which the weak reference shows.
void TkpComboBox::FreeStyle() {
  if (TkpVisualObject *content = m_content.Get())
    content->OnPaint = TOnPaintEvent();
  m_content = TWeakRef<TkpVisualObject>();
}

TAMSEL_PUBLISH(TkpComboBox, b) {
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Bool("DisableFocusEffect", &Self::DisableFocusEffect, &Self::SetDisableFocusEffect)
      .Default(false);
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(0.0f);
  b.Integer("DropDownCount", &Self::DropDownCount, &Self::SetDropDownCount).Default(8);
  b.Enum("Placement", &Self::Placement, &Self::SetPlacement).Default(plPlacementBottom);
  b.String("ListBoxResource", &Self::ListBoxResource, &Self::SetListBoxResource);
  b.Integer("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1);
  b.Event("OnChange", &Self::OnChange);
}

TkpHudComboBox::TkpHudComboBox(TComponent *owner) : TkpComboBox(owner) {
  SetListBoxResource("hudcombolistboxstyle");
}

TAMSEL_PUBLISH(TkpHudComboBox, b) {
  // Published again because the constructor sets a HUD style; the default here has to name the
  // same one.
  b.String("ListBoxResource", &Self::ListBoxResource, &Self::SetListBoxResource)
      .Default(std::string("hudcombolistboxstyle"));
}

// --- string combo box ----------------------------------------------------------------------------

TkpStringComboBox::TkpStringComboBox(TComponent *owner)
    : TkpComboBox(owner), m_items(new TkpWideStringList()) {
  SetAutoTranslate(true);
  SetResource("comboboxstyle");
  // A reported change of the strings rebuilds the list. The handler holds the combo weakly, so a
  // report that comes after the combo is gone does nothing.
  m_items->OnChange =
      TNotifyEvent::FromFunction([self = TWeakRef<TkpStringComboBox>(this)](TObject *) {
        if (TkpStringComboBox *box = self.Get())
          box->Rebuild();
      });
}

// The combo owns this raw pointer; SetItems assigns into the list and never replaces it.
TkpStringComboBox::~TkpStringComboBox() { TObject::Free(m_items); }

TkpWideStrings *TkpStringComboBox::Items() const { return m_items; }

// Value stays the caller's. Null and the combo's own list are ignored, so passing null does not
// clear the items.
void TkpStringComboBox::SetItems(const TkpWideStrings *value) {
  if (value && value != m_items)
    m_items->Assign(value);
}

void TkpStringComboBox::SetStringItemHeight(float value) {
  if (StoreChanged(m_item_height, value))
    Rebuild();
}

void TkpStringComboBox::SetTextAlign(TkpTextAlign value) {
  // During loading the value is only stored, and the next Rebuild applies it.
  if (StoreChanged(m_text_align, value) && !HasState(csLoading))
    Rebuild();
}

// Discards the old items and makes one per string, so pointers to earlier items must not be kept
// across it. The selection is taken off before Clear and put back by position, not by text: index
// 4 becomes 2 when 3 strings remain, and an empty list gives -1. The index is set on the list
// directly, because the combo's SetItemIndex would fire OnChange.
void TkpStringComboBox::Rebuild() {
  TkpComboListBox *list = ListBox();
  if (!list || HasState(csDestroying))
    return;
  list->BeginUpdate();
  const int index = list->ItemIndex();
  list->SetItemIndex(-1);
  list->Clear();
  for (int i = 0; i < m_items->GetCount(); ++i) {
    auto *item = new TkpListBoxItem(nullptr);
    item->SetAutoTranslate(AutoTranslate());
    // Goes through the combo's AddObject, which passes list items on to the list box.
    AddObject(item);
    item->SetHeight(m_item_height);
    // The strings in Items are what is published; the items made from them are not to be stored as
    // well.
    item->SetStored(false);
    item->SetLocked(true);
    item->SetResource(m_item_style);
    item->SetText(m_items->Get(i));
    item->SetTextAlign(m_text_align);
  }
  list->EndUpdate();
  list->SetItemIndex(std::min(index, list->Count() - 1));
  Repaint();
}

// The data is the selected string; no selection, or an index beyond the strings, gives an empty
// text.
Variant TkpStringComboBox::GetData() const {
  const int index = ItemIndex();
  return Variant(index >= 0 && index < m_items->GetCount() ? m_items->Get(index) : WideString());
}

// Overwrites the text of the selected string; it does not look for an item with that text. With
// nothing selected the value is dropped.
void TkpStringComboBox::SetData(const Variant &value) {
  const int index = ItemIndex();
  if (index >= 0 && index < m_items->GetCount())
    m_items->Put(index, value.ToWideString());
}

// Calls the TkpControl version past TkpComboBox, which would report list items too; here Rebuild
// makes them from Items.
void TkpStringComboBox::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(WithoutPart(proc, Popup()), root);
}

TAMSEL_PUBLISH(TkpStringComboBox, b) {
  b.Object("Items", &Self::Items, &Self::SetItems);
  // Under the inherited name this publishes the height Rebuild gives to each item, not the list
  // box's own item height.
  b.Float("ItemHeight", &Self::StringItemHeight, &Self::SetStringItemHeight).Default(19.0f);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignCenter);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.String("ItemStyle", &Self::ItemStyle, &Self::SetItemStyle)
      .Default(std::string("listboxitemstyle"));
  b.Integer("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1);
}

TkpHudStringComboBox::TkpHudStringComboBox(TComponent *owner) : TkpStringComboBox(owner) {
  SetResource("hudcomboboxstyle");
  SetListBoxResource("hudcombolistboxstyle");
  SetItemStyle("hudlistboxitemstyle");
}

TAMSEL_PUBLISH(TkpHudStringComboBox, b) {
  b.String("ListBoxResource", &Self::ListBoxResource, &Self::SetListBoxResource)
      .Default(std::string("hudcombolistboxstyle"));
  b.String("ItemStyle", &Self::ItemStyle, &Self::SetItemStyle)
      .Default(std::string("hudlistboxitemstyle"));
}

// --- combo text box ------------------------------------------------------------------------------

TkpComboTextBox::TkpComboTextBox(TComponent *owner)
    : TkpCustomTextBox(owner), m_items(new TkpWideStringList()) {
  SetCursor(crArrow);
  TkpPopup *popup = MakeDropDown(this);
  // DropDown hides the caret, and this handler brings it back once the popup closes.
  popup->OnClosePopup = TNotifyEvent::Bind<&TkpComboTextBox::PopupClosed>(this);
  m_popup = TWeakRef<TkpPopup>(popup);
  TkpComboListBox *list = MakeList(this, popup);
  list->SetItemHeight(19);
  list->SetItemIndex(-1);
  m_list_box = TWeakRef<TkpComboListBox>(list);
  m_items->OnChange =
      TNotifyEvent::FromFunction([self = TWeakRef<TkpComboTextBox>(this)](TObject *) {
        if (TkpComboTextBox *box = self.Get())
          box->Rebuild();
      });
}

TkpComboTextBox::~TkpComboTextBox() { TObject::Free(m_items); }

void TkpComboTextBox::SetListBox(TkpObject *value) { AdoptList(this, value, m_list_box, Popup()); }

TkpWideStrings *TkpComboTextBox::Items() const { return m_items; }

void TkpComboTextBox::SetItems(const TkpWideStrings *value) {
  if (value && value != m_items)
    m_items->Assign(value);
}

int TkpComboTextBox::Count() const { return ListBox() ? ListBox()->Count() : 0; }

int TkpComboTextBox::ItemIndex() const { return ListBox() ? ListBox()->ItemIndex() : -1; }

// Selects in the list and copies the string into the text box. An index that names no string, -1
// included, only moves the list's selection: the text stays and OnChange does not fire.
void TkpComboTextBox::SetItemIndex(int value) {
  TkpComboListBox *list = ListBox();
  if (!list)
    return;
  const TWeakRef<TkpComboTextBox> self(this);
  list->SetItemIndex(value);
  if (!self.Get() || value < 0 || value >= m_items->GetCount())
    return;
  SetText(m_items->Get(value));
  if (!self.Get())
    return;
  // Cleared after SetText, so that a picked item does not count as an edit by the user.
  SetModified(false);
  IplScene *scene = Scene();
  if (!(scene && scene->TextInputFocused(this)))
    SelectAll();
  UpdateBoundControls();
  if (!self.Get() || !FireHandler(OnChange, TkpHandler::OnChange_))
    return;
  if (TkpVisualObject *style = StyleObject())
    style->UpdateEffects();
  Repaint();
}

// Kept here as well as in the list, because Rebuild gives it to new items and DropDown computes
// the popup's height from it.
void TkpComboTextBox::SetItemHeight(float value) {
  m_item_height = value;
  if (TkpComboListBox *list = ListBox())
    list->SetItemHeight(value);
}

std::string TkpComboTextBox::ListBoxResource() const {
  return ListBox() ? ListBox()->Resource() : std::string();
}

void TkpComboTextBox::SetListBoxResource(const std::string &value) {
  if (TkpComboListBox *list = ListBox())
    SetResourceLater(list, value);
}

// Restores the selection by position, as the string combo does, but adds the items straight to the
// list. The text in the box is not touched, even when the string at the selected position has
// changed.
void TkpComboTextBox::Rebuild() {
  TkpComboListBox *list = ListBox();
  if (!list || HasState(csDestroying))
    return;
  list->BeginUpdate();
  const int index = list->ItemIndex();
  list->SetItemIndex(-1);
  list->Clear();
  for (int i = 0; i < m_items->GetCount(); ++i) {
    auto *item = new TkpListBoxItem(nullptr);
    item->SetAutoTranslate(AutoTranslate());
    list->AddObject(item);
    item->SetHeight(m_item_height);
    item->SetStored(false);
    item->SetLocked(true);
    item->SetText(m_items->Get(i));
  }
  list->EndUpdate();
  list->SetItemIndex(std::min(index, list->Count() - 1));
}

void TkpComboTextBox::DropDown() {
  TkpPopup *popup = Popup();
  TkpComboListBox *list = ListBox();
  if (!popup || !list)
    return;
  if (popup->IsOpen()) {
    popup->ClosePopup();
    return;
  }
  if (ShowCaret())
    HideCaret();
  popup->SetPlacement(plPlacementBottom);
  const int rows = std::max(0, std::min(m_drop_down_count, Count()));
  // The list's item height only decides which formula is used; m_item_height is what gets
  // multiplied. Three rows of 19 give 19 x 3 + 14 = 71; without an item height, a box 22 high
  // gives 18 x 3 + 15 = 69.
  const float height = list->ItemHeight() > 0 ? m_item_height * static_cast<float>(rows) + 14
                                              : static_cast<float>(rows) * (Height() - 4) + 15;
  popup->SetBounds(popup->Left(), popup->Top(), Width(), height);
  list->ApplyResource();
  const TWeakRef<TkpComboTextBox> self(this);
  popup->Popup();
  if (self.Get() && popup->IsOpen())
    list->SetFocus();
}

// The caret returns only if the box still has the focus; when the focus has moved elsewhere by the
// time the popup closes, it stays hidden.
void TkpComboTextBox::PopupClosed(TObject *) {
  if (ShowCaret() && IsFocused())
    ShowCaretProc();
}

// A left press outside the text area toggles the drop-down and never reaches the base class, so it
// does not move the caret. The edges of the content rectangle count as text.
void TkpComboTextBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TkpRect content = ContentRect();
  if (button == mbLeft &&
      !(x >= content.Left && x <= content.Right && y >= content.Top && y <= content.Bottom)) {
    DropDown();
    return;
  }
  TkpCustomTextBox::MouseDown(button, shift, x, y);
}

void TkpComboTextBox::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  // Copied before the base call, which may clear key_char after using it; the search below still
  // needs the character.
  const char16_t typed = key_char;
  const TWeakRef<TkpComboTextBox> self(this);
  TkpCustomTextBox::KeyDown(key, key_char, shift);
  const int count = Count();
  if (!self.Get() || count == 0)
    return;
  const int index = ItemIndex();
  // Only a read-only box searches by letter; in an editable one the characters are text.
  if (ReadOnly() && typed >= 32) {
    if (const int found = ItemStartingWith(ListBox(), typed); found >= 0)
      SetItemIndex(found);
    key_char = 0;
  } else if (key == kUpKey) {
    if (index > 0)
      SetItemIndex(index - 1);
    key = 0;
  } else if (key == kDownKey) {
    if (index < count - 1)
      SetItemIndex(std::min(index + 1, count - 1));
    key = 0;
  }
}

void TkpComboTextBox::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpCustomTextBox::GetChildren(WithoutPart(proc, Popup()), root);
}

void TkpComboTextBox::Realign() {
  TkpCustomTextBox::Realign();
  if (TkpPopup *popup = Popup(); popup && popup->Width() != Width())
    popup->SetWidth(Width());
}

TAMSEL_PUBLISH(TkpComboTextBox, b) {
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(crArrow);
  b.Object("Items", &Self::Items, &Self::SetItems);
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(19.0f);
  b.Integer("DropDownCount", &Self::DropDownCount, &Self::SetDropDownCount).Default(8);
  b.String("ListBoxResource", &Self::ListBoxResource, &Self::SetListBoxResource);
  b.Integer("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1);
}

TkpHudComboTextBox::TkpHudComboTextBox(TComponent *owner) : TkpComboTextBox(owner) {
  SetResource("hudcombotextboxstyle");
  SetListBoxResource("hudcombolistboxstyle");
}

TAMSEL_PUBLISH(TkpHudComboTextBox, b) {
  b.String("ListBoxResource", &Self::ListBoxResource, &Self::SetListBoxResource)
      .Default(std::string("hudcombolistboxstyle"));
}

// --- combo track bar -----------------------------------------------------------------------------

TkpComboTrackBar::TkpComboTrackBar(TComponent *owner) : TkpCustomTextBox(owner) {
  SetFilterChar(u"0123456789.,-+");
  StoreTextQuietly(u"0");
  SetResource("combotextboxstyle");
  TkpPopup *popup = MakeDropDown(this);
  popup->SetResource("combopopupstyle");
  popup->Margins()->SetRect({5, 2, 5, 2});
  popup->OnClosePopup = TNotifyEvent::Bind<&TkpComboTrackBar::PopupClosed>(this);
  m_popup = TWeakRef<TkpPopup>(popup);
  auto *track = new TkpTrackBar(nullptr);
  track->SetStored(false);
  track->SetDisableFocusEffect(true);
  track->SetAlign(vaVertCenter);
  // Ties the slider to the text: a change of the track bar writes the number into the box, while
  // typed text goes the other way through Change.
  track->OnChange = TNotifyEvent::Bind<&TkpComboTrackBar::DoTrackChange>(this);
  popup->AddObject(track);
  m_track_bar = TWeakRef<TkpTrackBar>(track);
}

// Takes over a track bar made elsewhere. The old one loses its handler first, so it can no longer
// write into this box; the new one's OnChange is replaced by the box's own. Null, objects of
// another class and the current track bar are ignored.
void TkpComboTrackBar::SetTrackBar(TkpObject *value) {
  auto *track = dynamic_cast<TkpTrackBar *>(value);
  if (!track || track == m_track_bar.Get())
    return; // not a track bar
  if (TkpTrackBar *old = m_track_bar.Get(); old && old->OnChange)
    old->OnChange = TNotifyEvent();
  track->OnChange = TNotifyEvent::Bind<&TkpComboTrackBar::DoTrackChange>(this);
  if (TkpPopup *popup = Popup(); popup && track->Parent() != popup)
    popup->AddObject(track);
  m_track_bar = TWeakRef<TkpTrackBar>(track);
}

// Range, step and value are held by the track bar, not by the box. Without a track bar the getters
// give 0 and the setters do nothing.
float TkpComboTrackBar::Min() const { return TrackBar() ? TrackBar()->Min() : 0; }
void TkpComboTrackBar::SetMin(float value) {
  if (TkpTrackBar *track = TrackBar())
    track->SetMin(value);
}
float TkpComboTrackBar::Max() const { return TrackBar() ? TrackBar()->Max() : 0; }
void TkpComboTrackBar::SetMax(float value) {
  if (TkpTrackBar *track = TrackBar())
    track->SetMax(value);
}
float TkpComboTrackBar::Value() const { return TrackBar() ? TrackBar()->Value() : 0; }
void TkpComboTrackBar::SetValue(float value) {
  if (TkpTrackBar *track = TrackBar())
    track->SetValue(value);
}
float TkpComboTrackBar::Frequency() const { return TrackBar() ? TrackBar()->Frequency() : 0; }
void TkpComboTrackBar::SetFrequency(float value) {
  if (TkpTrackBar *track = TrackBar())
    track->SetFrequency(value);
}

// OnChange fires last, so its handler sees the new number both in Value and in the text. SetText
// can run handlers that free the box, hence the check.
void TkpComboTrackBar::DoTrackChange(TObject *) {
  const TWeakRef<TkpComboTrackBar> self(this);
  SetText(Utf8ToWide(plFloatToStr(Value())));
  if (!self.Get())
    return;
  SelectAll();
  FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpComboTrackBar::DropDown() {
  TkpPopup *popup = Popup();
  if (!popup)
    return;
  if (popup->IsOpen()) {
    popup->ClosePopup();
    return;
  }
  if (ShowCaret())
    HideCaret();
  popup->SetPlacement(plPlacementBottom);
  // At least 100 wide, so that a narrow box still gets a usable track: a box 60 wide opens a popup
  // of 100, one of 150 a popup of 150.
  popup->SetBounds(popup->Left(), popup->Top(), std::max(Width(), 100.0f), 30);
  if (TkpTrackBar *track = TrackBar())
    track->ApplyResource();
  popup->Popup();
}

void TkpComboTrackBar::PopupClosed(TObject *) {
  if (ShowCaret() && IsFocused())
    ShowCaretProc();
}

// Text that parses as a number goes to the track bar. Other text is replaced by the current value,
// so a box standing at 25 shows 25 again; it is stored quietly so that the correction does not
// count as another change. The base class is told last, when text and value are settled.
void TkpComboTrackBar::Change() {
  const TWeakRef<TkpComboTrackBar> self(this);
  float parsed = 0;
  if (TkpNumberValue::Parse(Text(), parsed))
    SetValue(parsed);
  else
    StoreTextQuietly(Utf8ToWide(FloatToStr(Value())));
  if (!self.Get())
    return;
  Repaint();
  TkpCustomTextBox::Change();
}

void TkpComboTrackBar::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpCustomTextBox::GetChildren(WithoutPart(proc, Popup()), root);
}

// As in the text combo, a left press outside the text area belongs to the drop-down and does not
// reach text editing.
void TkpComboTrackBar::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TkpRect content = ContentRect();
  if (button == mbLeft &&
      !(x >= content.Left && x <= content.Right && y >= content.Top && y <= content.Bottom)) {
    DropDown();
    return;
  }
  TkpCustomTextBox::MouseDown(button, shift, x, y);
}

TAMSEL_PUBLISH(TkpComboTrackBar, b) {
  // Not stored, because the text follows from Value, which is published below.
  b.WideText("Text", &Self::Text, &Self::SetText).Stored(false);
  b.WideText("FilterChar", &Self::FilterChar, &Self::SetFilterChar)
      .Default(WideString(u"0123456789.,-+"));
  b.String("Resource", &Self::Resource, &Self::SetResource)
      .Default(std::string("combotextboxstyle"));
  b.Float("Min", &Self::Min, &Self::SetMin).Default(0.0f);
  b.Float("Max", &Self::Max, &Self::SetMax).Default(100.0f);
  b.Float("Frequency", &Self::Frequency, &Self::SetFrequency).Default(0.0f);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(0.0f);
}

TkpHudComboTrackBar::TkpHudComboTrackBar(TComponent *owner) : TkpComboTrackBar(owner) {
  // The base constructor has already made the popup and the track bar, so only the styles of the
  // three parts are replaced here.
  SetResource("hudcombotextboxstyle");
  if (TkpPopup *popup = Popup())
    popup->SetResource("hudcombopopupstyle");
  if (TkpTrackBar *track = TrackBar())
    track->SetResource("hudtrackbarstyle");
}

TAMSEL_PUBLISH(TkpHudComboTrackBar, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource)
      .Default(std::string("hudcombotextboxstyle"));
}
