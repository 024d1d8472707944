/*
 * Passes texts through one process-wide table of "original=translation" lines. Loading a table
 * first sends the scenes through the old one in reverse, so that they show original texts again,
 * then fills a new sorted list and updates the scenes once more. Translate takes the direction,
 * the table and the optional collecting list from one shared state without a lock.
 */
#include "vector/graphics/kp_translation.h"

#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_scene_services.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <filesystem>
#include <memory>

namespace {

struct TranslationState {
  TOwned<TkpWideStringList> translation;
  TOwned<TkpWideStringList> collect;
  bool reverse = false;
};

TranslationState &State() {
  static TranslationState state;
  return state;
}

// Case-sensitive, so "Open" and "open" stay two entries, while the default duplicate mode drops a
// line equal to one already there.
TOwned<TkpWideStringList> NewSortedList() {
  auto list = MakeOwned<TkpWideStringList>();
  list->SetSorted(true);
  list->SetCaseSensitive(true);
  return list;
}

bool FileExists(WideStringView file_name) {
  const std::string utf8 = WideToUtf8(file_name);
  std::error_code error;
  return !file_name.empty() &&
         std::filesystem::is_regular_file(std::u8string(utf8.begin(), utf8.end()), error);
}

// Drops the old table and makes a new empty one for Fill to load, then translates the scenes.
template <typename Fill> void LoadTable(Fill fill) {
  ResetLang();
  State().translation = NewSortedList();
  fill(*State().translation);
  UpdateLang();
}

} // namespace

// With the line "Open=Apri", "Open" gives "Apri"; in reverse, "Apri" is looked up among the values
// and gives "Open".
WideString Translate(WideStringView text) {
  if (text.empty())
    return {};
  TranslationState &state = State();
  if (state.collect)
    state.collect->Add(WideString(text));
  if (!state.translation)
    return WideString(text);
  WideString result;
  if (state.reverse) {
    const int index = state.translation->IndexOfValue(text);
    if (index >= 0)
      result = state.translation->Names(index);
  } else {
    result = state.translation->Values(text);
  }
  return result.empty() ? WideString(text) : result;
}

WideString TranslateText(WideStringView text) { return Translate(text); }

void CollectLangStart() {
  ResetLang();
  if (!State().collect)
    State().collect = NewSortedList();
}

void CollectLangFinish() { State().collect.reset(); }

TkpWideStringList *CollectLangStrings() { return State().collect.get(); }

void LoadLangFromFile(WideStringView file_name) {
  // Tested before LoadTable, whose reset would already have dropped the current table.
  if (!FileExists(file_name))
    return;
  LoadTable([&](TkpWideStringList &table) { table.LoadFromFile(file_name); });
}

void LoadLangFromStrings(const TkpWideStrings *strings) {
  if (!strings)
    return;
  // Copied first: Strings may be the table that the reset frees.
  TLocal<TkpWideStringList> copy;
  copy.Assign(strings);
  LoadTable([&](TkpWideStringList &table) { table.Assign(&copy); });
}

void LoadLangFromStrings(std::span<const std::string> strings) {
  LoadTable([&](TkpWideStringList &table) { table.Assign(strings); });
}

void ResetLang() {
  TranslationState &state = State();
  if (!state.translation)
    return;
  // The flag and the table must both stay until UpdateLang returns, because Translate needs them
  // to turn each text back.
  state.reverse = true;
  UpdateLang();
  state.reverse = false;
  state.translation.reset();
}

void UpdateLang() {
  IkpSceneServices &services = SceneServices();
  const size_t count = SceneList().size();
  // The size is read again at each step, so a list that shrinks during an update cannot leave the
  // index past its end.
  for (size_t i = 0; i < count && i < SceneList().size(); ++i)
    services.UpdateSceneLang(SceneList()[i]);
}

TkpWideStringList *TranslationList() { return State().translation.get(); }

bool ReverseTranslation() { return State().reverse; }

// Unlike ResetLang, leaves the scenes' texts as they are.
void FreeTranslationTables() {
  TranslationState &state = State();
  state.translation.reset();
  state.collect.reset();
  state.reverse = false;
}
