/*
 * Finds the icon for a file and loads it as pixels. file_icon_source collects candidates from a
 * desktop entry or else from GIO, and load_file_icon tries them in turn until one loads. Each
 * attempt passes through load_icon, which looks the icon up and decodes the file found.
 */
#include "platform/gfx/file_icon.h"

#include "platform/desktop/desktop_entry.h"
#include "platform/gfx/icon_theme.h"
#include "platform/gfx/image_codec.h"
#include "platform/gfx/svg_render.h"
#include "rtl/file_stream.h"

#include <gio/gio.h>

namespace plat::gfx {
namespace {

constexpr size_t kMaxIconFileBytes = 16 << 20;

// Borrows the icon; releasing it stays with the caller. Kinds other than themed and file icons add
// nothing.
void add_icon(GIcon *icon, FileIconSource &out) {
  if (!icon)
    return;
  if (G_IS_THEMED_ICON(icon)) {
    for (const gchar *const *name = g_themed_icon_get_names(G_THEMED_ICON(icon)); name && *name;
         ++name)
      out.names.emplace_back(*name);
  } else if (G_IS_FILE_ICON(icon)) {
    // The path is null for a location without a local path; otherwise it is a copy that must be
    // freed.
    gchar *path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
    if (path)
      out.file = path;
    g_free(path);
  }
}

// A desktop entry shows the icon it names rather than the icon of its file type.
bool desktop_entry_icon(const std::string &path, FileIconSource &out) {
  DesktopEntry entry;
  if (!is_desktop_entry_file(path) || !read_desktop_entry(path, entry) || entry.icon.empty())
    return false;
  if (entry.icon.front() == '/')
    out.file = entry.icon;
  else
    out.names.push_back(entry.icon);
  return true;
}

bool load_icon_file(const IconFile &file, int size, PixelBuffer &out) {
  std::string bytes;
  if (ReadWholeFile(file.path, bytes, kMaxIconFileBytes) != TFileReadStatus::Ok)
    return false;
  // Only scalable files use the requested size.
  if (file.scalable)
    return render_svg(byte_span(bytes), size, size, out);
  Image image;
  if (!decode_image(byte_span(bytes), image))
    return false;
  // Of a picture with several frames, just the first is taken.
  out = std::move(image.frames.front().pixels);
  return true;
}

} // namespace

FileIconSource file_icon_source(const std::string &path) {
  FileIconSource out;
  if (path.empty() || desktop_entry_icon(path, out))
    return out;
  GFile *file = g_file_new_for_path(path.c_str());
  GFileInfo *info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE,
                                      nullptr, nullptr);
  if (info) {
    // The icon belongs to info, so it must be read before info is released.
    add_icon(g_file_info_get_icon(info), out);
    g_object_unref(info);
  } else {
    gboolean uncertain = FALSE;
    // Without file data the guess rests on the name alone, which is why this works for a file that
    // cannot be queried.
    gchar *type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
    if (type) {
      // Unlike the icon taken from info, this one is an owned reference and is released here.
      GIcon *icon = g_content_type_get_icon(type);
      add_icon(icon, out);
      if (icon)
        g_object_unref(icon);
      g_free(type);
    }
  }
  g_object_unref(file);
  return out;
}

bool load_icon(const std::string &name, int size, PixelBuffer &out) {
  out = PixelBuffer();
  IconFile file;
  return find_icon(name, size, file) && load_icon_file(file, size, out);
}

bool load_file_icon(const std::string &path, int size, PixelBuffer &out) {
  out = PixelBuffer();
  const FileIconSource source = file_icon_source(path);
  // A directly named file is tried first; if it fails, the names still get their turn.
  if (!source.file.empty() && load_icon(source.file, size, out))
    return true;
  for (const std::string &name : source.names)
    if (load_icon(name, size, out))
      return true;
  return false;
}

} // namespace plat::gfx
