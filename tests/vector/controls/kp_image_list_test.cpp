// The toolkit's image list: pictures fitted into the list's size, indexes that answer nil
// outside the list, the "Images" stream (absent when empty, a round trip keeping the order,
// damage keeping what came before it) and a bitmap button taking its picture from an action.

#include "tests/vector/controls/controls_fixture.h"

#include "forms/action_list.h"
#include "forms/actions.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "vector/controls/kp_image_list.h"
#include "vector/controls/kp_picture_buttons.h"
#include "vector/graphics/kp_bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using controls_testing::ControlsTest;

// The colour is alpha first, as in 0xFFFF0000 for opaque red. Callers pass get() of the returned
// temporary, which is gone once the statement ends, so what they read back later has to be the
// list's or the button's own copy.
TOwned<TkpBitmap> Solid(int w, int h, TkpColor color) {
  auto bitmap = MakeOwned<TkpBitmap>(w, h);
  bitmap->Clear(color);
  return bitmap;
}

// The straight colour of a stored pixel.
TkpColor Straight(const TkpBitmap &b, int x, int y) {
  // Stored pixels have their channels multiplied by alpha, so a colour given to Solid can't be
  // compared with the raw word. This divides the alpha out again: 0x8000FF00 is stored with green
  // 0x80, and (128 * 255 + 64) / 128 gives 255.
  const uint32_t word = b.Pixels(x, y);
  const uint32_t a = word >> 24;
  // A fully transparent pixel has no colour to recover, and the division below would be by zero.
  if (a == 0)
    return 0;
  // Adding a / 2 before dividing rounds to the nearest value instead of down.
  auto channel = [&](int shift) { return (((word >> shift) & 0xFF) * 255 + a / 2) / a; };
  return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Writes the component in binary form and converts it to text, so a test can look for a property
// by its name.
std::string StreamText(TComponent &root) {
  TMemoryStream stream;
  TWriter(stream).WriteRootComponent(&root);
  std::string text;
  ObjectBinaryToText(stream.Bytes(), text);
  return text;
}

class ImageListTest : public ControlsTest {
protected:
  TLocal<TkpImageList> list{nullptr};
};

TEST_F(ImageListTest, AWidePictureIsFittedIntoTheMiddleBand) {
  // The list still has its starting size of 32 x 32. Fitting 64 x 32 into it halves the picture to
  // 32 x 16, which leaves 16 free rows: 8 above and 8 below, so the picture covers rows 8 to 23.
  ASSERT_EQ(list.Add(Solid(64, 32, 0xFFFF0000).get()), 0);
  TkpBitmap *stored = list.Images(0);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Width(), 32);
  EXPECT_EQ(stored->Height(), 32);
  for (int y : {0, 7, 24, 31})
    EXPECT_EQ(Straight(*stored, 16, y) >> 24, 0u) << "row " << y;
  // The first and last columns are probed because the band must reach both side edges.
  for (int y : {8, 16, 23})
    for (int x : {0, 31})
      EXPECT_TRUE(controls_testing::Near(Straight(*stored, x, y), 0xFFFF0000)) << x << "," << y;
}

TEST_F(ImageListTest, IndexesOutsideTheListAndFailedAddsGiveNothing) {
  // A nil picture and one without pixels answer -1 and take no place, which is why the next good
  // picture still gets index 0.
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.Add(Solid(0, 0, 0).get()), -1);
  ASSERT_EQ(list.Add(Solid(8, 8, 0xFF00FF00).get()), 0);
  EXPECT_EQ(list.Add(Solid(8, 8, 0xFF0000FF).get()), 1);
  EXPECT_EQ(list.Images(-1), nullptr);
  // Count() is the first index past the end, here 2.
  EXPECT_EQ(list.Images(list.Count()), nullptr);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Images(0), nullptr);
}

TEST_F(ImageListTest, AnEmptyListWritesNoImages) {
  EXPECT_EQ(StreamText(list).find("Images"), std::string::npos);
  list.Add(Solid(4, 4, 0xFFFFFFFF).get());
  EXPECT_NE(StreamText(list).find("Images"), std::string::npos);
}

TEST_F(ImageListTest, ARoundTripKeepsNumberOrderAndSize) {
  // The size matches the pictures added below, so they are stored unscaled and pixel (3, 3) lies
  // inside the picture with no empty band around it.
  list.SetWidth(16);
  list.SetHeight(8);
  // The three colours differ, so a changed order shows, and the half transparent one also checks
  // that alpha survives the trip.
  const TkpColor colors[] = {0xFFFF0000, 0x8000FF00, 0xFF0000FF};
  for (TkpColor c : colors)
    list.Add(Solid(16, 8, c).get());
  TMemoryStream stream;
  ASSERT_TRUE(TWriter(stream).WriteRootComponent(&list));
  // Writing leaves the position behind the last byte; without going back the reader would find
  // nothing.
  stream.SetPosition(0);
  TLocal<TkpImageList> copy{nullptr};
  TReader reader(stream);
  // The reader fills the component it is given and answers that same one, not a new one.
  ASSERT_EQ(reader.ReadRootComponent(&copy), &copy);
  EXPECT_EQ(copy.Width(), 16);
  EXPECT_EQ(copy.Height(), 8);
  ASSERT_EQ(copy.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy.Images(i)->Width(), 16);
    EXPECT_TRUE(controls_testing::Near(Straight(*copy.Images(i), 3, 3), colors[i])) << i;
  }
}

// The "Images" bytes of two good pictures, then a change made to them.
struct Damage {
  // Becomes part of the test's name, so it may hold letters and digits but no spaces.
  const char *name;
  std::function<void(std::string &)> apply;
  // How many pictures the list must hold after reading the changed bytes.
  int kept;
};

class ImageListDamage : public ImageListTest, public testing::WithParamInterface<Damage> {};

TEST_P(ImageListDamage, KeepsThePicturesBeforeTheDamage) {
  TLocal<TkpImageList> source{nullptr};
  source.Add(Solid(4, 4, 0xFFFF0000).get());
  source.Add(Solid(4, 4, 0xFF00FF00).get());
  TMemoryStream written;
  // WriteImages gives the bare bytes of the property with no component around them, so the offsets
  // used by the cases count from 0.
  source.WriteImages(written);
  std::string bytes(reinterpret_cast<const char *>(written.Memory()),
                    static_cast<size_t>(written.Size()));
  GetParam().apply(bytes);
  // The stream looks at the string's own memory, so bytes must stay alive and unchanged until
  // ReadImages is done.
  TBytesStream damaged(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
  list.ReadImages(damaged);
  EXPECT_EQ(list.Count(), GetParam().kept);
}

// Writes the lowest byte first. Negative numbers are passed as their bit pattern, so 0xFFFFFFFF
// stands for -1.
void SetInt32(std::string &bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<char>(value >> (8 * i));
}
// Going through uint8_t keeps a byte above 0x7F from being sign-extended into the higher bytes of
// the result.
uint32_t Int32At(const std::string &bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return v;
}
// Where the second picture's length lies.
size_t Second(const std::string &bytes) { return 8 + Int32At(bytes, 4); }

// The bytes are the count at 0, the first picture's length at 4 and its data from 8, then the
// second length and data. With a first length of 70 the second length lies at 78. A count that is
// too large ends with the data and keeps both pictures, while a negative one reads none.
// "SecondNoPicture" flips bits in the second byte of the picture data, just behind the four bytes
// of length.
INSTANTIATE_TEST_SUITE_P(
    Stream, ImageListDamage,
    testing::Values(Damage{"Intact", [](std::string &) {}, 2},
                    Damage{"CountTooLarge", [](std::string &b) { SetInt32(b, 0, 0x7FFFFFFF); }, 2},
                    Damage{"NegativeCount", [](std::string &b) { SetInt32(b, 0, 0xFFFFFFFF); }, 0},
                    Damage{"SecondCut", [](std::string &b) { b.resize(b.size() - 10); }, 1},
                    Damage{"SecondLengthHuge",
                           [](std::string &b) { SetInt32(b, Second(b), 0x7FFFFFF0); }, 1},
                    Damage{"SecondLengthNegative",
                           [](std::string &b) { SetInt32(b, Second(b), 0x80000000); }, 1},
                    Damage{"SecondNoPicture", [](std::string &b) { b[Second(b) + 5] ^= 0x55; }, 1},
                    Damage{"Empty", [](std::string &b) { b.clear(); }, 0}),
    [](const testing::TestParamInfo<Damage> &p) { return std::string(p.param.name); });

class BitmapButtonActionTest : public ControlsTest {
protected:
  // The body runs after the member initializers below, so the three components already exist. It
  // links them in a chain: the action finds its list, and the list finds the images.
  BitmapButtonActionTest() {
    images->SetWidth(16);
    images->SetHeight(16);
    images->Add(Solid(16, 16, 0xFF00FF00).get());
    actions->SetImages(images);
    action->SetActionList(actions);
  }
  // Must stay the first member: members are initialized in the order they are declared, and the
  // three below take this owner.
  TOwned<TComponent> owner = MakeOwned<TComponent>(nullptr);
  TkpImageList *images = new TkpImageList(owner.get());
  TActionList *actions = new TActionList(owner.get());
  TAction *action = new TAction(owner.get());
};

TEST_F(BitmapButtonActionTest, TakesThePictureOfTheActionsImageIndex) {
  auto *button = Add<TkpBitmapButton>(0, 0, 60, 40);
  button->SetAction(action);
  EXPECT_EQ(button->Bitmap()->Width(), 1); // ImageIndex -1: no picture
  action->SetImageIndex(1);                // past the list: none either
  EXPECT_EQ(button->Bitmap()->Width(), 1);
  // The button is already linked, so the new index has to reach it through the action without
  // another SetAction.
  action->SetImageIndex(0);
  EXPECT_EQ(button->Bitmap()->Width(), 16);
  EXPECT_FLOAT_EQ(button->BitmapSize(), 16.0f);
  EXPECT_TRUE(controls_testing::Near(Straight(*button->Bitmap(), 8, 8), 0xFF00FF00));
}

TEST_F(BitmapButtonActionTest, KeepsAPictureOfItsOwn) {
  // The index is set before linking, so the action has a picture to offer at the moment SetAction
  // runs and the button must decline it.
  action->SetImageIndex(0);
  auto *button = Add<TkpBitmapButton>(0, 0, 60, 40);
  button->SetBitmap(Solid(24, 24, 0xFFFF0000).get());
  button->SetAction(action);
  EXPECT_EQ(button->Bitmap()->Width(), 24);
  // The size stays at 32 as well; in the test above, taking the action's picture set it to 16.
  EXPECT_FLOAT_EQ(button->BitmapSize(), 32.0f);
}

} // namespace
