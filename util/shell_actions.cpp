/*
 * Turns folder numbers, special names, paths and command lines into calls on the desktop shell.
 * SpecialNameTarget maps a name to a number and SpecialFolderTarget maps that to a target, with an
 * empty text meaning that there is none. ShowShellContextMenu prefers the installed menu and
 * otherwise falls back to the file manager. Exceptions from shell calls are caught and reported,
 * except in GetDefaultBrowser, which returns an empty text instead.
 */
#include "util/shell_actions.h"

#include "platform/process.h"
#include "platform/shell/shell.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "util/data_folders.h"
#include "util/file_utils.h"

#include <filesystem>

namespace {

plat::shell::Shell &Shell() { return plat::shell::CurrentShell(); }

} // namespace

WideString SpecialFolderTarget(int csidl) {
  switch (csidl) {
  case CSIDL_DESKTOP:
  case CSIDL_DESKTOPDIRECTORY:
    return DesktopFolder;
  case CSIDL_PERSONAL:
    return DocumentsFolder;
  case CSIDL_MYMUSIC:
    return MusicFolder;
  case CSIDL_MYPICTURES:
    return PicturesFolder;
  case CSIDL_BITBUCKET:
    return u"trash:///";
  case CSIDL_DRIVES:
    return u"/";
  case CSIDL_NETWORK:
    return u"network:///";
  // CSIDL_CONTROLS ends here too, so its class name in SpecialNameTarget also gives an empty text.
  default:
    return {};
  }
}

WideString SpecialNameTarget(WideStringView name) {
  static const std::pair<const char16_t *, int> kNames[] = {
      {u"::{20d04fe0-3aea-1069-a2d8-08002b30309d}", CSIDL_DRIVES},
      {u"::{645FF040-5081-101B-9F08-00AA002F954E}", CSIDL_BITBUCKET},
      {u"::{450D8FBA-AD25-11D0-98A8-0800361B1103}", CSIDL_PERSONAL},
      {u"::{21EC2020-3AEA-1069-A2DD-08002B30309D}", CSIDL_CONTROLS},
      {u"::{208D2C60-3AEA-1069-A2D7-08002B30309D}", CSIDL_NETWORK},
      {u"desktop", CSIDL_DESKTOP}};
  const WideStringView trimmed = TrimView(name);
  for (const auto &[special, csidl] : kNames)
    if (WideSameText(trimmed, special))
      return SpecialFolderTarget(csidl);
  return {};
}

void OpenSpecialFolder(int csidl, plat::Handle) {
  try {
    const WideString target = SpecialFolderTarget(csidl);
    if (!target.empty())
      Shell().open(WideToUtf8(target));
  } catch (...) {
    ReportCurrentFailure();
  }
}

void ShowFileProperties(WideStringView path) {
  try {
    if (!TrimView(path).empty())
      Shell().show_properties(WideToUtf8(path));
  } catch (...) {
    ReportCurrentFailure();
  }
}

ShellContextMenu &NoShellContextMenu() {
  struct None final : ShellContextMenu {
    void Show(plat::Handle, const WideString &, TPoint) override {}
  };
  static None none;
  return none;
}

void ShowShellContextMenu(plat::Handle owner, WideStringView path, TPoint client_point) {
  try {
    if (TrimView(path).empty())
      return;
    // An empty target means that the text is taken as an ordinary path and passed on unchanged.
    WideString item = SpecialNameTarget(path);
    const bool special = !item.empty();
    if (!special)
      item = WideString(path);
    if (ShellContextMenuSlot::installed()) {
      ShellContextMenuSlot::current().Show(owner, item, client_point);
      return;
    }
    // A drive root has no containing folder in which it could be selected, so it is opened itself,
    // as special folders are.
    if (special || IsDriveRoot(item))
      Shell().open(WideToUtf8(item));
    else
      Shell().show_in_folder(WideToUtf8(item));
  } catch (...) {
    ReportCurrentFailure();
  }
}

void EmptyRecycleBin() {
  try {
    Shell().empty_trash();
  } catch (...) {
    ReportCurrentFailure();
  }
}

void ShellRun(WideStringView command_line) {
  try {
    const std::vector<std::string> argv = plat::shell::split_command_line(WideToUtf8(command_line));
    if (argv.empty() || argv[0].empty())
      return;
    if (argv.size() == 1) {
      const std::string &only = argv[0];
      std::error_code ec;
      // The error code keeps a failed existence test from throwing; such a text then counts as no
      // document.
      const bool document = std::filesystem::exists(only, ec) && !plat::is_executable_file(only);
      // Only a lone argument can open this way: an existing "notes.txt" that is not executable is
      // opened, while "notes.txt -x" is launched as two arguments.
      if (only.find("://") != std::string::npos || document) {
        Shell().open(only);
        return;
      }
    }
    Shell().launch(argv, {});
  } catch (...) {
    ReportCurrentFailure();
  }
}

void KillWindowProcess(plat::Handle window) {
  if (window == 0)
    return;
  // The handle is checked only when the main loop exists and this is its thread; elsewhere a
  // nonzero handle is enough to end the process.
  plat::EventLoop *loop = plat::EventLoop::main();
  // Handles name windows of this process only; one that is gone names nothing.
  if (loop && loop->is_loop_thread() && !loop->is_target(window))
    return;
  plat::terminate_process_now(0);
}

WideString GetDefaultBrowser() {
  try {
    WideString command = Utf8ToWide(Shell().default_handler_command("http"));
    // For example, "/usr/bin/web" --new %u loses its quotes, is cut before the percent sign and is
    // trimmed to /usr/bin/web --new.
    std::erase(command, u'"');
    const size_t percent = command.find(u'%');
    if (percent != WideString::npos)
      command.resize(percent);
    return Trim(command);
  } catch (...) {
    return {};
  }
}
