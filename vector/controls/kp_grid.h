#pragma once
// The grid: a table of virtual rows. Rows exist only as a count; values come from the owner
// (TkpGrid's OnGetValue / OnSetValue) or from the string columns (TkpStringGrid). Columns are
// children of the scroll content placed side by side; each keeps one cell control per visible
// row (VisibleRows at most, whatever RowCount is) and refills them from the top row whenever the
// grid scrolls, so a table of any length costs one screen of controls. The style's header shows
// the captions, resizes columns by their edges and reorders them by a drag; the current cell is
// outlined and can be edited in place.
//
// Row positions are Row x RowHeight in single precision: past 2^24 units (about 800,000 rows of
// 21) they are off by a unit.

#include "vector/controls/kp_grid_header.h"
#include "vector/controls/kp_scroll_box.h"

#include <unordered_map>
#include <vector>

class TkpBrush;
class TkpCustomGrid;
class TkpWideStringList;
class TkpWideStrings;

using TOnGetValue = TDelegate<void(TObject *Sender, int Col, int Row, Variant &Value)>;
using TOnSetValue = TDelegate<void(TObject *Sender, int Col, int Row, const Variant &Value)>;
using TOnEdititingDone = TDelegate<void(TObject *Sender, int Col, int Row)>;

class TkpColumn : public TkpControl {
  TAMSEL_CLASS(TkpColumn, TkpControl)
public:
  explicit TkpColumn(TComponent *owner);

  const WideString &Header() const { return m_header; }
  // Passed on to the header item at the column's index.
  void SetHeader(const WideString &value);
  bool ReadOnly() const { return m_read_only; }
  void SetReadOnly(bool value) { m_read_only = value; }

  // The grid the column lies in, nil outside one.
  TkpCustomGrid *Grid() const;
  // The column's index among the grid's columns, -1 outside one.
  int ColumnIndex() const;
  // The first visible cell holding the grid-local point; nil when none.
  TkpControl *CellControlByPoint(float x, float y);
  // The first visible cell showing Row; nil when none.
  TkpControl *CellControlByRow(int row);
  // The cells made so far (the visible band's, and hidden ones beyond it).
  int CellCount() const { return static_cast<int>(m_cells.size()); }
  TkpControl *Cells(int index) const;
  bool Updating() const { return m_updating; }

  // Fills the cells of the visible band from the grid's values.
  virtual void UpdateColumn();
  // A new cell control of the column's kind, not yet placed.
  virtual TkpControl *CreateCellControl();
  // Only the cell of the selected row in the current column can take the focus and the mouse.
  void ApplyCellFocusRule();

protected:
  // The cell's value written back to the grid (text and check cells).
  void CellChanged(TObject *sender);

private:
  void CellCanFocused(TObject *sender, bool &can);
  void CellEnterFocus(TObject *sender);
  void CellKeyDown(TObject *sender, uint16_t &key, char16_t &key_char, TShiftState shift);

  std::vector<TWeakRef<TkpControl>> m_cells;
  Variant m_edit_start;
  WideString m_header;
  bool m_read_only = false;
  bool m_updating = false;
  bool m_cancelling = false;
};

class TkpCheckColumn : public TkpColumn {
  TAMSEL_CLASS(TkpCheckColumn, TkpColumn)
public:
  using TkpColumn::TkpColumn;
  TkpControl *CreateCellControl() override;
};

class TkpProgressColumn : public TkpColumn {
  TAMSEL_CLASS(TkpProgressColumn, TkpColumn)
public:
  using TkpColumn::TkpColumn;
  float Min() const { return m_min; }
  void SetMin(float value) { m_min = value; }
  float Max() const { return m_max; }
  void SetMax(float value) { m_max = value; }
  TkpControl *CreateCellControl() override;

private:
  float m_min = 0, m_max = 100;
};

class TkpPopupColumn : public TkpColumn {
  TAMSEL_CLASS(TkpPopupColumn, TkpColumn)
public:
  explicit TkpPopupColumn(TComponent *owner);
  ~TkpPopupColumn() override;
  TkpWideStrings *Items() const;
  void SetItems(const TkpWideStrings *value);
  TkpControl *CreateCellControl() override;

private:
  TOwned<TkpWideStringList> m_items;
};

class TkpImageColumn : public TkpColumn {
  TAMSEL_CLASS(TkpImageColumn, TkpColumn)
public:
  using TkpColumn::TkpColumn;
  TkpControl *CreateCellControl() override;
};

// A text column that keeps the strings written into it. Only the cells written are kept, so a
// huge RowCount costs nothing until its rows are filled.
class TkpStringColumn : public TkpColumn {
  TAMSEL_CLASS(TkpStringColumn, TkpColumn)
public:
  using TkpColumn::TkpColumn;
  WideString Value(int row) const;
  void SetValue(int row, const WideString &value);
  // Forgets the strings of rows at or beyond Count.
  void Trim(int count);
  int StoredCount() const { return static_cast<int>(m_values.size()); }

private:
  std::unordered_map<int, WideString> m_values;
};

class TkpCustomGrid : public TkpScrollBox {
  TAMSEL_CLASS(TkpCustomGrid, TkpScrollBox)
public:
  explicit TkpCustomGrid(TComponent *owner);
  ~TkpCustomGrid() override;

  // --- rows and columns --------------------------------------------------------------------
  int RowCount() const { return m_row_count; }
  // Negative counts are taken as 0; a selected row beyond the new end moves to the last row.
  void SetRowCount(int value);
  float RowHeight() const { return m_row_height; }
  // At least 5.
  void SetRowHeight(float value);
  int Selected() const { return m_selected; }
  virtual void SetSelected(int row);
  int ColumnIndex() const { return m_column_index; }
  void SetColumnIndex(int value);
  int TopRow() { return GetTopRow(); }
  int VisibleRows() const;
  int ColumnCount() const;
  TkpColumn *ColumnByIndex(int index) const;
  TkpColumn *Columns(int index) const { return ColumnByIndex(index); }
  // The row under the grid-local point (may lie beyond RowCount); -1 without content.
  int RowByPoint(float x, float y);
  TkpColumn *ColumnByPoint(float x, float y);
  // The style's header part while a style is applied.
  TkpHeader *Header() const { return m_header.Get(); }
  // The focus frame and the selection copies, for tests and the gallery.
  TkpVisualObject *FocusFrame() const { return m_focus.Get(); }
  TkpVisualObject *SelectionCopy() const;

  // --- properties --------------------------------------------------------------------------
  bool AlternatingRowBackground() const { return m_alternating; }
  void SetAlternatingRowBackground(bool value) { StoreRepaint(m_alternating, value); }
  bool ShowHorzLines() const { return m_show_horz_lines; }
  void SetShowHorzLines(bool value) { StoreRepaint(m_show_horz_lines, value); }
  bool ShowVertLines() const { return m_show_vert_lines; }
  void SetShowVertLines(bool value) { StoreRepaint(m_show_vert_lines, value); }
  bool ShowHeader() const { return m_show_header; }
  void SetShowHeader(bool value);
  bool ShowSelectedCell() const { return m_show_selected_cell; }
  void SetShowSelectedCell(bool value);
  bool ReadOnly() const { return m_read_only; }
  void SetReadOnly(bool value) { m_read_only = value; }
  TkpBrush *AlternatingFill() const { return m_alternating_fill.get(); }
  TkpBrush *LineFill() const { return m_line_fill.get(); }

  // --- the operations columns and cells call -----------------------------------------------
  virtual void UpdateColumns();
  // The grid takes the focus back (an edit in a cell ends).
  virtual void Reset();
  virtual int GetTopRow();
  virtual void GetValue(int col, int row, Variant &value);
  virtual void SetValue(int col, int row, const Variant &value);
  virtual bool CanEditAcceptKey(char16_t key);
  virtual bool CanEditModify();
  // The selection copy and the focus frame over the selected row and current cell.
  void UpdateSelection();
  // The header's items follow the columns' captions and widths.
  void UpdateHeader();
  // Tells OnEdititingDone.
  void EditingDone(int col, int row);

  // --- overrides ---------------------------------------------------------------------------
  std::string ItemClass() const override {
    return "TkpColumn;TkpCheckColumn;TkpProgressColumn;TkpPopupColumn;TkpImageColumn";
  }
  // Columns and selection items go into the content, anything else to the box itself.
  void AddObject(TkpObject *child) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void ApplyStyle() override;
  void FreeStyle() override;
  void HScrollChange(TObject *sender) override;
  void VScrollChange(TObject *sender) override;
  void GetContentBounds(TkpRect &bounds) override;
  void ContentAddObject(TkpObject *child) override;
  void ContentRemoveObject(TkpObject *child) override;

  TOnEdititingDone OnEdititingDone;
  // Published by TkpGrid, which asks them for its values.
  TOnGetValue OnGetValue;
  TOnSetValue OnSetValue;

protected:
  // After RowCount changed; the string grid forgets the strings beyond it.
  virtual void RowCountChanged() {}

private:
  void PaintRows(TObject *sender, TkpCanvas *canvas, const TkpRect &rect);
  void PaintLines(TObject *sender, TkpCanvas *canvas, const TkpRect &rect);
  void HeaderRealignItem(TObject *sender, int old_index, int new_index);
  void HeaderResizeItem(TObject *sender, float &new_size);
  void FocusCell(TkpControl *cell);

  TOwned<TkpBrush> m_alternating_fill;
  TOwned<TkpBrush> m_line_fill;
  std::vector<TWeakRef<TkpVisualObject>> m_pool;
  TWeakRef<TkpVisualObject> m_selection;
  TWeakRef<TkpVisualObject> m_focus;
  TWeakRef<TkpVisualObject> m_rows_part;
  TWeakRef<TkpHeader> m_header;
  int m_row_count = 100;
  int m_column_index = 0;
  int m_selected = 0;
  float m_row_height = 21;
  bool m_alternating = false;
  bool m_show_horz_lines = true;
  bool m_show_vert_lines = true;
  bool m_read_only = false;
  bool m_show_header = true;
  bool m_show_selected_cell = true;
};

class TkpGrid : public TkpCustomGrid {
  TAMSEL_CLASS(TkpGrid, TkpCustomGrid)
public:
  using TkpCustomGrid::TkpCustomGrid;
  void GetValue(int col, int row, Variant &value) override;
  void SetValue(int col, int row, const Variant &value) override;
};

class TkpStringGrid : public TkpCustomGrid {
  TAMSEL_CLASS(TkpStringGrid, TkpCustomGrid)
public:
  explicit TkpStringGrid(TComponent *owner);
  std::string ItemClass() const override { return "TkpStringColumn"; }
  // The string of a string column's row; empty for a missing column, another kind of column
  // or a row outside 0 .. RowCount - 1, which also store nothing.
  void GetValue(int col, int row, Variant &value) override;
  void SetValue(int col, int row, const Variant &value) override;
  WideString Cells(int col, int row);
  void SetCells(int col, int row, const WideString &value);

protected:
  void RowCountChanged() override;
};
