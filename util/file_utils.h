#pragma once
// Paths, names and small file operations. Paths are wide texts with "/" as the separator;
// folder paths end in "/". The root "/" plays the part of a drive root. Every routine is total:
// failures give the neutral result (false, 0, an empty text or the input unchanged).
// Safe to call from any thread.

#include "rtl/wide_string.h"

#include <cstdint>
#include <vector>

// True for "/" and for drive forms such as "C:" and "C:\" (which name nothing here).
bool IsRootPath(WideStringView path);

// The path unchanged when it is absolute ("/..."), holds ":\" or "://", or when the base or the
// path is blank; else Base joined with Path and normalised ("." and ".." resolved).
WideString MakeAbsolutePath(WideStringView base, WideStringView path);
// The path relative to the base folder ("./" removed) when the path is absolute and begins
// with the base (both trimmed; paths here are case-sensitive); else the path unchanged.
WideString MakeRelativePath(WideStringView base, WideStringView path);

// The root gives "/" ("C:" and "C:\" their upper-case letter); an existing folder its last
// component; any other path the name of the folder that holds it.
WideString GetFolderName(WideStringView path);
// Drive forms give their upper-case letter, the root "/"; else the file-name part.
WideString ExtractFileNameOrDrive(WideStringView path);
// The file name without folder and extension; empty for a blank path or one ending in "/".
WideString ExtractFileNameNoExt(WideStringView path);
// A short name for a target: the host part of a web or FTP address ("http://www." or "ftp://"
// and one trailing "/" removed), the letter of a drive form, "/" for the root, else the file or
// folder name without its extension.
WideString PathDisplayName(WideStringView path);
// The path when nothing exists there; else folder + name + " (N)" + extension with the first
// N = 1, 2, ... that names nothing.
WideString GetUniqueFileName(WideStringView path);

// A plain folder: a directory (links followed) that is neither hidden (a name beginning with
// ".") nor read-only (no write permission for its owner).
bool IsFolder(WideStringView path);
// The root folder.
bool IsDriveRoot(WideStringView path);
// An existing entry that is not a folder.
bool FileExistsWide(WideStringView path);
bool FolderExistsWide(WideStringView path);
// A shortcut: ".lnk", or ".desktop" (the desktop's own shortcut), any case.
bool IsShortcutFile(WideStringView path);
// Size in bytes of a readable file; 0 otherwise.
int64_t FileSizeByName(WideStringView path);
// Creates one folder level when the trimmed path is not blank, not the root and does not exist
// yet; true when it tried.
bool CreateFolder(WideStringView path);
// The names, without their last extension, of the entries of Folder whose names end in "." +
// Ext (any case), sorted by name without regard to case. List is cleared first.
void ListFilesByExt(WideStringView folder, std::vector<WideString> &list, WideStringView ext);
// Creates Target when missing (one level) and copies every file of Source into it, replacing
// files of the same name, then every subfolder the same way. Links to folders are not followed.
void CopyFolder(WideStringView source, WideStringView target);

// Adds a trailing "/" unless the text is empty or has one.
WideString IncludeTrailingSlash(WideStringView path);
// Everything up to and including the last "/"; empty when there is none.
WideString ExtractFilePath(WideStringView path);
// Everything after the last "/".
WideString ExtractFileName(WideStringView path);
// The extension with its dot ("" when none; a leading dot alone is no extension).
WideString ExtractFileExt(WideStringView path);
