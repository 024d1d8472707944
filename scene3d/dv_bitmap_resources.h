#pragma once
// Pictures kept as resources for materials, found by name through the named-bitmap registry
// (dv_named_bitmaps.h). Each owner enters the registry when it is made (with an empty name,
// which finds nothing) and leaves it when it is freed.
//   TdvBitmapObject: a non-visual object of the tree; its entry takes the component Name when
//     the name changes and the ResourceName when a non-empty one is set: the name set last wins.
//   TdvBitmapStream: one named picture of a TdvBitmapCollection; its entry follows its Name.
//   TdvBitmapList: a component that owns one TdvBitmapCollection ("Bitmaps").

#include "rtl/collection.h"
#include "rtl/component.h"
#include "scene3d/dv_named_bitmaps.h"
#include "scene3d/dv_object.h"

#include <string>

class TdvBitmap;

class TdvBitmapObject : public TdvObject, public IdvNamedBitmap {
  TAMSEL_CLASS(TdvBitmapObject, TdvObject)
public:
  explicit TdvBitmapObject(TComponent *owner);
  void BeforeDestruction() override;
  bool SetName(const std::string &name) override;
  void SetResourceName(const std::string &value) override;

  TdvBitmap *Bitmap() const { return m_bitmap.get(); }
  // Copies Value's picture.
  void SetBitmap(const TdvBitmap *value);
  TdvBitmap *NamedBitmap() override { return m_bitmap.get(); }

private:
  TOwned<TdvBitmap> m_bitmap;
};

class TdvBitmapStream : public TCollectionItem, public IdvNamedBitmap {
  TAMSEL_CLASS(TdvBitmapStream, TCollectionItem)
public:
  explicit TdvBitmapStream(TCollection *collection);
  void BeforeDestruction() override;

  TdvBitmap *Bitmap() const { return m_bitmap.get(); }
  // Copies a given picture; null changes nothing.
  void SetBitmap(const TdvBitmap *value);
  const std::string &Name() const { return m_name; }
  void SetName(const std::string &value);
  std::string DisplayName() const override { return "(Bitmap)"; }
  TdvBitmap *NamedBitmap() override { return m_bitmap.get(); }
  bool Assign(const TPersistent *source) override;

private:
  TOwned<TdvBitmap> m_bitmap;
  std::string m_name;
};

class TdvBitmapCollection : public TCollection {
  TAMSEL_CLASS(TdvBitmapCollection, TCollection)
public:
  TdvBitmapCollection();
  TdvBitmapStream *Items(int index) const {
    return static_cast<TdvBitmapStream *>(TCollection::Items(index));
  }
  TdvBitmapStream *Add() { return static_cast<TdvBitmapStream *>(TCollection::Add()); }
};

class TdvBitmapList : public TComponent {
  TAMSEL_CLASS(TdvBitmapList, TComponent)
public:
  explicit TdvBitmapList(TComponent *owner);
  TdvBitmapCollection *Bitmaps() const { return m_bitmaps.get(); }
  void SetBitmaps(const TdvBitmapCollection *value);

private:
  TOwned<TdvBitmapCollection> m_bitmaps;
};
