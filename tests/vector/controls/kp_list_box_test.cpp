// List boxes on the headless scene: one index for items, the keys, mouse ranges, columns,
// merged highlights, type-ahead, drops, sorting (stable, the current item following it, any
// compare ending cleanly) and the string list box that keeps its items while laid out again.

#include "tests/vector/controls/controls_fixture.h"

#include "rtl/class_info.h"
#include "rtl/text.h"
#include "tests/support/expected_failures.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_list_box.h"
#include "vector/controls/kp_string_list_box.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_wide_strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using controls_testing::ControlsTest;

constexpr uint16_t kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// The helpers below work on whatever box points to, and making a box moves that pointer. A test
// with two boxes has to set it back before it calls Click, Middle or SelectedIndexes for the first
// one.
class ListBoxTest : public ControlsTest {
protected:
  // A styled 150 x 100 box at (10, 10) holding items with the given texts.
  template <class Box = TkpListBox> Box *Make(const std::vector<std::u16string> &texts) {
    auto *made = Add<Box>(10, 10, 150, 100);
    made->SetAnimated(false);
    made->ApplyResource();
    // The items are added inside one update, so the box deals with them together at EndUpdate.
    made->BeginUpdate();
    for (const auto &text : texts) {
      // The item has no owner; AddObject makes it the box's child, and the tests free it through
      // the box or by calling Free on the item itself.
      auto *item = new TkpListBoxItem(nullptr);
      item->SetText(text);
      made->AddObject(item);
    }
    made->EndUpdate();
    box = made;
    return made;
  }
  // Gives "Item A", "Item B" and so on. Past 26 items the last character runs on beyond 'Z' in
  // code order, which still keeps the texts distinct.
  TkpListBox *Numbered(int count) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i)
      texts.push_back(u"Item " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    return Make(texts);
  }
  // KeyDown takes both values by reference and clears what it consumes. The parameters here are
  // copies, so a test that checks the clearing calls KeyDown itself.
  void Key(uint16_t key, char16_t ch = 0) { box->KeyDown(key, ch, {}); }
  // The scene point in the middle of item Index.
  TkpPoint Middle(int index) {
    // The index must name an existing item, since the pointer is used unchecked. The point is
    // worked out from where the item lies now, so it has to be asked for again after scrolling or
    // an exchange.
    TkpListBoxItem *item = box->ItemByIndex(index);
    return item->LocalToAbsolute({item->Width() / 2, item->Height() / 2});
  }
  void Click(int index, TShiftState shift = {}) {
    // Taken once before the press, so press and release hit the same scene point even if the press
    // moves the items.
    const TkpPoint p = Middle(index);
    shift.Include(ssLeft);
    scene->MouseDown(mbLeft, shift, p.X, p.Y);
    // On release the button no longer counts as held, so the shift state must not carry it.
    shift.Exclude(ssLeft);
    scene->MouseUp(mbLeft, shift, p.X, p.Y);
  }
  // Collects the indexes in ascending order, so tests can compare with a plain list whatever order
  // the items were selected in.
  std::vector<int> SelectedIndexes() {
    std::vector<int> out;
    for (int i = 0; i < box->Count(); ++i)
      if (box->ItemByIndex(i)->IsSelected())
        out.push_back(i);
    return out;
  }
  void CountChanges() {
    box->OnChange = TNotifyEvent::FromFunction([this](TObject *sender) {
      ++changes;
      last_sender = sender;
    });
  }

  TkpListBox *box = nullptr;
  int changes = 0;
  // A marker that is no object and is only compared. It lets a test tell a handler called with nil
  // from one that was not called.
  TObject *last_sender = reinterpret_cast<TObject *>(1);
};

// --- index and keys ------------------------------------------------------------------------------

struct KeyCase {
  // The column count and the index to start from; -1 starts with no current item.
  int columns, start;
  uint16_t key;
  int expected;
};

class ListBoxKeys : public ListBoxTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ListBoxKeys, MoveTheCurrentItemWithinTheItems) {
  const KeyCase c = GetParam();
  Numbered(10);
  box->SetColumns(c.columns);
  box->SetItemIndex(c.start);
  // KeyDown clears the key it has handled, so it needs a variable of its own that can be looked at
  // afterwards.
  uint16_t key = c.key;
  char16_t ch = 0;
  box->KeyDown(key, ch, {});
  EXPECT_EQ(box->ItemIndex(), c.expected);
  EXPECT_EQ(key, 0) << "the key is consumed";
}

// Ten items in three columns fill rows 0-2, 3-5, 6-8 and 9. End goes to the count less the
// columns: 10 - 3 = 7, 10 - 1 = 9, and 10 - 20 is cut to 0. Up and Down move by the column count
// within the ends: 5 - 3 = 2, 1 - 3 is cut to 0, 8 + 3 is cut to 9. With no current item, Right
// steps from -1 to 0.
INSTANTIATE_TEST_SUITE_P(Keys, ListBoxKeys,
                         testing::Values(KeyCase{3, 0, kEnd, 7}, KeyCase{1, 0, kEnd, 9},
                                         KeyCase{20, 0, kEnd, 0}, KeyCase{3, 8, kHome, 0},
                                         KeyCase{1, 0, kLeft, 0}, KeyCase{1, 4, kLeft, 3},
                                         KeyCase{3, 1, kUp, 0}, KeyCase{3, 5, kUp, 2},
                                         KeyCase{1, 9, kRight, 9}, KeyCase{3, 8, kDown, 9},
                                         KeyCase{3, 2, kDown, 5}, KeyCase{1, -1, kRight, 0}));

TEST_F(ListBoxTest, CountAndIndexesCoverListItemsOnly) {
  Numbered(3);
  auto *other = new TkpSelectionItem(nullptr);
  // Goes straight into the content, next to the items, but is not a list item, so it must neither
  // be counted nor take an index.
  box->Content()->AddObject(other);
  auto *late = new TkpListBoxItem(nullptr);
  box->AddObject(late); // joins after the other child, yet counts before it
  EXPECT_EQ(box->Count(), 4);
  EXPECT_EQ(box->ItemByIndex(3), late);
  EXPECT_EQ(box->IndexOfItem(late), 3);
  // One before the first, the count itself and a far value: each answers nil.
  for (int bad : {-1, 4, 1000})
    EXPECT_EQ(box->ItemByIndex(bad), nullptr) << bad;
  // Freeing an item takes it out of its box, so no separate remove call is needed.
  late->Free();
  EXPECT_EQ(box->Count(), 3);
}

TEST_F(ListBoxTest, RemovingTheCurrentItemClearsTheIndexAndTellsWithNil) {
  Numbered(5);
  box->SetItemIndex(2);
  CountChanges();
  box->ItemByIndex(2)->Free();
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(changes, 1);
  // The marker in last_sender is not nil, so this passes only if the handler really received nil.
  EXPECT_EQ(last_sender, nullptr);
  // An item before the current one moves the index with its item.
  box->SetItemIndex(3);
  TkpListBoxItem *current = box->Selected();
  // Four items are left and the current one is at 3. Freeing the first moves it to 2, and it must
  // stay the same selected object.
  box->ItemByIndex(0)->Free();
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(box->Selected(), current);
  EXPECT_TRUE(current->IsSelected());
}

TEST_F(ListBoxTest, AnIndexPastTheItemsIsKeptAndSelectsNothing) {
  Numbered(10);
  box->SetItemIndex(4);
  CountChanges();
  // The jump from 4 to 50 takes the selection off item 4 and tells once, with nil because there is
  // no item to pass.
  box->SetItemIndex(50);
  EXPECT_EQ(box->ItemIndex(), 50);
  EXPECT_EQ(box->Selected(), nullptr);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(last_sender, nullptr);
  EXPECT_TRUE(SelectedIndexes().empty());
  // A new layout must not cut the index here. The horizontal box further down does cut it.
  box->Realign();
  EXPECT_EQ(box->ItemIndex(), 50);
}

TEST_F(ListBoxTest, SingleSelectionKeepsOneSelectedItem) {
  Numbered(4);
  // Selecting through the item, not the box, must still move the box's index.
  box->ItemByIndex(1)->SetIsSelected(true);
  EXPECT_EQ(box->ItemIndex(), 1);
  box->ItemByIndex(3)->SetIsSelected(true);
  EXPECT_EQ(box->ItemIndex(), 3);
  EXPECT_EQ(SelectedIndexes(), std::vector<int>{3});
  // Taking the selection off the current item leaves none, so the index goes back to -1 and does
  // not fall to a neighbour.
  box->ItemByIndex(3)->SetIsSelected(false);
  EXPECT_EQ(box->ItemIndex(), -1);
}

// --- mouse ranges --------------------------------------------------------------------------------

TEST_F(ListBoxTest, ShiftClicksSelectExactlyTheRange) {
  Numbered(6);
  box->SetMultiSelect(true);
  Click(1);
  EXPECT_EQ(SelectedIndexes(), std::vector<int>{1});
  // The click on 1 made it the current item, and the range runs from there to 4.
  Click(4, {ssShift});
  EXPECT_EQ(SelectedIndexes(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(box->ItemIndex(), 4);
  // This range runs from the current item, 4 after the last click, to 2. Item 1 drops out, so a
  // shift click replaces the selection and does not add to it.
  Click(2, {ssShift});
  EXPECT_EQ(SelectedIndexes(), (std::vector<int>{2, 3, 4}));
  // A Ctrl click adds item 0 and leaves the rest as it was; the plain click that follows reduces
  // the selection to one item.
  Click(0, {ssCtrl});
  EXPECT_EQ(SelectedIndexes(), (std::vector<int>{0, 2, 3, 4}));
  Click(3);
  EXPECT_EQ(SelectedIndexes(), std::vector<int>{3});
}

TEST_F(ListBoxTest, DraggingWithTheButtonHeldExtendsFromTheAnchor) {
  Numbered(6);
  box->SetMultiSelect(true);
  const TkpPoint a = Middle(1), b = Middle(3);
  scene->MouseDown(mbLeft, {ssLeft}, a.X, a.Y);
  // One move jumps from item 1 to item 3, so item 2 is selected only if the box fills the whole
  // range, not just the items the mouse was reported over.
  scene->MouseMove({ssLeft}, b.X, b.Y);
  scene->MouseUp(mbLeft, {}, b.X, b.Y);
  EXPECT_EQ(SelectedIndexes(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(box->ItemIndex(), 3);
}

TEST_F(ListBoxTest, SelectionCallsIgnoreItemsOfOtherBoxes) {
  Numbered(4);
  box->SetMultiSelect(true);
  TkpListBox *first = box;
  // Numbered moves box to the second list, hence the pointer saved before and put back before
  // SelectedIndexes is called.
  TkpListBox *second = Numbered(2);
  // A range or an exchange needs both ends in this box. An end from another box, or nil, must
  // leave the call without effect.
  first->SelectRange(first->ItemByIndex(0), second->ItemByIndex(1));
  first->SelectRange(nullptr, first->ItemByIndex(1));
  first->Exchange(first->ItemByIndex(0), second->ItemByIndex(0));
  first->Exchange(first->ItemByIndex(0), nullptr);
  box = first;
  EXPECT_TRUE(SelectedIndexes().empty());
  EXPECT_EQ(first->ItemByIndex(0)->Text(), u"Item A");
}

// --- layout and highlight ------------------------------------------------------------------------

TEST_F(ListBoxTest, ItemWidthSetsTheColumnsFromTheViewport) {
  Numbered(6);
  box->SetColumns(7);
  // The viewport is narrower than the box by whatever the style takes. Widening the box by the
  // missing amount gives a viewport of exactly 170, and 170 / 50 = 3.4 makes three columns in
  // place of the 7 set before. Item 4 is then in row 1, column 1, at X = 50.
  const float extra = 170 - box->Viewport()->Width();
  box->SetWidth(box->Width() + extra);
  ASSERT_FLOAT_EQ(box->Viewport()->Width(), 170);
  box->SetItemWidth(50);
  EXPECT_EQ(box->Columns(), 3);
  EXPECT_FLOAT_EQ(box->ItemByIndex(4)->Position()->X(), 50);
  EXPECT_FLOAT_EQ(box->ItemByIndex(4)->Position()->Y(), box->ItemByIndex(3)->Position()->Y());
  // With no item width the column count is free to be set again, and 0 is raised to 1.
  box->SetItemWidth(0);
  box->SetColumns(0);
  EXPECT_EQ(box->Columns(), 1);
}

TEST_F(ListBoxTest, TheHorizontalStyleStacksItemsInColumns) {
  TkpListBox *horz = Add<TkpHorzListBox>(10, 10, 150, 100);
  horz->ApplyResource();
  for (int i = 0; i < 5; ++i)
    horz->AddObject(new TkpListBoxItem(nullptr));
  box = horz;
  horz->SetItemWidth(40);
  horz->SetItemHeight(20);
  // In this style Columns() is the number of items stacked in one column. It follows from the
  // viewport's height: 96 / 20 = 4.8 would give 4. The item at index per_column is then the first
  // of the next column, at X = 40, Y = 0.
  const int per_column = static_cast<int>(horz->Viewport()->Height() / 20);
  EXPECT_EQ(horz->Columns(), per_column);
  TkpListBoxItem *next_column = horz->ItemByIndex(per_column);
  // There are five items, so this needs a viewport less than 100 high; otherwise all of them would
  // fit into the first column.
  ASSERT_NE(next_column, nullptr);
  EXPECT_FLOAT_EQ(next_column->Position()->X(), 40);
  EXPECT_FLOAT_EQ(next_column->Position()->Y(), 0);
  EXPECT_FLOAT_EQ(horz->ItemByIndex(1)->Position()->Y(), 20);
  // The index is past the five items, and the next layout brings it back to 4.
  horz->SetItemIndex(9);
  horz->Realign();
  EXPECT_EQ(horz->ItemIndex(), 4) << "cut to the last item";
}

struct ExtentCase {
  float item_width, item_height;
  int columns;
};

class ListBoxExtents : public ListBoxTest, public testing::WithParamInterface<ExtentCase> {};

// The sizes and counts are bad on purpose. The box may choose any layout as long as widths are
// finite and not negative, positions are finite, there is at least one column and the keys stay
// within the items.
TEST_P(ListBoxExtents, LayOutEveryItemWithinSoundBounds) {
  const ExtentCase c = GetParam();
  // Each pass makes a new box, so nothing from one style carries over to the other.
  for (TkpListStyle style : {plListVertical, plListHorizontal}) {
    Numbered(7);
    box->SetListStyle(style);
    box->SetColumns(c.columns);
    box->SetItemWidth(c.item_width);
    box->SetItemHeight(c.item_height);
    EXPECT_GE(box->Columns(), 1);
    for (int i = 0; i < box->Count(); ++i) {
      TkpListBoxItem *item = box->ItemByIndex(i);
      EXPECT_TRUE(std::isfinite(item->Width()) && item->Width() >= 0) << i;
      EXPECT_TRUE(std::isfinite(item->Position()->Y())) << i;
    }
    // End and Down use the column count in their arithmetic, so a count that got out of hand would
    // show as an index outside the items.
    uint16_t key = kEnd;
    char16_t ch = 0;
    box->KeyDown(key, ch, {});
    // End was consumed and left 0 in key, so it has to be set again.
    key = kDown;
    box->KeyDown(key, ch, {});
    EXPECT_GE(box->ItemIndex(), 0);
    EXPECT_LT(box->ItemIndex(), box->Count());
    DrawAll();
  }
}

// A width of 1e-30 would divide into more columns than an int can hold, 1e30 leaves room for none,
// NaN fails every ordered comparison, and the largest int overflows as soon as an index is added
// to it.
INSTANTIATE_TEST_SUITE_P(BadInput, ListBoxExtents,
                         testing::Values(ExtentCase{-50, -20, 1}, ExtentCase{NAN, NAN, 1},
                                         ExtentCase{INFINITY, INFINITY, 1},
                                         ExtentCase{1e-30f, 1e-30f, 1}, ExtentCase{1e30f, 1e30f, 1},
                                         ExtentCase{0, 0, std::numeric_limits<int>::max()},
                                         ExtentCase{0, 0, -5}));

TEST_F(ListBoxTest, EverySecondRowIsShaded) {
  Numbered(4);
  box->SetResource("transparentlistboxstyle");
  box->AlternatingRowBrush()->SetSolidColor(0xFF20C040u);
  box->SetAlternatingRowBackground(true);
  box->Realign();
  box->AlternatingRowBrush()->SetSolidColor(0xFF20C040u); // the style gave its own
  DrawAll();
  Advance(std::chrono::milliseconds(500)); // the items' state animations end
  DrawAll();
  auto probe = [&](int index) {
    // A point near the item's top left corner, turned into scene coordinates for reading the
    // pixel.
    const TkpPoint p = box->ItemByIndex(index)->LocalToAbsolute({1, 2});
    return Pixel(static_cast<int>(p.X), static_cast<int>(p.Y));
  };
  // Odd indexes are the shaded ones. They may differ from the brush by 8, while the even rows have
  // to miss it by more than 40, so a faint tint there would fail too.
  EXPECT_TRUE(controls_testing::Near(probe(1), 0xFF20C040u, 8)) << std::hex << probe(1);
  EXPECT_TRUE(controls_testing::Near(probe(3), 0xFF20C040u, 8)) << std::hex << probe(3);
  EXPECT_FALSE(controls_testing::Near(probe(0), 0xFF20C040u, 40)) << std::hex << probe(0);
  EXPECT_FALSE(controls_testing::Near(probe(2), 0xFF20C040u, 40)) << std::hex << probe(2);
}

TEST_F(ListBoxTest, ItemsStreamAsTheBoxsChildren) {
  Numbered(3);
  box->ItemByIndex(1)->SetIsChecked(true);
  // The clone has no owner, so the local variable holds it and frees it at the end of the test.
  TOwned<TkpObject> copy(box->Clone(nullptr));
  auto *list = dynamic_cast<TkpListBox *>(copy.get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->ItemByIndex(2)->Text(), u"Item C");
  EXPECT_TRUE(list->ItemByIndex(1)->IsChecked());
  // The items sit inside the box's content, yet for streaming their parent is the box itself. That
  // is what puts them back in the right place on reading.
  EXPECT_EQ(list->ItemByIndex(0)->GetParentComponent(), list);
}

TEST_F(ListBoxTest, TurningMultipleSelectionOffKeepsTheCurrentItemOnly) {
  Numbered(4);
  box->SetMultiSelect(true);
  box->SelectAll();
  // With multiple selection on, setting the index leaves the other items selected, so the count is
  // still 4 until the mode is turned off.
  box->SetItemIndex(2);
  EXPECT_EQ(box->SelectedCount(), 4);
  box->SetMultiSelect(false);
  EXPECT_EQ(SelectedIndexes(), std::vector<int>{2});
}

TEST_F(ListBoxTest, AdjacentSelectedItemsShareOneHighlight) {
  Numbered(5);
  box->SetMultiSelect(true);
  // The box has not been given the focus here, and the highlights are to be drawn all the same.
  box->SetHideSelectionUnfocused(false);
  // A rounded, opaque highlight: two abutting copies would leave their corners open at the seam.
  auto *templ = new TkpRectangle(nullptr);
  templ->Fill()->SetSolidColor(0xFFE04040u);
  templ->Stroke()->SetStyle(plBrushNone);
  templ->SetxRadius(6);
  templ->SetyRadius(6);
  templ->SetHitTest(false);
  // The shape joins the viewport before it is named as the selection, so it already has its place
  // in the scene.
  box->Viewport()->AddObject(templ);
  box->SetSelection(templ);
  // Items 0 and 1 touch and form one run, and item 3 is a run of its own, so three selected items
  // make two highlights.
  box->ItemByIndex(0)->SetIsSelected(true);
  box->ItemByIndex(1)->SetIsSelected(true);
  box->ItemByIndex(3)->SetIsSelected(true);
  EXPECT_EQ(box->HighlightCount(), 2);
  DrawAll();
  TkpListBoxItem *first = box->ItemByIndex(0);
  // A point 1 in from the left on the edge between rows 0 and 1. With a corner radius of 6 two
  // separate shapes would both leave it bare, so it has the highlight's colour only if one shape
  // covers both rows.
  const TkpPoint seam = first->LocalToAbsolute({1, first->Height()});
  EXPECT_TRUE(controls_testing::Near(Pixel(static_cast<int>(seam.X), static_cast<int>(seam.Y)),
                                     0xFFE04040u, 6))
      << std::hex << Pixel(static_cast<int>(seam.X), static_cast<int>(seam.Y));
  const TkpPoint gap = Middle(2);
  EXPECT_FALSE(controls_testing::Near(Pixel(static_cast<int>(gap.X), static_cast<int>(gap.Y)),
                                      0xFFE04040u, 40));
  box->ClearSelection();
  EXPECT_EQ(box->HighlightCount(), 0);
}

TEST_F(ListBoxTest, TheStyleCarriesItsParts) {
  Numbered(30);
  EXPECT_NE(box->Selection(), nullptr);
  EXPECT_NE(box->VScrollBar(), nullptr);
  EXPECT_TRUE(box->VScrollBar()->Visible()) << "30 rows need the bar";
  TkpListBoxItem *item = box->ItemByIndex(0);
  // The check box comes from the item's style, so the style has to be applied before CheckBox()
  // can answer it.
  item->ApplyResource();
  ASSERT_NE(item->CheckBox(), nullptr);
  EXPECT_FALSE(item->CheckBox()->Visible());
  box->SetShowCheckboxes(true);
  EXPECT_TRUE(item->CheckBox()->Visible());
  TObject *checked_sender = nullptr;
  box->OnChangeCheck = TNotifyEvent::FromFunction([&](TObject *s) { checked_sender = s; });
  // One change on the check box has three effects: the item's own state follows, OnChangeCheck
  // gets the item and not the check box as sender, and the item becomes the current one.
  item->CheckBox()->SetIsChecked(true);
  EXPECT_TRUE(item->IsChecked());
  EXPECT_EQ(checked_sender, item);
  EXPECT_EQ(box->ItemIndex(), 0);
  // The casts give both entries one type, which the braced list needs.
  for (auto *hud : {static_cast<TkpListBox *>(Add<TkpHudListBox>(0, 0, 100, 100)),
                    static_cast<TkpListBox *>(Add<TkpHudHorzListBox>(0, 0, 100, 100))}) {
    hud->ApplyResource();
    EXPECT_NE(hud->Selection(), nullptr) << hud->ClassName();
    EXPECT_NE(hud->VScrollBar(), nullptr) << hud->ClassName();
  }
}

TEST_F(ListBoxTest, TheCurrentItemScrollsIntoView) {
  Numbered(20);
  box->SetItemIndex(19);
  TkpListBoxItem *last = box->ItemByIndex(19);
  // Both rectangles are in scene coordinates, so the scroll offset is already in them. The half
  // unit allows for rounding.
  const TkpRect view = box->Viewport()->GetAbsoluteRect();
  EXPECT_LE(last->GetAbsoluteRect().Bottom, view.Bottom + 0.5f);
  box->SetItemIndex(0);
  EXPECT_GE(box->ItemByIndex(0)->GetAbsoluteRect().Top, view.Top - 0.5f);
}

// --- type-ahead ----------------------------------------------------------------------------------

TEST_F(ListBoxTest, TypingALetterPicksTheFirstItemStartingWithIt) {
  // The empty text comes first because a search that reads the first character unchecked would
  // fail on it. The last two begin with a NUL and with half of a surrogate pair, which count as
  // plain characters.
  Make({u"", u"apple", u"Banana", u"berry", std::u16string(1, u'\0') + u"x",
        std::u16string(1, char16_t(0xD800))});
  char16_t ch = u'b';
  uint16_t key = 66;
  box->KeyDown(key, ch, {});
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(ch, 0) << "the character is consumed";
  // Case does not matter, and typing the letter again stays at "Banana"; it does not go on to
  // "berry".
  Key(0, u'B');
  EXPECT_EQ(box->ItemIndex(), 2);
  Key(0, char16_t(0xD800));
  EXPECT_EQ(box->ItemIndex(), 5);
  // Nothing starts with z, so the current item stays where it was.
  Key(0, u'z');
  EXPECT_EQ(box->ItemIndex(), 5);
}

// --- drops ---------------------------------------------------------------------------------------

TEST_F(ListBoxTest, ADropExchangesTwoItemsAndTheIndexFollowsItsItem) {
  Numbered(4);
  box->SetItemIndex(1);
  // The items are held by pointer because the exchange changes what their indexes answer.
  TkpListBoxItem *dragged = box->ItemByIndex(1), *onto = box->ItemByIndex(3);
  TkpDragObject data;
  data.Source = box; // the box drags its current item
  bool accept = false;
  box->DragOver(data, Middle(3), accept);
  EXPECT_TRUE(accept);
  // DragOver only told whether the drop would be taken; the items change places here, 1 with 3,
  // and the current index moves from 1 to 3 with its item.
  box->DragDrop(data, Middle(3));
  EXPECT_EQ(box->ItemByIndex(3), dragged);
  EXPECT_EQ(box->ItemByIndex(1), onto);
  EXPECT_EQ(box->ItemIndex(), 3);
  EXPECT_EQ(box->Selected(), dragged);
}

TEST_F(ListBoxTest, DropsOnTheCurrentItemOrFromAnotherBoxAreRefused) {
  Numbered(4);
  TkpListBox *first = box;
  first->SetItemIndex(2);
  TkpListBox *second = Numbered(2);
  box = first;
  bool vetoed = false;
  first->OnDragChange =
      TkpListDragChangeEvent::FromFunction([&](TObject *, TObject *dest, bool &allow) {
        allow = vetoed = dest != first->ItemByIndex(0);
      });
  struct Drop {
    TObject *source;
    int onto;
  };
  // In turn: an item dropped on the current item 2, an item of another box, another box that has
  // no current item to drag, and no source.
  for (const Drop d : {Drop{first->ItemByIndex(0), 2}, Drop{second->ItemByIndex(0), 1},
                       Drop{second, 1}, Drop{nullptr, 1}}) {
    // Starts as true, so DragOver has to clear it and can't pass by leaving it alone.
    bool accept = true;
    TkpDragObject data;
    data.Source = d.source;
    first->DragOver(data, Middle(d.onto), accept);
    EXPECT_FALSE(accept) << d.onto;
    first->DragDrop(data, Middle(d.onto));
  }
  // A handler call for item 1 or 2 would have set the flag, so the refused drops end before the
  // handler is asked.
  EXPECT_FALSE(vetoed);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(first->ItemByIndex(i)->Text(), u"Item " + std::u16string(1, char16_t(u'A' + i)));
  // The handler's veto holds.
  TkpDragObject data;
  data.Source = first->ItemByIndex(1);
  first->DragDrop(data, Middle(3));
  EXPECT_TRUE(vetoed);
  EXPECT_EQ(first->ItemByIndex(1)->Text(), u"Item D");
}

// --- sorting -------------------------------------------------------------------------------------

TEST_F(ListBoxTest, AnInsertSortedBeforeTheCurrentItemKeepsOneSelectedItem) {
  Make({u"b", u"d", u"f"});
  box->SetSorted(true);
  box->SetItemIndex(1);
  TkpListBoxItem *current = box->Selected();
  auto *item = new TkpListBoxItem(nullptr);
  item->SetText(u"a");
  // "a" goes in front of "b", "d" and "f", which pushes the current "d" from 1 to 2. The index has
  // to follow, and the item now at 1 must not end up selected as well.
  box->AddObject(item);
  EXPECT_EQ(box->ItemByIndex(0), item);
  EXPECT_EQ(box->Selected(), current);
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(SelectedIndexes(), std::vector<int>{2});
}

TEST_F(ListBoxTest, SortingIsStableAndUsesOnCompare) {
  Make({u"b1", u"a1", u"B2", u"a2", u"c"});
  box->OnCompare = TkpListCompareEvent::FromFunction([](TObject *x, TObject *y) {
    // Compares the first letter only, in lower case, so "b1" and "B2" are equal and must keep the
    // order they were added in. The texts must not be empty.
    const auto first = [](TObject *o) {
      return WideLowerChar(static_cast<TkpListBoxItem *>(o)->Text()[0]);
    };
    return static_cast<int>(first(x)) - static_cast<int>(first(y));
  });
  box->SetSorted(true);
  std::u16string order;
  for (int i = 0; i < box->Count(); ++i)
    order += box->ItemByIndex(i)->Text() + u" ";
  EXPECT_EQ(order, u"a1 a2 b1 B2 c ");
}

TEST_F(ListBoxTest, ACompareThatIsNoOrderEndsWithEveryItemOnce) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < 40; ++i)
    texts.push_back(std::u16string(1, char16_t(u'a' + i % 26)));
  Make(texts);
  std::vector<TkpListBoxItem *> before;
  for (int i = 0; i < box->Count(); ++i)
    before.push_back(box->ItemByIndex(i));
  std::mt19937 random(7);
  for (int mode = 0; mode < 2; ++mode) {
    // Mode 0 claims that the first item comes before the second whichever way round they are
    // asked, and mode 1 answers -1, 0 or 1 at random. Neither is an order, so a sort that relies
    // on one could run past its bounds or not end.
    box->OnCompare = TkpListCompareEvent::FromFunction([&, mode](TObject *, TObject *) {
      return mode == 0 ? -1 : static_cast<int>(random() % 3) - 1;
    });
    // Turned off first so that turning it on starts a new sort in the second round too.
    box->SetSorted(false);
    box->SetSorted(true);
    std::vector<TkpListBoxItem *> after;
    for (int i = 0; i < box->Count(); ++i)
      after.push_back(box->ItemByIndex(i));
    // Any resulting order is fine. Sorting the pointers of both lists leaves just the question
    // whether each item is there exactly once.
    std::sort(after.begin(), after.end());
    std::vector<TkpListBoxItem *> expected = before;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected) << mode;
  }
}

TEST_F(ListBoxTest, ACompareThatFreesAnItemEndsTheSortUnchanged) {
  Make({u"c", u"b", u"a"});
  bool freed = false;
  box->OnCompare = TkpListCompareEvent::FromFunction([&](TObject *x, TObject *) {
    if (!freed) {
      freed = true;
      // Runs inside the sort, on the first compare only, and takes "a" away while the sort is
      // still working with the items.
      box->ItemByIndex(2)->Free();
    }
    (void)static_cast<TkpListBoxItem *>(x)->Text();
    // Says that the first item comes after the second, which would reorder the list; "c" still
    // being first shows that the sort gave up without moving anything.
    return 1;
  });
  box->SetSorted(true);
  EXPECT_TRUE(freed);
  ASSERT_EQ(box->Count(), 2);
  EXPECT_EQ(box->ItemByIndex(0)->Text(), u"c");
}

TEST_F(ListBoxTest, TextsWithNulsAndLoneSurrogatesSort) {
  // Texts holding a NUL are given with their length, since the constructor that takes a bare
  // pointer would stop at it.
  Make({std::u16string(1, char16_t(0xDC00)), std::u16string(u"b\0a", 3), u"a",
        std::u16string(u"\0", 1), std::u16string(1, char16_t(0xD800))});
  box->SetSorted(true);
  EXPECT_EQ(box->Count(), 5);
  EXPECT_EQ(box->ItemByIndex(0)->Text(), std::u16string(u"\0", 1));
}

// --- string list box -----------------------------------------------------------------------------

class StringListBoxTest : public ListBoxTest {
protected:
  TkpStringListBox *Strings(const char16_t *text) {
    auto *made = Add<TkpStringListBox>(10, 10, 150, 100);
    made->ApplyResource();
    made->Items()->SetTextStr(text);
    box = made;
    return made;
  }
};

TEST_F(StringListBoxTest, ItemsFollowTheStrings) {
  TkpStringListBox *strings = Strings(u"one\ntwo\nthree");
  ASSERT_EQ(strings->Count(), 3);
  EXPECT_EQ(strings->ItemByIndex(2)->Text(), u"three");
  EXPECT_FLOAT_EQ(strings->ItemByIndex(2)->Height(), 19);
  strings->SetItemIndex(1);
  // The box's data is the current string. Setting it writes the new text to the same place, and
  // the item shows it.
  EXPECT_EQ(strings->GetData().ToWideString(), u"two");
  strings->SetData(Variant(WideString(u"deux")));
  EXPECT_EQ(strings->ItemByIndex(1)->Text(), u"deux");
  // The base class is named because its index is the item's place, while the string list box's own
  // ItemIndex looks the string up, as the next test shows.
  EXPECT_EQ(strings->TkpListBox::ItemIndex(), 1);
}

TEST_F(StringListBoxTest, AnIndexOfARepeatedStringReadsItsFirstPlace) {
  TkpStringListBox *strings = Strings(u"a\nb\na");
  // The current item is the second "a", but looking up its text finds the first one, at 0. The
  // ItemIndex property read through the class information has to agree with the method.
  strings->SetItemIndex(2);
  EXPECT_EQ(strings->ItemIndex(), 0);
  EXPECT_EQ(strings->ClassInfo().FindProperty("ItemIndex")->GetValue(strings).ToInt(), 0);
}

TEST_F(StringListBoxTest, ASortedBoxKeepsItsItemsWhenLaidOutAgain) {
  TkpStringListBox *strings = Strings(u"pear\nApple\nfig\napple");
  strings->SetItemIndex(0); // pear
  strings->SetSorted(true);
  ASSERT_EQ(strings->Count(), 4);
  // "Apple" and "apple" are equal when case is ignored, so they keep their order, and the strings
  // are sorted along with the items.
  EXPECT_EQ(strings->Items()->Text(), u"Apple\r\napple\r\nfig\r\npear\r\n") << "stable";
  EXPECT_EQ(strings->Selected()->Text(), u"pear");
  std::vector<TkpListBoxItem *> made;
  for (int i = 0; i < strings->Count(); ++i)
    made.push_back(strings->ItemByIndex(i));
  // Neither a new layout nor a new width changes the strings, so the items must be the same
  // objects as before, not new ones with equal texts.
  strings->Realign();
  strings->SetWidth(140);
  for (int i = 0; i < strings->Count(); ++i)
    EXPECT_EQ(strings->ItemByIndex(i), made[static_cast<size_t>(i)]) << i;
}

TEST_F(StringListBoxTest, TheHudBoxGivesItsItemsTheHudItemStyle) {
  auto *hud = Add<TkpHudStringListBox>(10, 10, 150, 100);
  hud->Items()->SetTextStr(u"x");
  EXPECT_EQ(hud->Resource(), "hudlistboxstyle");
  EXPECT_EQ(hud->ItemByIndex(0)->Resource(), "hudlistboxitemstyle");
}

TEST_F(StringListBoxTest, ChangesInsideAnUpdateRebuildOnceAtItsEnd) {
  TkpStringListBox *strings = Strings(u"x");
  TkpListBoxItem *old = strings->ItemByIndex(0);
  // A weak reference empties when its item is freed, so it can be asked about the old item after
  // the rebuild, when the plain pointer can no longer be used.
  const TWeakRef<TkpListBoxItem> held(old);
  strings->BeginUpdate();
  strings->Items()->Add(u"y");
  strings->Items()->Add(u"z");
  // The strings have already grown to three, but the items wait for EndUpdate, which then makes
  // new ones and frees the old.
  EXPECT_EQ(strings->Count(), 1);
  strings->EndUpdate();
  EXPECT_EQ(strings->Count(), 3);
  EXPECT_EQ(held.Get(), nullptr);
}

} // namespace
