#pragma once
// The pictures of the launcher's icon cache: any file becomes a PNG, a picture file as a
// 128 x 128 thumbnail, anything else as the desktop's icon for it at the largest size icons are
// fetched at (256 x 256), alpha kept, cut to its top-left 48 x 48 when nothing lies at or beyond
// pixel 48 in either direction. Paths are wide texts. The routines keep no state and are safe on
// worker threads; a step that fails leaves its output file unwritten (or the icon as it was).

#include "platform/pixels.h"
#include "rtl/wide_string.h"

// An icon as the shell hands it over: premultiplied ARGB pixels.
using TIconPicture = plat::PixelBuffer;

// The file exists and its lower-case extension is .jpg .jpeg .png .bmp .gif or .tiff.
bool IsImageFile(WideStringView path);
// An existing picture file (.jpg .jpeg .png .bmp .gif, not .tiff) gets its thumbnail; anything
// else, also a file that does not exist, its icon. True when the target was written.
bool SaveFileIconAsPng(WideStringView source, WideStringView target);
// Nothing for a missing or empty icon.
bool SaveIconAsPng(const TIconPicture *icon, WideStringView target);
// The file's icon at IconListSize's size (a smaller icon in the top-left corner); Icon is left
// as it was when there is none.
bool GetFileIcon(WideStringView path, TIconPicture &icon);
// The picture fitted (shrunk keeping its proportions, never enlarged) and centred in a
// transparent 128 x 128 picture; a picture that cannot be read still writes the transparent one.
bool SaveThumbnailAsPng(WideStringView source, WideStringView target);

// The icon size in pixels of a size index of the system image lists (0 large 32, 1 small 16,
// 2 extra large 48, 3 system small 16, 4 jumbo 256); 0 for any other index.
int GetShellImageList(int size_index);
// The system offers jumbo icons (256 pixels): always here.
bool IsVistaOrLater();
// The size index icons are fetched at: 4 (jumbo) when IsVistaOrLater, else 2.
int IconListSize();
