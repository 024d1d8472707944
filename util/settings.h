#pragma once
// The settings store: Settings.ini in the data root, held in memory for the whole run and
// written to disk only by FlushSettings. A key exists only while its value differs from its
// default: a reader that finds the default removes the key, and a writer asked to store the
// default removes it instead. Booleans are always written; the integer default 1234568 never
// matches, so such a value is always kept.
//
// UI thread only. No routine throws; failures leave the defaults in force.

#include "rtl/wide_string.h"
#include "util/wide_ini_file.h"

#include <cstdint>
#include <memory>

// An integer default that stands for "no default": the value is always stored.
inline constexpr int32_t kAlwaysStore = 1234568;

extern std::unique_ptr<TWideIniFile> SettingsIni; // created by the first read or write
extern WideString SettingsFile;                   // DataRoot + "Settings.ini"
extern WideString AppTitleSetting;                // [Root] AppTitle, default "Tamsel"
extern WideString LangNameSetting;                // [Root] LangName, default "Default"
extern bool ClosingFlag;                          // set by the launcher when it ends

// Replaces SettingsIni with a fresh one read from SettingsFile.
void OpenSettings();

WideString ReadSettingStr(WideStringView section, WideStringView key, WideStringView def);
int32_t ReadSettingInt(WideStringView section, WideStringView key, int32_t def);
// The stored value narrowed to single precision before it is compared and returned.
float ReadSettingFloat(WideStringView section, WideStringView key, float def);
bool ReadSettingBool(WideStringView section, WideStringView key, bool def);

void WriteSettingStr(WideStringView section, WideStringView key, WideStringView value,
                     WideStringView def);
void WriteSettingInt(WideStringView section, WideStringView key, int32_t value, int32_t def);
// Written widened to double in the 15-digit general form: 0.6 is stored as 0.600000023841858.
void WriteSettingFloat(WideStringView section, WideStringView key, float value, float def);
// Always written, as "1" or "0".
void WriteSettingBool(WideStringView section, WideStringView key, bool value, bool def);

// Writes the in-memory file to disk (atomically). A file that existed but could not be read,
// or held bytes that are not text, is first kept beside it as "Settings.ini.unreadable"
// (numbered when taken), so that saving never destroys what was stored.
void FlushSettings();

// Start-up: resolves the data folders, names the settings and language files, reads AppTitle
// and LangName and loads the language file. The program folder is the executable's unless one
// is given (tests).
void InitSettings(WideStringView program_folder = {});
