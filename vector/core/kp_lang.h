#pragma once
// TkpLang: a translation component. It keeps the original texts and, per language, a list of
// translation lines ("original=translation"), stored in the form as its binary property
// "ResourcesBin" or in a language file; selecting a language loads that language's lines into
// the toolkit's translation table.
//
// Language stream (the property's bytes, and the whole of a language file), little-endian:
//   Originals: WideText; L: signed 32-bit count; L times: name WideText, translations WideText.
// WideText: a signed 32-bit count N of UTF-16 units, then N units. Every length is checked
// against the bytes that are left: a stream that ends early (or claims more than it holds)
// keeps what was read before that point.

#include "rtl/component.h"
#include "rtl/wide_string.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class TkpWideStringList;

// The system's three-letter abbreviation of a POSIX locale's language ("de_DE.UTF-8" gives
// "DEU", "zh_CN" "CHS", "ja_JP" "JPN"); "ENU" for "C", "POSIX" and an empty locale.
std::string LangAbbreviation(std::string_view locale);
// The user's locale for messages: LC_ALL, then LC_MESSAGES, then LANG.
std::string UserLocaleName();

class TkpLang : public TComponent {
  TAMSEL_CLASS(TkpLang, TComponent)
public:
  explicit TkpLang(TComponent *owner);
  ~TkpLang() override;
  // Loads FileName (inside the program's folder), chooses the language from the user's locale
  // when AutoSelect is on, and loads the selected language's lines into the translation table.
  void Loaded() override;
  void DefineProperties(TFiler &filer) override;

  const std::string &Lang() const { return m_lang; }
  // Outside loading: "en" gives every scene its original texts back; any other language loads
  // its lines (a language without a list changes nothing).
  void SetLang(const std::string &value);
  bool AutoSelect() const { return m_auto_select; }
  void SetAutoSelect(bool value) { m_auto_select = value; }
  const std::string &FileName() const { return m_file_name; }
  void SetFileName(const std::string &value) { m_file_name = value; }
  bool StoreInForm() const { return m_store_in_form; }
  void SetStoreInForm(bool value) { m_store_in_form = value; }

  TkpWideStringList *Originals() const { return m_originals.get(); }
  // The language names; each entry's object is that language's translation list.
  TkpWideStringList *Languages() const { return m_languages.get(); }
  // The translation list of a language; null when there is none.
  TkpWideStringList *LangStr(const WideString &name) const;
  // Adds an empty (sorted, case-sensitive) list for Name unless it has one.
  void AddLang(const WideString &name);
  // False when the file does not exist or cannot be read.
  bool LoadFromFile(const std::string &file_name);
  bool SaveToFile(const std::string &file_name) const;

  // The language stream.
  std::string SaveToBytes() const;
  // Adds the languages of a stream; returns false when the stream ended early (what was read
  // before stays).
  bool LoadFromBytes(std::span<const uint8_t> bytes);

private:
  TkpWideStringList *NewTranslationList();

  TOwned<TkpWideStringList> m_originals;
  TOwned<TkpWideStringList> m_languages;
  std::vector<TOwned<TkpWideStringList>> m_lists; // the languages' lists, owned here
  std::string m_lang;
  std::string m_file_name;
  bool m_auto_select = true;
  bool m_store_in_form = true;
};
