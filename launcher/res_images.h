#pragma once
// The launcher's own pictures, in the folder Res/Images beside the program (Loading.png,
// shadow.png, folder.png, checkbutton.png, closebox_22.png, defaultIcon.png, folderBg.png,
// tray.png). Folder and file names are found without regard to case, so "Res/images" and
// "loading.png" name the same files. UI thread only.

#include "rtl/wide_string.h"

class TkpBitmap;

// The file's path, found without regard to case; the exact spelling under ResFolder + "Images/"
// when there is no such file.
WideString ResImageFile(WideStringView name);
// Loads the picture into Bitmap; false (and Bitmap unchanged) when it does not load.
bool LoadResImage(TkpBitmap &bitmap, WideStringView name);
