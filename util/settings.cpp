/*
 * Funnels the typed readers and writers through WithSettings, which opens the ini file when needed
 * and turns a failure into a report. Changes stay in SettingsIni until FlushSettings writes them,
 * and a flag set at opening makes that flush move a damaged original aside first. InitSettings
 * must run before the first access, because opening uses the path it puts in SettingsFile.
 */
#include "util/settings.h"

#include "util/data_folders.h"
#include "util/file_utils.h"
#include "util/lang.h"

#include "rtl/failure.h"

#include <cstdio>
#include <filesystem>

std::unique_ptr<TWideIniFile> SettingsIni;
WideString SettingsFile;
WideString AppTitleSetting;
WideString LangNameSetting;
bool ClosingFlag = false;

namespace {

// Set when the file on disk must be kept aside before the first flush replaces it.
bool g_keep_original = false;

// A null result means that opening failed; SettingsIni stays null then, so the next access tries
// again.
TWideIniFile *Settings() {
  if (!SettingsIni)
    OpenSettings();
  return SettingsIni.get();
}

// Runs Fn on the settings file; a failure is reported and the caller keeps its default.
template <typename Fn> void WithSettings(Fn &&fn) {
  Guarded([&] {
    if (TWideIniFile *ini = Settings())
      fn(*ini);
  });
}

// A name the file cannot hold is refused at the call, so nothing is kept in memory that the next
// start would not find (a key "[x" would read back as a section and take the keys below it).
void Stored(bool stored, WideStringView section, WideStringView key) {
  if (!stored)
    ReportFailure("Settings: the key \"" + WideToUtf8(key) + "\" in section \"" +
                  WideToUtf8(section) +
                  "\" cannot be stored (a key may not begin with \"[\" or \";\" nor hold "
                  "\"=\", a section may not hold \"]\")");
}

} // namespace

void OpenSettings() {
  try {
    SettingsIni.reset();
    SettingsIni = std::make_unique<TWideIniFile>(SettingsFile);
    g_keep_original = SettingsIni->loadResult() == TWideIniFile::LoadResult::Unreadable ||
                      SettingsIni->lossyLoad();
  } catch (...) {
    ReportCurrentFailure();
  }
}

WideString ReadSettingStr(WideStringView section, WideStringView key, WideStringView def) {
  // Starts as the default so that it still holds a usable value when WithSettings catches a
  // failure or has no file to offer.
  WideString result(def);
  WithSettings([&](TWideIniFile &ini) {
    result = ini.ReadString(section, key, def);
    // Covers both a missing key and a stored value equal to the default. With the key gone, a
    // later read with another default returns that one.
    if (result == def)
      ini.DeleteKey(section, key);
  });
  return result;
}

int32_t ReadSettingInt(WideStringView section, WideStringView key, int32_t def) {
  int32_t result = def;
  WithSettings([&](TWideIniFile &ini) {
    result = ini.ReadInteger(section, key, def);
    if (result == def)
      ini.DeleteKey(section, key);
  });
  return result;
}

float ReadSettingFloat(WideStringView section, WideStringView key, float def) {
  float result = def;
  WithSettings([&](TWideIniFile &ini) {
    // Narrowing comes before the comparison: a stored 0.600000023841858 becomes the float 0.6
    // again and equals a default of 0.6f, which it would not as a double.
    result = static_cast<float>(ini.ReadFloat(section, key, def));
    if (result == def)
      ini.DeleteKey(section, key);
  });
  return result;
}

bool ReadSettingBool(WideStringView section, WideStringView key, bool def) {
  bool result = def;
  WithSettings([&](TWideIniFile &ini) {
    result = ini.ReadBool(section, key, def);
    if (result == def)
      ini.DeleteKey(section, key);
  });
  return result;
}

void WriteSettingStr(WideStringView section, WideStringView key, WideStringView value,
                     WideStringView def) {
  WithSettings([&](TWideIniFile &ini) {
    if (value != def)
      Stored(ini.WriteString(section, key, value), section, key);
    else
      ini.DeleteKey(section, key);
  });
}

void WriteSettingInt(WideStringView section, WideStringView key, int32_t value, int32_t def) {
  WithSettings([&](TWideIniFile &ini) {
    if (value == def)
      ini.DeleteKey(section, key);
    else
      Stored(ini.WriteInteger(section, key, value), section, key);
  });
}

void WriteSettingFloat(WideStringView section, WideStringView key, float value, float def) {
  WithSettings([&](TWideIniFile &ini) {
    if (value == def)
      ini.DeleteKey(section, key);
    else
      Stored(ini.WriteFloat(section, key, static_cast<double>(value)), section, key);
  });
}

void WriteSettingBool(WideStringView section, WideStringView key, bool value, bool) {
  // The default is ignored, so both values are stored; ReadSettingBool drops the key again when it
  // reads a value equal to its default.
  WithSettings(
      [&](TWideIniFile &ini) { Stored(ini.WriteBool(section, key, value), section, key); });
}

void FlushSettings() {
  if (!SettingsIni)
    return;
  try {
    // The original must be moved before UpdateFile writes to the same path. With no file there,
    // nothing needs keeping.
    if (g_keep_original && FileExistsWide(SettingsFile)) {
      const WideString aside = GetUniqueFileName(SettingsFile + u".unreadable");
      if (std::rename(WideToUtf8(SettingsFile).c_str(), WideToUtf8(aside).c_str()) != 0)
        return; // keep the file rather than replace it
    }
    // Cleared only after a successful write; after a failed one the next flush still checks for a
    // file to set aside.
    if (SettingsIni->UpdateFile())
      g_keep_original = false;
  } catch (...) {
    ReportCurrentFailure();
  }
}

void InitSettings(WideStringView program_folder) {
  try {
    if (program_folder.empty())
      InitDataFolders();
    else
      InitDataFolders(program_folder);
    // The data folders must be resolved before this. No separator is added here, so DataRoot has
    // to end in one.
    SettingsFile = DataRoot.empty() ? WideString() : DataRoot + u"Settings.ini";
    ClosingFlag = false;
    AppTitleSetting = ReadSettingStr(u"Root", u"AppTitle", u"Tamsel");
    LangNameSetting = ReadSettingStr(u"Root", u"LangName", u"Default");
    SetLangFile(LangFolder + LangNameSetting + u".txt");
    // This lookup loads the language file as a side effect; when that file does not exist it
    // returns "LangName" itself, which becomes the display name.
    SetLanguageDisplayName(GetLangText(u"LangName", u"Lang", u""));
  } catch (...) {
    ReportCurrentFailure();
  }
}
