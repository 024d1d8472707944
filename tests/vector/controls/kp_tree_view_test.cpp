// The tree view on the headless scene: nesting and collapsing, the flat list and its keys,
// selecting a deep item, ExpandAll, the stable top-level sort, merged selection copies, drops
// (a drop onto the dragged item's own branch refused) and items keeping their own height.

#include "tests/vector/controls/controls_fixture.h"

#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_tree_view.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using controls_testing::ControlsTest;

// Virtual-key codes as KeyDown takes them; kAdd is the plus key of the number pad.
constexpr uint16_t kHome = 36, kUp = 38, kDown = 40, kAdd = 0x6B;

// Each test starts with an empty, styled tree of 150 x 100 and reads positions, visibility and the
// flat list straight after a call, without letting time pass.
class TreeTest : public ControlsTest {
protected:
  void SetUp() override {
    tree = Add<TkpTreeView>(10, 10, 150, 100);
    // Animation is off so that expanding and scrolling have their final result when the call
    // returns.
    tree->SetAnimated(false);
    tree->ApplyResource();
  }
  // A new item with Text under Parent (the tree's top level when null).
  TkpTreeViewItem *Item(const std::u16string &text, TkpTreeViewItem *parent = nullptr) {
    // Created without an owner and handed to its parent. An item added to the tree itself ends up
    // under the tree's Content(), which is what Parent() gives for top-level items.
    auto *item = new TkpTreeViewItem(nullptr);
    item->SetText(text);
    if (parent)
      parent->AddObject(item);
    else
      tree->AddObject(item);
    return item;
  }
  // The flat list's texts, "A B C".
  std::string Flat() {
    // Walks the global index, which covers only rows whose ancestors are all expanded, so the
    // string shows order and collapsing at once.
    std::string s;
    for (int i = 0; i < tree->GlobalCount(); ++i) {
      if (!s.empty())
        s += ' ';
      // Each UTF-16 unit is narrowed to one char, so item texts in these tests have to be plain
      // ASCII.
      for (char16_t c : tree->ItemByGlobalIndex(i)->Text())
        s += static_cast<char>(c);
    }
    return s;
  }
  float ContentHeight() { return tree->Content()->Height(); }
  // The scene point in the middle of an item.
  static TkpPoint Middle(TkpTreeViewItem *item) {
    // The result is in scene coordinates. The tree's mouse methods take its own coordinates, so
    // callers convert first, while DragOver and DragDrop get the point as it is.
    return item->LocalToAbsolute({item->Width() / 2, item->Height() / 2});
  }
  // Goes straight to the tree, so the tests need not give it the focus.
  void Key(uint16_t key) {
    char16_t ch = 0;
    tree->KeyDown(key, ch, {});
  }

  TkpTreeView *tree = nullptr;
};

TEST_F(TreeTest, AnEmptyTreeIsOneUnitHighAndIgnoresTheKeys) {
  // With no rows the content is still 1 high, not 0, and Down and Home find nothing to select.
  tree->Realign();
  EXPECT_FLOAT_EQ(ContentHeight(), 1);
  Key(kDown);
  Key(kHome);
  EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(TreeTest, CollapsingHidesTheBranchAndExpandingLaysItOutAgain) {
  TkpTreeViewItem *a = Item(u"A");
  TkpTreeViewItem *a1 = Item(u"A1", a);
  TkpTreeViewItem *a11 = Item(u"A11", a1);
  Item(u"B");
  a->SetIsExpanded(true);
  a1->SetIsExpanded(true);
  EXPECT_EQ(Flat(), "A A1 A11 B");
  EXPECT_EQ(tree->CountExpanded(), 4);
  // Rows are 19 high here: four of them make 76, and after collapsing two make 38.
  EXPECT_FLOAT_EQ(ContentHeight(), 4 * 19);
  // Each level starts 19 further in and is 19 narrower.
  EXPECT_FLOAT_EQ(a11->LocalToAbsolute({0, 0}).X - a->LocalToAbsolute({0, 0}).X, 38);
  EXPECT_FLOAT_EQ(a->Width() - a11->Width(), 38);
  EXPECT_EQ(a11->Level(), 2);

  a->SetIsExpanded(false);
  EXPECT_EQ(Flat(), "A B");
  EXPECT_FLOAT_EQ(ContentHeight(), 2 * 19);
  // A11 has to vanish along with A1, though only A was collapsed.
  for (TkpTreeViewItem *hidden : {a1, a11}) {
    EXPECT_FALSE(hidden->Visible());
    EXPECT_FLOAT_EQ(hidden->Opacity(), 0);
  }
  a->SetIsExpanded(true);
  // A1 kept its own expanded state while hidden, so one call on A brings back A11 too.
  EXPECT_EQ(Flat(), "A A1 A11 B");
  EXPECT_TRUE(a1->Visible());
  EXPECT_FLOAT_EQ(a1->Opacity(), 1);
  EXPECT_EQ(a11->GlobalIndex(), 2);
}

TEST_F(TreeTest, SelectingADeepItemOpensItsAncestorsAndScrollsItIntoView) {
  TkpTreeViewItem *deep = nullptr;
  for (int i = 0; i < 8; ++i) {
    // Makes T0 to T7. Eight rows already need 8 * 19 = 152, more than the tree's height of 100.
    TkpTreeViewItem *top = Item(u"T" + std::u16string(1, char16_t(u'0' + i)));
    if (i == 6)
      deep = Item(u"Deep", Item(u"Mid", top));
  }
  int changes = 0;
  tree->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  // Mid and its parent T6 are both collapsed at this point. Once they open, Deep is the ninth row
  // and starts at 8 * 19 = 152, below the visible part, so the tree must scroll as well.
  tree->SetSelected(deep);
  // Opening two ancestors and scrolling must not add to the single OnChange.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(deep->IsSelected());
  EXPECT_TRUE(deep->Visible());
  EXPECT_TRUE(static_cast<TkpTreeViewItem *>(deep->Parent())->IsExpanded());
  TkpVisualObject *viewport = tree->Viewport();
  // Measured relative to the viewport, so the scroll offset is already included; the row must fit
  // between 0 and the viewport's height.
  const float top = viewport->AbsoluteToLocal(deep->LocalToAbsolute({0, 0})).Y;
  EXPECT_GE(top, 0);
  EXPECT_LE(top + deep->Height(), viewport->Height() + 0.01f);
  EXPECT_GT(tree->VScrollValue(), 0);
  // The keys walk the flat list.
  Key(kUp);
  EXPECT_EQ(tree->Selected()->Text(), u"Mid");
  EXPECT_FALSE(deep->IsSelected());
  Key(kHome);
  EXPECT_EQ(tree->Selected()->Text(), u"T0");
}

TEST_F(TreeTest, ExpandAllOpensOnlyTheTopLevel) {
  TkpTreeViewItem *a = Item(u"A");
  TkpTreeViewItem *a1 = Item(u"A1", a);
  Item(u"A11", a1);
  Item(u"B");
  // A1 becomes visible but stays closed, so A11 is missing from the flat list.
  tree->ExpandAll();
  EXPECT_TRUE(a->IsExpanded());
  EXPECT_FALSE(a1->IsExpanded());
  EXPECT_EQ(Flat(), "A A1 B");
  tree->CollapseAll();
  EXPECT_EQ(Flat(), "A B");
}

TEST_F(TreeTest, SortedOrdersTheTopLevelStablyAndLeavesChildrenAlone) {
  TkpTreeViewItem *b = Item(u"b");
  Item(u"z", b);
  Item(u"y", b);
  TkpTreeViewItem *first_a = Item(u"A");
  TkpTreeViewItem *second_a = Item(u"a");
  Item(u"C");
  b->SetIsExpanded(true);
  // "A" and "a" compare as equal, so they keep the order in which they were added, and both come
  // before "b". The children z and y stay unsorted under their parent.
  tree->SetSorted(true);
  EXPECT_EQ(Flat(), "A a b z y C");
  EXPECT_EQ(tree->ItemByIndex(0), first_a);
  EXPECT_EQ(tree->ItemByIndex(1), second_a);
  // A handler that answers anything still ends with every item once.
  tree->OnCompare = TOnCompareTreeViewItemEvent::FromFunction(
      [](const TkpTreeViewItem *, const TkpTreeViewItem *) { return -1; });
  tree->Realign();
  // Answering -1 both ways round is not a valid ordering, and std::sort gives no guarantee for
  // one. Four top-level items and two children must still make 6; the order itself is not checked.
  EXPECT_EQ(tree->GlobalCount(), 6);
  tree->OnCompare = TOnCompareTreeViewItemEvent::FromFunction(
      [](const TkpTreeViewItem *x, const TkpTreeViewItem *y) {
        // The sizes are cast before the minus sign because they are unsigned. Longer texts would
        // come first, but every text here has one character, so all items tie.
        return -static_cast<int>(x->Text().size()) + static_cast<int>(y->Text().size());
      });
  tree->Realign();
  EXPECT_EQ(tree->GlobalCount(), 6);
}

TEST_F(TreeTest, AdjacentSelectedItemsShareOneSelectionCopy) {
  tree->SetHeight(150); // every row in view
  tree->SetMultiSelect(true);
  // The test never gives the tree the focus, so the selection must stay shown without it for the
  // copies to be visible.
  tree->SetHideSelectionUnfocused(false);
  TkpTreeViewItem *a = Item(u"A");
  Item(u"A1", a);
  TkpTreeViewItem *b = Item(u"B");
  TkpTreeViewItem *c = Item(u"C");
  TkpTreeViewItem *d = Item(u"D");
  a->SetIsExpanded(true);
  // A1 and B follow each other in the flat list though they sit at different levels.
  const TkpPoint at = tree->AbsoluteToLocal(Middle(a->Items(0)));
  tree->MouseDown(mbLeft, {}, at.X, at.Y);
  const TkpPoint at_b = tree->AbsoluteToLocal(Middle(b));
  // Shift takes the range from the last plain press, A1, to B. The Ctrl press further down adds D,
  // but Selected() remains B.
  tree->MouseDown(mbLeft, TShiftState{ssShift}, at_b.X, at_b.Y);
  const TkpPoint at_d = tree->AbsoluteToLocal(Middle(d));
  tree->MouseDown(mbLeft, TShiftState{ssCtrl}, at_d.X, at_d.Y);
  EXPECT_TRUE(a->Items(0)->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(c->IsSelected());
  EXPECT_TRUE(d->IsSelected());
  EXPECT_EQ(tree->Selected(), b);
  // The rows are A, A1, B, C, D. A1 and B touch and share one copy of 2 * 19 = 38; C separates D,
  // which gets its own copy of 19.
  ASSERT_EQ(tree->SelectionCount(), 2);
  EXPECT_FLOAT_EQ(tree->SelectionCopy(0)->Height(), 2 * 19);
  EXPECT_TRUE(tree->SelectionCopy(0)->Visible());
  EXPECT_FLOAT_EQ(tree->SelectionCopy(1)->Height(), 19);
}

TEST_F(TreeTest, DropsReparentItemsButNeverIntoTheirOwnBranch) {
  TkpTreeViewItem *a = Item(u"A");
  TkpTreeViewItem *a1 = Item(u"A1", a);
  TkpTreeViewItem *b = Item(u"B");
  Item(u"B1", b);
  a->SetIsExpanded(true);
  std::vector<std::u16string> told;
  // Writes one entry for each completed move as "source>destination", with "-" for a null
  // destination, the top level.
  tree->OnDragChange = TOnTreeViewDragChange::FromFunction(
      [&](TkpTreeViewItem *source, TkpTreeViewItem *dest, bool) {
        told.push_back(source->Text() + u">" + (dest ? dest->Text() : u"-"));
      });
  TkpDragObject data;
  data.Source = a;
  // DragOver writes its answer here. It starts as true so that a refusal shows, and is false again
  // when the accepted target is tried, so that answer has to be written as well.
  bool accept = true;
  // Onto its own child: refused, and a drop there changes nothing.
  tree->DragOver(data, Middle(a1), accept);
  EXPECT_FALSE(accept);
  // Drops even after the refusal, because DragDrop has to make the check itself: A under its own
  // child A1 would form a loop.
  tree->DragDrop(data, Middle(a1));
  EXPECT_EQ(a->Parent(), tree->Content());
  EXPECT_TRUE(told.empty());
  // Onto a collapsed item: it opens and takes the item.
  tree->DragOver(data, Middle(b), accept);
  EXPECT_TRUE(accept);
  tree->DragDrop(data, Middle(b));
  EXPECT_EQ(a->Parent(), b);
  EXPECT_TRUE(b->IsExpanded());
  // A is added behind B's existing child and brings its branch along, still expanded.
  EXPECT_EQ(Flat(), "B B1 A A1");
  // Onto empty space: back to the top level.
  tree->DragDrop(data, tree->LocalToAbsolute({70, 95}));
  EXPECT_EQ(a->Parent(), tree->Content());
  // Two entries for three drops so far: the refused one told nobody.
  EXPECT_EQ(told, (std::vector<std::u16string>{u"A>B", u"A>-"}));
  // Anything but a tree item stays where it is.
  data.Source = tree;
  tree->DragOver(data, Middle(b), accept);
  EXPECT_FALSE(accept);
  tree->DragDrop(data, Middle(b));
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(TreeTest, ClearingAndFreeingWithASelectionStayClean) {
  TkpTreeViewItem *a = Item(u"A");
  TkpTreeViewItem *deep = Item(u"A2", Item(u"A1", a));
  // Selecting A2 opens A and A1, so the later Clear has to remove a selected item from inside an
  // expanded branch.
  tree->SetSelected(deep);
  int changes = 0;
  tree->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  tree->Clear();
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(tree->GlobalCount(), 0);
  EXPECT_EQ(changes, 1); // the selection let go once
  // A fresh selection with the handler still attached; the counter is reset so that only calls
  // made during Free would show.
  tree->SetSelected(Item(u"B"));
  changes = 0;
  // The tree is gone after this, so nothing further in the test may use the pointer.
  tree->Free();
  EXPECT_EQ(changes, 0);
}

TEST_F(TreeTest, APressOnTheSelectedItemDragsItOnlyWithAllowDrag) {
  TkpTreeViewItem *a = Item(u"A");
  Item(u"B");
  // A press and release at the same point in the middle of an item, in the tree's own coordinates.
  auto press = [&](TkpTreeViewItem *item) {
    const TkpPoint at = tree->AbsoluteToLocal(Middle(item));
    tree->MouseDown(mbLeft, {}, at.X, at.Y);
    tree->MouseUp(mbLeft, {}, at.X, at.Y);
  };
  press(a); // selects
  press(a); // already selected: no drag yet
  EXPECT_EQ(scene->DraggedObject(), nullptr);
  tree->SetAllowDrag(true);
  // Turning on AllowDrag switches DragDisableHighlight on as well.
  EXPECT_TRUE(tree->DragDisableHighlight());
  // A is still selected from the first press, which is what lets this one start a drag.
  press(a);
  EXPECT_EQ(scene->DraggedObject(), a);
  // The cast asks for the base class's AllowDrag. It stays false although the tree's own switch is
  // on, so the tree itself is not what gets dragged.
  EXPECT_FALSE(static_cast<TkpVisualObject *>(tree)->AllowDrag()); // never the window
}

TEST_F(TreeTest, ItemHeightZeroKeepsEachItemsOwnHeight) {
  TkpTreeViewItem *a = Item(u"A");
  TkpTreeViewItem *b = Item(u"B");
  b->SetHeight(30);
  // No item height has been set on the tree, so B keeps its 30 and starts at 19, right below A.
  tree->Realign();
  EXPECT_FLOAT_EQ(a->Height(), 19);
  EXPECT_FLOAT_EQ(b->Height(), 30);
  EXPECT_FLOAT_EQ(b->Position()->Y(), 19);
  // A height above zero overrides every item's own, B's 30 included: both become 25 and the
  // content 50.
  tree->SetItemHeight(25);
  EXPECT_FLOAT_EQ(a->Height(), 25);
  EXPECT_FLOAT_EQ(b->Position()->Y(), 25);
  EXPECT_FLOAT_EQ(ContentHeight(), 50);
}

TEST_F(TreeTest, AnItemsCheckBoxShowsWithTheTreesSwitchAndTellsTheTree) {
  TkpTreeViewItem *a = Item(u"A");
  TkpTreeViewItem *b = Item(u"B", a);
  // An item can opt out by itself; the tree's switch, turned on below, must not bring this box
  // back.
  b->SetShowCheckBox(false);
  a->SetIsExpanded(true);
  // The check boxes and expander buttons are parts of the items' style, so the items are drawn
  // before the parts are asked for.
  DrawAll();
  ASSERT_NE(a->CheckBox(), nullptr);
  ASSERT_NE(b->CheckBox(), nullptr);
  EXPECT_FALSE(a->CheckBox()->Visible());
  tree->SetShowCheckboxes(true);
  EXPECT_TRUE(a->CheckBox()->Visible());
  EXPECT_FALSE(b->CheckBox()->Visible());
  TObject *sender = nullptr;
  tree->OnChangeCheck = TNotifyEvent::FromFunction([&](TObject *s) { sender = s; });
  // Checks through the box rather than the item: the item takes over the state, the tree's event
  // names the item as its sender, and the item becomes selected.
  a->CheckBox()->SetIsChecked(true);
  EXPECT_TRUE(a->IsChecked());
  EXPECT_EQ(sender, a);
  EXPECT_EQ(tree->Selected(), a);
  // The expander button shows only on items with children.
  ASSERT_NE(a->Button(), nullptr);
  EXPECT_TRUE(a->Button()->Visible());
  EXPECT_FALSE(b->Button()->Visible());
  a->Button()->Click();
  EXPECT_FALSE(a->IsExpanded());
  // The plus key acts on the selected item. That is A because its box was checked above, so this
  // step relies on that selection.
  Key(kAdd);
  EXPECT_TRUE(a->IsExpanded());
}

} // namespace
