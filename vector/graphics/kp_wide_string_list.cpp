/*
 * Keeps strings and their object pointers in one vector and, when flagged Sorted, finds and places
 * strings by binary search. Each edit is bracketed by Changing and Changed, which stay silent
 * while an update is open; the outermost BeginUpdate and EndUpdate reach them through
 * SetUpdateState instead. The capacity is the list's own number, grown in steps before an
 * insertion.
 */
#include "vector/graphics/kp_wide_string_list.h"

#include "rtl/class_builder.h"

#include "rtl/text.h"

#include <algorithm>
#include <cstdint>

namespace {

// Object values in descending order, compared as signed numbers.
int CompareObjects(const TObject *a, const TObject *b) {
  const auto x = reinterpret_cast<intptr_t>(a), y = reinterpret_cast<intptr_t>(b);
  return x > y ? -1 : (x < y ? 1 : 0);
}

// Binary search over Count entries with Compare(i) comparing entry i with the wanted value. On
// equality it stops there, or with FirstOfEqual goes on towards the lower indexes.
template <typename Compare>
bool BinarySearch(int count, Compare compare, bool first_of_equal, int &index) {
  // Low ends as the index of the match, or as the insertion point when there is none. For d, d, d
  // and wanted d, the first probe hits entry 1 and stops there; with first_of_equal it goes on to
  // entry 0. For a, c and wanted b, low ends at 1.
  bool found = false;
  int low = 0, high = count - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = compare(mid);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        // High is already mid - 1, so this ends the loop with low on the match.
        if (!first_of_equal)
          low = mid;
      }
    }
  }
  index = low;
  return found;
}

} // namespace

int CompareWideStringsIgnoreCase(WideStringView s1, WideStringView s2) {
  return WideCompareText(s1, s2);
}

int CompareWideStringsCase(WideStringView s1, WideStringView s2) {
  const int folded = WideCompareText(s1, s2);
  if (folded != 0)
    return folded;
  // Same length and the same letters: the first unit that differs only in case decides, the
  // lower-case form (usually the higher code) first.
  for (size_t i = 0; i < s1.size(); ++i)
    if (s1[i] != s2[i])
      return static_cast<int>(s2[i]) - static_cast<int>(s1[i]);
  return 0;
}

int TkpWideStringList::CompareStrings(WideStringView s1, WideStringView s2) const {
  return CaseSensitive() ? CompareWideStringsCase(s1, s2) : CompareWideStringsIgnoreCase(s1, s2);
}

WideString TkpWideStringList::Get(int index) const {
  return ValidIndex(index) ? m_items[static_cast<size_t>(index)].string : WideString();
}

TObject *TkpWideStringList::GetObject(int index) const {
  return ValidIndex(index) ? m_items[static_cast<size_t>(index)].object : nullptr;
}

void TkpWideStringList::Put(int index, const WideString &s) {
  if (!ValidIndex(index))
    return;
  Changing();
  m_items[static_cast<size_t>(index)].string = s;
  Changed();
}

void TkpWideStringList::PutObject(int index, TObject *object) {
  if (!ValidIndex(index))
    return;
  Changing();
  m_items[static_cast<size_t>(index)].object = object;
  Changed();
}

void TkpWideStringList::SetCapacity(int capacity) {
  if (capacity < GetCount())
    return;
  m_items.reserve(static_cast<size_t>(capacity));
  // Needed because reserve never gives memory back.
  if (capacity < m_capacity)
    m_items.shrink_to_fit();
  m_capacity = capacity;
}

// Works only because BeginUpdate calls it before raising the count and EndUpdate after lowering
// it; at any other moment the tests for a zero count would swallow both events.
void TkpWideStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

void TkpWideStringList::Exchange(int index1, int index2) {
  if (!ValidIndex(index1) || !ValidIndex(index2))
    return;
  Changing();
  std::swap(m_items[static_cast<size_t>(index1)], m_items[static_cast<size_t>(index2)]);
  Changed();
}

int TkpWideStringList::IndexOf(WideStringView s) const {
  // A list ordered by object is not in string order, so it is scanned from the start instead.
  if (!Sorted() || m_sort_by_object)
    return TkpWideStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TkpWideStringList::Insert(int index, const WideString &s) {
  if (index < 0 || index > GetCount())
    return;
  InsertItem(index, s);
}

void TkpWideStringList::Sort() {
  if (GetCount() < 2 || Sorted())
    return;
  Changing();
  if (m_sort_by_object)
    std::sort(m_items.begin(), m_items.end(),
              [](const Item &a, const Item &b) { return CompareObjects(a.object, b.object) < 0; });
  else
    std::sort(m_items.begin(), m_items.end(), [this](const Item &a, const Item &b) {
      return CompareStrings(a.string, b.string) < 0;
    });
  Changed();
}

int TkpWideStringList::Add(const WideString &s) {
  int index = GetCount();
  // Find comes before the duplicate test because it also sets the index: adding b to a, c finds
  // nothing but leaves 1, where b then goes in. An unsorted list, or one sorted by object, keeps
  // the count and appends.
  if (Sorted() && !m_sort_by_object && Find(s, index) && m_duplicates == dupIgnore)
    return index;
  InsertItem(index, s);
  return index;
}

void TkpWideStringList::Delete(int index) {
  if (!ValidIndex(index))
    return;
  Changing();
  m_items.erase(m_items.begin() + index);
  Changed();
}

void TkpWideStringList::Clear() {
  if (m_items.empty())
    return;
  Changing();
  m_items.clear();
  m_items.shrink_to_fit();
  // With count and capacity both 0, the next insertion grows the list again.
  m_capacity = 0;
  Changed();
}

void TkpWideStringList::DoChange() {
  if (UpdateCount() == 0)
    Super::DoChange();
}

void TkpWideStringList::Changing() {
  if (UpdateCount() == 0)
    OnChanging(this);
}

// Meaningful only while the strings are in CompareStrings order; FindByObject likewise needs
// descending object values.
bool TkpWideStringList::Find(WideStringView s, int &index) const {
  auto compare = [&](int i) { return CompareStrings(m_items[static_cast<size_t>(i)].string, s); };
  return BinarySearch(GetCount(), compare, m_duplicates == dupAccept, index);
}

bool TkpWideStringList::FindByObject(const TObject *object, int &index) const {
  auto compare = [&](int i) {
    return CompareObjects(m_items[static_cast<size_t>(i)].object, object);
  };
  return BinarySearch(GetCount(), compare, m_duplicates == dupAccept, index);
}

// The caller must pass an index from 0 to the count. The object starts as nullptr, and AddObject
// or InsertObject sets it afterwards.
void TkpWideStringList::InsertItem(int index, const WideString &s) {
  Changing();
  if (GetCount() == m_capacity)
    Grow();
  m_items.insert(m_items.begin() + index, Item{s, nullptr});
  Changed();
}

void TkpWideStringList::Grow() {
  // From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, then grows by a quarter, to 95.
  const int delta = m_capacity > 64 ? m_capacity / 4 : (m_capacity > 8 ? 16 : 4);
  SetCapacity(m_capacity + delta);
}

TAMSEL_PUBLISH(TkpWideStringList, b) {}
