/*
 * Works out the program's folders and keeps them in globals that the rest of the program reads.
 * InitStartupPaths asks the platform for the user's folders; InitDataFolders then derives the
 * program and data paths from those and from the program folder, creating directories as it goes.
 * Each derived path is built from one assigned earlier, so the order of the assignments matters.
 * Exceptions are reported and not passed on, which leaves the paths not yet reached at their
 * previous values.
 */
#include "util/data_folders.h"

#include "platform/process.h"
#include "platform/shell/user_folders.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "util/file_utils.h"

WideString ProgramFolder;
WideString DataRoot;
WideString ResFolder;
WideString LangFolder;
WideString ThemesFolder;
WideString DataFolder;
WideString BackupFolder;
WideString ShortcutsFolder;
WideString IconsFolder;
WideString FolderIconsFolder;
WideString LinksFolder;
WideString ItemsFile;

WideString TempFolder;
WideString DocumentsFolder;
WideString DesktopFolder;
WideString PicturesFolder;
WideString MusicFolder;
WideString SystemDriveRoot;

namespace {

WideString FolderPath(const std::string &utf8) {
  return utf8.empty() ? WideString() : IncludeTrailingSlash(Utf8ToWide(utf8));
}

// Gives the fallback both for an empty answer from the platform and for a folder that does not
// exist on disk.
WideString ExistingOr(const std::string &utf8, const WideString &fallback) {
  const WideString folder = FolderPath(utf8);
  return !folder.empty() && FolderExistsWide(folder) ? folder : fallback;
}

} // namespace

void EnsureFolder(WideStringView path) {
  const WideString trimmed = Trim(path);
  if (trimmed.empty() || FolderExistsWide(trimmed))
    return;
  CreateFolder(trimmed);
}

void InitStartupPaths() {
  using plat::shell::UserFolder;
  // Each group has its own try block, so a failure in one still lets the later groups be filled.
  try {
    TempFolder = FolderPath(plat::shell::temp_folder());
  } catch (...) {
    ReportCurrentFailure();
  }
  SystemDriveRoot.assign(1, u'/');
  try {
    // A missing home folder gives an empty text here, so DocumentsFolder can end up empty; it does
    // not fall back to TempFolder as the three below do.
    const WideString home = ExistingOr(plat::shell::home_folder(), WideString());
    DocumentsFolder = ExistingOr(plat::shell::user_folder(UserFolder::Documents), home);
  } catch (...) {
    ReportCurrentFailure();
  }
  try {
    PicturesFolder = ExistingOr(plat::shell::user_folder(UserFolder::Pictures), TempFolder);
    MusicFolder = ExistingOr(plat::shell::user_folder(UserFolder::Music), TempFolder);
    DesktopFolder = ExistingOr(plat::shell::user_folder(UserFolder::Desktop), TempFolder);
  } catch (...) {
    ReportCurrentFailure();
  }
}

void InitDataFolders() {
  WideString folder;
  try {
    // If this throws, the folder stays empty, and the paths under ProgramFolder come out empty
    // too.
    folder = ExtractFilePath(Utf8ToWide(plat::executable_path()));
  } catch (...) {
    ReportCurrentFailure();
  }
  InitDataFolders(folder);
}

void InitDataFolders(WideStringView program_folder) {
  try {
    ProgramFolder = IncludeTrailingSlash(program_folder);
    // Start-up paths are fetched only when both are still empty, so values set earlier are kept.
    if (DocumentsFolder.empty() && TempFolder.empty())
      InitStartupPaths();
    auto under = [](const WideString &base, WideStringView name) {
      WideString path;
      if (!base.empty()) {
        path.reserve(base.size() + name.size());
        path.append(base).append(name);
      }
      return path;
    };
    // An empty base stays empty, so nothing lands in the working folder.
    const WideString portable = under(ProgramFolder, u"AppData/");
    // With program folder /opt/t/, an existing /opt/t/AppData/ wins; otherwise a documents folder
    // of /home/u/Documents/ gives /home/u/Documents/Tamsel/. If that is empty too, DataRoot and
    // the paths under it stay empty and EnsureFolder skips them.
    DataRoot = !portable.empty() && FolderExistsWide(portable) ? portable
                                                               : under(DocumentsFolder, u"Tamsel/");
    ResFolder = under(ProgramFolder, u"Res/");
    LangFolder = under(ProgramFolder, u"Lang/");
    const WideString root = DataRoot;
    ThemesFolder = under(root, u"Themes/");
    DataFolder = under(root, u"Data/");
    BackupFolder = under(root, u"Backup/");
    // EnsureFolder makes one level at a time, so DataRoot has to come before the folders inside
    // it.
    for (const WideString *f :
         {&DataRoot, &ResFolder, &LangFolder, &ThemesFolder, &DataFolder, &BackupFolder})
      EnsureFolder(*f);
    ShortcutsFolder = under(root, u"Shortcuts/");
    IconsFolder = under(ShortcutsFolder, u"Icons/");
    FolderIconsFolder = under(IconsFolder, u"Folders/");
    LinksFolder = under(ShortcutsFolder, u"Links/");
    ItemsFile = under(ShortcutsFolder, u"items.xml");
    // Parents come first here as well: Shortcuts/, then Icons/, then Icons/Folders/.
    for (const WideString *f : {&ShortcutsFolder, &IconsFolder, &FolderIconsFolder, &LinksFolder})
      EnsureFolder(*f);
  } catch (...) {
    ReportCurrentFailure();
  }
}
