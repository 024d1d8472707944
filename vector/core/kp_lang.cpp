/*
 * Turns a byte stream from a form or a file into translation lists and passes the selected one to
 * the translation table. LangReader and the two Write functions mirror each other, so SaveToBytes
 * and LoadFromBytes have to change together. The lists are owned by m_lists, while m_languages
 * finds them by name through plain pointers. Loaded reads the file, settles the language and
 * applies it, which is why SetLang merely stores its value while csLoading is set.
 */
#include "vector/core/kp_lang.h"

#include "rtl/class_builder.h"

#include "rtl/file_stream.h"
#include "rtl/filer.h"
#include "rtl/streams.h"
#include "rtl/text.h"
#include "vector/core/kp_resources.h"
#include "vector/graphics/kp_translation.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <cstdlib>
#include <cstring>

namespace {

// LangAbbreviation takes the first row that matches, so rows with a country must stand before the
// language's row with an empty one; a row placed after it would not be reached.
struct LocaleAbbreviation {
  const char *language; // ISO 639 code
  const char *country;  // ISO 3166 code; empty: any other country
  const char *abbreviation;
};

// The system's abbreviated language names of the common locales; a language's first row with
// an empty country is its default.
constexpr LocaleAbbreviation kAbbreviations[] = {
    {"ar", "", "ARA"},   {"bg", "", "BGR"},   {"ca", "", "CAT"},   {"cs", "", "CSY"},
    {"da", "", "DAN"},   {"de", "AT", "DEA"}, {"de", "CH", "DES"}, {"de", "LU", "DEL"},
    {"de", "", "DEU"},   {"el", "", "ELL"},   {"en", "GB", "ENG"}, {"en", "AU", "ENA"},
    {"en", "CA", "ENC"}, {"en", "NZ", "ENZ"}, {"en", "IE", "ENI"}, {"en", "", "ENU"},
    {"es", "MX", "ESM"}, {"es", "", "ESN"},   {"et", "", "ETI"},   {"eu", "", "EUQ"},
    {"fa", "", "FAR"},   {"fi", "", "FIN"},   {"fr", "BE", "FRB"}, {"fr", "CA", "FRC"},
    {"fr", "CH", "FRS"}, {"fr", "", "FRA"},   {"he", "", "HEB"},   {"hi", "", "HIN"},
    {"hr", "", "HRV"},   {"hu", "", "HUN"},   {"id", "", "IND"},   {"is", "", "ISL"},
    {"it", "CH", "ITS"}, {"it", "", "ITA"},   {"ja", "", "JPN"},   {"ko", "", "KOR"},
    {"lt", "", "LTH"},   {"lv", "", "LVI"},   {"ms", "", "MSL"},   {"nb", "", "NOR"},
    {"nl", "BE", "NLB"}, {"nl", "", "NLD"},   {"nn", "", "NON"},   {"no", "", "NOR"},
    {"pl", "", "PLK"},   {"pt", "BR", "PTB"}, {"pt", "", "PTG"},   {"ro", "", "ROM"},
    {"ru", "", "RUS"},   {"sk", "", "SKY"},   {"sl", "", "SLV"},   {"sr", "", "SRL"},
    {"sv", "", "SVE"},   {"th", "", "THA"},   {"tr", "", "TRK"},   {"uk", "", "UKR"},
    {"vi", "", "VIT"},   {"zh", "TW", "CHT"}, {"zh", "HK", "ZHH"}, {"zh", "MO", "ZHM"},
    {"zh", "SG", "ZHI"}, {"zh", "", "CHS"},
};

// --- the language stream -------------------------------------------------------------------

class LangReader {
public:
  explicit LangReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  // m_at moves only past bytes already checked, so it never exceeds the size and the subtraction
  // cannot wrap. The bytes 2C 01 00 00 are gathered from the last to the first and give 300.
  bool ReadInt(int32_t &value) {
    if (m_bytes.size() - m_at < 4)
      return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | m_bytes[m_at + static_cast<size_t>(i)];
    m_at += 4;
    value = static_cast<int32_t>(v);
    return true;
  }
  // A length below 0, or more units than bytes are left, ends the stream.
  bool ReadText(WideString &text) {
    int32_t count = 0;
    // Halving the bytes left avoids doubling an untested count: with 9 bytes left, 9 / 2 = 4, so a
    // count of 5 is refused. The test also comes before resize, so a huge count allocates nothing.
    if (!ReadInt(count) || count < 0 || static_cast<size_t>(count) > (m_bytes.size() - m_at) / 2)
      return false;
    text.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < text.size(); ++i, m_at += 2)
      text[i] = static_cast<char16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
    return true;
  }

private:
  std::span<const uint8_t> m_bytes;
  size_t m_at = 0;
};

void WriteInt(std::string &out, int32_t value) {
  // Shifting the unsigned form also handles negative values; 300 is written as 2C 01 00 00.
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void WriteText(std::string &out, const WideString &text) {
  // The length counts UTF-16 units, not bytes: "de" becomes 02 00 00 00 64 00 65 00, and a
  // character outside the basic plane counts as two.
  WriteInt(out, static_cast<int32_t>(text.size()));
  for (char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
}

} // namespace

std::string LangAbbreviation(std::string_view locale) {
  // "ll_CC.codeset@modifier"
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  // "de_AT.UTF-8" is cut to "de_AT" and split into "de" and "AT", which gives "DEA". "de_BE"
  // matches none of the German country rows and falls to the empty one, "DEU". "ga_IE" is not in
  // the table and ends below as "GA" + "I" = "GAI".
  const size_t underscore = name.find('_');
  const std::string language = LowerCase(name.substr(0, underscore));
  const std::string country =
      underscore == std::string_view::npos ? std::string() : UpperCase(name.substr(underscore + 1));
  if (language.empty() || language == "c" || language == "posix")
    return "ENU";
  for (const LocaleAbbreviation &row : kAbbreviations)
    if (language == row.language && (!*row.country || country == row.country))
      return row.abbreviation;
  // A language the table does not know: its own code, which gives the same two letters.
  return UpperCase(language.substr(0, 2)) + (country.empty() ? "" : country.substr(0, 1));
}

std::string UserLocaleName() {
  // A variable that is set but empty counts as not set, and the next one is tried.
  for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char *value = std::getenv(variable); value && *value)
      return value;
  return {};
}

TkpLang::TkpLang(TComponent *owner)
    : TComponent(owner), m_originals(MakeOwned<TkpWideStringList>()),
      m_languages(MakeOwned<TkpWideStringList>()) {}

TkpLang::~TkpLang() = default;

TkpWideStringList *TkpLang::NewTranslationList() {
  // The caller gets a plain pointer; the list lives as long as its entry in m_lists.
  auto &list = m_lists.emplace_back(MakeOwned<TkpWideStringList>());
  list->SetSorted(true);
  list->SetCaseSensitive(true);
  return list.get();
}

void TkpLang::Loaded() {
  Super::Loaded();
  // The file comes first, because the language chosen below is looked up among the lists it adds.
  if (!m_file_name.empty())
    LoadFromFile(ProgramRelativePath(m_file_name));
  // This replaces a Lang value read from the form. The key is the first two letters of the
  // abbreviation, not the locale's own code: "de_DE" gives "de", but "ja_JP" gives "JPN" and so
  // "jp". A list is chosen automatically only under that name.
  if (m_auto_select)
    m_lang = LowerCase(LangAbbreviation(UserLocaleName()).substr(0, 2));
  if (!m_lang.empty())
    LoadLangFromStrings(LangStr(Utf8ToWide(m_lang)));
}

void TkpLang::SetLang(const std::string &value) {
  m_lang = value;
  // While the form is being read the lists may not be there yet; Loaded applies the stored name.
  if (HasState(csLoading))
    return;
  if (value == "en")
    ResetLang();
  else
    LoadLangFromStrings(LangStr(Utf8ToWide(value)));
}

TkpWideStringList *TkpLang::LangStr(const WideString &name) const {
  const int index = m_languages->IndexOf(name);
  return index < 0 ? nullptr : dynamic_cast<TkpWideStringList *>(m_languages->GetObject(index));
}

void TkpLang::AddLang(const WideString &name) {
  if (m_languages->IndexOf(name) < 0)
    m_languages->AddObject(name, NewTranslationList());
}

// Replaces the originals as soon as they are read, but adds the languages to those already
// present. A count of zero or less adds none and still returns true.
bool TkpLang::LoadFromBytes(std::span<const uint8_t> bytes) {
  LangReader reader(bytes);
  WideString text;
  if (!reader.ReadText(text))
    return false;
  m_originals->SetTextStr(text);
  int32_t count = 0;
  if (!reader.ReadInt(count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    WideString name, lines;
    if (!reader.ReadText(name) || !reader.ReadText(lines))
      return false;
    // The list is made only after both texts were read, so a language cut off in the middle leaves
    // no entry behind.
    TkpWideStringList *list = NewTranslationList();
    list->SetTextStr(lines);
    m_languages->AddObject(name, list);
  }
  return true;
}

std::string TkpLang::SaveToBytes() const {
  std::string out;
  WriteText(out, m_originals->GetTextStr());
  WriteInt(out, m_languages->Count());
  for (int i = 0; i < m_languages->Count(); ++i) {
    WriteText(out, m_languages->Get(i));
    const auto *list = dynamic_cast<const TkpWideStringList *>(m_languages->GetObject(i));
    // An entry without a list still writes an empty text, since the reader expects two texts for
    // each language counted.
    WriteText(out, list ? list->GetTextStr() : WideString());
  }
  return out;
}

bool TkpLang::LoadFromFile(const std::string &file_name) {
  TBytes bytes;
  if (file_name.empty() || ReadWholeFile(file_name, bytes) != TFileReadStatus::Ok)
    return false;
  // The result is not passed on: true means that the file was read, even when its stream ended
  // early.
  LoadFromBytes(bytes);
  return true;
}

bool TkpLang::SaveToFile(const std::string &file_name) const {
  return !file_name.empty() && WriteFileAtomic(file_name, SaveToBytes());
}

void TkpLang::DefineProperties(TFiler &filer) {
  Super::DefineProperties(filer);
  // The last argument decides whether the property is written: StoreInForm must be on and at least
  // one language present, so originals alone are not stored.
  filer.DefineBinaryProperty(
      "ResourcesBin",
      [this](TStream &stream) {
        TBytes bytes(static_cast<size_t>(std::max<int64_t>(stream.Size(), 0)));
        stream.SetPosition(0);
        if (stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size())))
          LoadFromBytes(bytes);
      },
      [this](TStream &stream) {
        const std::string bytes = SaveToBytes();
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      },
      m_store_in_form && m_languages->Count() > 0);
}

TAMSEL_PUBLISH(TkpLang, b) {
  // The defaults repeat the initial values of m_auto_select and m_store_in_form; change them
  // together.
  b.Bool("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true);
  b.String("FileName", &Self::FileName, &Self::SetFileName);
  b.Bool("StoreInForm", &Self::StoreInForm, &Self::SetStoreInForm).Default(true);
  b.String("Lang", &Self::Lang, &Self::SetLang);
}
