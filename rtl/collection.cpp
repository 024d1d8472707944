/*
 * Keeps a collection's list and its items' back pointers in step. An item joins from its
 * constructor or SetCollection and leaves from its destructor, so freeing an item is what removes
 * it. Changes reach the virtual Update only while the update count is zero, so bulk edits sit
 * between BeginUpdate and EndUpdate and give one notification.
 */
#include "rtl/collection.h"

#include "rtl/class_builder.h"

#include <algorithm>

// --- items -------------------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection *collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() {
  if (m_collection)
    m_collection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection *collection) {
  if (collection == m_collection)
    return;
  if (m_collection)
    m_collection->RemoveItem(this);
  if (collection)
    collection->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!m_collection)
    return -1;
  const auto &items = m_collection->m_items;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  const int current = Index();
  if (current < 0 || index < 0 || index >= m_collection->Count() || index == current)
    return;
  auto &items = m_collection->m_items;
  // The index is the final position, counted with the item taken out: moving b to 3 in a, b, c, d
  // leaves a, c, d, then gives a, c, d, b.
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  Changed(true);
}

void TCollectionItem::Changed(bool all_items) {
  if (m_collection && m_collection->m_update_count == 0)
    m_collection->Update(all_items ? nullptr : this);
}

TAMSEL_PUBLISH(TCollectionItem, b) {}

// --- collections -------------------------------------------------------------------------------

TCollection::TCollection(const TClassInfo &item_class, ItemFactory factory)
    : m_item_class(item_class), m_factory(factory) {}

TCollection::~TCollection() {
  m_update_count = 1; // no Update calls while tearing down
  // Clear's own pair takes the count to 2 and back to 1, so it does not reach zero.
  Clear();
}

TCollectionItem *TCollection::Items(int index) const {
  return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)] : nullptr;
}

TCollectionItem *TCollection::Add() {
  TCollectionItem *item = m_factory ? m_factory(this) : nullptr;
  if (item)
    Changed();
  return item;
}

TCollectionItem *TCollection::Insert(int index) {
  TCollectionItem *item = Add();
  // An index outside the list leaves the new item at the end, where Add put it.
  if (item)
    item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) {
  if (TCollectionItem *item = Items(index))
    item->Free(); // leaves the collection from its destructor
}

void TCollection::Clear() {
  if (m_items.empty())
    return;
  BeginUpdate();
  // Ends because each freed item takes itself out through RemoveItem.
  while (!m_items.empty())
    m_items.back()->Free();
  EndUpdate();
}

TCollectionItem *TCollection::FindItemID(int id) const {
  for (TCollectionItem *item : m_items)
    if (item->m_id == id)
      return item;
  return nullptr;
}

bool TCollection::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TCollection *>(source);
  if (!other)
    return TPersistent::Assign(source);
  // Must come before Clear, which would empty the source too.
  if (other == this)
    return true;
  BeginUpdate();
  Clear();
  for (const TCollectionItem *item : other->m_items)
    if (TCollectionItem *copy = Add())
      copy->Assign(item);
  EndUpdate();
  return true;
}

void TCollection::EndUpdate() {
  // A call without a matching BeginUpdate does nothing.
  if (m_update_count > 0 && --m_update_count == 0)
    Changed();
}

void TCollection::Changed() {
  if (m_update_count == 0)
    Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem *item) {
  m_items.push_back(item);
  item->m_collection = this;
  // Clear does not restart the numbering: after 0, 1 and 2 the next item gets 3.
  item->m_id = m_next_id++;
}

void TCollection::RemoveItem(TCollectionItem *item) {
  std::erase(m_items, item);
  item->m_collection = nullptr;
  Changed();
}

TAMSEL_PUBLISH(TCollection, b) {}
