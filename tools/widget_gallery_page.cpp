/*
 * Builds live objects from a form kept as text. The folder marker in the text is filled in, the
 * text is converted to a binary stream, and a TReader fills a root object whose class the stream
 * itself names. The finished root then goes into a new scene on the caller's form, which is left
 * alone until loading has succeeded.
 */
#include "tools/widget_gallery_page.h"

#include "forms/form.h"
#include "rtl/class_info.h"
#include "rtl/file_stream.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "rtl/streams.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_registry.h"

#ifndef TAMSEL_WIDGET_GALLERY_DIR
#define TAMSEL_WIDGET_GALLERY_DIR "data/gallery"
#endif

std::string DefaultWidgetGalleryFolder() { return TAMSEL_WIDGET_GALLERY_DIR; }

std::string ReadWidgetGalleryForm(const std::string &folder) {
  std::string text;
  if (ReadWholeFile(folder + "/widget_gallery.kpform", text) != TFileReadStatus::Ok)
    return {};
  std::string quoted;
  // The folder lands inside a quoted string of the form text, so /a/it's must become /a/it''s or
  // the string would end early.
  for (char c : folder)
    quoted += c == '\'' ? std::string("''") : std::string(1, c);
  const std::string marker = "%GALLERY%";
  // The search resumes after the inserted folder, so a folder that itself contains the marker is
  // not expanded again without end.
  for (size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + quoted.size()))
    text.replace(at, marker.size(), quoted);
  return text;
}

TkpVisualObject *LoadWidgetGallery(const std::string &form_text, std::vector<std::string> *errors) {
  TBytes binary;
  if (!ObjectTextToBinary(form_text, binary))
    return nullptr;
  TMemoryStream stream;
  stream.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
  stream.SetPosition(0);
  const TClassInfo *cls = FindClass(TReader::PeekRootClassName(stream));
  // This check is what makes the downcast of the created object below valid.
  if (!cls || !cls->InheritsFrom(TkpVisualObject::StaticClassInfo()))
    return nullptr;
  auto *root = static_cast<TkpVisualObject *>(cls->Create(nullptr));
  if (!root)
    return nullptr;
  // Peeking has read from the stream, so the reader gets it from the start again.
  stream.SetPosition(0);
  TReader reader(stream);
  reader.OnError = [errors](TReader &, const std::string &message, bool &handled) {
    if (errors)
      errors->push_back(message);
    handled = true;
  };
  // Until it is returned the root has no owner, so a failed read must free it here.
  if (reader.ReadRootComponent(root) != root) {
    root->Free();
    return nullptr;
  }
  return root;
}

TKestleMain *BuildWidgetGalleryForm(TForm *form, const std::string &folder,
                                    std::vector<std::string> *errors) {
  TkpVisualObject *root = LoadWidgetGallery(ReadWidgetGalleryForm(folder), errors);
  if (!root)
    return nullptr;
  form->SetBounds(form->Left(), form->Top(), kWidgetGalleryWidth, kWidgetGalleryHeight);
  auto *scene = new TKestleMain(form);
  scene->SetAlign(alClient);
  scene->SetParent(form);
  scene->AddObject(root);
  return scene;
}
