#pragma once
// TkpClockList: the list an animation clock steps. An entry is listed at most once: it keeps its
// position (its slot, -1 when not listed) in a member the list names, so adding a listed entry
// and removing one that is not listed cost nothing. The clock walks the list from its last entry
// to its first; an entry that leaves during a walk leaves a hole that is filled afterwards, so
// the walk's positions stay valid, and one that joins during the walk is stepped from the next
// walk on. The 2D and the 3D clocks share it.

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T, int32_t T::*Slot> class TkpClockList {
public:
  bool Empty() const { return m_list.size() == m_holes; }
  // The entries, oldest first.
  std::vector<T *> Entries() const {
    std::vector<T *> out;
    for (T *entry : m_list)
      if (entry)
        out.push_back(entry);
    return out;
  }

  void Add(T *entry) {
    if (!entry || entry->*Slot >= 0)
      return;
    entry->*Slot = static_cast<int32_t>(m_list.size());
    m_list.push_back(entry);
  }

  void Remove(T *entry) {
    if (!entry || entry->*Slot < 0)
      return;
    const auto slot = static_cast<size_t>(entry->*Slot);
    entry->*Slot = -1;
    if (slot >= m_list.size() || m_list[slot] != entry)
      return;
    if (slot + 1 == m_list.size() && m_walking == 0) {
      m_list.pop_back();
      return;
    }
    m_list[slot] = nullptr; // a walk in progress keeps its positions
    if (++m_holes * 2 > m_list.size() && m_walking == 0)
      Compact();
  }

  // Forgets every entry (their slots become -1).
  void Clear() {
    for (T *entry : m_list)
      if (entry)
        entry->*Slot = -1;
    m_list.clear();
    m_holes = 0;
  }

  // Step(entry) for every entry listed when the walk began and still listed, last first.
  template <class F> void WalkBackwards(F &&step) {
    ++m_walking;
    for (size_t i = m_list.size(); i-- > 0;) {
      if (i >= m_list.size())
        continue;
      if (T *entry = m_list[i])
        step(entry);
    }
    if (--m_walking == 0 && m_holes > 0)
      Compact();
  }

private:
  void Compact() {
    size_t out = 0;
    for (T *entry : m_list)
      if (entry) {
        entry->*Slot = static_cast<int32_t>(out);
        m_list[out++] = entry;
      }
    m_list.resize(out);
    m_holes = 0;
  }

  std::vector<T *> m_list; // null where an entry left during a walk
  size_t m_holes = 0;
  int m_walking = 0;
};
