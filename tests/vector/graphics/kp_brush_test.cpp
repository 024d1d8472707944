/*
 * Checks brushes, pens and gradients: which setters report a change, what Assign carries over,
 * which properties are written to a stream, and how a colour is found through a named resource. A
 * brush keeps its gradient, bitmap and other parts side by side, and its style decides which of
 * them is copied and written; several tests therefore set a part, change the style and look for
 * what appears or stays behind. TBrushHolder owns a fill and a pen and publishes both, which gives
 * the stream and property path tests a component to work on. The resource tests share global
 * registries that are freed after each test.
 */
#include "component_text.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"
#include "vector/graphics/kp_registry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace test_support;

namespace {

// A shape-like component: a fill brush and an outline pen, as shapes and widgets own them.
class TBrushHolder : public TComponent {
  TAMSEL_CLASS(TBrushHolder, TComponent)
public:
  // The style and colour passed here also serve as the brush's defaults, so a fresh white fill
  // writes neither a Style nor a Color line.
  explicit TBrushHolder(TComponent *owner = nullptr)
      : TComponent(owner), m_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFFFFFFFFu)),
        m_pen(MakeOwned<TkpPen>(plBrushSolid, 0xFF000000u)) {}
  TkpBrush *Fill() const { return m_fill.get(); }
  // Assign copies into the owned brush and the brush itself isn't swapped, so a pointer taken from
  // Fill() stays valid.
  void SetFill(const TkpBrush *value) { m_fill->Assign(value); }
  TkpPen *Pen() const { return m_pen.get(); }
  void SetPen(const TkpPen *value) { m_pen->Assign(value); }

private:
  TOwned<TkpBrush> m_fill;
  TOwned<TkpPen> m_pen;
};

TAMSEL_PUBLISH(TBrushHolder, b) {
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Object("Pen", &Self::Pen, &Self::SetPen);
}

// --- gradients -----------------------------------------------------------------------------------

struct InterpolateCase {
  float t;
  TkpColor color;
};
class GradientInterpolate : public testing::TestWithParam<InterpolateCase> {};

TEST_P(GradientInterpolate, DefaultGradientRunsBlackToWhite) {
  TkpGradient gradient;
  EXPECT_EQ(gradient.InterpolateColor(GetParam().t), GetParam().color);
}

// A new gradient has black at 0 and white at 1. At 0.5 each channel is 127.5, cut to 127 or 0x7F.
// Values outside 0 to 1 take the nearer end, and NaN takes the start colour.
INSTANTIATE_TEST_SUITE_P(Points, GradientInterpolate,
                         testing::Values(InterpolateCase{0.5f, 0xFF7F7F7Fu},
                                         InterpolateCase{-1, 0xFF000000u},
                                         InterpolateCase{2, 0xFFFFFFFFu},
                                         InterpolateCase{NAN, 0xFF000000u},
                                         InterpolateCase{1, 0xFFFFFFFFu}));

TEST(Gradient, InterpolatesAcrossTheSegmentThatStartsAtOrBeforeT) {
  TkpGradient gradient;
  // The points are now black at 0, white at 0.5 and red at 1, so 0.25 and 0.75 each lie halfway
  // through a segment. In the second one green falls by 127.5, and the fall is cut to 127 before
  // it is taken from 255, which gives 128 or 0x80.
  gradient.Points()->Points(1)->SetOffset(0.5f);
  gradient.Points()->AddPoint(0xFFFF0000u, 1);
  EXPECT_EQ(gradient.InterpolateColor(0.25f), 0xFF7F7F7Fu);
  EXPECT_EQ(gradient.InterpolateColor(0.75f), 0xFFFF8080u); // 255 - 127.5 truncates toward 255
  // The higher index goes first, because deleting point 1 would move point 2 down.
  gradient.Points()->Delete(2);
  gradient.Points()->Delete(1);
  EXPECT_EQ(gradient.InterpolateColor(0.5f), 0u); // one point is no gradient
  EXPECT_EQ(gradient.StopColor(), 0u);
  auto changes = CountChanges(gradient);
  gradient.SetStopColor(0xFF00FF00u); // no second point: nothing
  EXPECT_EQ(*changes, 0);
  EXPECT_EQ(gradient.Points()->Count(), 1);
}

TEST(Gradient, NotifiesForItsOwnSettingsButNotForPoints) {
  TkpGradient gradient;
  auto changes = CountChanges(gradient);
  gradient.Points()->Points(0)->SetIntColor(0xFF112233u);
  gradient.Points()->AddPoint(0xFF445566u, 0.5f);
  // This changes the first point's colour without a notification, so the SetStartColor below finds
  // the same value and is silent too.
  gradient.SetColor("#FF00FF00");
  gradient.SetStyle(plLinearGradient);
  EXPECT_EQ(*changes, 0);
  EXPECT_EQ(gradient.StartColor(), 0xFF00FF00u);
  gradient.SetStartColor(0xFF00FF00u);
  EXPECT_EQ(*changes, 0);
  gradient.SetStopColor(0xFF0000FFu);
  gradient.SetStyle(plRadialGradient);
  gradient.SetDirection(gdHorizontal);
  gradient.StartPosition()->SetX(0.5f);
  gradient.RadialTransform()->SetRotateAngle(30);
  // One each for the stop colour, the style, the direction, the start position and the rotation
  // angle. The last two are set on objects inside the gradient, so their changes have to be passed
  // on to it.
  EXPECT_EQ(*changes, 5);
}

TEST(Gradient, AssignCopiesThePartItsStyleUsesAndNotifiesOnce) {
  TkpGradient source;
  // The list keeps the order of adding: this point gets index 2 although its offset 0.25 lies
  // before the 1 at index 1.
  source.Points()->AddPoint(0xFFFF0000u, 0.25f);
  source.SetDirection(gdBackwardDiagonal);
  source.StartPosition()->SetPoint({1, 0});
  source.RadialTransform()->SetRotateAngle(45);

  TkpGradient linear;
  auto changes = CountChanges(linear);
  linear.Assign(&source);
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(linear.Points()->Count(), 3);
  EXPECT_EQ(linear.Points()->Points(2)->IntColor(), 0xFFFF0000u);
  EXPECT_EQ(linear.StartPosition()->Point(), (TkpPoint{1, 0}));
  EXPECT_EQ(linear.Direction(), gdVertical);                // never copied
  EXPECT_EQ(linear.RadialTransform()->RotateAngle(), 0.0f); // not used by a linear gradient

  // The angle of 45 was set while the style was linear and has been kept until now. The new style
  // makes Assign copy it and leave the start position out.
  source.SetStyle(plRadialGradient);
  TkpGradient radial;
  radial.Assign(&source);
  EXPECT_EQ(radial.Style(), plRadialGradient);
  EXPECT_EQ(radial.RadialTransform()->RotateAngle(), 45.0f);
  EXPECT_EQ(radial.StartPosition()->Point(), (TkpPoint{0, 0}));
}

// --- brushes -------------------------------------------------------------------------------------

TEST(BrushStreaming, ADefaultBrushWritesOnlyItsPatternAndColourValues) {
  TBrushHolder holder;
  const std::string text = StreamText(holder);
  // Colours are written as signed 32-bit numbers. 0xFF0000FF is 16776961 below 2 to the power of
  // 32, so it appears as -16776961, and 0xFFFFFFFF appears as -1.
  EXPECT_TRUE(Contains(text, "Fill.PatternStyle = 5\n")) << text;
  EXPECT_TRUE(Contains(text, "Fill.PatternColor = -16776961\n")) << text;
  EXPECT_TRUE(Contains(text, "Fill.SolidColor = -1\n")) << text;
  EXPECT_FALSE(Contains(text, "Fill.Color")) << text;
  EXPECT_FALSE(Contains(text, "Fill.Style")) << text;
  EXPECT_FALSE(Contains(text, "Fill.Gradient")) << text;
  EXPECT_FALSE(Contains(text, "Pen.Size")) << text;

  holder.Fill()->SetColor("#FF000000");
  EXPECT_TRUE(Contains(StreamText(holder), "Fill.Color = '#FF000000'\n"));
  holder.Fill()->SetStyle(plBrushNone);
  const std::string none = StreamText(holder);
  EXPECT_TRUE(Contains(none, "Fill.Style = plBrushNone\n")) << none;
  EXPECT_FALSE(Contains(none, "Fill.Color")) << none;
}

TEST(BrushStreaming, AGradientIsWrittenOnlyWhileTheStyleUsesIt) {
  TBrushHolder holder;
  holder.Fill()->SetStyle(plBrushGradient);
  holder.Fill()->Gradient()->SetStartColor(0xFF606060u);
  holder.Fill()->Gradient()->SetStopColor(0xFF303030u);
  // In the text a fraction gets three decimals and a whole number none, so the point (0.5, 0)
  // becomes (0.500,0).
  holder.Fill()->Gradient()->StartPosition()->SetX(0.5f);
  const std::string text = StreamText(holder);
  for (const char *line :
       {"Fill.Style = plBrushGradient\n", "Fill.Gradient.Points = <", "Color = '#FF606060'\n",
        "Color = '#FF303030'\n", "Offset = 1.0", "Fill.Gradient.Style = plLinearGradient\n",
        "Fill.Gradient.StartPosition.Point = '(0.500,0)'\n",
        "Fill.Gradient.Direction = gdVertical\n", "Fill.Gradient.StartColor = -10461088\n"})
    EXPECT_TRUE(Contains(text, line)) << line << "\n" << text;
  EXPECT_FALSE(Contains(text, "Fill.Gradient.StopPosition")) << text; // still at its default
  EXPECT_FALSE(Contains(text, "RadialTransform")) << text;

  // The gradient's own style picks what is written: a radial one writes its transform and drops
  // the start position, though X is still 0.5.
  holder.Fill()->Gradient()->SetStyle(plRadialGradient);
  holder.Fill()->Gradient()->RadialTransform()->SetRotateAngle(90);
  const std::string radial = StreamText(holder);
  EXPECT_TRUE(Contains(radial, "Fill.Gradient.RadialTransform.RotateAngle = 90.0")) << radial;
  EXPECT_FALSE(Contains(radial, "StartPosition")) << radial;

  holder.Fill()->SetStyle(plBrushSolid); // the gradient keeps its settings but is not written
  EXPECT_FALSE(Contains(StreamText(holder), "Gradient"));
  EXPECT_EQ(holder.Fill()->Gradient()->Style(), plRadialGradient);
}

TEST(BrushStreaming, EveryKindReadsBackWhatItWrote) {
  TBrushHolder holder;
  TkpBrush *fill = holder.Fill();
  fill->SetStyle(plBrushGradient);
  // Settings such as this third point and pattern style 17 differ from those of a new brush, since
  // a property lost in the stream would otherwise go unseen. 0.25 is exact in a float, so it can
  // be compared without a tolerance.
  fill->Gradient()->Points()->AddPoint(0x80FF0000u, 0.25f);
  fill->Gradient()->StopPosition()->SetPoint({1, 1});
  fill->SetPatternStyle(17);
  fill->SetPatternColor(0xFF00FF00u);
  fill->SetSolidColor(0xFF123456u);
  TkpPen *pen = holder.Pen();
  pen->SetStyle(plBrushBitmap);
  pen->Bitmap()->SetWrapMode(plWrapTileFlipXY);
  pen->Bitmap()->Bitmap()->SetSize(2, 1);
  // Clear needs the size to be set before it. It stores the colour premultiplied, as 0x80800000,
  // and that is the word the copy must show.
  pen->Bitmap()->Bitmap()->Clear(0x80FF0000u);
  pen->SetSize(3);
  pen->SetCap(plCapRound);
  pen->SetDash(plDashDot);
  pen->SetJoin(plJoinBevel);

  TBrushHolder copy;
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  EXPECT_EQ(copy.Fill()->Style(), plBrushGradient);
  // A new gradient starts with two points. Reading has to replace them: adding the three from the
  // stream would make five.
  ASSERT_EQ(copy.Fill()->Gradient()->Points()->Count(), 3);
  EXPECT_EQ(copy.Fill()->Gradient()->Points()->Points(2)->IntColor(), 0x80FF0000u);
  EXPECT_EQ(copy.Fill()->Gradient()->Points()->Points(2)->Offset(), 0.25f);
  EXPECT_EQ(copy.Fill()->Gradient()->StopPosition()->Point(), (TkpPoint{1, 1}));
  EXPECT_EQ(copy.Fill()->PatternStyle(), 17);
  EXPECT_EQ(copy.Fill()->PatternColor(), 0xFF00FF00u);
  EXPECT_EQ(copy.Fill()->SolidColor(), 0xFF123456u);
  EXPECT_EQ(copy.Pen()->Style(), plBrushBitmap);
  EXPECT_EQ(copy.Pen()->Bitmap()->WrapMode(), plWrapTileFlipXY);
  ASSERT_EQ(copy.Pen()->Bitmap()->Bitmap()->Width(), 2);
  EXPECT_EQ(copy.Pen()->Bitmap()->Bitmap()->Pixels(1, 0), 0x80800000u);
  EXPECT_EQ(copy.Pen()->Line(), pen->Line());
  const std::string text = StreamText(holder);
  for (const char *line : {"Pen.Size = 3\n", "Pen.Cap = plCapRound\n", "Pen.Dash = plDashDot\n",
                           "Pen.Join = plJoinBevel\n", "Pen.Bitmap.WrapMode = plWrapTileFlipXY\n",
                           "Pen.Bitmap.Bitmap.PNG = {"})
    EXPECT_TRUE(Contains(text, line)) << line << "\n" << text;
}

TEST(BrushStreaming, ReadsTheTextFormOfAGradientFill) {
  TBrushHolder holder;
  ASSERT_TRUE(ReadText("object TBrushHolder\n"
                       "  Fill.Style = plBrushGradient\n"
                       "  Fill.Gradient.Points = <\n"
                       "    item\n"
                       "      Color = '#FF606060'\n"
                       "    end\n"
                       "    item\n"
                       "      Color = '#FF303030'\n"
                       "      Offset = 1.000000000000000000\n"
                       "    end>\n"
                       "  Fill.Gradient.Style = plLinearGradient\n"
                       "  Fill.Gradient.StartPosition.Point = '(1,0)'\n"
                       "end\n",
                       holder));
  const TkpGradient *gradient = holder.Fill()->Gradient();
  EXPECT_EQ(holder.Fill()->Style(), plBrushGradient);
  // The text has no StartColor or StopColor line, so both colours come from the two items.
  EXPECT_EQ(gradient->StartColor(), 0xFF606060u);
  EXPECT_EQ(gradient->StopColor(), 0xFF303030u);
  EXPECT_EQ(gradient->Points()->Points(1)->Offset(), 1.0f);
  EXPECT_EQ(gradient->StartPosition()->Point(), (TkpPoint{1, 0}));
}

TEST(Brush, SettersNotifyOnlyOnChangeAndPartsReachTheBrush) {
  TkpBrush brush(plBrushSolid, 0xFFFFFFFFu);
  auto changes = CountChanges(brush);
  brush.SetStyle(plBrushSolid);
  brush.SetSolidColor(0xFFFFFFFFu);
  brush.SetPatternStyle(5);
  brush.SetPatternColor(0xFF0000FFu);
  EXPECT_EQ(*changes, 0);
  brush.SetColor("red");
  EXPECT_EQ(brush.SolidColor(), 0xFFFF0000u);
  EXPECT_EQ(brush.Color(), "#FFFF0000");
  brush.Gradient()->SetStyle(plRadialGradient);
  brush.Bitmap()->SetWrapMode(plWrapTileStretch);
  brush.Visual()->SetVisualObject(nullptr); // unchanged
  EXPECT_EQ(*changes, 3);
  brush.Bitmap()->Bitmap()->SetSize(4, 4); // the picture itself is not watched
  EXPECT_EQ(*changes, 3);
}

TEST(Brush, ColourTextOnAGradientBrushAlsoSetsTheFirstPoint) {
  TkpBrush brush;
  brush.SetStyle(plBrushGradient);
  brush.SetColor("#FF102030");
  EXPECT_EQ(brush.Gradient()->StartColor(), 0xFF102030u);
  EXPECT_EQ(brush.SolidColor(), 0xFF102030u);
  brush.SetStyle(plBrushSolid);
  // Text that can't be read as a colour gives 0, fully transparent, instead of keeping the old
  // colour. With a solid style the gradient's first point is left alone.
  brush.SetColor("not a colour");
  EXPECT_EQ(brush.SolidColor(), 0u);
  EXPECT_EQ(brush.Gradient()->StartColor(), 0xFF102030u);
}

TEST(Brush, AssignCopiesTheUsedPartAndNotifiesOnce) {
  TkpBrush source(plBrushNone, 0);
  source.SetStyle(plBrushBitmap);
  source.Bitmap()->Bitmap()->SetSize(3, 2);
  source.Bitmap()->SetWrapMode(plWrapTileFlipX);
  // Set on a part the bitmap style doesn't use, so the copy must keep its own linear gradient. The
  // pattern number below is different: it is copied although the style is bitmap.
  source.Gradient()->SetStyle(plRadialGradient);
  source.SetPatternStyle(9);

  TkpBrush brush(plBrushSolid, 0xFFFFFFFFu);
  auto changes = CountChanges(brush);
  brush.Assign(&source);
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(brush.Style(), plBrushBitmap);
  EXPECT_EQ(brush.DefaultStyle(), plBrushNone);
  EXPECT_EQ(brush.DefaultColor(), 0u);
  EXPECT_EQ(brush.Bitmap()->Bitmap()->Width(), 3);
  EXPECT_EQ(brush.Bitmap()->WrapMode(), plWrapTileFlipX);
  EXPECT_EQ(brush.Gradient()->Style(), plLinearGradient); // not the style's part
  EXPECT_EQ(brush.PatternStyle(), 9);
}

TEST(Brush, AVisualLinkIsGoneWithItsObject) {
  TkpBrush brush;
  auto changes = CountChanges(brush);
  auto *visual = new TComponent(nullptr);
  // The brush doesn't own the visual. It has to learn of the object's end, since the pointer it
  // was given is dead after Free().
  brush.Visual()->SetVisualObject(visual);
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(brush.Visual()->VisualObject(), visual);
  visual->Free();
  EXPECT_EQ(brush.Visual()->VisualObject(), nullptr);
}

// --- resource brushes
// ------------------------------------------------------------------------------

// A named brush resource as the scene layer has them: a live object that holds a brush.
class TBrushResourceObject : public TComponent, public IkpLiveObject {
  TAMSEL_CLASS(TBrushResourceObject, TComponent)
public:
  TBrushResourceObject(const std::string &name, TkpColor color)
      : TComponent(nullptr), m_name(name), m_brush(plBrushSolid, color) {
    AddResource(this);
  }
  // Without this the registry would keep a pointer to a destroyed object.
  ~TBrushResourceObject() override { RemoveResource(this); }
  bool Stored() const override { return true; }
  const std::string &ResourceName() const override { return m_name; }
  TkpBrush *ResourceBrush() override { return &m_brush; }
  TkpBrush &Brush() { return m_brush; }

private:
  std::string m_name;
  TkpBrush m_brush;
};

TAMSEL_PUBLISH(TBrushResourceObject, b) {}

class BrushResources : public testing::Test {
protected:
  // Two tests use the name Accent, so nothing registered may carry over from one to the next.
  void TearDown() override { FreeObjectRegistries(); }
};

TEST_F(BrushResources, ColourResolvesThroughTheNamedResource) {
  TBrushResourceObject accent("Accent", 0xFF336699u);
  TkpBrush brush(plBrushSolid, 0xFFFFFFFFu);
  brush.SetStyle(plBrushResource);
  EXPECT_EQ(brush.SolidColor(), 0xFFFFFFFFu); // no name yet: the own colour
  brush.Resource()->SetResourceName("accent");
  EXPECT_EQ(brush.SolidColor(), 0xFF336699u);
  EXPECT_EQ(brush.Resource()->Resource(), &accent);
  EXPECT_EQ(brush.Color(), "#FFFFFFFF"); // the text is the own colour

  TkpBrush copy;
  copy.Assign(&brush);
  EXPECT_EQ(copy.Style(), plBrushResource);
  // The name is cleared on the source and the copy is made solid, so the colour read next can come
  // from nothing but the copy's own colour.
  brush.Resource()->SetResourceName({});
  copy.SetStyle(plBrushSolid);
  EXPECT_EQ(copy.SolidColor(), 0xFF336699u); // the resolved colour was taken over

  TBrushHolder holder;
  holder.Fill()->Assign(&brush);
  holder.Fill()->Resource()->SetResourceName("Accent");
  EXPECT_TRUE(Contains(StreamText(holder), "Fill.Resource.ResourceName = 'Accent'\n"));
}

TEST_F(BrushResources, ResourcesNamingEachOtherDoNotLoop) {
  TBrushResourceObject loop("Loop", 0xFF010203u);
  // This resource's brush names its own resource, so following the names would never end. The
  // search has to stop, and the answer is then the Loop brush's own colour, 0xFF010203.
  loop.Brush().SetStyle(plBrushResource);
  loop.Brush().Resource()->SetResourceName("Loop");
  TkpBrush brush;
  brush.SetStyle(plBrushResource);
  brush.Resource()->SetResourceName("Loop");
  EXPECT_EQ(brush.SolidColor(), 0xFF010203u);
}

TEST_F(BrushResources, ALinkDiesWithItsResource) {
  TkpBrush brush(plBrushSolid, 0xFF000000u);
  brush.SetStyle(plBrushResource);
  {
    TBrushResourceObject accent("Accent", 0xFF336699u);
    brush.Resource()->SetResource(&accent);
    EXPECT_EQ(brush.Resource()->ResourceName(), "Accent");
    EXPECT_EQ(brush.SolidColor(), 0xFF336699u);
  }
  EXPECT_EQ(brush.Resource()->Resource(), nullptr);
  EXPECT_EQ(brush.SolidColor(), 0xFF000000u);
}

// --- pens ----------------------------------------------------------------------------------------

TEST(Pen, SizeIsNeverNegativeAndSettersNotifyOnChange) {
  TkpPen pen;
  auto changes = CountChanges(pen);
  // A new pen's size isn't 0, so cutting -3 to 0 counts as a change. The two calls after the check
  // set what is already there.
  pen.SetSize(-3);
  EXPECT_EQ(pen.Size(), 0);
  pen.SetSize(0);
  pen.SetCap(plCapFlat);
  EXPECT_EQ(*changes, 1);
  pen.SetDash(plDashDashDot);
  pen.SetJoin(plJoinRound);
  pen.SetCap(plCapRound);
  EXPECT_EQ(*changes, 4);
}

TEST(Pen, AssignFromAPenCopiesTheLineAndFromABrushKeepsIt) {
  TkpPen source(plBrushNone, 0);
  source.SetSize(7);
  source.SetDash(plDashDash);
  source.SetSolidColor(0xFF00FF00u);
  TkpPen pen;
  auto changes = CountChanges(pen);
  pen.Assign(&source);
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(pen.Size(), 7);
  EXPECT_EQ(pen.Dash(), plDashDash);
  EXPECT_EQ(pen.SolidColor(), 0xFF00FF00u);

  TkpBrush brush(plBrushSolid, 0xFFFF0000u);
  // A plain brush has no line settings to give, so size 7 and the dash stay while the colour turns
  // red.
  pen.Assign(&brush);
  EXPECT_EQ(*changes, 2);
  EXPECT_EQ(pen.SolidColor(), 0xFFFF0000u);
  EXPECT_EQ(pen.Size(), 7);
  EXPECT_EQ(pen.Dash(), plDashDash);
}

TEST(BrushClassTables, PropertyPathsReachEveryPart) {
  TBrushHolder holder;
  ASSERT_TRUE(SetPropValue(&holder, "Fill.Gradient.StartPosition.X", Variant(0.75)));
  // Names in a path are matched without regard to case. Enum values are given by name, and an
  // unknown one, as below, makes the call return false.
  ASSERT_TRUE(SetPropValue(&holder, "fill.style", Variant(std::string("plBrushPattern"))));
  ASSERT_TRUE(
      SetPropValue(&holder, "Pen.Bitmap.WrapMode", Variant(std::string("plWrapTileFlipY"))));
  EXPECT_EQ(holder.Fill()->Gradient()->StartPosition()->X(), 0.75f);
  EXPECT_EQ(holder.Fill()->Style(), plBrushPattern);
  EXPECT_EQ(holder.Pen()->Bitmap()->WrapMode(), plWrapTileFlipY);
  EXPECT_FALSE(SetPropValue(&holder, "Fill.Style", Variant(std::string("plBrushNothing"))));
  for (const TClassInfo *cls :
       {&TkpBrush::StaticClassInfo(), &TkpPen::StaticClassInfo(), &TkpGradient::StaticClassInfo(),
        &TkpGradientPoints::StaticClassInfo(), &TkpBrushBitmap::StaticClassInfo(),
        &TkpBrushResource::StaticClassInfo(), &TkpVisual::StaticClassInfo(),
        &TkpBitmap::StaticClassInfo()}) {
    TObject *object = cls->Create(nullptr);
    ASSERT_NE(object, nullptr) << cls->Name();
    for (const TPropInfo *p : cls->Properties()) {
      // A stored property that equals its declared default can be left out of the stream, and the
      // reader then relies on a new object to have that value. If the default differed from what
      // the constructor sets, the property would come back changed. Properties that aren't stored
      // are skipped, since they aren't written.
      if (p->HasDefault() && p->IsStored(object)) {
        EXPECT_TRUE(p->IsDefaultValue(object)) << cls->Name() << "." << p->Name();
      }
    }
    object->Free();
  }
}

} // namespace
