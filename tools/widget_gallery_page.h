#pragma once
// The widget gallery: a form of the widgets the launcher streams (captions with outline and
// shadow, picture buttons, images with a close box, a callout holding an edit box, a scroll
// box, a string list, a window frame with a memo and shapes, and the page indicator), kept as a
// text-form stream in data/gallery/ beside its pictures. The gallery program shows it in a window;
// the display test and the benchmark load the same form.
//
// The form names its pictures "%GALLERY%/name.png"; loading puts the gallery folder in place
// of "%GALLERY%".

#include "vector/core/kp_visual_object.h"

#include <string>
#include <vector>

class TForm;
class TKestleMain;

// The page's size and colour, and where the page indicator's buttons are found.
constexpr int kWidgetGalleryWidth = 720, kWidgetGalleryHeight = 480;
constexpr uint32_t kWidgetGalleryPage = 0xFF14171Cu;

// The folder of the form and its pictures this program was built with.
std::string DefaultWidgetGalleryFolder();
// The form's text read from Folder ("widget_gallery.kpform"), with "%GALLERY%" replaced by
// Folder (quotes doubled, as the text form wants them); empty when the file cannot be read.
std::string ReadWidgetGalleryForm(const std::string &folder);

// Reads the form text into a new root object of the form's root class, owned by nobody; null
// when the text is no form. Every property the reader cannot take is added to Errors (when
// given) and skipped, and the rest of the form loads.
TkpVisualObject *LoadWidgetGallery(const std::string &form_text,
                                   std::vector<std::string> *errors = nullptr);

// Sizes Form to the page and fills it with a scene window showing the form read from Folder;
// null (and Form untouched) when the form cannot be read.
TKestleMain *BuildWidgetGalleryForm(TForm *form, const std::string &folder,
                                    std::vector<std::string> *errors = nullptr);
