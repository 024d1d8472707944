/*
 * Looks up translations in an ini file that threads share through one pointer. A single mutex
 * guards the path, the display name and that pointer, and is not held while the file is read. A
 * lookup copies the shared pointer first, which keeps the old texts alive while another thread
 * swaps in a new file. When a lookup throws, the untranslated text is returned.
 */
#include "util/lang.h"

#include "rtl/failure.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "util/settings.h"
#include "util/wide_ini_file.h"

#include <memory>
#include <mutex>

namespace {

struct LangState {
  std::mutex mutex;
  WideString file;
  WideString display_name = u"LangName";
  std::shared_ptr<const TWideIniFile> ini; // replaced whole, never changed in place
};

LangState &State() {
  static LangState state;
  return state;
}

constexpr char16_t kChinese[] = u"\u7B80\u4F53\u4E2D\u6587"; // 简体中文

} // namespace

WideString LangFile() {
  LangState &s = State();
  std::lock_guard lock(s.mutex);
  return s.file;
}

void SetLangFile(WideStringView path) {
  LangState &s = State();
  std::lock_guard lock(s.mutex);
  // Naming the same path again keeps the loaded texts; rereading a changed file takes
  // LoadLangFile.
  if (s.file != path)
    s.ini.reset(); // the next lookup loads the new file
  s.file = WideString(path);
}

WideString LanguageDisplayName() {
  LangState &s = State();
  std::lock_guard lock(s.mutex);
  return s.display_name;
}

void SetLanguageDisplayName(WideStringView name) {
  LangState &s = State();
  std::lock_guard lock(s.mutex);
  s.display_name = WideString(name);
}

WideString GetLangText(WideStringView text, WideStringView section, WideStringView key) {
  try {
    LangState &s = State();
    WideString file;
    std::shared_ptr<const TWideIniFile> ini;
    {
      std::lock_guard lock(s.mutex);
      file = s.file;
      ini = s.ini;
    }
    if (file.empty() || TrimView(text).empty() || !FileExistsWide(file))
      return WideString(text);
    if (!ini) {
      // Called without the lock, since LoadLangFile takes the same non-recursive mutex. The
      // pointer fetched afterwards is still null if the load failed.
      LoadLangFile(u"");
      std::lock_guard lock(s.mutex);
      ini = s.ini;
    }
    if (!ini)
      return WideString(text);
    return ini->ReadString(section, key.empty() ? text : key, text);
  } catch (...) {
    return WideString(text);
  }
}

WideString GetLangText2(WideStringView text, WideStringView section, WideStringView key) {
  return GetLangText(text, section, key);
}

void LoadLangFile(WideStringView path) {
  try {
    LangState &s = State();
    WideString file;
    {
      std::lock_guard lock(s.mutex);
      if (!path.empty())
        s.file = WideString(path);
      file = s.file;
    }
    if (file.empty())
      return;
    auto ini = std::make_shared<const TWideIniFile>(file); // read outside the lock
    {
      std::lock_guard lock(s.mutex);
      // Another thread may have named a different file during the read; storing this one would
      // then pair the new path with the old file's texts.
      if (s.file == file)
        s.ini = std::move(ini);
    }
    // Comes after the new file is in place, so that the name is looked up in it. Both calls lock
    // for themselves, so no lock may be held here.
    SetLanguageDisplayName(GetLangText(u"LangName", u"Lang", u""));
  } catch (...) {
    ReportCurrentFailure();
  }
}

bool IsChineseUI() { return LanguageDisplayName() == kChinese; }

bool IsChineseLanguage() { return IsChineseUI() || WideLowerCase(LangNameSetting) == u"zh_cn"; }
