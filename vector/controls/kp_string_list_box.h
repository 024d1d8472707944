#pragma once
// A list box whose items are made from a list of strings. Every change of Items rebuilds the
// items (once at the end of an update); a sorted box keeps the strings themselves in order,
// sorting them only when their order is wrong, so laying the box out again keeps its items.

#include "vector/controls/kp_list_box.h"

#include <string>

class TkpFont;
class TkpWideStringList;
class TkpWideStrings;

class TkpStringListBox : public TkpListBox {
  TAMSEL_CLASS(TkpStringListBox, TkpListBox)
public:
  explicit TkpStringListBox(TComponent *owner);
  ~TkpStringListBox() override;

  TkpWideStrings *Items() const;
  // Copies the given strings.
  void SetItems(const TkpWideStrings *value);
  TkpFont *Font() const { return m_font.get(); }
  void SetFont(const TkpFont *value);
  TkpTextAlign TextAlign() const { return m_text_align; }
  void SetTextAlign(TkpTextAlign value);
  const std::string &ItemStyle() const { return m_item_style; }
  void SetItemStyle(const std::string &value) { m_item_style = value; }
  // The first index holding the current item's string (so, of equal strings, the first one);
  // the stored index when it names no string.
  int ItemIndex() const;

  // Frees the items and makes one per string, keeping ItemIndex and the scroll offsets; nothing
  // while updating, loading or freeing.
  void RebuildItems();
  // Sorts the strings (stably, ignoring case) when Sorted and out of order; the current string
  // stays the current one.
  void SortItems() override;
  // The string at ItemIndex; empty when there is none.
  Variant GetData() const override;
  // Replaces the string at ItemIndex.
  void SetData(const Variant &value) override;
  // Items changed during the update are made once it ends.
  void EndUpdate() override;
  void Loaded() override;

private:
  void ItemsChanged(TObject *);
  void FontChanged(TObject *);

  TkpWideStringList *m_items = nullptr; // owned
  TOwned<TkpFont> m_font;
  std::string m_item_style = "listboxitemstyle";
  TkpTextAlign m_text_align = plTextAlignCenter;
  bool m_rebuilding = false;
  bool m_rebuild_pending = false;
  bool m_font_changed = false;
  bool m_known_ordered = false; // the strings were sorted and have not changed since
};

class TkpHudStringListBox : public TkpStringListBox {
  TAMSEL_CLASS(TkpHudStringListBox, TkpStringListBox)
public:
  explicit TkpHudStringListBox(TComponent *owner);
};
