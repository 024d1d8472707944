#pragma once
// TkpWideStrings: the toolkit's abstract list of UTF-16 strings, each paired with an object
// pointer that the list does not own. Indexes are 0-based; a bad index never raises: reads give
// an empty string or nil, writes change nothing.

#include "rtl/streams.h"
#include "rtl/value_object.h"
#include "rtl/wide_string.h"

#include <span>
#include <string>
#include <string_view>

// Lists report changes through OnChange (this base never fires it) and, before a change,
// OnChanging.
class TkpWideStrings : public TValueObject {
  TAMSEL_CLASS(TkpWideStrings, TValueObject)
public:
  // Every pair compares equal here; lists override it.
  virtual int CompareStrings(WideStringView s1, WideStringView s2) const;
  virtual WideString Get(int index) const = 0;
  virtual int GetCapacity() const { return GetCount(); }
  virtual int GetCount() const = 0;
  virtual TObject *GetObject(int index) const;
  // Every string followed by CR LF, the last one too.
  virtual WideString GetTextStr() const;
  virtual void Put(int index, const WideString &s);
  virtual void PutObject(int index, TObject *object);
  virtual void SetCapacity(int capacity);
  // One string per line; breaks are LF, VT, FF, CR, CR LF, U+2028 and U+2029. A break at the
  // very end adds no empty line.
  virtual void SetTextStr(WideStringView text);
  virtual void SetUpdateState(bool updating);
  virtual int AddObject(const WideString &s, TObject *object);
  // 8-bit (UTF-8) strings.
  virtual void AddStrings(std::span<const std::string> strings);
  virtual void AddWideStrings(const TkpWideStrings &strings);
  virtual void Exchange(int index1, int index2);
  virtual int IndexOf(WideStringView s) const;
  // The first "name=value" string whose name (before the first "=") compares equal to Name.
  virtual int IndexOfName(WideStringView name) const;
  virtual int IndexOfValue(WideStringView value) const;
  virtual void Insert(int index, const WideString &s) = 0;
  // False, with the list unchanged, when the file cannot be read.
  virtual bool LoadFromFile(WideStringView file_name);
  // From the stream's position to its end, as LoadFromBytes reads them.
  virtual void LoadFromStream(TStream &stream);
  virtual void Move(int current, int target);
  // Replaces the file atomically; false when it cannot be written.
  virtual bool SaveToFile(WideStringView file_name) const;
  virtual bool SaveToAnsiFile(WideStringView file_name) const;
  // SaveToBytes at the stream's position; false when the stream takes fewer bytes.
  virtual bool SaveToStream(TStream &stream) const;
  virtual void SetText(const WideChar *text);
  virtual void Sort() {}
  virtual int Add(const WideString &s);
  virtual void Delete(int) {}
  virtual void Clear() {}

  // UTF-16 after FF FE (little-endian) or FE FF (big-endian), else 8-bit text (UTF-8, a UTF-8
  // byte-order mark skipped). A final odd byte of UTF-16 is ignored.
  void LoadFromBytes(std::string_view bytes);
  // FF FE and the text as UTF-16 little-endian.
  std::string SaveToBytes() const;

  // OnChanging fires once when the first update starts, OnChange once when the last one ends.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return m_update_count; }

  void Append(const WideString &s) { Add(s); }
  WideString Items(int index) const { return Get(index); }
  WideString Strings(int index) const { return Get(index); }
  void SetItem(int index, const WideString &s) { Put(index, s); }
  TObject *Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject *object) { PutObject(index, object); }
  int Count() const { return GetCount(); }
  int Capacity() const { return GetCapacity(); }
  WideString Text() const { return GetTextStr(); }
  void InsertObject(int index, const WideString &s, TObject *object);
  int IndexOfObject(const TObject *object) const;
  // Same count and identical strings (case-sensitive whatever CompareStrings says).
  bool Equals(const TkpWideStrings &other) const;

  WideString Names(int index) const;
  WideString Values(WideStringView name) const;
  // A non-empty value stores "name=value" (adding the name when missing); an empty value
  // deletes the name's string.
  void SetValues(WideStringView name, WideStringView value);
  WideString ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, WideStringView value);
  // The strings joined by "," without quoting.
  WideString CommaText() const;
  // Items end at "," or at a character up to U+0020; blanks around them are skipped.
  void SetCommaText(WideStringView text);

  bool CaseSensitive() const { return m_case_sensitive; }
  void SetCaseSensitive(bool value);
  bool Sorted() const { return m_sorted; }
  void SetSorted(bool value);

  // From another wide list: Clear, then its strings and objects, inside one update.
  bool Assign(const TPersistent *source) override;
  // The same from 8-bit (UTF-8) strings.
  void Assign(std::span<const std::string> source);
  // "strings": a list of wide strings, written when the list is not empty.
  void DefineProperties(TFiler &filer) override;

protected:
  enum class NameValuePart { Name, Value };
  // The first "name=value" string whose part compares equal to Wanted.
  int IndexOfPart(WideStringView wanted, NameValuePart part) const;
  // Into another wide list: adds this list's strings and objects to it.
  bool AssignTo(TPersistent *dest) const override;
  void SortWithFlagOff();

private:
  int m_update_count = 0;
  bool m_case_sensitive = false;
  bool m_sorted = false;
};
