#pragma once
// Fonts: faces described by family, size in pixels and style, resolved through fontconfig (with
// the families data/fonts.conf maps), and private font files added to the process at run time.
// Text layout and measuring is in text_layout.h.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::gfx {

// Face style bits with the toolkit's numbering.
enum FontStyleBits : int {
  kFontRegular = 0,
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeout = 8,
};

struct FontSpec {
  std::string family;
  float size_px = 11; // the em size in pixels
  int style = kFontRegular;
  friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

// The family fontconfig draws Family with (after aliases and fallbacks); never empty.
std::string resolve_font_family(std::string_view family);

// Whether the family that Family resolves to has a face of its own for the bold and italic bits
// of Style (underline and strikeout are drawn lines and need no face).
bool font_style_available(std::string_view family, int style);

// The family names of the faces in a font file, in face order without repeats; empty when the
// file is not a font.
std::vector<std::string> font_file_families(const std::string &path);

// Makes the fonts of a file available to every later lookup in this process. True when the file
// is a font (also when it was added before). Call on the UI thread: the text layout of that
// thread is told about the change.
bool add_font_file(const std::string &path);

// The same for font data held in memory: it is kept in a file of the user's checked private
// runtime folder (platform/private_folder.h), never in a shared temporary folder; false when
// there is no such folder. Fills Families (when given) like font_file_families.
bool add_font_data(std::span<const uint8_t> data, std::vector<std::string> *families = nullptr);

} // namespace plat::gfx
