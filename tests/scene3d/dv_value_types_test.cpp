/*
 * Checks the value objects that 3D objects carry: positions, bounds, bitmap rectangles, materials
 * and fonts. Three things are tested for them in turn: which calls notify, what Assign copies, and
 * which properties reach the stream. For streaming, the values sit in a TdvValueHolder, which is
 * written as text, searched for property lines and read into a second holder. Notifications are
 * counted through a shared counter, so it has to be attached before the calls under test.
 */
#include "scene3d/dv_named_bitmaps.h"
#include "tests/scene3d/value_holder.h"
#include "tests/vector/graphics/component_text.h"
#include "vector/graphics/kp_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using test_support::Contains;
using test_support::CopyThroughStream;
using test_support::CountChanges;
using test_support::ReadText;
using test_support::StreamText;

namespace {

// Records which of a position's notifications fired, in order.
struct AxisLog {
  // The list is shared because each handler captures its own copy of the pointer: a handler stays
  // valid after the log is gone, and all of them append to one list in firing order. The name is
  // kept as a bare pointer, so pass string literals.
  std::shared_ptr<std::vector<std::string>> fired = std::make_shared<std::vector<std::string>>();
  TNotifyEvent Handler(const char *name) const {
    return TNotifyEvent::FromFunction([log = fired, name](TObject *) { log->push_back(name); });
  }
};

// --- TdvPosition
// ------------------------------------------------------------------------------------

TEST(Position, PointIsWrittenOnlyWhenMovedFromItsCreationPoint) {
  TdvValueHolder holder;
  std::string text = StreamText(holder);
  EXPECT_FALSE(Contains(text, "Point")) << text;
  holder.Position()->SetPoint({1, 2, 3});
  holder.Scale()->SetPoint({1, 1, 1}); // created there: still nothing
  text = StreamText(holder);
  EXPECT_TRUE(Contains(text, "Position.Point = '(1,2,3)'")) << text;
  EXPECT_FALSE(Contains(text, "Scale.Point")) << text;
  EXPECT_FALSE(Contains(text, "Position.X")) << text; // the axes travel as "Point" only

  // Scale was left out of the text, so the copy's (1,1,1) comes from its own creation point.
  // Leaving a value out works only while writer and reader are created with the same one.
  TdvValueHolder copy;
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  EXPECT_EQ(copy.Position()->GetPoint(), (TdvPoint{1, 2, 3}));
  EXPECT_EQ(copy.Scale()->GetPoint(), (TdvPoint{1, 1, 1}));
}

TEST(Position, ReadingAPointNotifiesAndBadTextGivesZero) {
  TdvPosition position({5, 5, 5});
  const auto changes = CountChanges(position);
  position.SetPointText("( 0.5 , -2 , 1E-6 )");
  EXPECT_EQ(position.GetPoint(), (TdvPoint{0.5f, -2, 1e-6f}));
  // One bad number zeroes the whole point, and the call still notifies, which makes the count 2.
  position.SetPointText("(1,x,3)");
  EXPECT_EQ(position.GetPoint(), (TdvPoint{0, 0, 0}));
  EXPECT_EQ(*changes, 2);
}

TEST(Position, EachAxisNotifiesItsOwnHandlerOrOnChange) {
  TdvPosition position({1, 2, 3});
  AxisLog log;
  position.OnChange = log.Handler("change");
  position.OnXChange = log.Handler("x");
  // A setter for one axis compares first, unlike SetPoint, which notifies even for an equal point.
  position.SetX(1); // unchanged: nothing
  position.SetX(4);
  position.SetY(7); // no own handler: OnChange
  EXPECT_EQ(*log.fired, (std::vector<std::string>{"x", "change"}));
  // Writing Y after X does not carry the new X of 4 into the previous vector; it still holds the
  // 1.
  EXPECT_EQ(position.Previous(), (TdvVector{1, 2, 3, 1}));
  EXPECT_EQ(position.GetPoint(), (TdvPoint{4, 7, 3}));
}

TEST(Position, SetPointAlwaysNotifiesAndKeepsThePreviousPoint) {
  TdvPosition position({1, 2, 3});
  const auto changes = CountChanges(position);
  position.SetPoint({1, 2, 3});
  EXPECT_EQ(*changes, 1);
  position.SetPoint({4, 5, 6});
  EXPECT_EQ(position.Previous(), (TdvVector{1, 2, 3, 1}));
  // The silent setter stores the point without raising the count, and the fourth component ends as
  // 1 whatever is passed, here 0.
  position.SetPointNoChange({7, 8, 9, 0});
  EXPECT_EQ(*changes, 2);
  EXPECT_EQ(position.Vector(), (TdvVector{7, 8, 9, 1}));
  TdvPosition other({-1, 0, 0});
  EXPECT_TRUE(position.Assign(&other));
  EXPECT_EQ(*changes, 3);
  // After Assign the previous point equals the assigned one, not the (7,8,9) held before, so a
  // handler finds no movement between the two.
  EXPECT_EQ(position.Previous(), (TdvVector{-1, 0, 0, 1}));
  TdvBounds bounds;
  EXPECT_FALSE(position.Assign(&bounds));
}

// --- TdvBounds and TdvBitmapRect
// --------------------------------------------------------------------

TEST(Bounds, NewRectKeepsThreeDecimalsAndIsWrittenWhenAnyEdgeIsSet) {
  // The six numbers are left, top, right, bottom, near and far. In this text the whole edge -2 has
  // no decimals while 1.5 is padded to 1.500, and one edge that is set is enough to write all six.
  TdvValueHolder holder;
  EXPECT_FALSE(Contains(StreamText(holder), "NewRect"));
  holder.Margins()->SetZFar(1.5f);
  holder.Margins()->SetLeft(-2);
  const std::string text = StreamText(holder);
  EXPECT_TRUE(Contains(text, "Margins.NewRect = '(-2,0,0,0,0,1.500)'")) << text;
  TdvValueHolder copy;
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  EXPECT_EQ(copy.Margins()->ZFar(), 1.5f);
  EXPECT_EQ(copy.Margins()->Left(), -2);
}

// Bounds are more lenient than a point: only the field with x becomes 0, and the 4, 5 and 6 behind
// it still land in their own edges.
TEST(Bounds, AValueThatDoesNotParseReadsAsZeroAndReadingGoesOn) {
  TdvBounds bounds;
  const auto changes = CountChanges(bounds);
  bounds.SetNewRectText("(1,2,x,4,5,6)");
  EXPECT_EQ(bounds.Left(), 1);
  EXPECT_EQ(bounds.Top(), 2);
  EXPECT_EQ(bounds.Right(), 0);
  EXPECT_EQ(bounds.Bottom(), 4);
  EXPECT_EQ(bounds.ZNear(), 5);
  EXPECT_EQ(bounds.ZFar(), 6);
  EXPECT_EQ(*changes, 0); // reading notifies nothing
}

// The older form has four numbers and no depth, so near and far stay 0. Saving again turns it into
// the six-number form.
TEST(Bounds, TheOlderRectIsReadButNeverWritten) {
  TdvValueHolder holder;
  ASSERT_TRUE(ReadText("object TdvValueHolder\n  Margins.Rect = '(1,2,3,4)'\nend\n", holder));
  EXPECT_EQ(holder.Margins()->Left(), 1);
  EXPECT_EQ(holder.Margins()->Bottom(), 4);
  const std::string text = StreamText(holder);
  EXPECT_FALSE(Contains(text, "Margins.Rect")) << text;
  EXPECT_TRUE(Contains(text, "Margins.NewRect = '(1,2,3,4,0,0)'")) << text;
}

// Setting Top to the 0 it already has is silent, so the count of 2 is one for SetTop(3) and one
// for Assign, although Assign changes both Top and ZNear.
TEST(Bounds, SettersAndAssignNotifyOnceForAChange) {
  TdvBounds bounds, other;
  const auto changes = CountChanges(bounds);
  bounds.SetTop(0);
  bounds.SetTop(3);
  other.SetZNear(2);
  bounds.Assign(&other);
  EXPECT_EQ(*changes, 2);
  EXPECT_EQ(bounds.Top(), 0);
  EXPECT_EQ(bounds.ZNear(), 2);

  TdvBitmapRect rect, source;
  const auto rect_changes = CountChanges(rect);
  EXPECT_TRUE(rect.Empty());
  source.SetRight(8);
  source.SetBottom(4);
  rect.Assign(&source);
  EXPECT_EQ(*rect_changes, 1);
  EXPECT_FALSE(rect.Empty());
}

// --- TdvMaterial
// ------------------------------------------------------------------------------------

struct TileCase {
  float in, out;
};
class MaterialTile : public testing::TestWithParam<TileCase> {};
// NaN compares false with both limits, so a plain clamp would let it through; here it ends as 1,
// the value a new material has.
TEST_P(MaterialTile, IsClampedToAHundredthAndTen) {
  TdvMaterial material;
  material.SetBitmapTileX(GetParam().in);
  material.SetBitmapTileY(GetParam().in);
  EXPECT_FLOAT_EQ(material.BitmapTileX(), GetParam().out);
  EXPECT_FLOAT_EQ(material.BitmapTileY(), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Table, MaterialTile,
                         testing::Values(TileCase{20, 10}, TileCase{0, 0.01f}, TileCase{-3, 0.01f},
                                         TileCase{2.5f, 2.5f}, TileCase{NAN, 1}));

TEST(Material, WritesItsValuesAsTheTableSays) {
  TdvValueHolder holder;
  std::string text = StreamText(holder);
  for (const char *written : {"Material.Diffuse = '#FF707070'", "Material.Ambient = '#FF303030'",
                              "Material.BitmapMode = dvTexModulate", "Material.BitmapTileX = 1",
                              "Material.BitmapTileY = 1", "Material.FillMode = dvSolid"})
    EXPECT_TRUE(Contains(text, written)) << written << "\n" << text;
  // These stay out of the text until they differ from their defaults, while the six above are
  // written even when untouched. The blank and equals sign in "Material.Bitmap =" keep it from
  // matching BitmapMode and BitmapTileX.
  for (const char *left_out : {"Lighting", "Material.Bitmap =", "ShadeMode", "BitmapRect"})
    EXPECT_FALSE(Contains(text, left_out)) << left_out << "\n" << text;

  holder.Material()->SetLighting(false);
  holder.Material()->SetShadeMode(dvFlat);
  holder.Material()->SetBitmap("Wood");
  holder.Material()->BitmapRect()->SetRight(64);
  text = StreamText(holder);
  for (const char *written : {"Material.Lighting = False", "Material.ShadeMode = dvFlat",
                              "Material.Bitmap = 'Wood'", "Material.BitmapRect.Right = 64"})
    EXPECT_TRUE(Contains(text, written)) << written << "\n" << text;
  TdvValueHolder copy;
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  EXPECT_EQ(copy.Material()->ShadeMode(), dvFlat);
  EXPECT_EQ(copy.Material()->BitmapRect()->Right(), 64);
}

// Several properties change but the handler runs once, after a single Assign. The texture is left
// behind, so the copy has neither a direct texture nor a bitmap name to find one by.
TEST(Material, AssignCopiesEverythingButTheTextureOnce) {
  TdvMaterial source, material;
  TdvBitmap texture(1, 1);
  source.SetDiffuse("#80102030");
  source.SetBitmapMode(dvTexReplace);
  source.SetFillMode(dvWireframe);
  source.SetBitmapTileY(3);
  source.SetTexture(&texture);
  const auto changes = CountChanges(material);
  EXPECT_TRUE(material.Assign(&source));
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(material.DiffuseColor(), 0x80102030u);
  EXPECT_EQ(material.Diffuse(), "#80102030");
  EXPECT_EQ(material.BitmapMode(), dvTexReplace);
  EXPECT_EQ(material.FillMode(), dvWireframe);
  EXPECT_EQ(material.BitmapTileY(), 3);
  EXPECT_EQ(material.Texture(), nullptr);
  TdvFont font;
  EXPECT_FALSE(material.Assign(&font));
}

// A stand-in for the object tree's bitmap objects.
class TNamedPicture : public TObject, public IdvNamedBitmap {
public:
  // The bitmap is a member, so this pointer is valid only as long as the picture itself.
  TdvBitmap *NamedBitmap() override { return &m_bitmap; }

private:
  TLocal<TdvBitmap> m_bitmap;
};

// The lookup has two steps: a texture set directly wins, and only without one is the bitmap name
// searched among the registered objects. The search happens on each call, so freeing or removing
// an owner changes the next result without touching the material.
TEST(Material, TextureIsAWeakReferenceThenTheRegisteredBitmapByName) {
  TdvMaterial material;
  auto *first = new TNamedPicture;
  auto *second = new TNamedPicture;
  dvAddNamedBitmap(first, "Wood");
  dvAddNamedBitmap(second, "wood");
  material.SetBitmap("WOOD");
  EXPECT_EQ(material.Texture(), first->NamedBitmap()); // case ignored, the first one wins
  first->Free();
  EXPECT_EQ(material.Texture(), second->NamedBitmap()); // a freed owner finds nothing

  auto direct = MakeOwned<TdvBitmap>(2, 2);
  material.SetTexture(direct.get());
  EXPECT_EQ(material.Texture(), direct.get());
  direct.reset(); // freed: the reference clears itself
  EXPECT_EQ(material.Texture(), second->NamedBitmap());
  dvRemoveNamedBitmap(second);
  EXPECT_EQ(material.Texture(), nullptr);
  second->Free();
  // The first picture was freed without being removed by name, so the registry is emptied here to
  // leave nothing for later tests.
  dvFreeNamedBitmaps();
}

// --- TdvFont
// ----------------------------------------------------------------------------------------

TEST(Font, FamilyIsStoredUnlessExactlyTahoma) {
  TdvValueHolder holder;
  std::string text = StreamText(holder);
  EXPECT_FALSE(Contains(text, "Font.Family")) << text;
  EXPECT_FALSE(Contains(text, "Font.Size")) << text;
  EXPECT_TRUE(Contains(text, "Font.Style = dvFontRegular")) << text;
  // The comparison with the default is case-sensitive, so "tahoma" counts as a different family
  // and is written, unlike bitmap names, where case is ignored.
  holder.Font()->SetFamily("tahoma");
  holder.Font()->SetSize(14);
  text = StreamText(holder);
  EXPECT_TRUE(Contains(text, "Font.Family = 'tahoma'")) << text;
  EXPECT_TRUE(Contains(text, "Font.Size = 14")) << text;
}

TEST(Font, FromA2DFontWithoutA3DStyleKeepsThePreviousStyle) {
  TdvFont font;
  font.SetStyle(dvFontItalic);
  TLocal<TkpFont> flat;
  flat.SetFamily("DejaVu Sans");
  flat.SetSize(20);
  // Underline has no 3D counterpart, so family and size are taken over while the italic set
  // earlier stays. Bold italic exists on both sides and is mapped.
  flat.SetStyle(plFontUnderline);
  const auto changes = CountChanges(font);
  EXPECT_TRUE(font.Assign(&flat));
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(font.Family(), "DejaVu Sans");
  EXPECT_EQ(font.Size(), 20);
  EXPECT_EQ(font.Style(), dvFontItalic);
  flat.SetStyle(plFontBoldItalic);
  font.Assign(&flat);
  EXPECT_EQ(font.Style(), dvFontBoldItalic);

  TLocal<TkpFont> back;
  font.SetStyle(dvFontBold);
  EXPECT_TRUE(back.Assign(&font)); // through the 3D font's AssignTo
  EXPECT_EQ(back.Family(), "DejaVu Sans");
  EXPECT_EQ(back.Style(), plFontBold);
}

} // namespace
