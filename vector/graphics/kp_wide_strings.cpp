/*
 * Builds text, file, stream, comma-text and "name=value" handling on a few virtual methods,
 * chiefly Get, GetCount, Insert, Delete and Clear. Loading runs from LoadFromFile or
 * LoadFromStream through LoadFromBytes to SetTextStr, which clears the list and calls Add for each
 * line, so a list that overrides Add decides where a line goes. Compound edits open an update;
 * updates nest by a counter, and just the outermost pair calls SetUpdateState.
 */
#include "vector/graphics/kp_wide_strings.h"

#include "rtl/class_builder.h"

#include "rtl/file_stream.h"
#include "rtl/filer.h"
#include "util/text_file.h"

#include <algorithm>

namespace {

bool IsLineBreak(WideChar c) {
  return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

} // namespace

// With this version, IndexOf gives 0 for any text as soon as the list holds a string.
int TkpWideStrings::CompareStrings(WideStringView, WideStringView) const { return 0; }

TObject *TkpWideStrings::GetObject(int) const { return nullptr; }

// The closing line break lets SetTextStr rebuild the same count: a single empty string becomes one
// CR LF and is read back as one empty string.
WideString TkpWideStrings::GetTextStr() const {
  WideString text;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    text += Get(i);
    text += u"\r\n";
  }
  return text;
}

void TkpWideStrings::Put(int index, const WideString &s) {
  if (index < 0 || index >= GetCount())
    return;
  // Read before Delete, which drops the pair; the object is then stored again beside the new
  // string.
  TObject *object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

void TkpWideStrings::PutObject(int, TObject *) {}

void TkpWideStrings::SetCapacity(int) {}

// "a", CR LF, LF, "b" gives three strings: "a", an empty one and "b". Text must not point into
// this list's own storage, because Clear runs before it is read.
void TkpWideStrings::SetTextStr(WideStringView text) {
  BeginUpdate();
  Clear();
  size_t start = 0, i = 0;
  while (i < text.size()) {
    if (!IsLineBreak(text[i])) {
      ++i;
      continue;
    }
    Add(WideString(text.substr(start, i - start)));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty string.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    start = ++i;
  }
  if (start < text.size())
    Add(WideString(text.substr(start)));
  EndUpdate();
}

void TkpWideStrings::SetUpdateState(bool) {}

// Uses the index Add returns, since a sorted list may not append. If Add returns an equal string
// that was already there, that string's object is replaced.
int TkpWideStrings::AddObject(const WideString &s, TObject *object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TkpWideStrings::AddStrings(std::span<const std::string> strings) {
  BeginUpdate();
  for (const std::string &s : strings)
    AddObject(Utf8ToWide(s), nullptr);
  EndUpdate();
}

void TkpWideStrings::AddWideStrings(const TkpWideStrings &strings) {
  BeginUpdate();
  // Taken once, so that adding a list to itself ends instead of chasing its own growth.
  const int count = strings.GetCount();
  for (int i = 0; i < count; ++i)
    AddObject(strings.Get(i), strings.GetObject(i));
  EndUpdate();
}

void TkpWideStrings::Exchange(int index1, int index2) {
  const int count = GetCount();
  if (index1 < 0 || index1 >= count || index2 < 0 || index2 >= count)
    return;
  BeginUpdate();
  // The first pair is saved because the next Put and PutObject overwrite it.
  const WideString s1 = Get(index1);
  TObject *o1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s1);
  PutObject(index2, o1);
  EndUpdate();
}

int TkpWideStrings::IndexOf(WideStringView s) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (CompareStrings(Get(i), s) == 0)
      return i;
  return -1;
}

int TkpWideStrings::IndexOfName(WideStringView name) const {
  return IndexOfPart(name, NameValuePart::Name);
}

int TkpWideStrings::IndexOfValue(WideStringView value) const {
  return IndexOfPart(value, NameValuePart::Value);
}

// Splits at the first "=", so "a=b=c" has the name "a" and the value "b=c"; strings without "="
// never match. The scan is linear in a sorted list too, and the first match wins.
int TkpWideStrings::IndexOfPart(WideStringView wanted, NameValuePart part) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const WideString s = Get(i);
    const size_t at = s.find(u'=');
    if (at == WideString::npos)
      continue;
    const WideStringView view(s);
    if (CompareStrings(part == NameValuePart::Name ? view.substr(0, at) : view.substr(at + 1),
                       wanted) == 0)
      return i;
  }
  return -1;
}

bool TkpWideStrings::LoadFromFile(WideStringView file_name) {
  std::string bytes;
  // The whole file is read before the list is touched, which is what keeps the list unchanged on
  // failure.
  if (file_name.empty() || ReadWholeFile(WideToUtf8(file_name), bytes) != TFileReadStatus::Ok)
    return false;
  LoadFromBytes(bytes);
  return true;
}

void TkpWideStrings::LoadFromStream(TStream &stream) {
  const int64_t position = stream.Position(), size = stream.Size();
  // A position beyond the size counts as nothing left. After the read, the buffer is cut to the
  // bytes really delivered, so a short read adds no trailing NULs.
  std::string bytes(static_cast<size_t>(std::max<int64_t>(size - position, 0)), '\0');
  const int64_t read = stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<int64_t>(read, 0)));
  LoadFromBytes(bytes);
}

bool TkpWideStrings::SaveToStream(TStream &stream) const {
  const std::string bytes = SaveToBytes();
  return stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TkpWideStrings::LoadFromBytes(std::string_view bytes) {
  BeginUpdate();
  SetTextStr(DecodeTextFile(bytes));
  EndUpdate();
}

// Target is the index the string has afterwards, counted with the string already taken out: moving
// 0 to 2 in a, b, c, d gives b, c, a, d.
void TkpWideStrings::Move(int current, int target) {
  const int count = GetCount();
  if (current == target || current < 0 || current >= count || target < 0 || target >= count)
    return;
  BeginUpdate();
  const WideString s = Get(current);
  TObject *object = GetObject(current);
  Delete(current);
  InsertObject(target, s, object);
  EndUpdate();
}

bool TkpWideStrings::SaveToFile(WideStringView file_name) const {
  return !file_name.empty() && WriteFileAtomic(WideToUtf8(file_name), SaveToBytes());
}

// Despite the name, the text is written as UTF-8, whereas SaveToFile writes UTF-16.
bool TkpWideStrings::SaveToAnsiFile(WideStringView file_name) const {
  return !file_name.empty() && WriteFileAtomic(WideToUtf8(file_name), WideToUtf8(GetTextStr()));
}

std::string TkpWideStrings::SaveToBytes() const { return EncodeUtf16LeWithBom(GetTextStr()); }

// A null pointer empties the list; other text must end with a NUL.
void TkpWideStrings::SetText(const WideChar *text) {
  SetTextStr(text ? WideStringView(text) : WideStringView());
}

int TkpWideStrings::Add(const WideString &s) {
  const int index = GetCount();
  Insert(index, s);
  return index;
}

void TkpWideStrings::BeginUpdate() {
  if (m_update_count == 0)
    SetUpdateState(true); // still outside the update, so OnChanging fires
  ++m_update_count;
}

// An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below 0.
void TkpWideStrings::EndUpdate() {
  if (m_update_count == 0)
    return;
  // The count reaches 0 before the call, so a list that holds back events during an update lets
  // this one through.
  if (--m_update_count == 0)
    SetUpdateState(false);
}

void TkpWideStrings::InsertObject(int index, const WideString &s, TObject *object) {
  if (index < 0 || index > GetCount())
    return;
  Insert(index, s);
  PutObject(index, object);
}

// Searching for nullptr finds the first string that has no object.
int TkpWideStrings::IndexOfObject(const TObject *object) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (GetObject(i) == object)
      return i;
  return -1;
}

// Objects and the sorting flags are not compared.
bool TkpWideStrings::Equals(const TkpWideStrings &other) const {
  const int count = GetCount();
  if (count != other.GetCount())
    return false;
  for (int i = 0; i < count; ++i)
    if (Get(i) != other.Get(i))
      return false;
  return true;
}

WideString TkpWideStrings::Names(int index) const {
  const WideString s = Get(index);
  const size_t at = s.find(u'=');
  return at == WideString::npos ? WideString() : s.substr(0, at);
}

// Gives an empty string both for a missing name and for "name=", so the caller cannot tell them
// apart.
WideString TkpWideStrings::Values(WideStringView name) const {
  const int index = IndexOfName(name);
  return index < 0 ? WideString() : ValueFromIndex(index);
}

void TkpWideStrings::SetValues(WideStringView name, WideStringView value) {
  int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0)
      Delete(index);
    return;
  }
  // An empty string is added first just to get an index, which Put then fills with "name=value".
  if (index < 0)
    index = Add(WideString());
  Put(index, WideString(name) + u"=" + WideString(value));
}

WideString TkpWideStrings::ValueFromIndex(int index) const {
  if (index < 0)
    return {};
  const WideString s = Get(index);
  const size_t at = s.find(u'=');
  return at == WideString::npos ? WideString() : s.substr(at + 1);
}

// A negative index with a non-empty value adds a string with an empty name: -1 and "x" give "=x".
void TkpWideStrings::SetValueFromIndex(int index, WideStringView value) {
  if (value.empty()) {
    if (index >= 0)
      Delete(index);
    return;
  }
  if (index < 0)
    index = Add(WideString());
  Put(index, Names(index) + u"=" + WideString(value));
}

// A string that itself holds a comma or a blank comes back from SetCommaText as several items.
WideString TkpWideStrings::CommaText() const {
  WideString text;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      text += u',';
    text += Get(i);
  }
  return text;
}

void TkpWideStrings::SetCommaText(WideStringView text) {
  // A NUL ends the text, as it ends a zero-terminated one.
  text = text.substr(0, text.find(u'\0'));
  // " a b,,c" gives "a", "b", an empty string and "c". Skipping blanks before each item also
  // guarantees progress: an item can be empty only in front of a comma, which is then consumed.
  auto skip_blanks = [&](size_t &i) {
    while (i < text.size() && text[i] <= u' ')
      ++i;
  };
  BeginUpdate();
  Clear();
  size_t i = 0;
  skip_blanks(i);
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size() && text[i] > u' ' && text[i] != u',')
      ++i;
    Add(WideString(text.substr(start, i - start)));
    skip_blanks(i);
    if (i < text.size() && text[i] == u',') {
      ++i;
      skip_blanks(i);
    }
  }
  EndUpdate();
}

void TkpWideStrings::SetCaseSensitive(bool value) {
  if (value == m_case_sensitive)
    return;
  // Set before sorting, since the new order depends on it; a sorted list left in the old order
  // could miss strings in a binary search.
  m_case_sensitive = value;
  if (m_sorted)
    SortWithFlagOff();
}

void TkpWideStrings::SetSorted(bool value) {
  if (value == m_sorted)
    return;
  if (value)
    Sort(); // the flag is still off, so the list really sorts
  // Turning the flag off leaves the strings in their present order.
  m_sorted = value;
}

// Sort may return at once on a list flagged Sorted, as TkpWideStringList does, so the flag is
// lowered around the call.
void TkpWideStrings::SortWithFlagOff() {
  m_sorted = false;
  Sort();
  m_sorted = true;
}

bool TkpWideStrings::Assign(const TPersistent *source) {
  const auto *strings = dynamic_cast<const TkpWideStrings *>(source);
  if (!strings)
    return TPersistent::Assign(source);
  // Assigning a list to itself must skip this, as Clear would empty the source. The sorting flags
  // are not copied; the strings enter in this list's own order.
  if (strings != this) {
    BeginUpdate();
    Clear();
    AddWideStrings(*strings);
    EndUpdate();
  }
  return true;
}

// Adds to what the destination already holds, while Assign clears first.
bool TkpWideStrings::AssignTo(TPersistent *dest) const {
  auto *strings = dynamic_cast<TkpWideStrings *>(dest);
  if (!strings)
    return false;
  if (strings != this)
    strings->AddWideStrings(*this);
  return true;
}

void TkpWideStrings::DefineProperties(TFiler &filer) {
  auto read = [this](TReader &reader) {
    TStreamFormatReader &format = reader.Format();
    // When no list begins here, the present strings stay.
    if (!format.ReadListBegin())
      return;
    BeginUpdate();
    Clear();
    while (!format.EndOfList()) {
      WideString s;
      // A value that is not a string is skipped; if even that fails the loop stops, as it could
      // not advance any more. Objects are not streamed.
      if (format.ReadWideString(s))
        Add(s);
      else if (!format.SkipValue())
        break;
    }
    format.ReadListEnd();
    EndUpdate();
  };
  auto write = [this](TWriter &writer) {
    TStreamFormatWriter &format = writer.Format();
    format.WriteListBegin();
    for (int i = 0; i < GetCount(); ++i)
      format.WriteWideString(Get(i));
    format.WriteListEnd();
  };
  filer.DefineProperty("strings", read, write, GetCount() > 0);
}

TAMSEL_PUBLISH(TkpWideStrings, b) {}

// The outer update joins Clear and the nested update of AddStrings into one change.
void TkpWideStrings::Assign(std::span<const std::string> source) {
  BeginUpdate();
  Clear();
  AddStrings(source);
  EndUpdate();
}
