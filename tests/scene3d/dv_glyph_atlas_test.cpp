// Glyph atlases of the device canvas: the sparse glyph table, premultiplied white pixels, one
// metric for measuring and drawing, sharing, overflow and the memory cap.

#include "platform/gpu/recording_device.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_glyph_atlas.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <string>

namespace gpu = plat::gpu;

namespace {

// Written as *Font(...), the font lives only until the end of that statement, while the tests go
// on reading the entry that Fetch returned. An entry therefore must not depend on the font object
// it was asked for with.
TOwned<TdvFont> Font(const std::string &family, float size, TdvFontStyle style = dvFontRegular) {
  TOwned<TdvFont> font = MakeOwned<TdvFont>();
  font->SetFamily(family);
  font->SetSize(size);
  font->SetStyle(style);
  return font;
}

// The pixels of a glyph's cell, rows packed.
std::vector<uint32_t> Cell(const TdvInternalFont &entry, char32_t code) {
  // The character must already be in the table, as at() does not add it. The result holds pixels
  // without their place in the atlas, so cells can be compared across a rebuild that moves them.
  const TdvGlyph &g = entry.glyphs.at(code);
  std::vector<uint32_t> out;
  for (int y = g.y; y < g.y + g.height; ++y)
    for (int x = g.x; x < g.x + g.width; ++x)
      out.push_back(entry.bitmap->Bits()[y * entry.bitmap->Width() + x]);
  return out;
}

TEST(GlyphAtlas, AFirstTextBuildsThePrintableAsciiInPremultipliedWhite) {
  TdvGlyphAtlasCache cache;
  const TdvInternalFont *entry = cache.Fetch(*Font("DejaVu Sans", 14), u"x");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->glyphs.size(), 96u);
  EXPECT_TRUE(entry->glyphs.at(U'~').present);
  const TdvBitmap &atlas = *entry->bitmap;
  EXPECT_GE(atlas.Width(), TdvGlyphAtlasCache::kMinSide);
  int inked = 0;
  for (int i = 0; i < atlas.Width() * atlas.Height(); ++i) {
    const uint32_t p = atlas.Bits()[i];
    // The multiplication repeats the lowest byte in all four: a pixel of 0x80 must be 0x80808080.
    // A blank pixel passes too, which is why inked pixels are counted as well.
    ASSERT_EQ(p, (p & 0xFF) * 0x01010101u) << i; // (a, a, a, a)
    inked += p != 0;
  }
  EXPECT_GT(inked, 500);
  // A, B and C add up to the advance, the same for measuring and drawing.
  const TdvGlyph &w = entry->glyphs.at(U'W');
  EXPECT_EQ(w.height, entry->line_height);
  EXPECT_GT(w.left_bearing + w.width + w.right_bearing, 8);
}

TEST(GlyphAtlas, TheTableIsSparseAndASurrogatePairIsOneCharacter) {
  TdvGlyphAtlasCache cache;
  const TdvInternalFont *entry = cache.Fetch(*Font("DejaVu Sans", 14), u"a\U0001F600b\xD800");
  ASSERT_NE(entry, nullptr);
  // The letters a and b are among the 96 characters built at first, so only U+1F600 adds an entry.
  // In UTF-16 it is the pair D83D DE00, and neither its first half nor the unpaired D800 at the
  // end gets an entry of its own.
  EXPECT_EQ(entry->glyphs.size(), 97u);
  EXPECT_EQ(entry->glyphs.count(0x1F600), 1u);
  EXPECT_EQ(entry->glyphs.count(0xD83D), 0u);
  EXPECT_EQ(TdvGlyphAtlasCache::CodePoints(u"a\U0001F600\xDC00"),
            (std::vector<char32_t>{U'a', 0x1F600}));
}

TEST(GlyphAtlas, ANewCharacterRebuildsAndKeepsTheEarlierGlyphs) {
  TdvGlyphAtlasCache cache;
  const TOwned<TdvFont> font = Font("DejaVu Sans", 16);
  const TdvInternalFont *entry = cache.Fetch(*font, u"A");
  ASSERT_NE(entry, nullptr);
  // The pixels are copied out before the next Fetch, because the rebuild further down may replace
  // the bitmap they are read from.
  const std::vector<uint32_t> a = Cell(*entry, U'A');
  const int builds = cache.BuildCount();
  cache.Fetch(*font, u"AAA");
  EXPECT_EQ(cache.BuildCount(), builds); // nothing new
  entry = cache.Fetch(*font, u"A\u00E9");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(cache.BuildCount(), builds + 1);
  EXPECT_TRUE(entry->glyphs.at(U'\u00E9').present);
  EXPECT_EQ(Cell(*entry, U'A'), a);
}

TEST(GlyphAtlas, FontsShareAnAtlasByFamilyIgnoringCaseSizeAndStyle) {
  TdvGlyphAtlasCache cache;
  cache.Fetch(*Font("DejaVu Sans", 12), u"a");
  cache.Fetch(*Font("dejavu SANS", 12), u"a");
  EXPECT_EQ(cache.Count(), 1);
  // Size 12.5 is not rounded to 12, and bold is kept apart from regular, so these two calls add
  // two atlases to the shared one.
  cache.Fetch(*Font("DejaVu Sans", 12.5f), u"a");
  cache.Fetch(*Font("DejaVu Sans", 12, dvFontBold), u"a");
  EXPECT_EQ(cache.Count(), 3);
}

TEST(GlyphAtlas, AnOverflowingAtlasKeepsTheTextsCharactersAndAscii) {
  TdvGlyphAtlasCache cache;
  const TOwned<TdvFont> font = Font("DejaVu Sans", 72);
  // Batches of Latin, Greek and Cyrillic letters until the atlas cannot take them all.
  char32_t next = 0xC0;
  const TdvInternalFont *entry = nullptr;
  // Each turn asks for 64 characters not requested before. The upper bound allows at most 17
  // turns, (0x500 - 0xC0) / 64, so an atlas that does not overflow fails the assertion below
  // instead of looping on.
  while (cache.OverflowCount() == 0 && next < 0x500) {
    std::u16string batch;
    for (int i = 0; i < 64; ++i)
      batch += static_cast<char16_t>(next++);
    entry = cache.Fetch(*font, batch);
  }
  ASSERT_EQ(cache.OverflowCount(), 1);
  ASSERT_NE(entry, nullptr);
  // After the overflow at most the first 96 characters and the last batch of 64 remain. The last
  // character asked for must be there, while 0xC0, from the first batch, must be gone; that needs
  // the overflow to come in a later batch.
  EXPECT_LE(entry->glyphs.size(), 96u + 64u);
  EXPECT_EQ(entry->glyphs.count(static_cast<char32_t>(next - 1)), 1u);
  EXPECT_EQ(entry->glyphs.count(0xC0), 0u);
  EXPECT_LE(entry->bitmap->Width(), TdvGlyphAtlasCache::kMaxWidth);
  EXPECT_LE(entry->bitmap->Height(), TdvGlyphAtlasCache::kMaxHeight);
  const int builds = cache.BuildCount();
  // The letter A outlived the overflow, so asking for it builds nothing.
  EXPECT_NE(cache.Fetch(*font, u"A"), nullptr);
  EXPECT_EQ(cache.BuildCount(), builds);
}

TEST(GlyphAtlas, TheLeastRecentlyUsedAtlasGoesOverTheCap) {
  // The cap is 196608 bytes, room for three atlases of 128 x 128 pixels at four bytes each.
  TdvGlyphAtlasCache cache(3 * 128 * 128 * 4);
  for (float size : {10.f, 11.f, 12.f})
    ASSERT_NE(cache.Fetch(*Font("DejaVu Sans", size), u"a"), nullptr);
  cache.Fetch(*Font("DejaVu Sans", 10), u"b"); // 10 is used again, 11 is now the oldest
  ASSERT_NE(cache.Fetch(*Font("DejaVu Sans", 13), u"a"), nullptr);
  EXPECT_LE(cache.MemoryBytes(), 3u * 128 * 128 * 4);
  // Find only looks, whereas Fetch would build the missing atlas again and hide that it was
  // dropped.
  EXPECT_EQ(cache.Find(*Font("DejaVu Sans", 11)), nullptr);
  EXPECT_NE(cache.Find(*Font("DejaVu Sans", 10)), nullptr);
  // An atlas larger than the cap on its own stays while it is used.
  TdvGlyphAtlasCache tiny(16);
  EXPECT_NE(tiny.Fetch(*Font("DejaVu Sans", 10), u"a"), nullptr);
}

// --- through the canvas, on the recording device
// ----------------------------------------------------------------

class CanvasText : public testing::Test {
protected:
  // The driver is declared first because the canvas is constructed with it and must be destroyed
  // before it.
  gpu::RecordingDriver driver;
  TLocal<TdvRecordingCanvas> canvas{driver, 200, 100};
};

TEST_F(CanvasText, TextIsOneModulatedDrawOfAQuadPerInkedCharacter) {
  canvas.Font()->SetFamily("DejaVu Sans");
  canvas.Font()->SetSize(20);
  ASSERT_TRUE(canvas.BeginScene());
  canvas.SetState(dvStateScreenMatrix);
  // Cleared after the scene has begun, so that only the draws of FillText are counted.
  driver.recording().clear();
  canvas.FillText(u"a b\U0010FFFD\n", 10, 10, 1); // a character beyond the font is skipped
  const auto draws = driver.recording().all<gpu::DrawRecord>();
  ASSERT_EQ(draws.size(), 1u);
  // Only a and b have ink, each a quad of two triangles; the space and the line break add none.
  EXPECT_EQ(draws[0]->primitive_count, 4u);
  EXPECT_EQ(canvas.Device()->state().get(gpu::StageState::ColorOp),
            static_cast<uint32_t>(gpu::TextureOp::Modulate));
  const TdvPoint ab = canvas.TextSize(u"a b"), a = canvas.TextSize(u"a"),
                 space = canvas.TextSize(u" ");
  // Widths simply add up, without kerning, and the space counts although it draws nothing.
  EXPECT_EQ(ab.X, a.X + space.X + canvas.TextSize(u"b").X);
  EXPECT_GT(a.Y, 15);
  EXPECT_EQ(canvas.TextSize(u"a\U0010FFFD").X, a.X);
  EXPECT_EQ(canvas.TextSize(u"").X, 0);
}

TEST_F(CanvasText, WithoutADeviceTextDrawsNothingAndMeasuresNothing) {
  driver.set_fault(gpu::Fault::NoDevice);
  // The fixture's own canvas was constructed before the fault was set, so the case needs a second
  // one made after it.
  TLocal<TdvRecordingCanvas> none(driver, 10, 10);
  none.FillText(u"abc", 0, 0, 1);
  EXPECT_EQ(none.TextSize(u"abc").X, 0);
  EXPECT_EQ(none.GlyphAtlases().Count(), 0);
}

} // namespace
