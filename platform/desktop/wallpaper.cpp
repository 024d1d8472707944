/*
 * Asks the settings of three desktops in a fixed order and takes the first value that yields a
 * path. Each candidate passes a schema lookup, a key check and a conversion to a file name. A
 * failure at any of these steps gives an empty string, which moves the search on to the next
 * desktop.
 */
#include "platform/desktop/wallpaper.h"

#include <gio/gio.h>

namespace plat {
namespace {

// The string value of a key, or empty when the schema is not installed (GSettings aborts on
// unknown schemas, so they are looked up first).
std::string SettingsString(const char *schema_id, const char *key) {
  GSettingsSchemaSource *source = g_settings_schema_source_get_default();
  if (!source)
    return {};
  GSettingsSchema *schema = g_settings_schema_source_lookup(source, schema_id, TRUE);
  if (!schema)
    return {};
  std::string value;
  // GSettings aborts on an unknown key just as it does on an unknown schema.
  if (g_settings_schema_has_key(schema, key)) {
    GSettings *settings = g_settings_new_full(schema, nullptr, nullptr);
    if (char *text = g_settings_get_string(settings, key)) {
      value = text;
      g_free(text);
    }
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return value;
}

std::string PathOf(const std::string &uri_or_path) {
  if (uri_or_path.empty() || uri_or_path[0] == '/')
    return uri_or_path;
  std::string path;
  if (char *file = g_filename_from_uri(uri_or_path.c_str(), nullptr, nullptr)) {
    path = file;
    g_free(file);
  }
  return path;
}

} // namespace

std::string wallpaper_file() {
  static const struct {
    const char *schema, *key;
  } kSources[] = {{"org.gnome.desktop.background", "picture-uri"},
                  {"org.cinnamon.desktop.background", "picture-uri"},
                  {"org.mate.background", "picture-filename"}};
  for (const auto &s : kSources) {
    const std::string path = PathOf(SettingsString(s.schema, s.key));
    if (!path.empty())
      return path;
  }
  return {};
}

} // namespace plat
