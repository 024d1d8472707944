#pragma once
// TCollection: an owned, ordered list of items of one class (gradient points, columns), streamed
// as a collection value: every item's published properties in order.

#include "rtl/persistent.h"

#include <memory>
#include <vector>

class TCollection;

class TCollectionItem : public TPersistent {
  TAMSEL_CLASS(TCollectionItem, TPersistent)
public:
  explicit TCollectionItem(TCollection *collection);
  ~TCollectionItem() override;

  TCollection *Collection() const { return m_collection; }
  // Moves the item into another collection (or out of any, for null).
  void SetCollection(TCollection *collection);
  int Index() const;
  // Moves the item within its collection; positions outside the list are ignored.
  void SetIndex(int index);
  int ID() const { return m_id; }
  virtual std::string DisplayName() const { return ClassName(); }

protected:
  // Tells the collection that this item (or, with AllItems, every item) changed.
  void Changed(bool all_items);

private:
  friend class TCollection;
  TCollection *m_collection = nullptr;
  int m_id = 0;
};

class TCollection : public TPersistent {
  TAMSEL_CLASS(TCollection, TPersistent)
public:
  using ItemFactory = TCollectionItem *(*)(TCollection *);

  // A collection of Item, which must derive from TCollectionItem.
  template <class Item> static TOwned<TCollection> Of() {
    return MakeOwned<TCollection>(Item::StaticClassInfo(), &MakeItem<Item>);
  }
  TCollection(const TClassInfo &item_class, ItemFactory factory);
  ~TCollection() override;

  const TClassInfo &ItemClass() const { return m_item_class; }
  int Count() const { return static_cast<int>(m_items.size()); }
  // The item at Index, null outside the range.
  TCollectionItem *Items(int index) const;
  TCollectionItem *Add();
  TCollectionItem *Insert(int index);
  void Delete(int index);
  void Clear();
  TCollectionItem *FindItemID(int id) const;
  // Copies the items of another collection of the same item class: Clear, then Add().Assign().
  bool Assign(const TPersistent *source) override;

  void BeginUpdate() { ++m_update_count; }
  void EndUpdate();
  int UpdateCount() const { return m_update_count; }
  // The object the collection belongs to, for names and notifications; null by default.
  virtual TPersistent *GetOwner() const { return m_owner; }
  void SetOwner(TPersistent *owner) { m_owner = owner; }

protected:
  // Called after items change (Item null: everything); does nothing by default.
  virtual void Update(TCollectionItem *) {}
  void Changed();

private:
  friend class TCollectionItem;
  template <class Item> static TCollectionItem *MakeItem(TCollection *c) { return new Item(c); }
  void InsertItem(TCollectionItem *item);
  void RemoveItem(TCollectionItem *item);

  const TClassInfo &m_item_class;
  ItemFactory m_factory;
  std::vector<TCollectionItem *> m_items;
  TPersistent *m_owner = nullptr;
  int m_update_count = 0;
  int m_next_id = 0;
};
