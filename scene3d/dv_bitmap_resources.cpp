/*
 * Ties the life and names of picture holders to the named-bitmap registry. The constructors add an
 * entry, the name setters rename it once the new name is stored, and BeforeDestruction removes it
 * before the inherited teardown starts. The collection and the list register nothing themselves;
 * their items do.
 */
#include "scene3d/dv_bitmap_resources.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_bitmap.h"

// --- TdvBitmapObject ---------------------------------------------------------------------------

TdvBitmapObject::TdvBitmapObject(TComponent *owner)
    : TdvObject(owner), m_bitmap(MakeOwned<TdvBitmap>()) {
  // m_bitmap is already made at this point, so NamedBitmap can answer from the moment of entry.
  dvAddNamedBitmap(this, {});
}

void TdvBitmapObject::BeforeDestruction() {
  dvRemoveNamedBitmap(this);
  Super::BeforeDestruction();
}

bool TdvBitmapObject::SetName(const std::string &name) {
  const std::string old = Name();
  if (!Super::SetName(name))
    return false;
  // Compares the stored names, so accepting an unchanged name does not take the entry back from a
  // ResourceName.
  if (Name() != old)
    dvRenameNamedBitmap(this, Name());
  return true;
}

void TdvBitmapObject::SetResourceName(const std::string &value) {
  Super::SetResourceName(value);
  // Name "Wood" and then ResourceName "Oak" leaves the entry as "Oak". Emptying ResourceName keeps
  // "Oak"; renaming the component to "Pine" makes it "Pine".
  if (!value.empty())
    dvRenameNamedBitmap(this, value);
}

void TdvBitmapObject::SetBitmap(const TdvBitmap *value) { m_bitmap->Assign(value); }

TAMSEL_PUBLISH(TdvBitmapObject, b) { b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap); }

// --- TdvBitmapStream ---------------------------------------------------------------------------

TdvBitmapStream::TdvBitmapStream(TCollection *collection)
    : TCollectionItem(collection), m_bitmap(MakeOwned<TdvBitmap>()) {
  dvAddNamedBitmap(this, {});
}

void TdvBitmapStream::BeforeDestruction() {
  dvRemoveNamedBitmap(this);
  Super::BeforeDestruction();
}

void TdvBitmapStream::SetBitmap(const TdvBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void TdvBitmapStream::SetName(const std::string &value) {
  if (StoreChanged(m_name, value))
    dvRenameNamedBitmap(this, m_name);
}

bool TdvBitmapStream::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TdvBitmapStream *>(source);
  if (!other)
    return Super::Assign(source);
  // Goes through the setter so that the registry entry follows the copied name.
  SetName(other->m_name);
  SetBitmap(other->m_bitmap.get());
  return true;
}

TAMSEL_PUBLISH(TdvBitmapStream, b) {
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.String("Name", &Self::Name, &Self::SetName);
}

// --- TdvBitmapCollection, TdvBitmapList ----------------------------------------------------------

namespace {
// The collection creates its items through this function, which is what makes the casts in Items
// and Add valid.
TCollectionItem *MakeBitmapStream(TCollection *collection) {
  return new TdvBitmapStream(collection);
}
} // namespace

TdvBitmapCollection::TdvBitmapCollection()
    : TCollection(TdvBitmapStream::StaticClassInfo(), &MakeBitmapStream) {}

TAMSEL_PUBLISH(TdvBitmapCollection, b) {}

TdvBitmapList::TdvBitmapList(TComponent *owner)
    : TComponent(owner), m_bitmaps(MakeOwned<TdvBitmapCollection>()) {
  m_bitmaps->SetOwner(this);
}

void TdvBitmapList::SetBitmaps(const TdvBitmapCollection *value) { m_bitmaps->Assign(value); }

TAMSEL_PUBLISH(TdvBitmapList, b) { b.Object("Bitmaps", &Self::Bitmaps, &Self::SetBitmaps); }
