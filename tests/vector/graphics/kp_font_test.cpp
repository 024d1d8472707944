/*
 * Checks that a TkpFont keeps its settings through component streaming, passes changes in its
 * parts on to its own listeners, and draws bold and italic faces. The streaming tests publish a
 * font through a small holder component, compare its text, and read that text into a second
 * holder. The face tests draw one caption off screen, reduce it to a mask of covered pixels, and
 * compare masks by count and by position. Both the face tests and the family-name test rely on
 * DejaVu Sans being installed.
 */
#include "component_text.h"

#include "platform/gfx/image_codec.h"
#include "rtl/class_builder.h"
#include "tests/support/temp_dir.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace test_support;

namespace {

class TFontHolder : public TComponent {
  TAMSEL_CLASS(TFontHolder, TComponent)
public:
  // The holder creates its font here and keeps it for life. The setter copies into that font
  // instead of replacing it, so a pointer taken from Font() and a change counter attached to it
  // stay usable.
  explicit TFontHolder(TComponent *owner = nullptr)
      : TComponent(owner), m_font(MakeOwned<TkpFont>()) {}
  TkpFont *Font() const { return m_font.get(); }
  void SetFont(const TkpFont *value) { m_font->Assign(value); }

private:
  TOwned<TkpFont> m_font;
};

TAMSEL_PUBLISH(TFontHolder, b) { b.Object("Font", &Self::Font, &Self::SetFont); }

// The property lines of a holder's stream text.
std::string Body(TFontHolder &holder) {
  // Cuts the header line and the closing "end", so two holders compare equal on their properties
  // alone. The closing "end" must be present: if rfind found nothing, erase would throw
  // std::out_of_range.
  std::string text = StreamText(holder);
  text.erase(0, text.find('\n') + 1);
  text.erase(text.rfind("end\n"));
  return text;
}

TEST(FontStreaming, ANewFontWritesOnlyItsFillColour) {
  TFontHolder holder;
  // The colour is written as a signed 32-bit number: 0xFF000000 is 4278190080, and minus 2^32 that
  // gives -16777216.
  EXPECT_EQ(Body(holder), "  Font.Fill.Color = -16777216\n");
  auto changes = CountChanges(*holder.Font());
  // Setting the value a font already has must stay silent. NAN needs its own guard, because it
  // differs from everything, itself included, and would pass a plain "has it changed" test.
  holder.Font()->SetSize(11);
  holder.Font()->SetFamily(kDefaultFontFamily);
  holder.Font()->SetSize(NAN);
  EXPECT_EQ(*changes, 0);
}

TEST(FontStreaming, ACaptionFontWritesWhatDiffers) {
  TFontHolder holder;
  TkpFont *font = holder.Font();
  font->SetSize(20);
  font->SetFontStyle(fsBold);
  font->SetColor(0xFFFFFFFFu);
  font->SetFamily("microsoft yahei"); // compared exactly: another letter case is written
  font->SetClearType(false);
  // Gradient and pattern settings are streamed whichever fill style is chosen, so switching the
  // style later finds them intact.
  font->Fill()->Gradient()->SetDirection(gdHorizontal);
  font->Fill()->Pattern()->SetStyle(xhs50Percent);
  font->Fill()->SetStyle(plFontPattern);
  font->PrivateFont()->SetSrc(u"/fonts/caption.ttf");
  EXPECT_EQ(Body(holder), "  Font.ClearType = False\n"
                          "  Font.Family = 'microsoft yahei'\n"
                          "  Font.Size = 20.0\n"
                          "  Font.FontStyle = [fsBold]\n"
                          "  Font.PrivateFont.Src = W'/fonts/caption.ttf'\n"
                          "  Font.Fill.Color = -1\n"
                          "  Font.Fill.Pattern.Style = xhs50Percent\n"
                          "  Font.Fill.Gradient.Direction = gdHorizontal\n"
                          "  Font.Fill.Style = plFontPattern\n");
  TFontHolder copy;
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  EXPECT_EQ(Body(copy), Body(holder));
  // AntiAlias has no line in the text. It comes back because reading ClearType = False turns it
  // on, the reverse of SetAntiAlias(true) clearing ClearType.
  EXPECT_TRUE(copy.Font()->AntiAlias());
}

TEST(FontStreaming, ATextureReloadsItsPictureFromSrcOrCarriesIt) {
  testing_support::TempDir dir;
  const std::string png = (dir / "wood.png").string();
  plat::PixelBuffer wood(3, 2, 0xFF8B5A2Bu);
  ASSERT_TRUE(plat::gfx::save_image_file(png, wood.view(), plat::gfx::ImageFormat::Png));

  TFontHolder holder;
  TkpFontTexture *texture = holder.Font()->Fill()->Texture();
  auto changes = CountChanges(*holder.Font());
  texture->SetSrc(png);
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(texture->Bitmap()->Width(), 3);
  // A failed load replaces the previous picture instead of keeping it, so the good path has to be
  // set again before the copy below.
  texture->SetSrc((dir / "missing.png").string());
  EXPECT_EQ(texture->Bitmap()->Width(), 1); // a file that does not exist leaves 1 x 1
  texture->SetSrc(png);
  texture->SetOpacity(0.5f);
  EXPECT_FALSE(Contains(StreamText(holder), "Bitmap")); // Src brings the picture back

  TFontHolder copy;
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  // The last pixel of the 3 x 2 picture, which shows that the full picture was loaded again.
  EXPECT_EQ(copy.Font()->Fill()->Texture()->Bitmap()->Pixels(2, 1), 0xFF8B5A2Bu);
  EXPECT_EQ(copy.Font()->Fill()->Texture()->Opacity(), 0.5f);

  texture->SetBitmapStored(true); // the picture travels itself: a missing file does not lose it
  std::filesystem::remove(png);
  // The copy still receives a Src whose file is gone. Width 3 shows that the streamed picture
  // survives that, where a failed reload alone would leave 1.
  TFontHolder stored;
  ASSERT_TRUE(CopyThroughStream(holder, stored));
  EXPECT_EQ(stored.Font()->Fill()->Texture()->Bitmap()->Width(), 3);
}

TEST(Font, EveryPartReachesTheFontOnceAndAssignNotifiesOnce) {
  TkpFont font;
  // Six setters follow but five notifications are expected: one each for gradient, pattern,
  // texture, Enabled and AntiAlias, and none for the private family name.
  auto changes = CountChanges(font);
  font.Fill()->Gradient()->SetStartColor(0xFFFF0000u);
  font.Fill()->Pattern()->SetColor(0xFF00FF00u);
  font.Fill()->Texture()->SetWrapMode(plWrapTileFlipX);
  font.PrivateFont()->SetEnabled(true);
  font.PrivateFont()->SetFamily("Caption"); // stored quietly
  font.SetAntiAlias(true);
  EXPECT_EQ(*changes, 5);
  EXPECT_FALSE(font.ClearType());

  TkpFont copy;
  auto copy_changes = CountChanges(copy);
  copy.Assign(&font);
  // Assign changes several parts, each of which would notify by itself, yet listeners must hear of
  // it once.
  EXPECT_EQ(*copy_changes, 1);
  EXPECT_EQ(copy.Fill()->Gradient()->StartColor(), 0xFFFF0000u);
  EXPECT_EQ(copy.Fill()->Texture()->WrapMode(), plWrapTileFlipX);
  EXPECT_EQ(copy.PrivateFont()->Family(), "Caption");
  EXPECT_TRUE(copy.PrivateFont()->Enabled());
  EXPECT_TRUE(copy.AntiAlias());
}

struct OpacityCase {
  float in, out;
};
class FontTextureOpacity : public testing::TestWithParam<OpacityCase> {};

TEST_P(FontTextureOpacity, StaysWithinZeroToOne) {
  TkpFontTexture texture;
  texture.SetOpacity(GetParam().in);
  EXPECT_FLOAT_EQ(texture.Opacity(), GetParam().out);
}

// NAN has its own case because a clamp made of plain comparisons lets it through; here it must end
// as 0.
INSTANTIATE_TEST_SUITE_P(Setter, FontTextureOpacity,
                         testing::Values(OpacityCase{0.25f, 0.25f}, OpacityCase{1.5f, 1.0f},
                                         OpacityCase{-2.0f, 0.0f}, OpacityCase{NAN, 0.0f}));

TEST(Font, CorrectBoolTurnsOnlyTrueIntoOne) {
  EXPECT_EQ(CorrectBool(Variant(true)), Variant(int32_t{1}));
  EXPECT_EQ(CorrectBool(Variant(false)), Variant(false));
  EXPECT_EQ(CorrectBool(Variant(int32_t{5})), Variant(int32_t{5}));
}

TEST(Font, PrivateFontFamilyIsTheNameInsideTheFile) {
  EXPECT_EQ(TkpFont::GetPrivateFontFamily(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
            "DejaVu Sans");
  testing_support::TempDir dir;
  // The file exists but holds no font. That and an empty path both give an empty name, not an
  // error.
  testing_support::WriteFile(dir / "bogus.ttf", "not a font");
  EXPECT_EQ(TkpFont::GetPrivateFontFamily(Utf8ToWide((dir / "bogus.ttf").string())), "");
  EXPECT_EQ(TkpFont::GetPrivateFontFamily(u""), "");
}

// --- faces -----------------------------------------------------------------------------------

// The pixels of a caption in DejaVu Sans that its glyphs cover at least half.
std::vector<bool> CaptionInk(TkpFontStyle style, TFontStyles font_style) {
  TkpCanvasGdiPlus canvas(240, 60);
  canvas.Font()->SetFamily("DejaVu Sans");
  canvas.Font()->SetSize(36);
  canvas.Font()->SetStyle(style);
  canvas.Font()->SetFontStyle(font_style);
  // Opaque paint makes the alpha of a pixel equal to how much of it the glyph covers.
  canvas.Fill()->SetSolidColor(0xFF000000u);
  const TkpRect box{0, 0, 240, 60};
  canvas.FillText(box, box, u"Tamsel", false, 1, plTextAlignNear, plTextAlignCenter);
  std::vector<bool> ink(static_cast<size_t>(canvas.Width()) * canvas.Height());
  // Alpha is the top byte: an edge pixel with alpha 100 is left out, one with 200 counts as ink.
  // Masks share one row-by-row layout, so equal indexes mean the same pixel.
  for (size_t i = 0; i < ink.size(); ++i)
    ink[i] = (canvas.BufferBits()[i] >> 24) >= 128;
  return ink;
}

// The first two fields are the two properties that can ask for a face; the last two say what must
// be seen in the drawing.
struct FaceCase {
  TkpFontStyle style;
  TFontStyles font_style;
  bool bold, italic;
};
class FontFaces : public testing::TestWithParam<FaceCase> {};

// Either property asks for the face: a caption set to plFontBold alone is drawn bold.
TEST_P(FontFaces, BoldCoversClearlyMoreInkAndItalicMovesIt) {
  const std::vector<bool> regular = CaptionInk(plFontRegular, 0);
  const std::vector<bool> face = CaptionInk(GetParam().style, GetParam().font_style);
  const auto regular_ink = std::count(regular.begin(), regular.end(), true);
  const auto face_ink = std::count(face.begin(), face.end(), true);
  // Guards the ratios below, which would say nothing if the regular caption came out blank.
  ASSERT_GT(regular_ink, 300);
  // Counts pixels inked in one mask but not in the other, so a shifted stroke counts at its old
  // place and at its new one.
  long moved = 0;
  for (size_t i = 0; i < face.size(); ++i)
    moved += face[i] != regular[i];
  // Whole-number form of "at least a tenth more ink": with 1000 regular pixels, 1100 pass as bold
  // and 1099 do not. Italic alone must stay under that limit.
  if (GetParam().bold)
    EXPECT_GE(face_ink * 10, regular_ink * 11) << face_ink << " vs " << regular_ink;
  else
    EXPECT_LT(face_ink * 10, regular_ink * 11) << face_ink << " vs " << regular_ink;
  if (GetParam().italic) { // the slant moves a good part of the ink, not only its edges
    EXPECT_GT(moved * 3, regular_ink) << moved << " of " << regular_ink;
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, FontFaces,
                         testing::Values(FaceCase{plFontBold, 0, true, false},
                                         FaceCase{plFontRegular, fsBold, true, false},
                                         FaceCase{plFontItalic, 0, false, true},
                                         FaceCase{plFontRegular, fsItalic, false, true},
                                         FaceCase{plFontBoldItalic, 0, true, true}));

} // namespace
