/*
 * Builds a tree from nested item controls and handles its layout, selection, keys, mouse and item
 * dragging. Items are children of the scroll content or of other items; a change among them
 * reaches the tree through ItemsChanged, which rebuilds a flat list of the items under expanded
 * parents and realigns. GetContentBounds does the layout: it sorts, places the rows top to bottom
 * and then refreshes the selection rectangles. Key steps, Shift ranges and joined selection runs
 * all read the flat list, so it has to be current before they run. Calls that can run handlers may
 * free the tree or an item, hence the weak references tested after them.
 */
#include "vector/controls/kp_tree_view.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_check_box.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_shape.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace {

// Each level starts this much further right and is narrower by the same amount, so with equal
// padding the right edges of all levels line up.
constexpr float kIndent = 19;
constexpr uint16_t kEndKey = 35;
constexpr uint16_t kHomeKey = 36;
constexpr uint16_t kUpKey = 38;
constexpr uint16_t kDownKey = 40;
constexpr uint16_t kAddKey = 0x6B;      // the numeric keypad's plus
constexpr uint16_t kSubtractKey = 0x6D; // and minus

// Null for null and for objects of another class, so loops over mixed children can filter and cast
// in one step.
TkpTreeViewItem *AsItem(TkpObject *object) {
  return object && object->Is<TkpTreeViewItem>() ? static_cast<TkpTreeViewItem *>(object) : nullptr;
}

TkpTreeView *AsTree(TkpObject *object) {
  return object && object->Is<TkpTreeView>() ? static_cast<TkpTreeView *>(object) : nullptr;
}

// The walk starts at the parent, so an object is not its own descendant; callers that also mean
// the object itself compare it separately. Null descends from nothing.
bool IsDescendantOf(TkpObject *object, TkpObject *ancestor) {
  for (TkpObject *o = object ? object->Parent() : nullptr; o; o = o->Parent())
    if (o == ancestor)
      return true;
  return false;
}

// Sets a check box's state without running its change handler, which is for the user's clicks.
void ShowChecked(TkpCheckBox *check, bool value) {
  // The handler is put back only if the box outlived the change.
  const TWeakRef<TkpCheckBox> held(check);
  const TNotifyEvent handler = check->OnChange;
  check->OnChange = {};
  check->SetIsChecked(value);
  if (held.Get())
    check->OnChange = handler;
}

} // namespace

// --- item ----------------------------------------------------------------------------------------

TkpTreeViewItem::TkpTreeViewItem(TComponent *owner) : TkpTextControl(owner) {
  SetSizeWithoutChange(100, 19);
  Position()->SetPoint({5000, 5000}); // out of sight until its tree lays it out
  SetTextAlign(plTextAlignNear);
  SetAutoTranslate(true);
  SetHitTest(false); // the tree view takes the mouse
  SetCanFocused(false);
}

// Only direct children that are items count. An item can hold other children too, so ChildrenCount
// may be larger.
int TkpTreeViewItem::Count() const {
  int count = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (AsItem(Children(i)))
      ++count;
  return count;
}

// The index counts items, not children: the decrement is reached only for an item. With a plain
// control, item A and item B as children, index 1 drops to 0 at A and returns B.
TkpTreeViewItem *TkpTreeViewItem::ItemByIndex(int index) const {
  if (index < 0)
    return nullptr;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpTreeViewItem *item = AsItem(Children(i)); item && index-- == 0)
      return item;
  return nullptr;
}

// The nearest tree above, or null while the item is in none; callers test for that, since items
// can be built and changed before they join a tree.
TkpTreeView *TkpTreeViewItem::TreeView() const {
  for (TkpObject *o = Parent(); o; o = o->Parent())
    if (TkpTreeView *tree = AsTree(o))
      return tree;
  return nullptr;
}

// Counts the parents up to the first tree or content object: 0 for an item directly in one, 1 for
// its child. PlaceItem multiplies this by kIndent to narrow the row.
int TkpTreeViewItem::Level() const {
  int level = 0;
  for (TkpObject *o = Parent(); o && !AsTree(o) && !dynamic_cast<TkpContent *>(o); o = o->Parent())
    ++level;
  return level;
}

// The point is in this item's coordinates. Children are laid out below their parent's bounds, not
// inside them, so a miss on an item says nothing about its children and an expanded one is
// searched further.
TkpTreeViewItem *TkpTreeViewItem::ItemByPoint(float x, float y) {
  const TkpPoint at = LocalToAbsolute({x, y});
  for (int i = 0; i < ChildrenCount(); ++i) {
    TkpTreeViewItem *item = AsItem(Children(i));
    if (!item || !item->Visible())
      continue;
    if (item->PointInObject(at.X, at.Y))
      return item;
    if (item->IsExpanded() && item->Count() > 0) {
      const TkpPoint local = item->AbsoluteToLocal(at);
      if (TkpTreeViewItem *found = item->ItemByPoint(local.X, local.Y))
        return found;
    }
  }
  return nullptr;
}

// An item without child items has nothing to open, so its button is hidden and needs no animation
// to follow IsExpanded.
void TkpTreeViewItem::UpdateButton() {
  TkpCustomButton *button = m_button.Get();
  if (!button)
    return;
  const bool shown = Count() > 0;
  button->SetVisible(shown);
  if (shown)
    button->StartTriggerAnimation(this, "IsExpanded");
}

// Changes the flag and the button only; the children are shown or hidden by the tree's layout in
// PlaceItem. While loading the button is left alone, and ApplyStyle later sets it from the flag.
void TkpTreeViewItem::SetIsExpanded(bool value) {
  if (!StoreChanged(m_is_expanded, value))
    return;
  const TWeakRef<TkpTreeViewItem> self(this);
  if (!HasState(csLoading))
    UpdateButton();
  if (!self.Get())
    return;
  if (TkpTreeView *tree = TreeView())
    tree->Realign();
}

// Marks this item alone and leaves the tree's m_selected as it is, which lets several items carry
// the mark under MultiSelect.
void TkpTreeViewItem::SetIsSelected(bool value) {
  if (!StoreChanged(m_is_selected, value))
    return;
  const TWeakRef<TkpTreeViewItem> self(this);
  StartTriggerAnimation(this, "IsSelected");
  if (!self.Get())
    return;
  if (TkpTreeView *tree = TreeView())
    tree->UpdateSelection();
}

// A change from code shows in the box but raises no OnChangeCheck; that event comes only from
// CheckBoxChanged.
void TkpTreeViewItem::SetIsChecked(bool value) {
  if (!StoreChanged(m_is_checked, value))
    return;
  if (TkpCheckBox *check = m_check_box.Get())
    ShowChecked(check, value);
}

// Without a style there is no box to show or hide yet; the flag is read when a style is applied.
void TkpTreeViewItem::SetShowCheckBox(bool value) {
  if (StoreChanged(m_show_check_box, value) && StyleObject())
    ApplyStyle();
}

void TkpTreeViewItem::UpdateCheckBoxVisible() {
  if (TkpCheckBox *check = m_check_box.Get()) {
    const TkpTreeView *tree = TreeView();
    // The tree's switch and the item's own must both be on; outside a tree the box stays hidden.
    check->SetVisible(tree && tree->ShowCheckboxes() && m_show_check_box);
  }
}

void TkpTreeViewItem::CheckBoxChanged(TObject *sender) {
  auto *check = dynamic_cast<TkpCheckBox *>(sender);
  if (!check)
    return;
  // Stored directly rather than through SetIsChecked, because the box already shows the new state.
  m_is_checked = check->IsChecked();
  TkpTreeView *tree = TreeView();
  if (!tree)
    return;
  // Focus, selection and event follow in this order, so OnChangeCheck finds the clicked item
  // selected. Either of the first two steps can run handlers, so both the tree and the item are
  // tested again before going on.
  const TWeakRef<TkpTreeView> held(tree);
  const TWeakRef<TkpTreeViewItem> self(this);
  tree->SetFocus();
  if (held.Get() && self.Get())
    tree->SetSelected(this);
  if (held.Get() && self.Get() && tree->OnChangeCheck) {
    // The copy keeps the handler valid while it runs, even if it assigns OnChangeCheck anew or
    // frees the tree.
    const TNotifyEvent handler = tree->OnChangeCheck;
    handler(this);
  }
}

void TkpTreeViewItem::ButtonClicked(TObject *) { SetIsExpanded(!m_is_expanded); }

// Ties the style's parts "button" and "check" to this item and brings them to its current state.
// Either part may be absent, and then the methods using it do nothing.
void TkpTreeViewItem::ApplyStyle() {
  const TWeakRef<TkpTreeViewItem> self(this);
  TkpTextControl::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *button = dynamic_cast<TkpCustomButton *>(FindResource("button"))) {
    m_button = TWeakRef<TkpCustomButton>(button);
    button->OnClick = TNotifyEvent::Bind<&TkpTreeViewItem::ButtonClicked>(this);
    button->SetVisible(Count() > 0);
    if (button->Visible()) {
      // The button's own style is applied before its animation starts. That call may free the item
      // or make it take another button, so the animation starts only if m_button still holds this
      // one.
      button->ApplyResource();
      if (self.Get() && m_button.Get() == button)
        button->StartTriggerAnimation(this, "IsExpanded");
    }
    if (!self.Get())
      return;
  }
  if (auto *check = dynamic_cast<TkpCheckBox *>(FindResource("check"))) {
    m_check_box = TWeakRef<TkpCheckBox>(check);
    // The handler is off while the stored state is copied in; otherwise restyling would count as a
    // click and move focus and selection.
    check->OnChange = {};
    check->SetIsChecked(m_is_checked);
    check->OnChange = TNotifyEvent::Bind<&TkpTreeViewItem::CheckBoxChanged>(this);
    UpdateCheckBoxVisible();
  }
  StartTriggerAnimation(this, "IsSelected");
}

// The references are dropped before the base call, so nothing it runs can reach the departing
// parts through them.
void TkpTreeViewItem::FreeStyle() {
  m_button = {};
  m_check_box = {};
  TkpTextControl::FreeStyle();
}

// A control inside the item that is about to take the focus selects the item instead, and the
// answer is then false; the base class decides only for an item outside a tree.
bool TkpTreeViewItem::EnterFocusChildren(TkpVisualObject *object) {
  TkpTreeView *tree = TreeView();
  if (!tree)
    return TkpTextControl::EnterFocusChildren(object);
  tree->SetSelected(this);
  return false;
}

void TkpTreeViewItem::AddObject(TkpObject *child) {
  const TWeakRef<TkpTreeViewItem> self(this);
  TkpTextControl::AddObject(child);
  // The tree is told only if the child really ended up under this item and no update of the item
  // is running.
  if (!self.Get() || !AsItem(child) || child->Parent() != this || UpdateCount() > 0)
    return;
  if (TkpTreeView *tree = TreeView())
    tree->ItemsChanged();
}

// The order matters. ItemLeaving runs while the child is still linked, because it walks up the
// parents to find a selection inside the leaving branch; ItemsChanged runs after the removal, so
// the rebuilt flat list no longer holds that branch.
void TkpTreeViewItem::RemoveObject(TkpObject *child) {
  TkpTreeViewItem *item = AsItem(child);
  TkpTreeView *tree = item && child->Parent() == this ? TreeView() : nullptr;
  const TWeakRef<TkpTreeView> held(tree);
  if (tree)
    tree->ItemLeaving(item);
  TkpTextControl::RemoveObject(child);
  if (TkpTreeView *still = held.Get(); still && UpdateCount() == 0)
    still->ItemsChanged();
}

// An item's layout waits while its tree is updating; the tree's outermost EndUpdate starts it.
void TkpTreeViewItem::Realign() {
  if (TkpTreeView *tree = TreeView(); tree && tree->UpdateCount() > 0)
    return;
  TkpTextControl::Realign();
}

void TkpTreeViewItem::DragEnd() {
  const TWeakRef<TkpTreeViewItem> self(this);
  TkpTextControl::DragEnd();
  if (!self.Get())
    return;
  // Takes the drag mark off the item and makes the tree forget it. DragOver skips DragEnter for
  // the item it remembers, so without this the next drag over the same item would not mark it.
  if (IsDragOver())
    DragLeave();
  if (TkpTreeView *tree = self.Get() ? TreeView() : nullptr;
      tree && tree->m_drag_over_item.Get() == this)
    tree->m_drag_over_item = {};
}

// The defaults of HitTest, CanFocused, AutoTranslate and TextAlign repeat what the constructor
// sets, so change both places together.
TAMSEL_PUBLISH(TkpTreeViewItem, b) {
  b.Bool("IsExpanded", &Self::IsExpanded, &Self::SetIsExpanded).Default(false);
  b.Bool("IsSelected", &Self::IsSelected, &Self::SetIsSelected).Default(false);
  b.Bool("IsChecked", &Self::IsChecked, &Self::SetIsChecked).Default(false);
  b.Bool("ShowCheckBox", &Self::ShowCheckBox, &Self::SetShowCheckBox).Default(true);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignNear);
  b.WideText("Text", &Self::Text, &Self::SetText);
}

TAMSEL_PUBLISH(TkpHudTreeViewItem, b) {}

// --- tree view: items ----------------------------------------------------------------------------

TkpTreeView::TkpTreeView(TComponent *owner) : TkpScrollBox(owner) {
  SetCanFocused(true);
  SetSizeWithoutChange(100, 100);
  // Only saves early reallocations; the list may grow beyond this.
  m_flat.reserve(100);
}

TkpTreeView::~TkpTreeView() = default;

// Counts the content's direct children of any class, so deeper items are left out and a selection
// item placed there is included.
int TkpTreeView::Count() const {
  TkpScrollContent *content = Content();
  return content ? content->ChildrenCount() : 0;
}

// The index is one of the content's children, unlike the item's own ItemByIndex, which counts
// items only. A child that is not an item gives null.
TkpTreeViewItem *TkpTreeView::ItemByIndex(int index) const {
  TkpScrollContent *content = Content();
  if (!content || index < 0 || index >= content->ChildrenCount())
    return nullptr;
  return AsItem(content->Children(index));
}

// A position in the flat list, so it runs across levels from top to bottom. Items under a
// collapsed parent have no position there.
TkpTreeViewItem *TkpTreeView::ItemByGlobalIndex(int index) const {
  if (index < 0 || index >= GlobalCount())
    return nullptr;
  return m_flat[static_cast<size_t>(index)].Get();
}

TkpTreeViewItem *TkpTreeView::ItemByPoint(float x, float y) {
  TkpScrollContent *content = Content();
  if (!content)
    return nullptr;
  // Items sit at different offsets inside the scrolled content, so the point is made absolute once
  // and then turned into each item's own coordinates for the recursion.
  const TkpPoint at = LocalToAbsolute({x, y});
  const TkpRect mine = GetUpdateRect();
  for (int i = 0; i < content->ChildrenCount(); ++i) {
    TkpTreeViewItem *item = AsItem(content->Children(i));
    if (!item || !item->Visible() || !plIntersectRect(item->GetUpdateRect(), mine))
      continue;
    if (item->PointInObject(at.X, at.Y))
      return item;
    if (item->IsExpanded() && item->Count() > 0) {
      const TkpPoint local = item->AbsoluteToLocal(at);
      if (TkpTreeViewItem *found = item->ItemByPoint(local.X, local.Y))
        return found;
    }
  }
  return nullptr;
}

// The rectangle is in the content's coordinates, so scrolling does not change it. It is taken
// through absolute coordinates because a nested item's position is relative to its parent item.
TkpRect TkpTreeView::GetItemRect(TkpTreeViewItem *item) {
  TkpScrollContent *content = Content();
  if (!item || !content)
    return {};
  const TkpPoint at = content->AbsoluteToLocal(item->LocalToAbsolute({0, 0}));
  return {at.X, at.Y, at.X + item->Width(), at.Y + item->Height()};
}

// Items and selection items go into the scrolled content. Other children, and all children while
// there is no content, become children of the tree itself.
void TkpTreeView::AddObject(TkpObject *child) {
  TkpScrollContent *content = Content();
  if (content && (AsItem(child) || dynamic_cast<TkpSelectionItem *>(child))) {
    content->AddObject(child);
    return;
  }
  TkpControl::AddObject(child);
}

void TkpTreeView::ItemsChanged() {
  // During an update nothing is done per change: the outermost EndUpdate rebuilds and realigns
  // once for all of them.
  if (UpdateCount() > 0 || IsFreeing() || HasState(csDestroying))
    return;
  RebuildFlatList();
  Realign();
}

void TkpTreeView::ItemLeaving(TkpTreeViewItem *item) {
  if (!item || IsFreeing() || HasState(csDestroying))
    return; // a tree being freed tells nobody
  // A selection on the leaving item or below it is dropped, which also fires OnChange.
  const TWeakRef<TkpTreeView> self(this);
  const TWeakRef<TkpTreeViewItem> held(item);
  if (TkpTreeViewItem *selected = m_selected.Get();
      selected && (selected == item || IsDescendantOf(selected, item)))
    SetSelected(nullptr);
  // Cleared separately: under MultiSelect the item can be marked without being m_selected, and
  // SetSelected does not clear marks in that mode.
  if (self.Get() && held.Get())
    item->SetIsSelected(false);
}

void TkpTreeView::ContentAddObject(TkpObject *child) {
  if (AsItem(child))
    ItemsChanged();
}

// Has to run before the child is unlinked, as ItemLeaving searches upward from the selected item.
void TkpTreeView::ContentBeforeRemoveObject(TkpObject *child) { ItemLeaving(AsItem(child)); }

void TkpTreeView::ContentRemoveObject(TkpObject *child) {
  if (AsItem(child))
    ItemsChanged();
}

void TkpTreeView::Clear() {
  TkpScrollContent *content = Content();
  if (!content)
    return;
  const TWeakRef<TkpTreeView> self(this);
  // The update keeps each freed item from causing its own rebuild and layout. Items go from last
  // to first, so the indices still to be visited stay valid.
  BeginUpdate();
  for (int i = content->ChildrenCount(); i-- > 0 && self.Get();)
    if (TkpTreeViewItem *item = AsItem(content->Children(i)))
      item->Free();
  if (!self.Get())
    return;
  for (TkpScrollBar *bar : {VScrollBar(), HScrollBar()})
    if (bar)
      bar->SetValue(0);
  m_selected = {};
  EndUpdate();
  if (!self.Get())
    return;
  // Inside an outer update EndUpdate leaves the flat list alone, so it is rebuilt here to keep no
  // entries for the freed items.
  RebuildFlatList();
  UpdateSelection();
}

void TkpTreeView::ExpandAll() {
  TkpScrollContent *content = Content();
  if (!content)
    return;
  // Opens the root items only; items below them keep their own state. The update turns the changes
  // into one layout.
  const TWeakRef<TkpTreeView> self(this);
  BeginUpdate();
  for (int i = 0; i < content->ChildrenCount() && self.Get(); ++i)
    if (TkpTreeViewItem *item = AsItem(content->Children(i)))
      item->SetIsExpanded(true);
  if (self.Get())
    EndUpdate();
}

void TkpTreeView::CollapseAll() {
  TkpScrollContent *content = Content();
  if (!content)
    return;
  // Closes the root items only, so a root opened again shows its branch as it was.
  const TWeakRef<TkpTreeView> self(this);
  BeginUpdate();
  for (int i = 0; i < content->ChildrenCount() && self.Get(); ++i)
    if (TkpTreeViewItem *item = AsItem(content->Children(i)))
      item->SetIsExpanded(false);
  if (self.Get())
    EndUpdate();
}

void TkpTreeView::EndUpdate() {
  // Only the call that brings the count from 1 to 0 rebuilds and lays out. After two BeginUpdate
  // calls the first EndUpdate sees 2 and goes straight to the base; the second sees 1 and does the
  // work. m_ending_update is up during the base call, so an EndUpdate nested in it does not start
  // the work again.
  if (UpdateCount() != 1 || m_ending_update) {
    TkpScrollBox::EndUpdate();
    return;
  }
  const TWeakRef<TkpTreeView> self(this);
  m_ending_update = true;
  TkpScrollBox::EndUpdate();
  if (!self.Get())
    return;
  m_ending_update = false;
  RebuildFlatList();
  Realign();
}

// --- tree view: selection ------------------------------------------------------------------------

void TkpTreeView::SetSelected(TkpTreeViewItem *item) {
  // The old mark goes first, then m_selected changes, the branch opens, the item scrolls into
  // view, and last it is marked and OnChange fires. The handler thus finds the new selection in
  // place. Under MultiSelect the old item keeps its mark; MouseDown clears marks through
  // SelectFlatRange. A null item leaves nothing selected.
  if (item == m_selected.Get())
    return;
  const TWeakRef<TkpTreeView> self(this);
  const TWeakRef<TkpTreeViewItem> target(item);
  if (!m_multi_select)
    if (TkpTreeViewItem *old = m_selected.Get())
      old->SetIsSelected(false);
  if (!self.Get())
    return;
  m_selected = TWeakRef<TkpTreeViewItem>(item);
  if (item && Content()) {
    // The ancestors open before scrolling, because an item in a closed branch is not laid out and
    // has no current position to scroll to.
    for (TkpObject *o = item->Parent(); o && self.Get() && target.Get(); o = o->Parent())
      if (TkpTreeViewItem *ancestor = AsItem(o))
        ancestor->SetIsExpanded(true);
    if (self.Get() && target.Get())
      ScrollIntoView(item);
  }
  if (!self.Get())
    return;
  if (TkpTreeViewItem *still = target.Get())
    still->SetIsSelected(true);
  if (self.Get())
    FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpTreeView::ScrollIntoView(TkpTreeViewItem *item) {
  TkpVisualObject *viewport = Viewport();
  TkpScrollBar *bar = VScrollBar();
  if (!viewport || !bar)
    return;
  // Both edges are measured in the viewport, so the distance outside it is the distance to scroll.
  // With the bar at 100, a top of -30 moves it to 70; in a viewport 200 high, a bottom of 230
  // moves it on by 30.
  const TWeakRef<TkpTreeViewItem> target(item);
  const float top = viewport->AbsoluteToLocal(item->LocalToAbsolute({0, 0})).Y;
  if (top < 0)
    bar->SetValue(bar->Value() + top);
  // Moving the bar runs its change handlers, which may have freed the item or replaced the bar.
  if (!target.Get() || VScrollBar() != bar)
    return;
  // Measured again, since the first move shifted the item. For an item taller than the viewport
  // this second step comes last, so its bottom edge takes precedence.
  const float bottom = viewport->AbsoluteToLocal(item->LocalToAbsolute({0, 0})).Y +
                       item->Padding()->Top() + item->Padding()->Bottom() + item->Height();
  if (bottom > viewport->Height())
    bar->SetValue(bar->Value() + bottom - viewport->Height());
}

void TkpTreeView::SelectFlatRange(int from, int to) {
  // The ends may come in either order and both belong to the range: 5 and 2 mark positions 2 to 5
  // and clear the other positions. Items in closed branches are not in the list and keep their
  // marks.
  if (from > to)
    std::swap(from, to);
  const TWeakRef<TkpTreeView> self(this);
  for (int i = 0; i < GlobalCount() && self.Get(); ++i)
    if (TkpTreeViewItem *item = ItemByGlobalIndex(i))
      item->SetIsSelected(i >= from && i <= to);
}

bool TkpTreeView::SelectionShown() const { return !(m_hide_selection_unfocused && !IsFocused()); }

TkpVisualObject *TkpTreeView::SelectionCopy(int index) const {
  // Pool entries past m_copies_used are hidden spares and are not handed out.
  return index >= 0 && index < m_copies_used ? m_pool[static_cast<size_t>(index)].Get() : nullptr;
}

void TkpTreeView::UpdateSelection() {
  // Shows the selection with clones of the style's part "selection", one for each run of
  // neighbouring marked items in the flat list. Marks at positions 1, 2 and 4 give two rectangles,
  // one uniting 1 and 2 and one for 4. During an update it does nothing, because positions are not
  // current then.
  TkpVisualObject *templ = m_selection.Get();
  TkpVisualObject *parent = templ ? templ->VisualParent() : nullptr;
  if (!templ || !parent || UpdateCount() > 0)
    return;
  std::vector<TkpRect> rects;
  bool joined = false; // the previous flat-list item is part of the last rectangle
  for (const TKnownRef<TkpTreeViewItem> &ref : m_flat) {
    TkpTreeViewItem *item = ref.Get();
    if (!item || !item->IsSelected()) {
      joined = false;
      continue;
    }
    // Measured in the coordinates of the template's parent, since the clones are placed as its
    // children.
    const TkpPoint at = parent->AbsoluteToLocal(item->LocalToAbsolute({0, 0}));
    const TkpRect r{at.X, at.Y, at.X + item->Width(), at.Y + item->Height()};
    if (joined)
      rects.back() = plUnionRect(rects.back(), r);
    else
      rects.push_back(r);
    joined = true;
  }
  // Entries whose copy has been freed are dropped before the pool is filled up to the number of
  // runs. Surplus copies stay in it, hidden, for a later selection with more runs.
  std::erase_if(m_pool, [](const TWeakRef<TkpVisualObject> &copy) { return !copy.Get(); });
  while (m_pool.size() < rects.size()) {
    auto *copy = AsVisual(templ->Clone(this));
    if (!copy)
      break;
    // Without the name a clone cannot be taken for the template when "selection" is looked up.
    copy->SetResourceName("");
    parent->AddObject(copy);
    copy->SetStored(false);
    m_pool.emplace_back(copy);
  }
  const bool shown = SelectionShown();
  // If cloning failed there are fewer copies than runs; the smaller number keeps the reads of
  // rects below in range.
  m_copies_used = static_cast<int>(std::min(rects.size(), m_pool.size()));
  // Runs partly scrolled out show only their visible part.
  TkpRect view{0, 0, parent->Width(), parent->Height()};
  if (TkpVisualObject *viewport = Viewport()) {
    // The viewport's two corners are carried into the same coordinates as the runs, so that both
    // can be intersected.
    const TkpPoint tl = parent->AbsoluteToLocal(viewport->LocalToAbsolute({0, 0}));
    const TkpPoint br =
        parent->AbsoluteToLocal(viewport->LocalToAbsolute({viewport->Width(), viewport->Height()}));
    view = {tl.X, tl.Y, br.X, br.Y};
  }
  for (size_t i = 0; i < m_pool.size(); ++i) {
    TkpVisualObject *copy = m_pool[i].Get();
    if (!copy)
      continue;
    if (i >= static_cast<size_t>(m_copies_used)) {
      copy->SetVisible(false);
      continue;
    }
    // Cut to the viewport: a run partly scrolled out shows only its visible part.
    TkpRect r;
    // A run from 180 to 240 in a view ending at 200 is shown from 180 to 200. A run wholly outside
    // keeps its old bounds and is hidden.
    const bool meets = plRectIntersection(r, rects[i], view);
    if (meets)
      copy->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    copy->SetVisible(shown && meets);
  }
}

// --- tree view: properties -----------------------------------------------------------------------

void TkpTreeView::SetHideSelectionUnfocused(bool value) {
  if (StoreChanged(m_hide_selection_unfocused, value))
    UpdateSelection();
}

void TkpTreeView::SetShowCheckboxes(bool value) {
  if (!StoreChanged(m_show_checkboxes, value))
    return;
  TkpScrollContent *content = Content();
  if (!content)
    return;
  // Visits all items, including those in closed branches, which the flat list lacks. Children are
  // pushed from last to first, so they come off the stack in their order on screen.
  std::vector<TkpTreeViewItem *> stack;
  for (int i = content->ChildrenCount(); i-- > 0;)
    if (TkpTreeViewItem *item = AsItem(content->Children(i)))
      stack.push_back(item);
  while (!stack.empty()) {
    TkpTreeViewItem *item = stack.back();
    stack.pop_back();
    item->UpdateCheckBoxVisible();
    for (int i = item->ChildrenCount(); i-- > 0;)
      if (TkpTreeViewItem *child = AsItem(item->Children(i)))
        stack.push_back(child);
  }
}

void TkpTreeView::SetAllowDrag(bool value) {
  // Switching this off leaves DragDisableHighlight as it is.
  m_allow_items_drag = value;
  // A stream restores DragDisableHighlight as it was written.
  if (value && !HasState(csLoading))
    SetDragDisableHighlight(true);
}

// --- tree view: style, focus and scrolling -------------------------------------------------------

void TkpTreeView::ApplyStyle() {
  const TWeakRef<TkpTreeView> self(this);
  // The copies belong to the previous style, so they are forgotten before the base call brings in
  // the new one.
  m_pool.clear();
  m_copies_used = 0;
  TkpScrollBox::ApplyStyle();
  if (!self.Get())
    return;
  if (TkpVisualObject *selection = AsVisual(FindResource("selection"))) {
    // The part serves only as a template: it stays hidden and its clones are shown.
    selection->SetVisible(false);
    m_selection = TWeakRef<TkpVisualObject>(selection);
  }
  UpdateSelection();
}

void TkpTreeView::FreeStyle() {
  TkpScrollBox::FreeStyle();
  m_selection = {};
  m_pool.clear(); // the copies go with the style copy
  m_copies_used = 0;
}

void TkpTreeView::EnterFocus() {
  const TWeakRef<TkpTreeView> self(this);
  TkpScrollBox::EnterFocus();
  // Focus changes what is shown only through HideSelectionUnfocused, so otherwise nothing is
  // recomputed.
  if (self.Get() && m_hide_selection_unfocused && m_selected.Get())
    UpdateSelection();
}

void TkpTreeView::KillFocus() {
  const TWeakRef<TkpTreeView> self(this);
  TkpScrollBox::KillFocus();
  if (self.Get() && m_hide_selection_unfocused && m_selected.Get())
    UpdateSelection();
}

void TkpTreeView::HScrollChange(TObject *sender) {
  const TWeakRef<TkpTreeView> self(this);
  TkpScrollBox::HScrollChange(sender);
  // The rectangles are cut to the viewport, so they have to be worked out again after each scroll.
  if (self.Get())
    UpdateSelection();
}

void TkpTreeView::VScrollChange(TObject *sender) {
  const TWeakRef<TkpTreeView> self(this);
  TkpScrollBox::VScrollChange(sender);
  if (self.Get())
    UpdateSelection();
}

// --- tree view: layout ---------------------------------------------------------------------------

void TkpTreeView::AddToFlatList(TkpTreeViewItem *item) {
  // The list's size before the append is the item's own position: 0 for the first. A parent comes
  // before its branch, and only expanded items are entered, so an item in a closed branch keeps
  // the GlobalIndex it had.
  item->SetGlobalIndex(GlobalCount());
  m_flat.emplace_back(item);
  if (!item->IsExpanded())
    return;
  for (int i = 0; i < item->ChildrenCount(); ++i)
    if (TkpTreeViewItem *child = AsItem(item->Children(i)))
      AddToFlatList(child);
}

void TkpTreeView::RebuildFlatList() {
  m_flat.clear();
  TkpScrollContent *content = Content();
  if (!content)
    return;
  for (int i = 0; i < content->ChildrenCount(); ++i)
    if (TkpTreeViewItem *item = AsItem(content->Children(i)))
      AddToFlatList(item);
}

void TkpTreeView::SortItems() {
  // Orders the content's direct children only; items inside other items keep their order.
  TkpScrollContent *content = Content();
  if (!m_sorted || !content || content->ChildrenCount() < 2)
    return;
  // Ranks first, so the sort itself reads no handler: whatever OnCompare answers, each item
  // keeps one place, and equal items keep their order.
  std::vector<TkpObject *> children;
  for (int i = 0; i < content->ChildrenCount(); ++i)
    children.push_back(content->Children(i));
  const TWeakRef<TkpTreeView> self(this);
  std::vector<TWeakRef<TkpObject>> held(children.begin(), children.end());
  bool lost = false;
  auto compare = [&](size_t a, size_t b) {
    // Once the tree or a child is gone, every answer is 0 and the merge just runs to its end. The
    // lost flag then makes the method give up the result instead of applying an order with freed
    // children in it.
    if (lost || !self.Get() || !held[a].Get() || !held[b].Get()) {
      lost = true;
      return 0;
    }
    TkpTreeViewItem *x = AsItem(children[a]), *y = AsItem(children[b]);
    // A child that is not an item counts as equal to whatever it is compared with.
    if (!x || !y)
      return 0;
    return OnCompare ? OnCompare(x, y) : WideCompareText(x->Text(), y->Text());
  };
  std::vector<size_t> order(children.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // A bottom-up merge reads only within its two runs, so any answers end with each once.
  std::vector<size_t> to(order.size());
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
      // The last runs are cut at the end of the list. With 5 children the first pass merges 0 with
      // 1 and 2 with 3 and copies 4 alone; widths 2 and 4 finish the order.
      const size_t mid = std::min(lo + width, order.size());
      const size_t hi = std::min(lo + 2 * width, order.size());
      size_t i = lo, j = mid, k = lo;
      // The right run gives its element only when it is strictly smaller; on a tie the left one
      // goes first, which keeps equal items in order.
      while (i < mid && j < hi)
        to[k++] = compare(order[j], order[i]) < 0 ? order[j++] : order[i++];
      while (i < mid)
        to[k++] = order[i++];
      while (j < hi)
        to[k++] = order[j++];
    }
    order.swap(to);
  }
  if (lost || !self.Get())
    return;
  std::unordered_map<const TkpObject *, size_t> rank;
  for (size_t i = 0; i < order.size(); ++i)
    rank[children[order[i]]] = i;
  // The real reordering compares ranks only, so its answers cannot contradict each other. A child
  // added while OnCompare ran has no rank and goes to the end.
  content->SortChildren([&](TkpObject *a, TkpObject *b) {
    const auto ra = rank.find(a), rb = rank.find(b);
    const size_t x = ra == rank.end() ? SIZE_MAX : ra->second;
    const size_t y = rb == rank.end() ? SIZE_MAX : rb->second;
    return x < y ? -1 : x > y ? 1 : 0;
  });
}

void TkpTreeView::HideDescendants(TkpTreeViewItem *item) {
  // Goes through the whole branch, because PlaceItem stops at a collapsed item and would leave
  // deeper items visible. When the item opens again, PlaceItem shows them level by level, only as
  // far as each parent is expanded.
  for (int i = 0; i < item->ChildrenCount(); ++i)
    if (TkpTreeViewItem *child = AsItem(item->Children(i))) {
      child->SetVisible(false);
      child->SetOpacity(0);
      HideDescendants(child);
    }
}

void TkpTreeView::PlaceItem(TkpTreeViewItem *item, const TkpRect &r, float &y, float &indent) {
  // Places the item, then its branch. The recursion shares y, the top of the next free row, and
  // indent, the left edge of the current level. In a viewport 200 wide with rows 20 high and no
  // padding, a root lies at (0, 0) and is 200 wide; its child lies at (19, 20) and is 181 wide.
  TkpScrollContent *content = Content();
  // The point (indent, y) of the content in the item's parent's coordinates: the parents are
  // placed before their children, so their positions are current.
  TkpPoint at{indent, y};
  for (TkpObject *o = item->Parent(); o && o != content; o = o->Parent())
    if (TkpVisualObject *visual = AsVisual(o)) {
      at.X -= visual->Position()->X();
      at.Y -= visual->Position()->Y();
    }
  const TkpBounds &pad = *item->Padding();
  // An ItemHeight of 0 lets each item keep its own height.
  const float height = m_item_height != 0 ? m_item_height : item->Height();
  item->SetBounds(at.X + pad.Left(), at.Y + pad.Top(),
                  (r.Right - r.Left) - pad.Left() - pad.Right() -
                      static_cast<float>(item->Level()) * kIndent,
                  height);
  ++m_count_expanded;
  const bool has_children = item->Count() > 0;
  if (TkpCustomButton *button = item->Button())
    button->SetVisible(has_children);
  y += height + pad.Top() + pad.Bottom();
  if (!has_children)
    return;
  // The rows of a closed branch take no space: y already stands just below this item.
  if (!item->IsExpanded()) {
    HideDescendants(item);
    return;
  }
  indent += kIndent;
  for (int i = 0; i < item->ChildrenCount(); ++i)
    if (TkpTreeViewItem *child = AsItem(item->Children(i))) {
      // Undoes what HideDescendants did while this parent was closed.
      child->SetVisible(true);
      child->SetOpacity(1);
      PlaceItem(child, r, y, indent);
    }
  // indent is shared by reference, so it goes back for the next sibling of this item.
  indent -= kIndent;
}

void TkpTreeView::GetContentBounds(TkpRect &bounds) {
  // The tree's own size is the answer during an update or without a viewport or content. Otherwise
  // it is the viewport's width and the summed height of the placed rows.
  bounds = {0, 0, Width(), Height()};
  // Done before the early return, so GlobalIndex is current even when no layout follows.
  RebuildFlatList();
  TkpVisualObject *viewport = Viewport();
  TkpScrollContent *content = Content();
  if (UpdateCount() > 0 || !viewport || !content)
    return;
  const TkpRect r{0, 0, viewport->Width(), viewport->Height()};
  m_count_expanded = 0;
  const TWeakRef<TkpTreeView> self(this);
  SortItems();
  if (!self.Get())
    return;
  RebuildFlatList(); // the sort may have changed the order
  float y = 0, indent = 0;
  Guarded(
      [&] {
        for (int i = 0; i < content->ChildrenCount(); ++i)
          if (TkpTreeViewItem *item = AsItem(content->Children(i)))
            PlaceItem(item, r, y, indent);
      },
      this);
  if (!self.Get())
    return;
  bounds = r;
  // Three rows of 20 give a Bottom of 60; a tree without items still gets a height of 1, so the
  // rectangle is never empty.
  bounds.Bottom = std::max(r.Top + y, r.Top + 1);
  // Comes last, because the selection rectangles are read from the positions just set.
  UpdateSelection();
}

// --- tree view: input ----------------------------------------------------------------------------

void TkpTreeView::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TkpTreeView> self(this);
  TkpScrollBox::KeyDown(key, key_char, shift);
  TkpTreeViewItem *selected = self.Get() ? m_selected.Get() : nullptr;
  // Without a selected item the keys are left unhandled, so they cannot make a first selection.
  if (!selected || Count() == 0 || GlobalCount() == 0)
    return;
  // Up and Down move by one flat position, so they cross levels and pass over closed branches.
  const int index = selected->GlobalIndex();
  switch (key) {
  case kEndKey:
    SetSelected(ItemByGlobalIndex(GlobalCount() - 1));
    break;
  case kHomeKey:
    SetSelected(ItemByGlobalIndex(0));
    break;
  case kUpKey:
    if (index > 0)
      SetSelected(ItemByGlobalIndex(index - 1));
    break;
  case kDownKey:
    if (index < GlobalCount() - 1)
      SetSelected(ItemByGlobalIndex(index + 1));
    break;
  case kAddKey:
    selected->SetIsExpanded(true);
    break;
  case kSubtractKey:
    selected->SetIsExpanded(false);
    break;
  default:
    return;
  }
  // Marks the key as used, even when nothing moved, as with Up on the first item. Keys not handled
  // here return above and keep their value.
  key = 0;
}

void TkpTreeView::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpTreeView> self(this);
  TkpScrollBox::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  TkpTreeViewItem *item = ItemByPoint(x, y);
  const TWeakRef<TkpTreeViewItem> target(item);
  // Weak, because selecting the item can run a handler that frees it before the button is
  // released.
  m_pressed_item = target;
  if (item && m_multi_select) {
    // Ctrl flips this item's mark only and leaves m_selected, the start of the next Shift range,
    // where it was.
    if (shift.Contains(ssCtrl)) {
      item->SetIsSelected(!item->IsSelected());
    } else {
      // With position 2 selected, a Shift press on 5 marks 2 to 5 and then makes 5 the selected
      // item, so the next Shift range starts there. Without Shift the range is the pressed item
      // alone, which clears the other marks in the list.
      TkpTreeViewItem *from = shift.Contains(ssShift) ? m_selected.Get() : nullptr;
      SelectFlatRange(from ? from->GlobalIndex() : item->GlobalIndex(), item->GlobalIndex());
      if (self.Get() && target.Get())
        SetSelected(item);
    }
  } else if (item && item != m_selected.Get()) {
    SetSelected(item);
  } else if (item && m_allow_items_drag) {
    // Reached only without MultiSelect and on the item already selected: one press selects an
    // item, a further press on it starts the drag.
    if (IplScene *scene = Scene()) {
      TOwned<TkpBitmap> picture = MakeScreenshot();
      scene->BeginObjectDrag(item, picture.get());
    }
  }
  if (self.Get())
    m_pressed = true;
}

void TkpTreeView::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpTreeView> self(this);
  TkpScrollBox::MouseUp(button, shift, x, y);
  if (!self.Get())
    return;
  m_pressed = false;
  m_pressed_item = {};
}

TkpTreeViewItem *TkpTreeView::DraggedItem(const TkpDragObject &data) {
  // Null when something other than a tree item is dragged; CanDropOnto then refuses the drop.
  return dynamic_cast<TkpTreeViewItem *>(data.Source);
}

bool TkpTreeView::CanDropOnto(TkpTreeViewItem *source, TkpTreeViewItem *target) {
  // A null target stands for the root level and is allowed. Dropping an item on itself or into its
  // own branch would close the parent chain into a loop: with B inside A, B may go onto A but not
  // A onto B.
  return source && (!target || (target != source && !IsDescendantOf(target, source)));
}

void TkpTreeView::DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) {
  const TWeakRef<TkpTreeView> self(this);
  const TkpPoint local = AbsoluteToLocal(point);
  TkpTreeViewItem *item = ItemByPoint(local.X, local.Y);
  // DragLeave and DragEnter are sent only when the item under the mouse changes, not on each move
  // over the same one.
  if (item && item == m_drag_over_item.Get()) {
    accept = true;
  } else {
    if (TkpTreeViewItem *old = m_drag_over_item.Get())
      old->DragLeave();
    if (!self.Get())
      return;
    m_drag_over_item = TWeakRef<TkpTreeViewItem>(item);
    accept = item != nullptr;
    if (item)
      item->DragEnter(data, point);
    if (!self.Get())
      return;
  }
  // The first answer is yes over an item and no over empty space. It is taken back over the
  // selected item and wherever CanDropOnto refuses.
  if (item && item == m_selected.Get())
    accept = false;
  if (!CanDropOnto(DraggedItem(data), item))
    accept = false;
}

void TkpTreeView::DragDrop(const TkpDragObject &data, const TkpPoint &point) {
  const TWeakRef<TkpTreeView> self(this);
  if (TkpTreeViewItem *old = m_drag_over_item.Get()) {
    // Forgotten before DragLeave, so code run from that call no longer finds the item as the one
    // dragged over.
    m_drag_over_item = {};
    old->DragLeave();
    if (!self.Get())
      return;
  }
  m_drag_over_item = {};
  const TkpPoint local = AbsoluteToLocal(point);
  TkpTreeViewItem *target = ItemByPoint(local.X, local.Y);
  TkpTreeViewItem *source = DraggedItem(data);
  if (!CanDropOnto(source, target))
    return;
  const TWeakRef<TkpTreeViewItem> held_source(source), held_target(target);
  // OnDragChange runs before the move, while the source still has its old parent.
  if (OnDragChange) {
    const TOnTreeViewDragChange handler = OnDragChange;
    handler(source, target, true);
  }
  if (!self.Get() || !held_source.Get() || (target && !held_target.Get()))
    return;
  // The handler may have moved either meanwhile: the cycle is looked for again.
  if (!CanDropOnto(source, target))
    return;
  if (target) {
    // The target opens first so that the moved item gets a visible row. Opening lays the tree out
    // and can run other code, so the references and the loop test are gone through once more
    // before the add.
    if (!target->IsExpanded())
      target->SetIsExpanded(true);
    if (self.Get() && held_source.Get() && held_target.Get() && CanDropOnto(source, target))
      target->AddObject(source);
  } else {
    // AddObject of the tree puts the item into the scrolled content, which makes it a root item.
    AddObject(source);
  }
  if (self.Get())
    Realign();
}

TAMSEL_PUBLISH(TkpTreeView, b) {
  // The default of 0 means that items keep their own heights, as PlaceItem reads it.
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(0.0f);
  b.Bool("HideSelectionUnfocused", &Self::HideSelectionUnfocused, &Self::SetHideSelectionUnfocused)
      .Default(true);
  b.Bool("MultiSelect", &Self::MultiSelect, &Self::SetMultiSelect).Default(false);
  b.Bool("ShowCheckboxes", &Self::ShowCheckboxes, &Self::SetShowCheckboxes).Default(false);
  b.Bool("Sorted", &Self::Sorted, &Self::SetSorted).Default(false);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(false);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnChangeCheck", &Self::OnChangeCheck);
  b.Event("OnCompare", &Self::OnCompare);
  b.Event("OnDragChange", &Self::OnDragChange);
}

TAMSEL_PUBLISH(TkpHudTreeView, b) {}
