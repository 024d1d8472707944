// The classes beside the control: background, content, layout and the named resources.

#include "tests/vector/core/style_fixture.h"

#include "vector/core/kp_background.h"
#include "vector/core/kp_resource_objects.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_path_data.h"

#include <gtest/gtest.h>

namespace {

using core_testing::Near;
using core_testing::StyleTest;
using core_testing::Template;

constexpr TkpColor kPart = 0xFF00FF00u;
constexpr TkpColor kFill = 0xFF0000FFu;

// The built-in style of a background: a green box over the whole control.
class BackgroundTest : public StyleTest {
protected:
  // Runs before each test body, so the style is in place before any background is made. The colour
  // goes into the text as a decimal number: 0xFF00FF00 becomes 4278255360.
  BackgroundTest() {
    UseBuiltin(Template("backgroundstyle", "builtin",
                        "  object TTestBox\n    Align = vaClient\n    HitTest = False\n"
                        "    Color = " +
                            std::to_string(kPart) + "\n  end\n"));
  }
  // Makes a background of 100 x 80, either directly in the scene or inside a layout of the same
  // size. The picture can then differ only through the background's place in the tree. The tests
  // do not free it once it is in the scene.
  TkpBackground *Background(bool as_root) {
    auto *background = new TkpBackground(nullptr);
    background->SetBounds(0, 0, 100, 80);
    if (as_root) {
      scene->AddObject(background);
    } else {
      auto *root = new TkpLayout(nullptr);
      root->SetBounds(0, 0, 100, 80);
      scene->AddObject(root);
      root->AddObject(background);
    }
    return background;
  }
};

TEST_F(BackgroundTest, ShowsItsStyleWithoutAFillOfItsOwn) {
  Background(true);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(50, 40), kPart));
}

TEST_F(BackgroundTest, AFillOfItsOwnHidesTheStyle) {
  TkpBackground *background = Background(true);
  background->Fill()->SetStyle(plBrushSolid);
  background->Fill()->SetSolidColor(kFill);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(50, 40), kFill));
  // The style object has to exist for the next check to mean anything: the fill covers it up but
  // does not keep it from being loaded.
  ASSERT_NE(background->StyleObject(), nullptr);
  EXPECT_TRUE(background->StyleObject()->Visible()); // hidden only while painting
}

TEST_F(BackgroundTest, TheRootOfATransparentSceneHidesTheStyle) {
  scene->SetTransparency(true);
  Background(true);
  DrawAll();
  // Zero means that no layer at all reached the pixel: neither the style nor a fill of the
  // background's own.
  EXPECT_EQ(Pixel(50, 40), 0u);
}

TEST_F(BackgroundTest, ABackgroundBelowTheRootOfATransparentSceneShowsIt) {
  scene->SetTransparency(true);
  Background(false);
  DrawAll();
  // The scene is as transparent as in the test before. Only the layout in between differs, so
  // being the root is what hides the style.
  EXPECT_TRUE(Near(Pixel(50, 40), kPart));
}

// --- content -----------------------------------------------------------------------------------

TEST_F(StyleTest, ContentChildrenStreamAsTheirParentsChildren) {
  auto *panel = new TkpLayout(nullptr);
  auto *content = new TkpContent(nullptr);
  // The content must not show up in the stream, and its children must not vanish with it. The
  // checks below look at both halves of that: who the children name as parent and who lists them.
  content->SetStored(false); // made by its control, not by the stream
  panel->AddObject(content);
  auto *a = new TkpLayout(nullptr);
  a->SetName("A");
  content->AddObject(a);
  auto *own = new TkpLayout(nullptr);
  own->SetName("Own");
  panel->AddObject(own);
  // The answer skips the content, although the child was added to it.
  EXPECT_EQ(a->GetParentComponent(), panel);
  EXPECT_EQ(content->GetParentComponent(), panel);
  std::vector<TComponent *> written;
  panel->GetChildren([&](TComponent *child) { written.push_back(child); }, nullptr);
  // The content's child comes first because the content was added before "Own": its children take
  // its place in the order.
  EXPECT_EQ(written, (std::vector<TComponent *>{a, own}));
  std::vector<TComponent *> of_content;
  content->GetChildren([&](TComponent *child) { of_content.push_back(child); }, nullptr);
  // If the content listed the child too, it could be written twice, once through the panel and
  // once here.
  EXPECT_TRUE(of_content.empty());
  // Read back, they are children of the panel.
  const std::string text = core_testing::WriteText(panel);
  auto *copy = new TkpLayout(nullptr);
  ASSERT_TRUE(core_testing::ReadText(text, copy));
  ASSERT_EQ(copy->ChildrenCount(), 2);
  // The copy is a plain layout that has no content, so "A" has to sit directly below it.
  EXPECT_EQ(copy->Children(0)->Name(), "A");
  EXPECT_EQ(copy->Children(1)->Name(), "Own");
  copy->Free();
  // Freeing the panel is enough; the content and the two layouts were added below it.
  panel->Free();
}

TEST_F(StyleTest, AContentRealignsItsParentOnce) {
  auto *panel = new TkpLayout(nullptr);
  panel->SetBounds(0, 0, 100, 80);
  auto *content = new TkpContent(nullptr);
  content->SetAlign(vaClient);
  panel->AddObject(content);
  auto *filler = new TkpLayout(nullptr);
  filler->SetAlign(vaClient);
  content->AddObject(filler);
  // Called on the content and not on the panel. Nothing here gives the content a size directly, so
  // its width of 100 shows that the panel's alignment ran, and the filler's height of 80 that it
  // went on to the content's own children.
  content->Realign();
  EXPECT_EQ(content->Width(), 100);
  EXPECT_EQ(filler->Height(), 80);
  panel->Free();
}

// --- named resources -----------------------------------------------------------------------------

TEST_F(StyleTest, ANamedResourceIsFoundUnderItsName) {
  auto *brush = new TkpBrushObject(nullptr);
  // The first name also fills the empty resource name. Once a resource name has been set
  // explicitly, renaming the component leaves it alone, so brushes that refer to it keep finding
  // it.
  EXPECT_TRUE(brush->SetName("Accent"));
  EXPECT_EQ(brush->ResourceName(), "Accent");
  brush->SetResourceName("kept");
  brush->SetName("Other");
  EXPECT_EQ(brush->ResourceName(), "kept");
  EXPECT_EQ(brush->Brush()->Style(), plBrushSolid);
  EXPECT_EQ(brush->Brush()->SolidColor(), 0xFFFFFFFFu);
  auto *bitmap = new TkpBitmapObject(nullptr);
  // A new bitmap resource already has one pixel instead of being empty.
  EXPECT_EQ(bitmap->Bitmap()->Width(), 1);
  EXPECT_EQ(bitmap->Bitmap()->Height(), 1);
  brush->Free();
  bitmap->Free();
}

TEST_F(StyleTest, BrushesBitmapsAndPathsNamingAResourceDrawIt) {
  // The three resources are never added to a scene or a parent: creating and naming them is enough
  // for the lookups below.
  auto *brush_object = new TkpBrushObject(nullptr);
  brush_object->SetResourceName("accent");
  brush_object->Brush()->SetSolidColor(kFill);
  auto *bitmap_object = new TkpBitmapObject(nullptr);
  bitmap_object->SetResourceName("dot");
  bitmap_object->Bitmap()->SetSize(4, 4);
  bitmap_object->Bitmap()->Clear(kPart);
  auto *path_object = new TkpPathObject(nullptr);
  path_object->SetResourceName("triangle");
  path_object->Path()->MoveTo({0, 0});
  path_object->Path()->LineTo({10, 0});
  path_object->Path()->LineTo({0, 10});
  path_object->Path()->ClosePath();

  TkpBitmap target(20, 10);
  TkpCanvas *canvas = target.Canvas();
  ASSERT_NE(canvas, nullptr);
  canvas->BeginScene();
  canvas->Fill()->SetStyle(plBrushResource);
  // Registered as "accent" and asked for as "Accent", as "dot" is asked for as "DOT" below: the
  // lookup ignores case.
  canvas->Fill()->Resource()->SetResourceName("Accent");
  canvas->FillRect({0, 0, 10, 10}, 0, 0, AllCorners, 1);

  TkpBitmap picture;
  picture.SetResourceName("DOT");
  ASSERT_EQ(picture.ResourceBitmap(), bitmap_object->Bitmap());
  // The picture is passed explicitly and its 4 x 4 pixels are stretched over the right half, while
  // the brush filled the left half. One probe in each half tells the two apart.
  canvas->DrawBitmap(picture.ResourceBitmap(), {0, 0, 4, 4}, {10, 0, 20, 10}, 1);
  canvas->EndScene();

  TkpPathData path;
  path.SetResourceName("triangle");
  ASSERT_EQ(path.ResourcePath(), path_object->Path());
  TkpBitmap shape(10, 10);
  TkpCanvas *shape_canvas = shape.Canvas();
  shape_canvas->BeginScene();
  shape_canvas->Fill()->SetStyle(plBrushSolid);
  shape_canvas->Fill()->SetSolidColor(kFill);
  // The triangle's slanted edge joins (10, 0) and (0, 10), so pixel (2, 2) lies inside and (8, 8)
  // outside, where nothing may be painted.
  shape_canvas->FillPath(path.ResourcePath(), {0, 0, 10, 10}, 1);
  shape_canvas->EndScene();

  // The bitmap's pixels are converted back from premultiplied alpha before being compared with
  // plain colours.
  EXPECT_TRUE(Near(core_testing::Unpremultiply(target.Pixels(5, 5)), kFill));
  EXPECT_TRUE(Near(core_testing::Unpremultiply(target.Pixels(15, 5)), kPart));
  EXPECT_TRUE(Near(core_testing::Unpremultiply(shape.Pixels(2, 2)), kFill));
  EXPECT_EQ(shape.Pixels(8, 8), 0u);
  // Once the resource is gone, nothing resolves.
  path_object->Free();
  // The path still holds the name. The lookup must be made afresh or be told of the release, or it
  // would hand out a pointer to a freed path.
  EXPECT_EQ(path.ResourcePath(), nullptr);
  brush_object->Free();
  bitmap_object->Free();
}

TEST_F(StyleTest, ANamedResourceStreamsItsValue) {
  auto *holder = new TkpLayout(nullptr);
  auto *brush = new TkpBrushObject(nullptr);
  brush->SetName("Grad");
  brush->Brush()->SetSolidColor(0xFF123456u);
  holder->AddObject(brush);
  const std::string text = core_testing::WriteText(holder);
  auto *copy = new TkpLayout(nullptr);
  ASSERT_TRUE(core_testing::ReadText(text, copy));
  // Children come back as their base type. The cast also proves that the reader created the right
  // class from the name in the text.
  auto *read = dynamic_cast<TkpBrushObject *>(copy->Children(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Brush()->SolidColor(), 0xFF123456u);
  // Only SetName was called on the original, so this shows that the resource name taken from it is
  // there after reading too.
  EXPECT_EQ(read->ResourceName(), "Grad");
  copy->Free();
  holder->Free();
}

} // namespace
