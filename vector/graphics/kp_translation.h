#pragma once
// The toolkit's process-wide translation table: lines "original=translation" through which
// every text a 2D object shows passes, and the collecting of those texts. UI thread only.

#include "rtl/wide_string.h"

#include <functional>
#include <span>
#include <string>

class IplScene;
class TkpWideStrings;
class TkpWideStringList;

// Texts pass unchanged when no table is loaded, and so do texts without a translation or with
// an empty one. While collecting, every non-empty text joins CollectLangStrings().
WideString Translate(WideStringView text);
WideString TranslateText(WideStringView text);

// Starts collecting (keeping what an earlier collection gathered); drops the table first.
void CollectLangStart();
// Stops collecting and frees the collected texts.
void CollectLangFinish();
// The collected texts, sorted and each once; nullptr when not collecting.
TkpWideStringList *CollectLangStrings();

// Gives every scene its original texts back, drops the table, loads the file (UTF-16 with
// byte-order mark or 8-bit text) and translates every scene again. A missing file changes
// nothing.
void LoadLangFromFile(WideStringView file_name);
void LoadLangFromStrings(const TkpWideStrings *strings);
void LoadLangFromStrings(std::span<const std::string> strings);
// Translates every scene back to its original texts and drops the table.
void ResetLang();
// Asks every scene of the scene list, in list order, to apply its styles and with them the
// texts again (IkpSceneServices::UpdateSceneLang). The number of scenes is taken once at the
// start.
void UpdateLang();

// The loaded table; nullptr when none.
TkpWideStringList *TranslationList();
// True only while ResetLang translates the scenes back.
bool ReverseTranslation();

// Frees both tables (the toolkit's shutdown).
void FreeTranslationTables();
