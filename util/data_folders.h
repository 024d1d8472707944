#pragma once
// Where the program's files and the user's data live. Set once at start-up, on the UI thread,
// before any other thread exists; read from anywhere afterwards. Folder paths end in "/".
//
// The data root is the folder "AppData" beside the executable when it exists (a portable
// installation), else the documents folder + "Tamsel/". The documents folder is the XDG
// documents folder, else the home folder; never the temporary folder, whose contents may be
// wiped.

#include "rtl/wide_string.h"

extern WideString ProgramFolder;     // the executable's folder
extern WideString DataRoot;          // ProgramFolder + "AppData/", or DocumentsFolder + "Tamsel/"
extern WideString ResFolder;         // ProgramFolder + "Res/"
extern WideString LangFolder;        // ProgramFolder + "Lang/"
extern WideString ThemesFolder;      // DataRoot + "Themes/"
extern WideString DataFolder;        // DataRoot + "Data/"
extern WideString BackupFolder;      // DataRoot + "Backup/"
extern WideString ShortcutsFolder;   // DataRoot + "Shortcuts/"
extern WideString IconsFolder;       // ShortcutsFolder + "Icons/"
extern WideString FolderIconsFolder; // IconsFolder + "Folders/"
extern WideString LinksFolder;       // ShortcutsFolder + "Links/"
extern WideString ItemsFile;         // ShortcutsFolder + "items.xml"

extern WideString TempFolder;      // the temporary folder
extern WideString DocumentsFolder; // XDG documents folder when it exists, else the home folder
extern WideString DesktopFolder;   // XDG desktop folder; TempFolder when it does not exist
extern WideString PicturesFolder;  // XDG pictures folder; TempFolder when it does not exist
extern WideString MusicFolder;     // XDG music folder; TempFolder when it does not exist
extern WideString SystemDriveRoot; // "/"

// Fills TempFolder, SystemDriveRoot, DocumentsFolder, DesktopFolder, PicturesFolder and
// MusicFolder. Runs before InitDataFolders.
void InitStartupPaths();
// Fills the program and data paths and creates the folders, in this order: DataRoot, ResFolder,
// LangFolder, ThemesFolder, DataFolder, BackupFolder, ShortcutsFolder, IconsFolder,
// FolderIconsFolder, LinksFolder (one level each). The program folder is the executable's, or
// the given one (tests and tools that run beside another installation).
void InitDataFolders();
void InitDataFolders(WideStringView program_folder);
// Creates one folder level when the trimmed path is not blank, not the root and is not a
// folder yet; failures are ignored.
void EnsureFolder(WideStringView path);
