#pragma once
// TkpWideStringList: the concrete wide-string list with sorting, duplicate handling and change
// events. Sorting, finding and adding to a sorted list all use the one comparison of
// CompareStrings, so a sorted list can always find what it holds.

#include "vector/graphics/kp_wide_strings.h"

#include <cstdint>
#include <vector>

enum TkpDuplicates : int32_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

// The list's comparisons: case-insensitive compares the lower-cased code units; case-sensitive
// orders the same way and puts the lower-case form first among texts that differ only in case.
int CompareWideStringsIgnoreCase(WideStringView s1, WideStringView s2);
int CompareWideStringsCase(WideStringView s1, WideStringView s2);

class TkpWideStringList : public TkpWideStrings {
  TAMSEL_CLASS(TkpWideStringList, TkpWideStrings)
public:
  TkpWideStringList() = default;

  int CompareStrings(WideStringView s1, WideStringView s2) const override;
  WideString Get(int index) const override;
  int GetCapacity() const override { return m_capacity; }
  int GetCount() const override { return static_cast<int>(m_items.size()); }
  TObject *GetObject(int index) const override;
  // Replaces the string in place, also in a sorted list (which is not sorted again).
  void Put(int index, const WideString &s) override;
  void PutObject(int index, TObject *object) override;
  // Below the count, nothing happens.
  void SetCapacity(int capacity) override;
  void SetUpdateState(bool updating) override;
  void Exchange(int index1, int index2) override;
  int IndexOf(WideStringView s) const override;
  void Insert(int index, const WideString &s) override;
  // Nothing when the list holds fewer than two strings or is flagged Sorted (the Sorted and
  // CaseSensitive setters sort with the flag off). Orders by CompareStrings, or by the object
  // values in descending order when SortByObject is on.
  void Sort() override;
  // Sorted (and not by object): at the sorted position; an equal string is not added again
  // under dupIgnore (its index is returned), goes before the equal ones under dupAccept.
  int Add(const WideString &s) override;
  void Delete(int index) override;
  void Clear() override;

  // OnChanging, outside an update.
  void Changing();
  // Binary search with CompareStrings: whether S is there, and its index or insertion point.
  bool Find(WideStringView s, int &index) const;
  bool FindByObject(const TObject *object, int &index) const;

  TkpDuplicates Duplicates() const { return m_duplicates; }
  void SetDuplicates(TkpDuplicates value) { m_duplicates = value; }
  bool SortByObject() const { return m_sort_by_object; }
  void SetSortByObject(bool value) { m_sort_by_object = value; }

  TNotifyEvent OnChanging;

protected:
  // OnChange, outside an update.
  void DoChange() override;

private:
  struct Item {
    WideString string;
    TObject *object = nullptr;
  };

  bool ValidIndex(int index) const { return index >= 0 && index < GetCount(); }
  void InsertItem(int index, const WideString &s);
  void Grow();

  std::vector<Item> m_items;
  int m_capacity = 0;
  TkpDuplicates m_duplicates = dupIgnore;
  bool m_sort_by_object = false;
};
