/*
 * Shows a row of tabs, each linked to a page, with the page of the current tab visible below the
 * row. The control holds the current index, while the tabs' own numbers are rewritten by each
 * layout from their order among the visible tabs. A click or a new ItemIndex ends in
 * ReapplyItemIndex, which deselects the old tab, lays out, selects the new one and fires OnChange.
 * Layout runs from the control to its tabs, and each tab then places its page. Both levels guard
 * against being entered again while they set bounds.
 */
#include "vector/controls/kp_tab_control.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"

#include <algorithm>
#include <vector>

// --- tab item ------------------------------------------------------------------------------------

TkpTabItem::TkpTabItem(TComponent *owner) : TkpTextControl(owner) {
  SetAutoTranslate(true);
  SetSizeWithoutChange(80, 20);
}

TkpTabControl *TkpTabItem::TabControl() const { return dynamic_cast<TkpTabControl *>(Parent()); }

// The number set here lasts until the parent's next layout, which counts the visible tabs afresh;
// the lasting effect is the new place among the children.
void TkpTabItem::SetTabIndex(int value) {
  m_tab_index = value;
  SetIndex(value); // lays the parent out again
}

void TkpTabItem::SetLayout(TkpVisualObject *value) {
  m_layout = TWeakRef<TkpVisualObject>(value);
  if (TkpTabControl *control = TabControl(); control && !HasState(csLoading))
    control->Realign();
}

// Marks this tab alone: the control's index and the other tabs stay as they are.
void TkpTabItem::Select(bool value) {
  m_is_selected = value;
  const TWeakRef<TkpTabItem> self(this);
  StartTriggerAnimation(this, "IsSelected");
  if (self.Get())
    ApplyTriggerEffect(this, "IsSelected");
}

// Hiding or showing a tab renumbers the others, so the current tab is remembered as an object and
// its new number applied after the layout. When the current tab itself is hidden, its old number
// is reused: hiding tab 1 of 0, 1, 2 selects the former 2, now numbered 1, while hiding tab 2
// selects 1. With no tab left the index becomes -1.
void TkpTabItem::SetVisible(bool value) {
  TkpTabControl *control = TabControl();
  if (value == Visible() || !control) {
    TkpTextControl::SetVisible(value);
    return;
  }
  const TWeakRef<TkpTabControl> owner(control);
  const TWeakRef<TkpTabItem> current(control->TabByIndex(control->ItemIndex()));
  const int old_index = m_tab_index;
  const bool was_selected = m_is_selected;
  TkpTextControl::SetVisible(value);
  if (!owner.Get())
    return;
  if (value || !was_selected) {
    control->Realign();
    if (TkpTabItem *tab = current.Get())
      control->ReapplyItemIndex(tab->TabIndex());
    return;
  }
  // The current tab went: its place goes to the tab now numbered as it was, else the last one.
  Select(false);
  control->ForgetItemIndex();
  control->Realign();
  const int count = control->VisibleTabCount();
  control->ReapplyItemIndex(count == 0 ? -1 : std::min(old_index, count - 1));
}

void TkpTabItem::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpTabItem> self(this);
  TkpTextControl::MouseUp(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  if (TkpTabControl *control = TabControl())
    control->SetItem(this);
}

void TkpTabItem::ApplyStyle() {
  const TWeakRef<TkpTabItem> self(this);
  TkpTextControl::ApplyStyle();
  if (!self.Get())
    return;
  const TkpTabControl *control = TabControl();
  // A newly applied style knows nothing of the selection, so it is worked out again from the
  // control's index.
  Select(control && control->ItemIndex() == m_tab_index);
}

// Fits the page below the tab row, inside the control's margins and the page's padding. In a
// control of 200 by 200 with a tab 20 high, no margins and a padding of 4 all round, the page goes
// to 4, 24 with a size of 192 by 172.
void TkpTabItem::Realign() {
  TkpTextControl::Realign();
  TkpTabControl *control = TabControl();
  TkpVisualObject *page = m_layout.Get();
  if (m_realigning || !control || !page)
    return;
  m_realigning = true;
  Guarded(
      [&] {
        const TkpBounds &m = *control->Margins(), &p = *page->Padding();
        page->SetBounds(m.Left() + p.Left(), Height() + m.Top() + p.Top(),
                        control->Width() - m.Left() - m.Right() - p.Left() - p.Right(),
                        control->Height() - Height() - m.Top() - m.Bottom() - p.Top() - p.Bottom());
      },
      this);
  m_realigning = false;
}

TAMSEL_PUBLISH(TkpTabItem, b) {
  b.Integer("Index", &Self::TabIndex, &Self::SetTabIndex);
  b.Object("Layout", &Self::Layout, &Self::SetLayout);
  b.Bool("IsSelected", &Self::IsSelected, &Self::SetIsSelected).Default(false);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignCenter);
  b.Enum("VertTextAlign", &Self::VertTextAlign, &Self::SetVertTextAlign).Default(plTextAlignCenter);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
}

TAMSEL_PUBLISH(TkpHudTabItem, b) {}

// --- tab control ---------------------------------------------------------------------------------

TkpTabControl::TkpTabControl(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(200, 200);
  SetAutoCapture(true);
}

void TkpTabControl::SetItemIndex(int value) {
  if (value != m_item_index)
    ReapplyItemIndex(value);
}

// Runs even when the number is unchanged, because after a renumbering it may name another tab. The
// old tab is looked up before the index changes and the new one after the layout has numbered the
// tabs. A value that names no visible tab, such as -1, leaves none selected but still fires
// OnChange.
void TkpTabControl::ReapplyItemIndex(int value) {
  const TWeakRef<TkpTabControl> self(this);
  if (TkpTabItem *old = TabByIndex(m_item_index)) {
    old->Select(false);
    if (!self.Get())
      return;
  }
  m_item_index = value;
  Realign();
  if (TkpTabItem *now = TabByIndex(value)) {
    now->Select(true);
    if (!self.Get())
      return;
  }
  FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpTabControl::SetItem(TkpTabItem *item) {
  if (item)
    SetItemIndex(item->TabIndex());
}

// Hidden tabs are passed over because the layout doesn't renumber them, so their old number may
// equal a visible tab's.
TkpTabItem *TkpTabControl::TabByIndex(int index) const {
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto *tab = dynamic_cast<TkpTabItem *>(Children(i));
        tab && tab->Visible() && tab->TabIndex() == index)
      return tab;
  return nullptr;
}

int TkpTabControl::VisibleTabCount() const {
  int count = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto *tab = dynamic_cast<TkpTabItem *>(Children(i)); tab && tab->Visible())
      ++count;
  return count;
}

void TkpTabControl::AddObject(TkpObject *child) {
  TkpControl::AddObject(child);
  // The parent is checked because the inherited call may not have taken the child in.
  if (dynamic_cast<TkpTabItem *>(child) && child->Parent() == this)
    Realign();
}

void TkpTabControl::ApplyStyle() {
  const TWeakRef<TkpTabControl> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  m_background =
      TWeakRef<TkpVisualObject>(dynamic_cast<TkpVisualObject *>(FindResource("background")));
  Realign();
}

void TkpTabControl::FreeStyle() {
  // Dropped before the style that holds the background is freed.
  m_background = TWeakRef<TkpVisualObject>();
  TkpControl::FreeStyle();
}

void TkpTabControl::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpTabControl> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (self.Get())
    Realign();
}

void TkpTabControl::Realign() {
  TkpControl::Realign();
  if (m_realigning || HasState(csLoading) || HasState(csDestroying))
    return;
  m_realigning = true;
  Guarded([&] { LayOutTabs(); }, this);
  m_realigning = false;
}

void TkpTabControl::LayOutTabs() {
  // Gathered into lists first, because BringToFront changes the order of the children this loop
  // walks.
  std::vector<TkpTabItem *> tabs, hidden;
  std::vector<TkpObject *> others;
  for (int i = 0; i < ChildrenCount(); ++i) {
    TkpObject *child = Children(i);
    if (auto *tab = dynamic_cast<TkpTabItem *>(child))
      (tab->Visible() ? tabs : hidden).push_back(tab);
    else
      others.push_back(child);
  }
  // The tabs first, in their order; everything else after them.
  for (TkpObject *other : others)
    other->BringToFront();
  float tallest = 0;
  for (size_t i = 0; i < tabs.size(); ++i) {
    tabs[i]->m_tab_index = static_cast<int>(i);
    const TkpBounds &p = *tabs[i]->Padding();
    tallest = std::max(tallest, tabs[i]->Height() + p.Top() + p.Bottom());
  }
  // The tallest tab counts with its padding, which is taken off again when the tab is placed: a
  // height of 20 with 2 above and below gives a row of 24 and a tab of 20 again, so repeated
  // layouts don't make it grow.
  const float row = tabs.empty() ? 0 : (m_item_height > 0 ? m_item_height : tallest);
  if (TkpVisualObject *style = StyleObject()) {
    const TkpBounds &p = *style->Padding();
    style->SetAlign(vaNone);
    style->SetBounds(p.Left(), row + p.Top(), Width() - p.Left() - p.Right(),
                     Height() - row - p.Top() - p.Bottom());
    // Raised above the tabs here; the current page is raised later and so ends up above the style.
    style->BringToFront();
  }
  float width = Width();
  if (TkpVisualObject *background = m_background.Get())
    width -= background->Margins()->Left() + background->Margins()->Right();
  if (m_full_size && !tabs.empty())
    width /= static_cast<float>(tabs.size());
  // A hidden tab's page is hidden with it.
  for (TkpTabItem *tab : hidden)
    if (TkpVisualObject *page = tab->Layout())
      page->SetVisible(false);
  float x = 0;
  for (TkpTabItem *tab : tabs) {
    tab->SetAlign(vaNone);
    if (TkpVisualObject *page = tab->Layout()) {
      // Compares with the number given in the first loop, so this follows the new order of the
      // tabs.
      const bool current = tab->TabIndex() == m_item_index;
      page->SetAlign(vaNone);
      page->SetVisible(current);
      if (IplScene *scene = Scene(); scene && scene->GetDesignTime())
        page->SetDesignHide(!current);
      page->SetClipChildren(true);
      if (current)
        page->BringToFront();
    }
    const TkpBounds &p = *tab->Padding();
    tab->SetBounds(x + p.Left(), p.Top(), m_full_size ? width : tab->Width(),
                   row - p.Top() - p.Bottom());
    x += p.Left() + tab->Width() + p.Right();
    // Called after the tab's bounds are set, as the page's top and height depend on the tab's
    // height.
    tab->Realign();
  }
}

void TkpTabControl::PaintChildren() {
  TkpTabItem *current = TabByIndex(m_item_index);
  if (!current) {
    TkpControl::PaintChildren();
    return;
  }
  // The current tab is drawn last, over the style and the page.
  const TWeakRef<TkpTabItem> tab(current);
  // Hidden for a moment so that the inherited painting skips it. SetVisible won't do here, as it
  // would deselect the tab and renumber the others. Until it is shown again, TabByIndex doesn't
  // find this tab.
  current->SetVisibleQuietly(false);
  TkpControl::PaintChildren();
  if (!tab.Get())
    return;
  current->SetVisibleQuietly(true);
  TkpCanvas *canvas = current->Canvas();
  if (!canvas)
    return;
  Guarded(
      [&] {
        // Set anew before each stage, since the stage before may have left the canvas with another
        // matrix, as painting child controls does.
        canvas->SetMatrix(current->GetAbsoluteMatrix());
        current->BeforePaint();
        canvas->SetMatrix(current->GetAbsoluteMatrix());
        current->Paint();
        current->PaintChildren();
        canvas->SetMatrix(current->GetAbsoluteMatrix());
        current->AfterPaint();
      },
      this);
}

TAMSEL_PUBLISH(TkpTabControl, b) {
  b.Integer("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1);
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(0.0f);
  b.Bool("FullSize", &Self::FullSize, &Self::SetFullSize).Default(false);
  b.Event("OnChange", &Self::OnChange);
}

TAMSEL_PUBLISH(TkpHudTabControl, b) {}
