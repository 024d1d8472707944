#include "scene3d/dv_glyph_atlas.h"

#include "platform/gfx/glyph.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "scene3d/dv_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// More glyphs than this in one table count as an overflow too: characters the font lacks take
// no cell, but a text must not grow the table without end.
constexpr size_t kMaxGlyphs = 8192;

int StyleBits(TdvFontStyle style) {
  switch (style) {
  case dvFontBold:
    return plat::gfx::kFontBold;
  case dvFontItalic:
    return plat::gfx::kFontItalic;
  case dvFontBoldItalic:
    return plat::gfx::kFontBold | plat::gfx::kFontItalic;
  default:
    return plat::gfx::kFontRegular;
  }
}

void WantAscii(std::map<char32_t, TdvGlyph> &glyphs) {
  for (char32_t c = 32; c <= 127; ++c)
    glyphs[c].wanted = true;
}

// Cells row by row from (1, 1), one pixel apart; false when they do not fit Width x Height.
bool Pack(std::map<char32_t, TdvGlyph> &glyphs, int line_height, int width, int height) {
  int x = 1, y = 1;
  for (auto &[code, g] : glyphs) {
    if (!g.wanted || !g.present)
      continue;
    if (g.width + 2 > width)
      return false;
    if (x + g.width + 1 > width) {
      x = 1;
      y += line_height + 1;
    }
    if (y + line_height + 1 > height)
      return false;
    g.x = x;
    g.y = y;
    x += g.width + 1;
  }
  return true;
}

} // namespace

TdvGlyphAtlasCache::TdvGlyphAtlasCache(uint64_t memory_cap) : m_cap(memory_cap) {}

TdvGlyphAtlasCache::~TdvGlyphAtlasCache() = default;

std::vector<char32_t> TdvGlyphAtlasCache::CodePoints(WideStringView text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        out.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                      (static_cast<char32_t>(text[i + 1]) - 0xDC00));
        ++i;
      }
    } else if (c < 0xDC00 || c > 0xDFFF) {
      out.push_back(c);
    }
  }
  return out;
}

TdvInternalFont *TdvGlyphAtlasCache::FindEntry(const TdvFont &font) const {
  const std::string key = AnsiLowerCase(font.Family());
  for (const auto &entry : m_fonts)
    if (entry->family_key == key && entry->size == font.Size() && entry->style == font.Style())
      return entry.get();
  return nullptr;
}

const TdvInternalFont *TdvGlyphAtlasCache::Find(const TdvFont &font) const {
  return FindEntry(font);
}

uint64_t TdvGlyphAtlasCache::MemoryBytes() const {
  uint64_t bytes = 0;
  for (const auto &entry : m_fonts)
    if (entry->bitmap)
      bytes += uint64_t{4} * entry->bitmap->Width() * entry->bitmap->Height();
  return bytes;
}

TdvInternalFont *TdvGlyphAtlasCache::Fetch(const TdvFont &font, WideStringView text) {
  const std::vector<char32_t> codes = CodePoints(text);
  TdvInternalFont *entry = FindEntry(font);
  bool changed = false;
  if (!entry) {
    auto made = std::make_unique<TdvInternalFont>();
    made->family = font.Family();
    made->family_key = AnsiLowerCase(font.Family());
    made->size = font.Size();
    made->style = font.Style();
    WantAscii(made->glyphs);
    entry = made.get();
    m_fonts.push_back(std::move(made));
    changed = true;
  }
  for (char32_t code : codes) {
    if (code < 32)
      continue;
    TdvGlyph &g = entry->glyphs[code];
    if (!g.wanted) {
      g.wanted = true;
      changed = true;
    }
  }
  entry->last_used = ++m_clock;
  // A failure (no memory for the pixels) is reported and leaves the font without an atlas.
  if (changed && !GuardedOr(false, [&] { return Build(*entry, codes); }))
    entry->bitmap.reset();
  Evict(entry);
  return entry->bitmap ? entry : nullptr;
}

bool TdvGlyphAtlasCache::Build(TdvInternalFont &entry, std::vector<char32_t> text) {
  std::sort(text.begin(), text.end());
  ++m_builds;
  const std::unique_ptr<plat::gfx::GlyphFont> font =
      plat::gfx::GlyphFont::open({entry.family, entry.size, StyleBits(entry.style)});
  if (!font)
    return false;
  const int line = std::max(1, font->line_height());
  entry.line_height = line;
  // One metric for sizing and drawing: the ink extents give A (left of the ink), B (the ink) and
  // C (after it, up to the rounded advance); a cell is B plus one pixel on each side.
  auto measure = [&](TdvGlyph &g, char32_t code) {
    plat::gfx::GlyphExtents ext;
    g.present = font->extents(code, ext) && std::isfinite(ext.advance) && ext.ink_width >= 0 &&
                ext.ink_width < TdvGlyphAtlasCache::kMaxWidth;
    if (!g.present)
      return;
    const int a = ext.ink_left, b = ext.ink_width;
    const int c = static_cast<int>(std::lround(ext.advance)) - a - b;
    g.width = b + 2;
    g.height = line;
    g.left_bearing = a - 1;
    g.right_bearing = c - 1;
  };
  for (auto &[code, g] : entry.glyphs)
    if (g.wanted)
      measure(g, code);
  auto size_for = [&](int &w, int &h) {
    if (entry.glyphs.size() > kMaxGlyphs)
      return false;
    w = kMinSide;
    h = kMinSide;
    while (!Pack(entry.glyphs, line, w, h)) {
      if (w == h)
        w *= 2;
      else
        h *= 2;
      if (w > kMaxWidth || h > kMaxHeight)
        return false;
    }
    return true;
  };
  int width = 0, height = 0;
  if (!size_for(width, height)) {
    // Too many characters: only the ones of this text and the codes 32..127 stay.
    ++m_overflows;
    for (auto it = entry.glyphs.begin(); it != entry.glyphs.end();) {
      const bool keep = (it->first >= 32 && it->first <= 127) ||
                        std::binary_search(text.begin(), text.end(), it->first);
      it = keep ? std::next(it) : entry.glyphs.erase(it);
    }
    if (!size_for(width, height))
      return false;
  }
  // Each glyph is drawn into a buffer of its own cell, so no ink reaches a neighbour.
  std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
  std::vector<uint8_t> cell;
  for (auto &[code, g] : entry.glyphs) {
    if (!g.wanted || !g.present)
      continue;
    const int stride = (g.width + 3) & ~3;
    cell.assign(static_cast<size_t>(stride) * line, 0);
    font->draw(code, cell.data(), g.width, line, stride, -g.left_bearing, 0);
    for (int row = 0; row < line; ++row)
      std::memcpy(&coverage[static_cast<size_t>(g.y + row) * width + g.x],
                  &cell[static_cast<size_t>(row) * stride], static_cast<size_t>(g.width));
    g.u1 = static_cast<float>(g.x) / width;
    g.v1 = static_cast<float>(g.y) / height;
    g.u2 = static_cast<float>(g.x + g.width) / width;
    g.v2 = static_cast<float>(g.y + line) / height;
  }
  // Premultiplied white: straight white would bring the background's colour into the edges.
  std::vector<uint32_t> pixels(coverage.size());
  for (size_t i = 0; i < coverage.size(); ++i)
    pixels[i] = uint32_t{coverage[i]} * 0x01010101u;
  if (!entry.bitmap || entry.bitmap->Width() != width || entry.bitmap->Height() != height)
    entry.bitmap = MakeOwned<TdvBitmap>(width, height); // the old texture goes with the old one
  if (entry.bitmap->IsEmpty())
    return false; // no memory for the pixels
  std::memcpy(entry.bitmap->Bits(), pixels.data(), pixels.size() * sizeof(uint32_t));
  entry.bitmap->SetNeedUpdate(true);
  return true;
}

void TdvGlyphAtlasCache::Evict(const TdvInternalFont *keep) {
  while (MemoryBytes() > m_cap) {
    auto oldest = m_fonts.end();
    for (auto it = m_fonts.begin(); it != m_fonts.end(); ++it)
      if (it->get() != keep && (oldest == m_fonts.end() || (*it)->last_used < (*oldest)->last_used))
        oldest = it;
    if (oldest == m_fonts.end())
      return;
    m_fonts.erase(oldest);
  }
}
