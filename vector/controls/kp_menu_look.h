#pragma once
// The drawn menus' look from the built-in style's "menustyle" template: its "background"
// (fill and frame), "text", "disabledtext", "highlight", "highlighttext" and "separator"
// parts, the template's Height as the item row and the background's left padding as the
// padding. Installed into the forms layer at the toolkit's start-up; the style is read when
// the first menu opens. UI thread only.

struct TMenuLook;

// Reads the template into Look; false (Look unchanged) when the style or the template is missing.
bool ReadToolkitMenuLook(TMenuLook &look);
// Installs the source (the toolkit's start-up) and removes it again, the plain look back.
void InstallToolkitMenuLook();
void RemoveToolkitMenuLook();
