#pragma once
// The launcher's settings: every key of section "Root" of Settings.ini as one process-wide typed
// value. ReadLauncherSettings reads them all in one pass when the main window is created; from
// then on the program reads the values in memory. A change goes to memory, then to the file
// (under the key's written spelling and write default), then to disk, and is applied last.
//
// Keys match without regard to case, so a key read as "Iconsize" and written as "IconSize" is
// one entry. Values later arithmetic divides by or lays out with are clamped on reading, so a
// hand-edited file neither divides by zero nor empties every page; the file keeps what it holds.
//
// UI thread only; nothing throws.

#include "rtl/wide_string.h"

#include <cstdint>
#include <functional>
#include <optional>

struct LauncherSettings {
  WideString LangName = u"Default";
  bool AutoStart = true;
  bool AutoCheckNewVersion = true;
  bool HideTrayIcon = false;
  bool MaxMemoryMode = false;
  int32_t InScreenIndex = 0;
  bool EnabledAutoBackupWhenExists = true;
  int32_t AutoBackupThemeCount = 20;
  bool EnableHotkey_F12 = true;
  bool EnableHotkey_DoubleClickCtrl = false;
  bool EnableHotkey_DoubleClickAlt = false;
  bool EnableHotkey_MouseMiddleButton = false;
  bool EnableHotkey_DoubleMouseMidBtn = false;
  int32_t HotScreenCorner = 1;
  int32_t HotScreenCornerDelay = 150;
  bool EnableCustomHotkey = false;
  WideString CustomHotkey;
  bool DblClickShowHideTML = true;
  bool FullAppSilenceMode = false;
  int32_t IconSize = 60; // 32..256
  int32_t CustomIconSize = 60;
  int32_t IconVertSpace = 35;
  int32_t itemCountEveryRow = 7; // at least 1
  int32_t rowCountEveryPage = 5; // at least 1
  int32_t pageMarginsLeft = 100;
  int32_t pageMarginsTop = 110;
  int32_t searchBoxOffsetY = 20;
  int32_t PageIndicatorBottomOffset = 30;
  bool AutoArrangeIcons = true;
  bool AutoArrangeIconsByUsage = true;
  bool DisableIconDragMove = false;
  int32_t DefPageIndex = 0;
  int32_t FadeInAnimationStyle = 1;
  float BrimmelFadInDur = 0.2f;
  float BrimmelFadOutDur = 0.16f;
  bool EnabledClickScaleAni = true;
  float ClickScaleAniDur = 0.2f;
  bool IconCursorHandPoint = true;
  bool ShowConfirmWhenDeleteShortcut = true;
  bool AutoCloseUpFolderAfterClick = false;
  bool FullScreenMode = false;
  bool IsDeskMode = false;
  bool BackgroundBlur = true;
  int32_t BackgroundBlurRadius = 30; // written through the float writer
  bool CustomBackgroundPicture = false;
  WideString BackgroundPicture;
  bool ShowShortcutCaption = true;
  bool ShowShortcutCaptionWhenMouseEnter = false;
  bool EnabledShortcutCaptionTwoLines = false;
  WideString ShortcutCaptionFontName = u"Microsoft YaHei";
  int32_t ShortcutCaptionFontSize = 12;
  int32_t ShortcutCaptionFontColor = 16777215;
  WideString ShortcutCaptionFontStyle = u"Bold";
  bool ShortcutCaptionFontBorder = true;
  int32_t ShortcutCaptionFontBorderColor = 0;
  float ShortcutCaptionFontBorderOpacity = 0.2f;
  bool ShortcutCaptionFontShadow = false;
  int32_t ShortcutCaptionFontShadowColor = 0;
  float ShortcutCaptionFontShadowOpacity = 0.8f;
  WideString folderCaptionFontName = u"Microsoft YaHei";
  int32_t folderCaptionFontSize = 25;
};

// The values in force. Until ReadLauncherSettings runs they are the read defaults.
LauncherSettings &Launcher();

// Reads every key once, with its read default; clamps the values that must stay in range.
void ReadLauncherSettings();

// Memory, then the file, then FlushSettings, then Apply (guarded). A field that is not a setting
// changes nothing. WriteDefault replaces the key's write default (kAlwaysStore: always written).
void SetLauncherSetting(bool LauncherSettings::*field, bool value,
                        const std::function<void()> &apply = {});
void SetLauncherSetting(int32_t LauncherSettings::*field, int32_t value,
                        const std::function<void()> &apply = {},
                        std::optional<int32_t> write_default = {});
void SetLauncherSetting(float LauncherSettings::*field, float value,
                        const std::function<void()> &apply = {});
void SetLauncherSetting(WideString LauncherSettings::*field, const WideString &value,
                        const std::function<void()> &apply = {});

// The set-as-default-page command: memory and file, no flush (the next flush or the exit takes
// it to disk).
void SetDefPageIndex(int32_t value);
