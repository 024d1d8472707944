// The grid on the headless scene: virtual rows filled band by band, the row count and height
// rules, scrolling by half a row, the header's minimum width and its drop rule, in-place editing
// with Esc and Enter, and the string grid keeping only the cells written.

#include "tests/vector/controls/controls_fixture.h"

#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_grid.h"
#include "vector/controls/kp_progress.h"
#include "vector/controls/kp_text_box.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using controls_testing::ControlsTest;

// Drives a grid of 21-high rows through its scroll bars, key handlers and the scene's mouse
// events, then reads back the cells, captions and selection. Values come from OnGetValue and edits
// go to OnSetValue; both share the written map, so a committed edit replaces the generated text
// the next time its cell is filled. The asked counter shows how many values a refill requests. The
// string grid test needs no handlers, because there the column stores the values itself.
constexpr uint16_t kEnter = 13, kEscape = 27, kDown = 40, kPageDown = 34, kEnd = 35, kHome = 36,
                   kLeft = 37, kRight = 39;

// Values "r<row>c<col>", written values kept in a map.
class GridTest : public ControlsTest {
protected:
  // Animation is off because the tests read scroll positions right after setting them. The
  // handlers are assigned before ApplyResource, so cells can be read without a DrawAll first.
  void SetUp() override {
    grid = Add<TkpGrid>(0, 0, 200, 120);
    grid->SetAnimated(false);
    for (int i = 0; i < 2; ++i) {
      auto *column = new TkpColumn(nullptr);
      column->SetHeader(u"C" + std::u16string(1, char16_t(u'0' + i)));
      column->SetWidth(80);
      grid->AddObject(column);
    }
    // A written value wins over the generated one. Arguments come as column then row, but the text
    // names the row first: column 1, row 2 gives r2c1.
    grid->OnGetValue = TOnGetValue::FromFunction([this](TObject *, int col, int row, Variant &v) {
      ++asked;
      const auto found = written.find({col, row});
      v = Variant(found != written.end() ? found->second : u"r" + Num(row) + u"c" + Num(col));
    });
    grid->OnSetValue =
        TOnSetValue::FromFunction([this](TObject *, int col, int row, const Variant &v) {
          written[{col, row}] = v.ToWideString();
        });
    grid->ApplyResource();
  }
  static std::u16string Num(int n) {
    std::u16string s;
    for (char c : std::to_string(n))
      s += static_cast<char16_t>(c);
    return s;
  }
  // Null means either that the row has no cell in the current band or that its cell is not a text
  // cell, so check the result where the row may be scrolled out.
  TkpTextCell *Cell(int col, int row) {
    return dynamic_cast<TkpTextCell *>(grid->Columns(col)->CellControlByRow(row));
  }
  // KeyDown takes the key by reference and zeroes it once used; the by-value parameter here is the
  // copy it changes.
  void Key(TkpVisualObject *target, uint16_t key, char16_t ch = 0) { target->KeyDown(key, ch, {}); }
  void ScrollTo(float value) { grid->VScrollBar()->SetValue(value); }

  TkpGrid *grid = nullptr;
  std::map<std::pair<int, int>, std::u16string> written;
  int asked = 0;
};

TEST_F(GridTest, OnlyTheVisibleBandHasCellsWhateverTheRowCount) {
  // The band is the whole rows that fit plus two, leaving room for a row cut off at either edge: a
  // client height of 100 would give 100 / 21 = 4, so 6 rows.
  const int band = grid->VisibleRows();
  EXPECT_EQ(band, static_cast<int>(grid->ClientHeight() / 21) + 2);
  grid->SetRowCount(1000000);
  EXPECT_FLOAT_EQ(grid->Content()->Height(), 1000000 * 21.0f);
  EXPECT_EQ(grid->Columns(0)->CellCount(), band);
  ASSERT_NE(Cell(1, 2), nullptr);
  EXPECT_EQ(Cell(1, 2)->Text(), u"r2c1");
  // Reset so that only the scroll below is counted; a refill may ask once per cell, two columns by
  // the band.
  asked = 0;
  // 10,500,000 is below 2^24, so a float holds the offset exactly and the top row comes out as
  // 500000 with no rounding.
  ScrollTo(500000 * 21.0f);
  EXPECT_EQ(grid->TopRow(), 500000);
  EXPECT_EQ(grid->Columns(0)->CellCount(), band);
  EXPECT_LE(asked, 2 * band);
  ASSERT_NE(Cell(0, 500001), nullptr);
  EXPECT_EQ(Cell(0, 500001)->Text(), u"r500001c0");
  ASSERT_EQ(grid->Header()->ItemCount(), 2);
  EXPECT_EQ(grid->Header()->Items(1)->Text(), u"C1");
}

TEST_F(GridTest, NoRowsShowNoCellsNoSelectionAndIgnoreTheKeys) {
  grid->SetRowCount(0);
  DrawAll();
  for (int i = 0; i < grid->Columns(0)->CellCount(); ++i)
    EXPECT_FALSE(grid->Columns(0)->Cells(i)->Visible());
  EXPECT_FALSE(grid->FocusFrame()->Visible());
  ASSERT_NE(grid->SelectionCopy(), nullptr);
  EXPECT_FALSE(grid->SelectionCopy()->Visible());
  // Selected stays 0 although row 0 does not exist, so a 0 here is no proof of a row.
  Key(grid, kDown);
  EXPECT_EQ(grid->Selected(), 0);
}

TEST_F(GridTest, RowCountAndRowHeightKeepTheirRules) {
  grid->SetRowHeight(2);
  EXPECT_FLOAT_EQ(grid->RowHeight(), 5);
  grid->SetRowHeight(21);
  // 50 is valid among the default 100 rows; cutting the count to 10 pulls the selection back to
  // the last row, 10 - 1 = 9.
  grid->SetSelected(50);
  grid->SetRowCount(10);
  EXPECT_EQ(grid->Selected(), 9);
  grid->SetRowCount(-5);
  EXPECT_EQ(grid->RowCount(), 0);
}

TEST_F(GridTest, AHalfRowScrollShowsTheBandFromTheTruncatedRow) {
  // 73.5 / 21 = 3.5, truncated to row 3 and not rounded to 4.
  ScrollTo(21 * 3 + 10.5f);
  EXPECT_EQ(grid->TopRow(), 3);
  TkpTextCell *cell = Cell(0, 3);
  ASSERT_NE(cell, nullptr);
  // The cell of row 3 lies where row 3 lies in the content: the rows keep their alignment.
  const TkpPoint at = grid->Content()->AbsoluteToLocal(cell->LocalToAbsolute({0, 0}));
  EXPECT_FLOAT_EQ(at.Y, 3 * 21);
  EXPECT_EQ(cell->Text(), u"r3c0");
}

TEST_F(GridTest, PageDownMovesTheSelectionAndScrollsItIntoView) {
  Key(grid, kPageDown);
  EXPECT_EQ(grid->Selected(), grid->VisibleRows());
  // The lower edge of the selected row: row 6 would end at 7 * 21 = 147.
  const float bottom = static_cast<float>(grid->Selected() + 1) * 21;
  EXPECT_GE(grid->VScrollValue() + grid->ClientHeight() + 0.01f, bottom);
}

TEST_F(GridTest, TypingEditsTheCurrentCellEscRestoresAndEnterWrites) {
  DrawAll();
  grid->SetFocus();
  grid->SetSelected(1);
  // A character with key code 0 is plain typing: it opens the editor on the current cell and
  // replaces the old text, leaving x and not r1c0x.
  Key(grid, 0, u'x');
  TkpTextCell *cell = Cell(0, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->IsFocused());
  EXPECT_EQ(cell->Text(), u"x");
  // The cell has the focus now, so Esc goes to it and not to the grid. The old value comes back
  // and OnSetValue is not called.
  Key(cell, kEscape);
  EXPECT_TRUE(grid->IsFocused());
  EXPECT_EQ(cell->Text(), u"r1c0");
  EXPECT_TRUE(written.empty());

  int done = 0;
  grid->OnEdititingDone = TOnEdititingDone::FromFunction([&](TObject *, int col, int row) {
    ++done;
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 1);
  });
  // The first character goes through the grid, which opens the editor; the next one goes to the
  // cell. Enter then commits both as one value and fires the done event once.
  Key(grid, 0, u'y');
  Key(cell, 0, u'z');
  Key(cell, kEnter);
  EXPECT_TRUE(grid->IsFocused());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(written[std::make_pair(0, 1)], u"yz");
  // Down from a cell returns to the grid and moves the selection.
  Key(grid, 0, u'w');
  Key(cell, kDown);
  EXPECT_TRUE(grid->IsFocused());
  EXPECT_EQ(grid->Selected(), 2);
  // Only the current cell takes the mouse.
  EXPECT_TRUE(Cell(0, 2)->HitTest());
  EXPECT_FALSE(Cell(0, 1)->HitTest());
  EXPECT_FALSE(Cell(1, 2)->HitTest());
}

TEST_F(GridTest, HeaderItemsAreAtLeastTenWideAndTheFillerTakesNoDrop) {
  DrawAll();
  TkpHeader *header = grid->Header();
  ASSERT_NE(header, nullptr);
  TkpHeaderItem *first = header->Items(0);
  // 4 is raised to the minimum of 10, for the column and its caption alike, and the second column
  // moves up to x = 10.
  first->ResizeTo(4);
  EXPECT_FLOAT_EQ(grid->Columns(0)->Width(), 10);
  EXPECT_FLOAT_EQ(first->Width(), 10);
  EXPECT_FLOAT_EQ(header->Items(1)->Position()->X(), 10);
  EXPECT_FLOAT_EQ(grid->Columns(1)->Position()->X(), 10);
  // A caption dropped on the filler is refused; on another caption the columns swap.
  TkpDragObject data;
  data.Source = first;
  bool accept = true;
  header->Filler()->DragOver(data, {}, accept);
  EXPECT_FALSE(accept);
  TkpColumn *moved = grid->Columns(0);
  header->Items(1)->DragOver(data, {}, accept);
  EXPECT_TRUE(accept);
  header->Items(1)->DragDrop(data, {});
  EXPECT_EQ(grid->Columns(1), moved);
  EXPECT_EQ(header->Items(1)->Text(), u"C0");
}

TEST_F(GridTest, DraggingACaptionsRightEdgeResizesItsColumn) {
  DrawAll();
  TkpHeaderItem *first = grid->Header()->Items(0);
  const TkpPoint edge = first->LocalToAbsolute({first->Width() - 1, first->Height() / 2});
  scene->MouseMove({}, edge.X, edge.Y);
  scene->MouseDown(mbLeft, {}, edge.X, edge.Y);
  scene->MouseMove(TShiftState{ssLeft}, edge.X + 25, edge.Y);
  scene->MouseUp(mbLeft, {}, edge.X + 25, edge.Y);
  // 80 + 25 = 105; the tolerance covers the press being one unit short of the edge.
  EXPECT_NEAR(grid->Columns(0)->Width(), 105, 1);
  EXPECT_NEAR(grid->Columns(1)->Position()->X(), 105, 1);
}

TEST_F(GridTest, TheCurrentColumnScrollsIntoViewAndTheHeaderFollows) {
  for (int i = 0; i < 2; ++i) {
    auto *column = new TkpColumn(nullptr);
    column->SetWidth(80);
    grid->AddObject(column);
  }
  DrawAll();
  ASSERT_TRUE(grid->HScrollBar()->Visible());
  grid->SetColumnIndex(3);
  // Four columns of 80 put this edge at 320, beyond the 200 wide box. The grid scrolls only until
  // it meets the right edge of the client area, and the header shifts by the same amount the other
  // way.
  const float right = grid->Columns(3)->Position()->X() + 80;
  EXPECT_FLOAT_EQ(grid->HScrollValue(), right - grid->ClientWidth());
  EXPECT_FLOAT_EQ(grid->Header()->Offset(), -grid->HScrollValue());
  EXPECT_FLOAT_EQ(grid->Header()->Items(3)->Position()->X() + 80, right - grid->HScrollValue());
  grid->SetColumnIndex(0);
  EXPECT_FLOAT_EQ(grid->HScrollValue(), 0);
}

TEST_F(GridTest, AClickSelectsACellAndASecondClickOnItEdits) {
  DrawAll();
  const TkpPoint at = Cell(1, 3)->LocalToAbsolute({10, 10});
  auto click = [&] {
    scene->MouseMove({}, at.X, at.Y);
    scene->MouseDown(mbLeft, {}, at.X, at.Y);
    scene->MouseUp(mbLeft, {}, at.X, at.Y);
  };
  click();
  EXPECT_EQ(grid->Selected(), 3);
  EXPECT_EQ(grid->ColumnIndex(), 1);
  EXPECT_FALSE(Cell(1, 3)->IsFocused());
  click();
  EXPECT_TRUE(Cell(1, 3)->IsFocused());
  // Read-only, the same click leaves the grid with the focus.
  grid->SetFocus();
  grid->SetReadOnly(true);
  grid->UpdateSelection();
  click();
  EXPECT_FALSE(Cell(1, 3)->IsFocused());
}

TEST_F(GridTest, CheckCellsWriteBackAndProgressCellsOnlyShow) {
  auto *checks = new TkpCheckColumn(nullptr);
  auto *bars = new TkpProgressColumn(nullptr);
  bars->SetMax(200);
  grid->AddObject(checks);
  grid->AddObject(bars);
  // Replaces only the reading side; OnSetValue from SetUp stays, so written still catches anything
  // the cells send back.
  grid->OnGetValue = TOnGetValue::FromFunction([](TObject *, int col, int row, Variant &v) {
    v = col == 2 ? Variant(row % 2 == 1) : Variant(static_cast<double>(row * 10));
  });
  // Refills the cells from the new handler: row 1 is odd and checks its box, row 3 gives 3 * 10 =
  // 30.
  grid->Realign();
  auto *check = dynamic_cast<TkpCheckCell *>(grid->Columns(2)->CellControlByRow(1));
  auto *bar = dynamic_cast<TkpProgressCell *>(grid->Columns(3)->CellControlByRow(3));
  ASSERT_NE(check, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(check->IsChecked());
  EXPECT_FLOAT_EQ(bar->Value(), 30);
  EXPECT_FLOAT_EQ(bar->Max(), 200);
  EXPECT_TRUE(written.empty()); // filling the cells wrote nothing back
  check->SetIsChecked(false);
  EXPECT_EQ(written[std::make_pair(2, 1)], u"False");
  bar->SetData(Variant(55.0));
  EXPECT_EQ(written.count(std::make_pair(3, 3)), 0u);
}

// Keys from row 5, column 0 of 100 rows and 2 columns.
struct GridKeyCase {
  uint16_t key;
  TShiftState shift;
  int row, column;
};
class GridKeys : public GridTest, public testing::WithParamInterface<GridKeyCase> {};

TEST_P(GridKeys, MoveTheSelectionWithinTheTable) {
  grid->SetSelected(5);
  uint16_t key = GetParam().key;
  char16_t ch = 0;
  grid->KeyDown(key, ch, GetParam().shift);
  EXPECT_EQ(key, 0); // used up
  EXPECT_EQ(grid->Selected(), GetParam().row);
  EXPECT_EQ(grid->ColumnIndex(), GetParam().column);
}

// Plain End goes to the last column, 1, and Ctrl+End to the last row, 99. Left at column 0 goes
// nowhere but still uses up the key.
INSTANTIATE_TEST_SUITE_P(
    Keys, GridKeys,
    testing::Values(GridKeyCase{kEnd, TShiftState{ssCtrl}, 99, 0}, GridKeyCase{kEnd, {}, 5, 1},
                    GridKeyCase{kHome, TShiftState{ssCtrl}, 0, 0}, GridKeyCase{kRight, {}, 5, 1},
                    GridKeyCase{kLeft, {}, 5, 0}, GridKeyCase{kDown, {}, 6, 0}));

class StringGridTest : public ControlsTest {};

TEST_F(StringGridTest, ValuesSurviveScrollingAndShrinkingTheRowCountErasesThem) {
  auto *grid = Add<TkpStringGrid>(0, 0, 200, 120);
  grid->SetAnimated(false);
  auto *column = new TkpStringColumn(nullptr);
  grid->AddObject(column);
  grid->ApplyResource();
  grid->SetCells(0, 1, u"one");
  // Row 90 lies far below the band, so the value has to live in the column and not in a cell.
  grid->SetCells(0, 90, u"ninety");
  grid->SetCells(0, 100, u"beyond"); // RowCount is 100: not kept
  EXPECT_EQ(column->StoredCount(), 2);
  auto shown = [&](int row) {
    auto *cell = dynamic_cast<TkpTextCell *>(column->CellControlByRow(row));
    return cell ? cell->Text() : u"(none)";
  };
  EXPECT_EQ(shown(1), u"one");
  grid->VScrollBar()->SetValue(88 * 21);
  EXPECT_EQ(shown(90), u"ninety");
  grid->VScrollBar()->SetValue(0);
  EXPECT_EQ(shown(1), u"one");
  EXPECT_EQ(grid->Cells(0, 90), u"ninety");
  grid->SetRowCount(50);
  // Growing back to 100 makes row 90 valid again but must not bring its value back; row 1 was
  // never cut off.
  grid->SetRowCount(100);
  EXPECT_EQ(grid->Cells(0, 90), u"");
  EXPECT_EQ(grid->Cells(0, 1), u"one");
  EXPECT_EQ(grid->Cells(1, 1), u""); // no such column
  // A script can ask for a huge count without the columns growing.
  grid->SetRowCount(2000000000);
  EXPECT_EQ(column->StoredCount(), 1);
}

} // namespace

namespace {

TEST_F(GridTest, TheSelectedRowsValuesShowOverTheSelection) {
  grid->SetSelected(1);
  DrawAll();
  TkpTextCell *cell = Cell(1, 1);
  ASSERT_NE(cell, nullptr);
  const TkpPoint at = cell->LocalToAbsolute({0, 0});
  int bright = 0; // the light text over the dark blue selection
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 40; ++x)
      if (((Pixel(static_cast<int>(at.X) + x, static_cast<int>(at.Y) + y) >> 8) & 0xFF) > 150)
        ++bright;
  EXPECT_GT(bright, 10);
  // A row partly scrolled out shows its selection only within the viewport.
  grid->VScrollBar()->SetValue(30);
  TkpVisualObject *copy = grid->SelectionCopy();
  const TkpPoint top = copy->LocalToAbsolute({0, 0});
  EXPECT_FLOAT_EQ(top.Y, grid->Viewport()->LocalToAbsolute({0, 0}).Y);
  EXPECT_FLOAT_EQ(copy->Height(), 12);
}

} // namespace
