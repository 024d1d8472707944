/*
 * Exercises the wrapper controls in a small scene: their defaults, the parts their styles supply,
 * their events, the pixels they paint and their form text. Parts of a style can be looked up once
 * DrawAll has applied it, so tests draw before calling FindResource or StyleObject; several then
 * change a property and expect the part to follow without another draw. String list rows are
 * generated from Items and made again on a change, so they are fetched afresh after one. The
 * stream tests go from text to a form and back, and compare.
 */
#include "widgets/kp_wrappers.h"

#include "rtl/class_info.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "rtl/streams.h"
#include "tests/widgets/picture_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_wide_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

class Wrappers : public PictureTest {
protected:
  // The styles' parts include controls (the window's close button and size grip).
  Wrappers() { RegisterControlsClasses(); }
  // The list's rows' captions, in order.
  static std::vector<TkeText *> RowTexts(const TkeStringListBox *list) {
    // Gives one entry per row, so an index here is also the row's index. A missing row, or one
    // with no TkeText directly below it, gives a null entry instead of shifting the later ones.
    std::vector<TkeText *> texts;
    for (int i = 0; i < list->Count(); ++i) {
      TkpListBoxItem *item = list->ItemByIndex(i);
      TkeText *text = nullptr;
      for (int c = 0; item && c < item->ChildrenCount() && !text; ++c)
        text = dynamic_cast<TkeText *>(item->Children(c));
      texts.push_back(text);
    }
    return texts;
  }
  TkeStringListBox *List(std::initializer_list<const char16_t *> lines) {
    auto *list = Add(new TkeStringListBox(nullptr), 0, 0, 100, 80);
    // Inside one update the rows are made once, at EndUpdate, so the list returned already has all
    // of them.
    list->BeginUpdate();
    for (const char16_t *line : lines)
      list->Items()->Add(line);
    list->EndUpdate();
    return list;
  }
};

TEST_F(Wrappers, TheElevenEnterThePaletteInTheirOrder) {
  // The space after each name, the last included, lets the search below match up to the end of a
  // name, so a class whose name is merely the start of another isn't taken.
  const std::string wrappers = "TkeHotSpot TkeSizeGrip TkeXWindowControl TkeListBox "
                               "TkeStringListBox TkeEdit TkeMemo TkeCloseBox TkeLine TkeCircle "
                               "TkeHTMLPanel ";
  // A category lists its newest class first (a class registered again comes first again).
  std::vector<std::string> names;
  for (const auto &[category, cls] : ObjectList())
    if (category == "KestleVCL" && wrappers.find(cls->Name() + " ") != std::string::npos &&
        std::find(names.begin(), names.end(), cls->Name()) == names.end())
      names.push_back(cls->Name());
  // Names were kept at first sight from a newest-first list. Classes A, B, C registered twice read
  // C B A C B A, which keeps C B A and reverses to A B C, the order of registration.
  std::reverse(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"TkeHotSpot", "TkeSizeGrip", "TkeXWindowControl",
                                      "TkeListBox", "TkeStringListBox", "TkeEdit", "TkeMemo",
                                      "TkeCloseBox", "TkeLine", "TkeCircle", "TkeHTMLPanel"}));
}

// --- string list ---------------------------------------------------------------------------------

TEST_F(Wrappers, StringListRebuildsOnceAfterTheOutermostUpdate) {
  auto *list = Add(new TkeStringListBox(nullptr), 0, 0, 100, 80);
  // The count is taken as a baseline after the list is in the scene, so rebuilds during setup
  // don't matter.
  const int before = list->RebuildCount();
  list->BeginUpdate();
  list->BeginUpdate();
  list->Items()->Add(u"one");
  list->Items()->Add(u"two");
  list->SetTextAlign(plTextAlignFar);
  // This closes the inner update only. The two lines and the alignment change stay pending, so
  // there are still no rows; the third line joins them before the outer end makes all three at
  // once.
  list->EndUpdate();
  EXPECT_EQ(list->RebuildCount(), before);
  EXPECT_EQ(list->Count(), 0);
  list->Items()->Add(u"three");
  list->EndUpdate();
  EXPECT_EQ(list->RebuildCount(), before + 1);
  ASSERT_EQ(list->Count(), 3);
  // An update with no change in it makes nothing again.
  list->BeginUpdate();
  list->EndUpdate();
  EXPECT_EQ(list->RebuildCount(), before + 1);

  const std::vector<TkeText *> texts = RowTexts(list);
  ASSERT_NE(texts[2], nullptr);
  EXPECT_EQ(texts[2]->Text(), u"three");
  for (int i = 0; i < 3; ++i) {
    TkpListBoxItem *item = list->ItemByIndex(i);
    // Rows are derived from Items, so neither they nor their captions are stored; otherwise a
    // saved form would bring them back in addition to the generated ones.
    EXPECT_FALSE(item->Stored());
    EXPECT_TRUE(item->Locked());
    EXPECT_FLOAT_EQ(item->Height(), 19);
    TkeText *text = texts[static_cast<size_t>(i)];
    // The caption points back at its row, so code that is handed the text can reach the item.
    EXPECT_EQ(text->TagObject(), item);
    EXPECT_EQ(text->Align(), vaContents);
    EXPECT_EQ(text->hAlign(), plTextAlignFar);
    EXPECT_FALSE(text->Stored());
    EXPECT_FALSE(text->AllowDrag());
    EXPECT_FALSE(text->WordWrap());
    EXPECT_TRUE(text->EnabledHoverFont());
    // Normal captions are half-transparent white and the hover font is opaque white: same colour,
    // different alpha.
    EXPECT_EQ(text->Font()->Fill()->Color(), 0x80FFFFFFu);
    EXPECT_EQ(text->HoverFont()->Fill()->Color(), 0xFFFFFFFFu);
  }
}

TEST_F(Wrappers, StringListFontsAndAlignmentMakeTheRowsAgainKeepingTheCurrentOne) {
  TkeStringListBox *list = List({u"a", u"b", u"c"});
  list->SetItemIndex(1);
  const int before = list->RebuildCount();
  // Outside an update, each of these three changes makes the rows again, hence before + 3.
  // Changing a nested fill or font size counts as much as setting a property of the list.
  list->ItemHotFont()->Fill()->SetColor(0xFF00FF00u);
  list->ItemFont()->SetSize(15);
  list->SetTextAlign(plTextAlignCenter);
  EXPECT_EQ(list->RebuildCount(), before + 3);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_TRUE(list->ItemByIndex(1)->IsSelected());
  // Fetched after the last rebuild, since a caption taken earlier would belong to a row that has
  // been replaced.
  TkeText *text = RowTexts(list)[0];
  EXPECT_EQ(text->HoverFont()->Fill()->Color(), 0xFF00FF00u);
  EXPECT_FLOAT_EQ(text->Font()->Size(), 15);
  EXPECT_EQ(text->hAlign(), plTextAlignCenter);
}

TEST_F(Wrappers, PressingARowsTextSelectsTheRow) {
  TkeStringListBox *list = List({u"first", u"second", u"third"});
  DrawAll(); // the style lays the rows out
  TkpListBoxItem *row = list->ItemByIndex(2);
  ASSERT_NE(row, nullptr);
  const TkpRect r = row->GetLocalRect();
  const TkpPoint at = row->LocalToAbsolute({r.Right / 2, r.Bottom / 2});
  // Makes sure the point hits the caption and not the bare row, so the press below really has to
  // get from the text to its row.
  ASSERT_NE(dynamic_cast<TkeText *>(root->ObjectByPoint(at.X, at.Y)), nullptr);
  int changes = 0;
  list->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  scene->MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
  scene->MouseUp(mbLeft, {}, at.X, at.Y);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_TRUE(row->IsSelected());
  // Press and release together must report one change, not one each.
  EXPECT_EQ(changes, 1);
}

// Each row is some twenty objects, each allocation a slow stack walk under the sanitizer: that
// build makes fewer in the time a test has.
#ifdef __SANITIZE_ADDRESS__
constexpr int kManyLines = 1000;
#else
constexpr int kManyLines = 100000;
#endif

TEST_F(Wrappers, StringListTakesAnyLinesAsTheyAre) {
  // Built from single characters because a string literal would be cut at the zero when passed as
  // a pointer. It also holds a high and a low surrogate without partners, which must neither be
  // dropped nor replaced.
  const WideString odd = {u'a', u'\0', u'b', char16_t(0xD800), u'c', char16_t(0xDFFF)};
  auto *list = Add(new TkeStringListBox(nullptr), 0, 0, 100, 80);
  list->Items()->Add(odd);
  list->Items()->Add(u"");
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(RowTexts(list)[0]->Text(), odd);
  DrawAll();
  // Clearing after a draw removes rows that already have their style applied, and the next draw
  // must cope with an empty list.
  list->Items()->Clear();
  EXPECT_EQ(list->Count(), 0);
  DrawAll();

  // Without the update the list would react to every Add, and the cost would grow with the square
  // of the number of lines.
  list->BeginUpdate();
  for (int i = 0; i < kManyLines; ++i)
    list->Items()->Add(u"row");
  list->EndUpdate();
  EXPECT_EQ(list->Count(), kManyLines);
  DrawAll();
}

TEST_F(Wrappers, ListsLoseTheirBackgroundFill) {
  // A braced list needs one element type, so the string list is cast to its base; both classes
  // have to pass the same check.
  for (TkeListBox *list :
       {Add(new TkeListBox(nullptr), 0, 0, 50, 50), static_cast<TkeListBox *>(List({u"x"}))}) {
    DrawAll();
    auto *background = dynamic_cast<TkpRectangle *>(list->FindResource("background"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Fill()->Style(), plBrushNone);
  }
}

// --- edit and memo -------------------------------------------------------------------------------

TEST_F(Wrappers, EditAndMemoBackgroundsFollowBackgroundAndFrameAtOnce) {
  auto *edit = Add(new TkeEdit(nullptr), 0, 0, 100, 24);
  auto *memo = Add(new TkeMemo(nullptr), 0, 30, 100, 50);
  DrawAll();
  for (TkpControl *control : {static_cast<TkpControl *>(edit), static_cast<TkpControl *>(memo)}) {
    auto *background = dynamic_cast<TkpRectangle *>(control->FindResource("background"));
    ASSERT_NE(background, nullptr) << control->ClassName();
    // The untouched defaults: a white fill, and a grey frame one unit thick.
    EXPECT_EQ(background->Fill()->SolidColor(), 0xFFFFFFFFu);
    EXPECT_EQ(background->Stroke()->SolidColor(), 0xFFC1C1C1u);
    EXPECT_FLOAT_EQ(background->StrokeThickness(), 1);
  }
  edit->Frame()->SetSolidColor(0xFF112233u);
  edit->Frame()->SetSize(3);
  edit->Frame()->SetDash(plDashDot);
  memo->Background()->SetSolidColor(0xFF445566u);
  // No DrawAll comes between the setters and these checks, so the change has to be pushed into the
  // style's rectangle by the setter itself.
  auto *edit_back = dynamic_cast<TkpRectangle *>(edit->FindResource("background"));
  EXPECT_EQ(edit_back->Stroke()->SolidColor(), 0xFF112233u);
  EXPECT_FLOAT_EQ(edit_back->StrokeThickness(), 3);
  EXPECT_EQ(edit_back->StrokeDash(), plDashDot);
  auto *memo_back = dynamic_cast<TkpRectangle *>(memo->FindResource("background"));
  EXPECT_EQ(memo_back->Fill()->SolidColor(), 0xFF445566u);
  // The edit shows its own font colour, not the style's text colour.
  edit->FontFill()->SetSolidColor(0xFF00FF00u);
  // Applying the style again is the moment when its text colour could overwrite the control's own.
  edit->ApplyResource();
  EXPECT_EQ(edit->FontFill()->SolidColor(), 0xFF00FF00u);
}

TEST_F(Wrappers, AStyleWithoutABackgroundRectangleStaysAsItWas) {
  auto *edit = Add(new TkeEdit(nullptr), 0, 0, 40, 40);
  // This style has no part named background, so the lookup both controls rely on finds nothing.
  // They must leave the style alone and still draw.
  edit->SetResource("sizegripstyle");
  DrawAll();
  ASSERT_NE(edit->StyleObject(), nullptr);
  EXPECT_EQ(edit->FindResource("background"), nullptr);
  auto *list = Add(new TkeListBox(nullptr), 40, 0, 40, 40);
  list->SetResource("sizegripstyle");
  DrawAll();
  // Finding the grip shows that the list did load this style, and didn't merely end up without
  // one.
  EXPECT_NE(list->FindResource("grip"), nullptr);
}

TEST_F(Wrappers, EditAndMemoSaveAfterEachEditAndOnFocusLoss) {
  auto *edit = Add(new TkeEdit(nullptr), 0, 0, 100, 24);
  auto *memo = Add(new TkeMemo(nullptr), 0, 30, 100, 50);
  int edit_saves = 0, memo_saves = 0;
  edit->OnAutoSave = TNotifyEvent::FromFunction([&](TObject *sender) {
    EXPECT_EQ(sender, edit);
    ++edit_saves;
  });
  memo->OnSaveMemo = TNotifyEvent::FromFunction([&](TObject *sender) {
    EXPECT_EQ(sender, memo);
    ++memo_saves;
  });
  // A text change saves once by itself, with no focus involved.
  edit->SetText(u"folder");
  memo->SetText(u"note");
  EXPECT_EQ(edit_saves, 1);
  EXPECT_EQ(memo_saves, 1);
  edit->SetFocus();
  // Moving the focus to the memo takes it from the edit, so the edit saves for the second time
  // while the memo, which is just gaining it, doesn't. The next SetFocus turns this round.
  memo->SetFocus();
  EXPECT_EQ(edit_saves, 2);
  EXPECT_EQ(memo_saves, 1);
  edit->SetFocus();
  EXPECT_EQ(memo_saves, 2);
  // A handler that frees the box ends the notification cleanly.
  edit->OnAutoSave = TNotifyEvent::FromFunction([&](TObject *) { edit->Free(); });
  edit->SetText(u"gone");
}

// --- window frame and size grip ------------------------------------------------------------------

TEST_F(Wrappers, WindowFrameFindsTheHudStyleWithItsClosePart) {
  auto *frame = Add(new TkeXWindowControl(nullptr), 0, 0, 100, 80);
  // These defaults make the frame fill its parent and take the mouse, before any style is applied.
  EXPECT_EQ(frame->Resource(), "hudwindowstyle");
  EXPECT_EQ(frame->Align(), vaClient);
  EXPECT_TRUE(frame->HitTest());
  EXPECT_TRUE(frame->AllowDrag());
  DrawAll();
  EXPECT_NE(dynamic_cast<TkpCloseButton *>(frame->FindResource("close")), nullptr);
  // The lookup ignores case.
  frame->SetResource("HUDWindowStyle");
  DrawAll();
  EXPECT_NE(dynamic_cast<TkpCloseButton *>(frame->FindResource("close")), nullptr);
}

TEST_F(Wrappers, SizeGripPlacesItsPictureByImageAlign) {
  auto *grip = Add(new TkeSizeGrip(nullptr), 0, 0, 30, 30);
  grip->SetAlign(vaNone);
  // Set again once the alignment is off, so the 30 x 30 box doesn't depend on where the earlier
  // alignment had put it.
  grip->SetBounds(0, 0, 30, 30);
  DrawAll();
  ASSERT_NE(grip->StyleObject(), nullptr);
  TkpVisualObject *picture = grip->StyleObject();
  EXPECT_EQ(picture->Align(), vaCenter);
  EXPECT_FLOAT_EQ(picture->Width(), 11);
  EXPECT_FLOAT_EQ(picture->Height(), 11);
  // The same picture object is checked before and after, so the new alignment must reach the
  // applied style without a reload or a draw.
  grip->SetImageAlign(vaTopLeft);
  EXPECT_EQ(picture->Align(), vaTopLeft);
}

// --- painting ------------------------------------------------------------------------------------

struct EdgeLineCase {
  // The field below tells the test which way to step across the edge: down for a horizontal line,
  // to the right for a vertical one.
  TkeLineType type;
  bool horizontal;
};

class EdgeLine : public PictureTest, public testing::WithParamInterface<EdgeLineCase> {};

TEST_P(EdgeLine, APenOfTwoShowsTwoPixelsAlongTheEdge) {
  auto *line = Add(new TkeLine(nullptr), 10, 10, 60, 40);
  line->SetLineType(GetParam().type);
  line->Pen()->SetSolidColor(0xFFFF0000u);
  line->Pen()->SetSize(2);
  DrawAll();
  // Across the edge at a point halfway along it: outside, the two pixels, inside beyond them.
  auto across = [&](int d) {
    return GetParam().horizontal ? Pixel(40, 10 + d) : Pixel(10 + d, 30);
  };
  // The control starts at 10, so a pen of 2 must cover pixels 10 and 11 and leave 9 and 12 clear.
  // A pen centred on the edge would paint 9 and 10 and fail.
  EXPECT_EQ(across(-1) >> 24, 0u);
  EXPECT_TRUE(Near(across(0), 0xFFFF0000u));
  EXPECT_TRUE(Near(across(1), 0xFFFF0000u));
  EXPECT_EQ(across(2) >> 24, 0u);
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeLine,
                         testing::Values(EdgeLineCase{plLineHorz, true},
                                         EdgeLineCase{plLineVert, false}));

TEST_F(Wrappers, DiagonalLinesRunCornerToCorner) {
  // Left at its default type, this line falls from top left to bottom right, through (20, 20) and
  // far from (5, 35).
  Add(new TkeLine(nullptr), 0, 0, 40, 40);
  auto *up = Add(new TkeLine(nullptr), 50, 0, 40, 40);
  up->SetLineType(plLineLB2RT);
  DrawAll();
  EXPECT_GT(Pixel(20, 20) >> 24, 0x80u);
  EXPECT_EQ(Pixel(5, 35) >> 24, 0u);
  // The line runs from (50, 40) to (90, 0), so x + y = 90 along it. The middle of pixel (70, 19)
  // is (70.5, 19.5), which sums to exactly 90; pixel (70, 20) would be off by one.
  EXPECT_GT(Pixel(70, 19) >> 24, 0x80u); // the rising line crosses this pixel's middle
  EXPECT_EQ(Pixel(55, 5) >> 24, 0u);
}

TEST_F(Wrappers, CircleFillsAndOutlinesItsEllipse) {
  auto *circle = Add(new TkeCircle(nullptr), 10, 10, 60, 60);
  circle->Fill()->SetSolidColor(0xFF0000FFu);
  circle->Pen()->SetSolidColor(0xFF00FF00u);
  circle->Pen()->SetSize(4);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(40, 40), 0xFF0000FFu));
  // The wider tolerance allows for smoothing along the curved edge.
  EXPECT_TRUE(Near(Pixel(40, 11), 0xFF00FF00u, 40));
  // This is inside the bounds but outside the ellipse: about 39 from the centre at (40, 40), where
  // the radius is 30.
  EXPECT_EQ(Pixel(12, 12) >> 24, 0u);
}

TEST_F(Wrappers, HotSpotPaintsOnlyInPreview) {
  auto *spot = Add(new TkeHotSpot(nullptr), 10, 10, 30, 30);
  DrawAll();
  // Fully clear, alpha included, so the spot leaves no trace over what lies below it.
  EXPECT_EQ(Pixel(20, 20), 0u);
  EXPECT_EQ(root->ObjectByPoint(20, 20), spot); // still takes the mouse
  spot->SetIsPreview(true);
  spot->Repaint();
  DrawAll();
  EXPECT_TRUE(Near(Pixel(20, 20), 0x78FF0000u));
  // No Repaint follows this setter, so the next draw alone has to show the new colour.
  spot->SetpreviewColor(0xFF00FF00u);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(20, 20), 0xFF00FF00u));
}

TEST_F(Wrappers, HtmlPanelShowsItsTextOnWhite) {
  auto *panel = Add(new TkeHTMLPanel(nullptr), 0, 0, 100, 80);
  panel->SetHtml(u"<b>bold</b>");
  // Setting Html leaves the caption alone, and it is the caption that is painted.
  EXPECT_EQ(panel->Text(), u"HTML Panel");
  EXPECT_EQ(panel->Font()->Fill()->Color(), 0xFF000000u);
  EXPECT_FLOAT_EQ(panel->Font()->Size(), 10);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(3, 3), 0xFFFFFFFFu));
  bool dark = false; // the caption, centred
  // Scans the middle row for a single dark pixel, so the check doesn't depend on the shape or
  // exact place of a letter.
  for (int x = 20; x < 80 && !dark; ++x)
    dark = (Pixel(x, 40) & 0xFF) < 0x80;
  EXPECT_TRUE(dark);
}

// --- streams -------------------------------------------------------------------------------------

constexpr const char *kWrappersForm = R"(object Form: TTestForm
  object Spot: TkeHotSpot
    previewColor = -16711936
    IsPreview = True
  end
  object Grip: TkeSizeGrip
    ImageAlign = vaTopLeft
  end
  object Frame: TkeXWindowControl
    Text = 'Options'
  end
  object List: TkeListBox
    ItemHeight = 22.0
  end
  object Strings: TkeStringListBox
    ItemFont.Size = 14.0
    ItemHotFont.Fill.Color = -65536
    TextAlign = plTextAlignFar
    Items.Strings = (
      'one'
      'two')
    ItemIndex = 1
  end
  object Edit: TkeEdit
    Text = 'Folder'
    Background.Color = '#FF202020'
    Frame.Size = 2
    AutoSave = True
  end
  object Memo: TkeMemo
    Frame.Color = '#FF00FF00'
    AutoSaveMemo = True
  end
  object Close: TkeCloseBox
    AutoSize = False
  end
  object Line: TkeLine
    Pen.Size = 2
    LineType = plLineVert
  end
  object Circle: TkeCircle
    Fill.Color = '#FF0000FF'
  end
  object Html: TkeHTMLPanel
    Html = '<p>hi</p>'
    Text = 'Panel'
  end
end
)";

TEST_F(Wrappers, EveryWrapperRoundTripsThroughAStream) {
  TLocal<TTestForm> form(nullptr);
  ASSERT_TRUE(widget_test::ReadText(kWrappersForm, form));
  ASSERT_EQ(form.ComponentCount(), 11);
  auto *strings = dynamic_cast<TkeStringListBox *>(form.FindComponent("Strings"));
  ASSERT_NE(strings, nullptr);
  // The form text gives Items before ItemIndex, and index 1 is valid only for a list of two, so
  // both values must survive until the rows exist.
  EXPECT_EQ(strings->Count(), 2); // made once loading ended
  EXPECT_EQ(strings->ItemIndex(), 1);
  auto *html = dynamic_cast<TkeHTMLPanel *>(form.FindComponent("Html"));
  EXPECT_EQ(html->Html(), u"<p>hi</p>");
  auto *edit = dynamic_cast<TkeEdit *>(form.FindComponent("Edit"));
  EXPECT_TRUE(edit->AutoSave());
  EXPECT_EQ(edit->Frame()->Size(), 2);

  const std::string written = widget_test::TextOf(form);
  TLocal<TTestForm> again(nullptr);
  ASSERT_TRUE(widget_test::ReadText(written, again));
  // The second text is compared with the first one written, not with the source, whose property
  // order and number format needn't be the writer's.
  EXPECT_EQ(widget_test::TextOf(again), written);
  // A property lost in writing would be missing from both texts and they would still be equal, so
  // some values are looked for by name.
  for (const char *needle : {"IsPreview = True", "ImageAlign = vaTopLeft", "'two'", "Html = ",
                             "LineType = plLineVert", "AutoSaveMemo = True", "AutoSize = False"})
    EXPECT_NE(written.find(needle), std::string::npos) << needle;
  // No row of the string list is written.
  EXPECT_EQ(written.find("TkpListBoxItem"), std::string::npos);
}

TEST_F(Wrappers, AnUnknownLineTypeGoesToOnErrorAndTheRestLoads) {
  const std::string text = "object Form: TTestForm\n"
                           "  object Line: TkeLine\n"
                           "    LineType = plLineDiagonal\n"
                           "    Pen.Size = 3\n"
                           "  end\n"
                           "  object Circle: TkeCircle\n"
                           "  end\n"
                           "end\n";
  TBytes binary;
  // The conversion accepts the unknown name, since it doesn't check identifiers against the
  // property's type; the reader is where it fails.
  ASSERT_TRUE(ObjectTextToBinary(text, binary));
  TMemoryStream stream;
  stream.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
  // Writing leaves the position at the end, so it goes back to the start for the reader.
  stream.SetPosition(0);
  TLocal<TTestForm> form(nullptr);
  TReader reader(stream);
  std::vector<std::string> errors;
  reader.OnError = [&](TReader &, const std::string &message, bool &handled) {
    errors.push_back(message);
    // Marking the error as handled lets reading go on after the bad property.
    handled = true;
  };
  ASSERT_EQ(reader.ReadRootComponent(&form), &form);
  EXPECT_EQ(errors.size(), 1u);
  auto *line = dynamic_cast<TkeLine *>(form.FindComponent("Line"));
  ASSERT_NE(line, nullptr);
  // The refused value leaves the default in place, while Pen.Size, which follows it in the text,
  // is still read.
  EXPECT_EQ(line->LineType(), plLineLT2RB);
  EXPECT_EQ(line->Pen()->Size(), 3);
  EXPECT_NE(form.FindComponent("Circle"), nullptr);
}

} // namespace
