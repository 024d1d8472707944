#pragma once
// Glyph atlases of the device canvas: one white-on-transparent TdvBitmap per font (family
// ignoring case, size, style) in which every character asked for has a cell. Pixels are
// premultiplied white (a, a, a, a), so edges blend without halos. The glyph table is sparse,
// keyed by code point (a surrogate pair is one character). Cells are packed row by row in an
// atlas that grows from 64 x 64 to at most 2048 x 1024; an atlas that would overflow is rebuilt
// with only the current text's characters and the codes 32..127. The atlases' pixels are capped:
// the least recently used atlas goes first (never the one in use).

#include "rtl/component.h"
#include "rtl/wide_string.h"
#include "scene3d/dv_font.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TdvBitmap;

// A character's cell in the atlas and its metrics in pixels: LeftBearing + cell width +
// RightBearing is its advance.
struct TdvGlyph {
  bool wanted = false;
  bool present = false; // the font has it; characters beyond the font are skipped
  int x = 0, y = 0, width = 0, height = 0; // the cell (pixels)
  float u1 = 0, v1 = 0, u2 = 0, v2 = 0;    // the cell in texture coordinates
  int left_bearing = 0, right_bearing = 0;
};

struct TdvInternalFont {
  std::string family_key; // the family lower-cased
  std::string family;
  float size = 0;
  TdvFontStyle style = dvFontRegular;
  std::map<char32_t, TdvGlyph> glyphs;
  TOwned<TdvBitmap> bitmap; // null when the font could not be had or did not fit
  int line_height = 0;
  uint64_t last_used = 0;
};

class TdvGlyphAtlasCache {
public:
  static constexpr int kMinSide = 64, kMaxWidth = 2048, kMaxHeight = 1024;
  static constexpr uint64_t kDefaultMemoryCap = 32u << 20; // bytes of atlas pixels

  explicit TdvGlyphAtlasCache(uint64_t memory_cap = kDefaultMemoryCap);
  ~TdvGlyphAtlasCache();
  TdvGlyphAtlasCache(const TdvGlyphAtlasCache &) = delete;
  TdvGlyphAtlasCache &operator=(const TdvGlyphAtlasCache &) = delete;

  // The atlas of Font holding every character of Text (built or rebuilt when one is new); null
  // when the font cannot be had or its atlas does not fit.
  TdvInternalFont *Fetch(const TdvFont &font, WideStringView text);
  // The entry of Font as it is, without building; null when none.
  const TdvInternalFont *Find(const TdvFont &font) const;

  int Count() const { return static_cast<int>(m_fonts.size()); }
  uint64_t MemoryBytes() const;
  // How many atlases were rebuilt because the characters asked for did not fit.
  int OverflowCount() const { return m_overflows; }
  int BuildCount() const { return m_builds; }

  // Code points of a UTF-16 text: a surrogate pair is one character, a lone surrogate none.
  static std::vector<char32_t> CodePoints(WideStringView text);

private:
  TdvInternalFont *FindEntry(const TdvFont &font) const;
  // Text: the characters asked for now, kept when the atlas overflows.
  bool Build(TdvInternalFont &entry, std::vector<char32_t> text);
  void Evict(const TdvInternalFont *keep);

  uint64_t m_cap;
  uint64_t m_clock = 0;
  int m_overflows = 0, m_builds = 0;
  std::vector<std::unique_ptr<TdvInternalFont>> m_fonts;
};
