#pragma once
// The stock icons in Icons/Default: one picture per special name of an item's path ("My
// Computer.png", "RecycleBin.png", ...) and "Disk.png", "Folder.png", "http.png", "ftp.png".
// A missing one is taken from the desktop's icon theme by its standard name (computer,
// user-trash, web-browser, system-shutdown, ...), so the icons match the user's desktop; a name
// the theme lacks gets no file, and an existing file is never replaced. UI thread only.

#include "rtl/wide_string.h"

#include <string_view>
#include <utility>
#include <vector>

// Each stock file's name without ".png" and the theme's icon names for it, most fitting first.
const std::vector<std::pair<WideString, std::vector<std::string_view>>> &StockIconNames();
// Writes the missing stock icons into Folder (created when missing); how many were written.
int WriteStockIcons(WideStringView folder);
