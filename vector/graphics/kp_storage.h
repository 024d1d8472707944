#pragma once
// TkpStorage: named, typed values for scripts, saved as a component stream whose root "Root"
// carries the items as its properties (and as that stream's text form in a file).

#include "rtl/persistent.h"
#include "rtl/stream_format.h"
#include "rtl/streams.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <memory>

class TkpStorageItem : public TPersistent {
  TAMSEL_CLASS(TkpStorageItem, TPersistent)
public:
  TkpStorageItem() = default;

  // The value-type code of the stream format the item holds; vaNull before any value was set.
  TValueType ValueKind() const { return m_kind; }

  // Reads return their own field as it is: AsString of an integer item is empty.
  const WideString &AsString() const { return m_text; }
  void SetAsString(const WideString &value);
  float AsFloat() const { return m_float; }
  void SetAsFloat(float value);
  int32_t AsInteger() const { return m_integer; }
  void SetAsInteger(int32_t value);
  bool AsBool() const { return m_kind == TValueType::vaTrue; }
  void SetAsBool(bool value);
  // Makes the item binary and returns its stream, created on first use.
  TMemoryStream *AsStream();

private:
  friend class TkpStorage;
  TValueType m_kind = TValueType::vaNull;
  WideString m_text;
  float m_float = 0;
  int32_t m_integer = 0;
  TOwned<TMemoryStream> m_binary;
};

class TkpStorage : public TPersistent {
  TAMSEL_CLASS(TkpStorage, TPersistent)
public:
  TkpStorage();
  ~TkpStorage() override;

  // The item of that name (ignoring case), made empty when there is none. Never null.
  TkpStorageItem *Values(const WideString &name);
  int Count() const { return m_items.Count(); }
  WideString Names(int index) const { return m_items.Get(index); }

  // Items without a value are left out: a name with nothing after it could not be read back.
  bool SaveToStream(TStream &stream) const;
  // Items the stream names are created or overwritten, the others stay; a failed load keeps
  // what was read up to the failure.
  bool LoadFromStream(TStream &stream);
  // The file holds the text form of the stream; it is replaced atomically.
  bool SaveToFile(const WideString &file_name) const;
  bool LoadFromFile(const WideString &file_name);

private:
  TLocal<TkpWideStringList> m_items; // strings: names; objects: the items, owned here
};
