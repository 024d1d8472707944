/*
 * Keeps the launcher's settings in one record in memory and carries them to and from the settings
 * store. A single table ties each stored name to a member pointer, and both directions work from
 * it: reading walks the table to fill a fresh record, while the setters look up their field to
 * learn its name, range and writer. The member's type selects the matching read or write function
 * at compile time. A new setting therefore needs a field with its initial value and a table row;
 * without the row it is not read, and a setter leaves it unchanged.
 */
#include "launcher/launcher_settings.h"

#include "rtl/failure.h"
#include "util/settings.h"

#include <algorithm>
#include <climits>
#include <variant>

namespace {

constexpr std::u16string_view kSection = u"Root";

using S = LauncherSettings;
using Field = std::variant<bool S::*, int32_t S::*, float S::*, WideString S::*>;

// Only Change looks at this; ReadKey goes by the type of the field alone, so such a key is still
// read as an integer.
enum class Writer { Typed, Float }; // Float: an integer written through the float writer

// The two names must mean the same entry, or a saved value would not be found at the next start.
// The range is applied both on reading and on changing, so an integer that came through either
// path lies within it.
struct Key {
  std::u16string_view read_name;
  std::u16string_view write_name; // the same entry in another spelling
  Field field;
  int32_t min = INT32_MIN; // integers only: the range kept in memory
  int32_t max = INT32_MAX;
  Writer writer = Writer::Typed;
};

// For the plain case: one spelling, the full integer range and the writer that fits the type. Rows
// that differ in any of these are written out in braces.
Key K(std::u16string_view name, Field field) { return {name, name, field}; }

// Every key, in the order they are read. Defaults are the initial values of LauncherSettings;
// each key is written with its read default as write default.
const Key kKeys[] = {
    K(u"LangName", &S::LangName),
    K(u"AutoStart", &S::AutoStart),
    K(u"AutoCheckNewVersion", &S::AutoCheckNewVersion),
    K(u"HideTrayIcon", &S::HideTrayIcon),
    K(u"MaxMemoryMode", &S::MaxMemoryMode),
    K(u"InScreenIndex", &S::InScreenIndex),
    K(u"EnabledAutoBackupWhenExists", &S::EnabledAutoBackupWhenExists),
    K(u"AutoBackupThemeCount", &S::AutoBackupThemeCount),
    K(u"EnableHotkey_F12", &S::EnableHotkey_F12),
    K(u"EnableHotkey_DoubleClickCtrl", &S::EnableHotkey_DoubleClickCtrl),
    K(u"EnableHotkey_DoubleClickAlt", &S::EnableHotkey_DoubleClickAlt),
    K(u"EnableHotkey_MouseMiddleButton", &S::EnableHotkey_MouseMiddleButton),
    K(u"EnableHotkey_DoubleMouseMidBtn", &S::EnableHotkey_DoubleMouseMidBtn),
    K(u"HotScreenCorner", &S::HotScreenCorner),
    K(u"HotScreenCornerDelay", &S::HotScreenCornerDelay),
    K(u"EnableCustomHotkey", &S::EnableCustomHotkey),
    K(u"CustomHotkey", &S::CustomHotkey),
    K(u"DblClickShowHideTML", &S::DblClickShowHideTML),
    K(u"FullAppSilenceMode", &S::FullAppSilenceMode),
    {u"Iconsize", u"IconSize", &S::IconSize, 32, 256},
    K(u"CustomIconSize", &S::CustomIconSize),
    K(u"IconVertSpace", &S::IconVertSpace),
    {u"itemCountEveryRow", u"itemCountEveryRow", &S::itemCountEveryRow, 1},
    {u"rowCountEveryPage", u"rowCountEveryPage", &S::rowCountEveryPage, 1},
    {u"pageMargins.Left", u"pageMargins.left", &S::pageMarginsLeft},
    {u"pageMargins.Top", u"pageMargins.top", &S::pageMarginsTop},
    K(u"searchBoxOffsetY", &S::searchBoxOffsetY),
    K(u"PageIndicatorBottomOffset", &S::PageIndicatorBottomOffset),
    K(u"AutoArrangeIcons", &S::AutoArrangeIcons),
    K(u"AutoArrangeIconsByUsage", &S::AutoArrangeIconsByUsage),
    K(u"DisableIconDragMove", &S::DisableIconDragMove),
    K(u"DefPageIndex", &S::DefPageIndex),
    K(u"FadeInAnimationStyle", &S::FadeInAnimationStyle),
    K(u"BrimmelFadInDur", &S::BrimmelFadInDur),
    K(u"BrimmelFadOutDur", &S::BrimmelFadOutDur),
    K(u"EnabledClickScaleAni", &S::EnabledClickScaleAni),
    K(u"ClickScaleAniDur", &S::ClickScaleAniDur),
    K(u"IconCursorHandPoint", &S::IconCursorHandPoint),
    K(u"ShowConfirmWhenDeleteShortcut", &S::ShowConfirmWhenDeleteShortcut),
    K(u"AutoCloseUpFolderAfterClick", &S::AutoCloseUpFolderAfterClick),
    K(u"FullScreenMode", &S::FullScreenMode),
    {u"IsDeskMode", u"isDeskMode", &S::IsDeskMode},
    K(u"BackgroundBlur", &S::BackgroundBlur),
    {u"BackgroundBlurRadius", u"BackgroundBlurRadius", &S::BackgroundBlurRadius, INT32_MIN,
     INT32_MAX, Writer::Float},
    K(u"CustomBackgroundPicture", &S::CustomBackgroundPicture),
    K(u"BackgroundPicture", &S::BackgroundPicture),
    K(u"ShowShortcutCaption", &S::ShowShortcutCaption),
    K(u"ShowShortcutCaptionWhenMouseEnter", &S::ShowShortcutCaptionWhenMouseEnter),
    K(u"EnabledShortcutCaptionTwoLines", &S::EnabledShortcutCaptionTwoLines),
    K(u"ShortcutCaptionFontName", &S::ShortcutCaptionFontName),
    K(u"ShortcutCaptionFontSize", &S::ShortcutCaptionFontSize),
    K(u"ShortcutCaptionFontColor", &S::ShortcutCaptionFontColor),
    K(u"ShortcutCaptionFontStyle", &S::ShortcutCaptionFontStyle),
    K(u"ShortcutCaptionFontBorder", &S::ShortcutCaptionFontBorder),
    K(u"ShortcutCaptionFontBorderColor", &S::ShortcutCaptionFontBorderColor),
    K(u"ShortcutCaptionFontBorderOpacity", &S::ShortcutCaptionFontBorderOpacity),
    K(u"ShortcutCaptionFontShadow", &S::ShortcutCaptionFontShadow),
    K(u"ShortcutCaptionFontShadowColor", &S::ShortcutCaptionFontShadowColor),
    K(u"ShortcutCaptionFontShadowOpacity", &S::ShortcutCaptionFontShadowOpacity),
    K(u"folderCaptionFontName", &S::folderCaptionFontName),
    K(u"folderCaptionFontSize", &S::folderCaptionFontSize),
};

// Serves as the fallback for every read and, unless a caller gives another, as the default for
// every write. The initial values in LauncherSettings are thus the one place to change a default.
const LauncherSettings kDefaults;

// A local static is built at its first use, so the settings can also be asked for during the
// start-up of other static objects.
LauncherSettings &Values() {
  static LauncherSettings values;
  return values;
}

// Two fields are equal only when both the type and the member pointer agree. The result points
// into the static table and stays valid for the whole run.
const Key *Find(const Field &field) {
  for (const Key &key : kKeys)
    if (key.field == field)
      return &key;
  return nullptr;
}

void ReadKey(const Key &key, LauncherSettings &to) {
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(to.*member)>;
        const T &def = kDefaults.*member;
        // Integers are the only type with a range: for the icon size, limited to 32 to 256, a
        // stored 300 is read as 256 and a stored 10 as 32. The store is not corrected here; it
        // keeps its number until the setting is next written.
        if constexpr (std::is_same_v<T, bool>)
          to.*member = ReadSettingBool(kSection, key.read_name, def);
        else if constexpr (std::is_same_v<T, int32_t>)
          to.*member = std::clamp(ReadSettingInt(kSection, key.read_name, def), key.min, key.max);
        else if constexpr (std::is_same_v<T, float>)
          to.*member = ReadSettingFloat(kSection, key.read_name, def);
        else
          to.*member = ReadSettingStr(kSection, key.read_name, def);
      },
      key.field);
}

// Memory, file, disk (unless Flush is off), then Apply.
template <class T>
void Change(T S::*member, const T &value, const std::function<void()> &apply, bool flush,
            std::optional<int32_t> int_default = {}) {
  const Key *key = Find(member);
  // A field without a table row is left alone altogether, in memory as well as in the store.
  if (!key)
    return;
  // Works on a copy, so that the limited value, not the one passed in, goes to both memory and
  // store: an icon size of 20 is kept and written as 32.
  T stored = value;
  if constexpr (std::is_same_v<T, int32_t>)
    stored = std::clamp(value, key->min, key->max);
  Values().*member = stored;
  const T &def = kDefaults.*member;
  if constexpr (std::is_same_v<T, bool>)
    WriteSettingBool(kSection, key->write_name, stored, def);
  else if constexpr (std::is_same_v<T, int32_t>) {
    // Replaces only the default handed to the writer; the value itself and the default used for
    // reading stay as they are.
    const int32_t write_default = int_default.value_or(def);
    if (key->writer == Writer::Float)
      WriteSettingFloat(kSection, key->write_name, static_cast<float>(stored),
                        static_cast<float>(write_default));
    else
      WriteSettingInt(kSection, key->write_name, stored, write_default);
  } else if constexpr (std::is_same_v<T, float>)
    WriteSettingFloat(kSection, key->write_name, stored, def);
  else
    WriteSettingStr(kSection, key->write_name, stored, def);
  if (flush)
    FlushSettings();
  // Runs last, so the callback already sees the new value through Launcher(). When it fails, the
  // change has been stored all the same.
  if (apply)
    Guarded(apply);
}

} // namespace

// Gives out the live record. Assigning through it changes memory only, past the range check and
// the store; a change that should last goes through the setters.
LauncherSettings &Launcher() { return Values(); }

void ReadLauncherSettings() {
  // Starts from the defaults, so a key whose read fails keeps its default and the rest are still
  // read.
  LauncherSettings read;
  for (const Key &key : kKeys)
    Guarded([&] { ReadKey(key, read); });
  // Replaces the content in one step, not the object: references obtained from Launcher() stay
  // valid but show the new values. Changes made only in memory are lost.
  Values() = read;
}

void SetLauncherSetting(bool S::*field, bool value, const std::function<void()> &apply) {
  Change(field, value, apply, true);
}

// Without write_default the field's initial value is used as the default for writing.
void SetLauncherSetting(int32_t S::*field, int32_t value, const std::function<void()> &apply,
                        std::optional<int32_t> write_default) {
  Change(field, value, apply, true, write_default);
}

void SetLauncherSetting(float S::*field, float value, const std::function<void()> &apply) {
  Change(field, value, apply, true);
}

void SetLauncherSetting(WideString S::*field, const WideString &value,
                        const std::function<void()> &apply) {
  Change(field, value, apply, true);
}

// Hands the value to the store but does not flush it, unlike the other setters, and has no
// callback to run. It waits there for a later flush.
void SetDefPageIndex(int32_t value) { Change(&S::DefPageIndex, value, {}, false); }
