#pragma once
// The launcher's own texts, translated through the current language file: an ini file
// LangFolder + LangName + ".txt" whose section "Lang" maps English texts (or a few symbolic
// keys) to translations and names the language under "LangName".
//
// Lookups may run on any thread while the UI thread loads another file: a lookup holds the
// loaded file it started with, and a new file replaces it only as a whole.

#include "rtl/wide_string.h"

// The current language file's path.
WideString LangFile();
void SetLangFile(WideStringView path);
// The file's own name for its language ([Lang] LangName), or "LangName" when there is none.
WideString LanguageDisplayName();
void SetLanguageDisplayName(WideStringView name);

// The translation of Text: the value under Key (when given) or under Text itself in Section,
// with Text as the default. Text unchanged when no language file is named, Text is blank, or
// the file does not exist (tested on every call). The first lookup loads the file.
WideString GetLangText(WideStringView text, WideStringView section, WideStringView key);
WideString GetLangText2(WideStringView text, WideStringView section, WideStringView key);

// Makes Path the language file when it is not empty, then (re)loads the language file and its
// display name.
void LoadLangFile(WideStringView path);

// The display name is Simplified Chinese ("简体中文").
bool IsChineseUI();
// IsChineseUI, or the LangName setting is "zh_cn" in any letter case.
bool IsChineseLanguage();
