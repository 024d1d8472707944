// Buttons with a picture or a path beside the caption on the headless scene: where each layout
// puts the picture and the caption, what they draw there, a path text that does not parse, the
// popup button's menu under its corner, and the path check box's mark.

#include "tests/vector/controls/controls_fixture.h"

#include "forms/actions.h"
#include "forms/menus.h"
#include "tests/vector/graphics/component_text.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_picture_buttons.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_path_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

namespace {

using controls_testing::ControlsTest;
using controls_testing::Near;
using namespace std::chrono_literals;

// Pixels are matched to this colour with a tolerance of 8 where the picture must be, and of 60
// where it must not, so that even a blended trace of it counts as a failure.
constexpr TkpColor kPicture = 0xFFE03020u;

enum class Kind { Bitmap, Path };

// A 100 x 60 button of Kind at the scene's origin, styled, then given a picture (a red square
// picture, or a path square filled red) unless Empty.
class PictureButtons : public ControlsTest {
protected:
  // The button is drawn before it gets its picture, so the parts already exist and the picture has
  // to reach them afterwards. Callers get the common base class and cast to reach the setters,
  // which are named differently in the two kinds.
  TkpCustomButton *MakeButton(Kind kind, bool empty = false) {
    TkpCustomButton *button = nullptr;
    if (kind == Kind::Bitmap)
      button = Add<TkpBitmapButton>(0, 0, 100, 60);
    else
      button = Add<TkpPathButton>(0, 0, 100, 60);
    button->SetText(u"Go");
    DrawAll();
    if (empty)
      return button;
    if (auto *bitmap_button = dynamic_cast<TkpBitmapButton *>(button)) {
      TLocal<TkpBitmap> picture(20, 20);
      for (int i = 0; i < 400; ++i)
        picture.Bits()[i] = kPicture;
      // The local picture ends with this block, so the button has to keep a copy of its own.
      bitmap_button->SetBitmap(&picture);
    } else {
      auto *path_button = static_cast<TkpPathButton *>(button);
      path_button->Path()->SetData("M 0 0 L 10 0 L 10 10 L 0 10 Z");
      path_button->PathFill()->SetSolidColor(kPicture);
      // Without an outline, the red fill is all the path draws, and the same pixel checks serve
      // both kinds.
      path_button->PathStroke()->SetStyle(plBrushNone);
    }
    return button;
  }
};

const char *PicturePart(Kind kind) { return kind == Kind::Bitmap ? "image" : "pathowner"; }

// The button stands at the scene's origin, so absolute rectangles are also its own coordinates. A
// missing part gives an all-zero rectangle, which fails the comparison instead of crashing.
TkpRect PartRect(TkpControl *button, const char *name) {
  auto *part = dynamic_cast<TkpVisualObject *>(button->FindResource(name));
  return part ? part->GetAbsoluteRect() : TkpRect{};
}

void SetLayout(TkpCustomButton *button, TkpButtonLayout layout) {
  if (auto *bitmap_button = dynamic_cast<TkpBitmapButton *>(button)) {
    bitmap_button->SetBitmapSpacing(4);
    bitmap_button->SetBitmapLayout(layout);
  } else if (auto *path_button = dynamic_cast<TkpPathButton *>(button)) {
    path_button->SetPathSpacing(4);
    path_button->SetPathLayout(layout);
  }
}

// --- layout --------------------------------------------------------------------------------------

struct LayoutCase {
  TkpButtonLayout layout;
  // For plGlyphLeft the picture runs from the padding, 2, to 2 + 32 = 34, and the caption starts
  // at 34 + 4 + 2 = 40, after the spacing and its own padding. On the right it mirrors: 98 - 32 =
  // 66 and 66 - 4 - 2 = 60. Centred, the picture takes no room, and the caption keeps 2 to 98.
  TkpRect picture, text;   // size 32, spacing 4, padding 2 in a 100 x 60 button
  // The inside point is the middle of the picture part, such as (2 + 34) / 2 = 18 across and 30
  // down for plGlyphLeft.
  TkpPoint inside, beside; // a pixel of the picture, a pixel of the caption's side
};
class PictureLayout : public PictureButtons,
                      public testing::WithParamInterface<std::tuple<Kind, LayoutCase>> {};

TEST_P(PictureLayout, DocksThePictureAndGivesTheCaptionTheRest) {
  const auto [kind, c] = GetParam();
  TkpCustomButton *button = MakeButton(kind);
  SetLayout(button, c.layout);
  DrawAll();
  EXPECT_EQ(PartRect(button, PicturePart(kind)), c.picture);
  EXPECT_EQ(PartRect(button, "text"), c.text);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(c.inside.X), static_cast<int>(c.inside.Y)), kPicture, 8));
  EXPECT_FALSE(
      Near(Pixel(static_cast<int>(c.beside.X), static_cast<int>(c.beside.Y)), kPicture, 60));
}

using LayoutParam = std::tuple<Kind, LayoutCase>;
std::string LayoutName(const testing::TestParamInfo<LayoutParam> &info) {
  // Indexed by the layout's enum value, so the names must stay in the order of TkpButtonLayout.
  // Together with the kind they make names such as BitmapLeft, which must be unique within the
  // suite.
  static const char *const names[] = {"Left", "Right", "Top", "Bottom", "Center"};
  return std::string(std::get<0>(info.param) == Kind::Bitmap ? "Bitmap" : "Path") +
         names[std::get<1>(info.param).layout];
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureLayout,
    testing::Combine(
        testing::Values(Kind::Bitmap, Kind::Path),
        testing::Values(
            LayoutCase{plGlyphLeft, {2, 2, 34, 58}, {40, 2, 98, 58}, {18, 30}, {80, 30}},
            LayoutCase{plGlyphRight, {66, 2, 98, 58}, {2, 2, 60, 58}, {82, 30}, {20, 30}},
            LayoutCase{plGlyphTop, {2, 2, 98, 34}, {2, 40, 98, 58}, {50, 18}, {50, 52}},
            LayoutCase{plGlyphBottom, {2, 26, 98, 58}, {2, 2, 98, 20}, {50, 42}, {50, 8}},
            LayoutCase{plGlyphCenter, {34, 14, 66, 46}, {2, 2, 98, 58}, {50, 30}, {10, 30}})),
    LayoutName);

class PictureButtonTest : public PictureButtons, public testing::WithParamInterface<Kind> {};

TEST_P(PictureButtonTest, WithoutAPictureTheCaptionHasTheWholeFace) {
  TkpCustomButton *button = MakeButton(GetParam(), true);
  DrawAll();
  auto *picture = dynamic_cast<TkpVisualObject *>(button->FindResource(PicturePart(GetParam())));
  ASSERT_NE(picture, nullptr);
  // An unaligned part takes no room in the docking, which leaves the caption the whole face.
  EXPECT_EQ(picture->Align(), vaNone);
  const TkpRect text = PartRect(button, "text");
  EXPECT_LE(text.Left, 2);
  EXPECT_GE(text.Right, 98);
}

TEST_P(PictureButtonTest, SizeAndPaddingLayThePartsOutAgain) {
  TkpCustomButton *button = MakeButton(GetParam());
  if (auto *bitmap_button = dynamic_cast<TkpBitmapButton *>(button)) {
    bitmap_button->SetBitmapSize(20);
    bitmap_button->SetBitmapPadding(5);
  } else {
    auto *path_button = static_cast<TkpPathButton *>(button);
    path_button->SetPathSize(20);
    path_button->SetPathPadding(5);
  }
  // Read with no drawing in between, so the setters themselves must lay the parts out. The picture
  // spans 5 to 5 + 20 = 25, and the caption starts at 25 + 5 = 30, as no spacing was set.
  EXPECT_EQ(PartRect(button, PicturePart(GetParam())), (TkpRect{5, 5, 25, 55}));
  EXPECT_EQ(PartRect(button, "text"), (TkpRect{30, 5, 95, 55}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureButtonTest, testing::Values(Kind::Bitmap, Kind::Path),
                         [](const testing::TestParamInfo<Kind> &kind_info) {
                           return std::string(kind_info.param == Kind::Bitmap ? "Bitmap" : "Path");
                         });

TEST_F(PictureButtons, APathTextThatDoesNotParseDrawsNothing) {
  auto *button = static_cast<TkpPathButton *>(MakeButton(Kind::Path));
  // Changes the path object itself, not through a setter of the button, after a valid path was in
  // place. The button has to notice and take its picture part out of the layout.
  button->Path()->SetData("not a path");
  DrawAll();
  auto *owner = dynamic_cast<TkpVisualObject *>(button->FindResource("pathowner"));
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->Align(), vaNone);
  // Every second pixel in both directions is enough to find a leftover of the square anywhere on
  // the face.
  for (int y = 0; y < 60; y += 2)
    for (int x = 0; x < 100; x += 2)
      ASSERT_FALSE(Near(Pixel(x, y), kPicture, 60)) << x << "," << y;
}

TEST_F(PictureButtons, ThePathButtonCopiesItsPathAndBrushesIntoItsPath) {
  auto *button = static_cast<TkpPathButton *>(MakeButton(Kind::Path));
  TLocal<TkpBrush> stroke(plBrushSolid, 0xFF00FF00u);
  button->SetPathStroke(&stroke);
  button->SetPathStrokeThickness(3);
  stroke.SetSolidColor(0xFF0000FFu); // a copy was taken
  // This is the shape inside the template that does the drawing; the button's own path, brushes
  // and thickness must have been passed on to it.
  auto *path = dynamic_cast<TkpPath *>(button->FindResource("path"));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->Data()->Data(), button->Path()->Data());
  EXPECT_EQ(path->Fill()->SolidColor(), kPicture);
  EXPECT_EQ(path->Stroke()->SolidColor(), 0xFF00FF00u);
  EXPECT_EQ(path->StrokeThickness(), 3);
}

TEST_F(PictureButtons, AnActionGivesTheBitmapButtonItsCaptionAndLeavesThePicture) {
  auto *button = static_cast<TkpBitmapButton *>(MakeButton(Kind::Bitmap));
  TLocal<TAction> action{nullptr};
  action.SetCaption(u"Open");
  button->SetAction(&action);
  EXPECT_EQ(button->Text(), u"Open");
  EXPECT_EQ(button->Bitmap()->Width(), 20);
  // The action is a local and goes before the button does, so the link is undone first.
  button->SetAction(nullptr);
}

// --- popup button --------------------------------------------------------------------------------

class PopupButtonTest : public PictureButtons {
protected:
  PopupButtonTest() { SetMenuPresenter(&presenter); }
  // The presenter is set globally but lives in this fixture, so it is withdrawn before the member
  // is destroyed.
  ~PopupButtonTest() override { SetMenuPresenter(nullptr); }
  void ClickAt(float x, float y) {
    scene->MouseDown(mbLeft, {ssLeft}, x, y);
    scene->MouseUp(mbLeft, {}, x, y);
  }
  TScriptedMenuPresenter presenter;
};

TEST_F(PopupButtonTest, AClickPopsTheMenuUpUnderTheBottomLeftCornerAfterOnClick) {
  scene->SetScreenOrigin({100, 200});
  auto *button = Add<TkpPopupButton>(10, 20, 80, 22);
  auto *menu = new TPopupMenu(nullptr);
  auto *item = new TMenuItem(menu);
  item->SetCaption(u"First");
  menu->Items()->Add(item);
  button->SetPopupMenu(menu);
  // The handler notes how many menus had popped up when it ran. "click:0" therefore proves that
  // OnClick came before the menu.
  std::vector<std::string> order;
  button->OnClick = TNotifyEvent::FromFunction(
      [&](TObject *) { order.push_back("click:" + std::to_string(presenter.PopupCount)); });
  ClickAt(30, 30);
  ASSERT_EQ(presenter.PopupCount, 1);
  EXPECT_EQ(order, std::vector<std::string>{"click:0"});
  // The button's bottom left corner is (10, 20 + 22) in the scene; adding the screen origin (100,
  // 200) gives (110, 242).
  EXPECT_EQ(presenter.ShownAt.X, 110);
  EXPECT_EQ(presenter.ShownAt.Y, 242);
  EXPECT_EQ(menu->PopupComponent(), button);
  TObject::Free(menu);
  // Freeing the menu must clear the button's reference to it, or the next click would use a dead
  // object.
  EXPECT_EQ(button->PopupMenu(), nullptr);
  ClickAt(30, 30); // a freed menu is not shown
  EXPECT_EQ(presenter.PopupCount, 1);
}

TEST_F(PopupButtonTest, ARightClickDoesNotOpenTheButtonsMenu) {
  auto *button = Add<TkpPopupButton>(10, 20, 80, 22);
  TLocal<TPopupMenu> menu{nullptr};
  button->SetPopupMenu(&menu);
  scene->MouseDown(mbRight, {ssRight}, 30, 30);
  scene->MouseUp(mbRight, {}, 30, 30);
  EXPECT_EQ(presenter.PopupCount, 0);
}

// --- path check box ------------------------------------------------------------------------------

TEST_F(PictureButtons, ThePathCheckBoxDrawsACopyOfItsPathAsItsMark) {
  auto *box = Add<TkpPathCheckBox>(0, 0, 28, 28);
  EXPECT_EQ(box->Path()->Count(), 7);
  DrawAll();
  auto *mark = dynamic_cast<TkpPath *>(box->FindResource("checkmark"));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->Data()->Data(), box->Path()->Data());
  TLocal<TkpPathData> square;
  square.SetData("M 0 0 L 10 0 L 10 10 L 0 10 Z");
  box->SetPath(&square);
  square.Clear(); // a copy was taken
  // The square has five path points: one move, three lines and the close. The default mark has
  // seven, so the count tells them apart.
  EXPECT_EQ(box->Path()->Count(), 5);
  EXPECT_EQ(mark->Data()->Data(), box->Path()->Data());
  box->SetIsChecked(true);
  // Gives the mark time to reach its checked look before the pixel in the middle of the 28 x 28
  // box is read.
  Advance(300ms);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(14, 14), 0xFF4D9FFFu, 8)); // the square, in the checked colour
  box->Path()->SetData("not a path");
  DrawAll();
  EXPECT_FALSE(Near(Pixel(14, 14), 0xFF4D9FFFu, 60));
}

TEST_F(PictureButtons, AnEmptiedPathCheckBoxMarkReadsBackEmpty) {
  TLocal<TkpPathCheckBox> box{nullptr};
  // A new box starts with the default mark of seven points. An emptied path therefore has to be
  // written out explicitly, or the box reading the text would keep its default.
  box.Path()->Clear();
  TLocal<TkpPathCheckBox> back{nullptr};
  ASSERT_TRUE(test_support::ReadText(test_support::StreamText(box), back));
  EXPECT_EQ(back.Path()->Count(), 0);
}

} // namespace
