/*
 * Drives the text widget and its scrolling viewer through their public setters in a test scene,
 * then reads back the shown text, the laid-out lines, the pixels or the scroll offset. Each test
 * gets its widgets from the fixture, which puts them under one shared root with a fixed font.
 * Expected results come from literal tables or from a second computation: the layout engine is run
 * again with the widget's own font and rectangle, or the same caption is drawn directly on a
 * separate canvas. Scrolling is tested both by advancing the clock and by calling the tick by
 * hand.
 */
#include "widgets/kp_text.h"

#include "platform/gfx/font.h"
#include "platform/gfx/text_layout.h"
#include "platform/shell/shell.h"
#include "rtl/text.h"
#include "tests/support/expected_failures.h"
#include "tests/support/temp_dir.h"
#include "tests/vector/core/visual_fixture.h"
#include "util/xtimer.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_font_brush.h"
#include "vector/graphics/kp_geometry.h"
#include "widgets/kp_substitute.h"
#include "widgets/kp_widget_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using core_testing::Near;
using core_testing::VisualTest;

class TextWidget : public VisualTest {
protected:
  TextWidget() { RegisterWidgetClasses(); }

  template <class T = TkeText> T *Make(float x, float y, float w, float h) {
    // The root is made on the first call and covers the whole scene; later widgets of the same
    // test share it.
    if (!root)
      root = Root(0, 0, static_cast<float>(scene->Width()), static_cast<float>(scene->Height()), 0);
    auto *widget = new T(nullptr);
    widget->SetBounds(x, y, w, h);
    // One fixed family and size for every widget, so the heights and widths chosen in the tests
    // hold the expected number of lines.
    widget->Font()->SetFamily("DejaVu Sans");
    widget->Font()->SetSize(12);
    root->AddObject(widget);
    return widget;
  }
  // How the widget's text lies in its text rectangle: the text after trimming and its lines.
  static plat::gfx::LaidOutText Laid(TkeText &text) {
    // The rectangle comes from the widget itself, so a later change of its size or scroll offset
    // is reflected in the layout computed here.
    TkpRect r;
    text.GetTextRect(r);
    plat::gfx::TextFormat format;
    format.wrap = text.WordWrap();
    // The cast carries the number across, so the widget's trimming enumeration and the layout
    // engine's must keep the same order of values.
    format.trimming = static_cast<plat::gfx::TextTrimming>(text.Trimming());
    return plat::gfx::lay_out_text(
        WideToUtf8(text.FormatedText()),
        {plat::gfx::resolve_font_family(text.Font()->Family()), text.Font()->Size()},
        {r.Left, r.Top, r.Right, r.Bottom}, format);
  }
  TkpVisualObject *root = nullptr;
};

// --- the formatting pipeline -------------------------------------------------------------------

TEST_F(TextWidget, PipelineStepsGiveTheDisplayedText) {
  struct Case {
    // Raw text, given after the properties are set; shown is what the widget must display for it.
    std::u16string text;
    std::function<void(TkeText &)> set;
    std::u16string shown;
  };
  const std::vector<Case> cases = {
      {u"hELLO wORLD", [](TkeText &t) { t.SetUpperCaseFirstWord(true); }, u"Hello world"},
      {u"hello", [](TkeText &t) { t.SetUpperCase(true); }, u"HELLO"},
      {u"abc",
       [](TkeText &t) {
         t.SetUpperCase(true);
         t.SetUpperCaseFirstWord(true); // turns UpperCase off
       },
       u"Abc"},
      // A first character outside the basic plane stays whole; the rest is lower-cased.
      {u"\U0001D400BC", [](TkeText &t) { t.SetUpperCaseFirstWord(true); }, u"\U0001D400bc"},
      {u"", [](TkeText &t) { t.SetUpperCaseFirstWord(true); }, u""},
      {u"mid",
       [](TkeText &t) {
         t.SetPrefix(u"<");
         t.SetPostfix(u">");
       },
       u"<mid>"},
      {u"abcdef",
       [](TkeText &t) {
         // Positions count from 1: start 2 with length 3 takes b, c and d.
         t.SetInterceptStart(2);
         t.SetInterceptLength(3);
       },
       u"bcd"},
      {u"abcdef", [](TkeText &t) { t.SetInterceptStart(3); }, u"abcdef"},
      {u"abcdef",
       [](TkeText &t) {
         // Start plus length exceeds the 32-bit range here, so the end has to be limited to the
         // text's length: from position 5 that leaves "ef".
         t.SetInterceptStart(5);
         t.SetInterceptLength(0x7FFFFFFF);
       },
       u"ef"},
      {u"abcdef",
       [](TkeText &t) {
         // A start past the end selects nothing, whereas the negative start in the next case
         // leaves the text whole.
         t.SetInterceptStart(0x7FFFFFFF);
         t.SetInterceptLength(2);
       },
       u""},
      {u"abcdef",
       [](TkeText &t) {
         t.SetInterceptStart(-4);
         t.SetInterceptLength(2);
       },
       u"abcdef"},
      {u"Alpha", [](TkeText &t) { t.SetSubstitute(u"a:b"); }, u"blphb"},
      {u"Alpha", [](TkeText &t) { t.SetSubstitute(u"a"); }, u"Alpha"},
      {u"Alpha", [](TkeText &t) { t.SetSubstitute(u"ph,x:y"); }, u"Ala"},
      {u"   ", [](TkeText &t) { t.SetSubstitute(u" :x"); }, u"   "},
      {u"one",
       [](TkeText &t) {
         // The handler receives the string by reference and edits it in place; its addition must
         // appear in the result together with the upper-casing.
         t.OnFormat = TkpFormatEvent::FromFunction([](TObject *, WideString &s) { s += u"!"; });
         t.SetUpperCase(true);
       },
       u"ONE!"},
  };
  for (const Case &c : cases) {
    TkeText *text = Make(0, 0, 80, 20);
    c.set(*text); // the substitutions take effect from the next formatting
    // Going through another text first makes the next call a real change of text, so the
    // formatting runs with the properties just set.
    text->SetText(u"x");
    text->SetText(c.text);
    EXPECT_EQ(WideToUtf8(text->FormatedText()), WideToUtf8(c.shown)) << WideToUtf8(c.text);
    text->Free();
  }
}

// Commas separate entries and the first colon of an entry splits it into key and replacement, so
// "a:b:c" replaces a with "b:c". Entries with no key are dropped. An entry without a colon can
// still be a pair that deletes its key, as "cd" does.
TEST_F(TextWidget, SubstitutePairsFollowTheWrittenForm) {
  struct Case {
    std::u16string value;
    std::vector<TkpSubstitution> pairs;
  };
  // Blanks around an entry are trimmed unless quotes protect them, and a quote that is never
  // closed still yields its pair.
  const std::vector<Case> cases = {
      {u"a:b", {{u"a", u"b"}}},
      {u"x", {}},
      {u",,,", {}},
      {u":b, :c", {}},
      {u"a:b:c", {{u"a", u"b:c"}}},
      {u"a:b,c", {{u"a", u"b"}}},
      {u"a:b, cd", {{u"a", u"b"}, {u"cd", u""}}},
      {u"\" a \": \" b \"", {{u" a ", u" b "}}},
      {u"\"a:b", {{u"a", u"b"}}},
      {u"\"\":x,y:z", {{u"y", u"z"}}},
      {u"\"", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseSubstitutions(c.value), c.pairs) << WideToUtf8(c.value);
  // Matching ignores case and goes on behind each replacement: "aA" and the following "aA" each
  // become one dash.
  EXPECT_EQ(WideToUtf8(ApplySubstitutions(u"aAaA", {{u"aa", u"-"}})), "--");
}

TEST_F(TextWidget, ChangesNotifyOnlyWhenTheShownTextChanges) {
  TkeText *text = Make(0, 0, 80, 20);
  int changes = 0;
  text->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  text->SetText(u"Alpha");
  text->SetPrefix(u"> ");
  EXPECT_EQ(changes, 2);
  // Restarts the count from 1, so the expectations below measure only what happens after this
  // point.
  changes = 1;
  // A new Substitute waits for the next formatting; the same Prefix again runs it, silently.
  text->SetSubstitute(u"a:b");
  // The setter alone leaves the shown text as it was; repeating the prefix below is what brings
  // the pair into effect.
  EXPECT_EQ(WideToUtf8(text->FormatedText()), "> Alpha");
  text->SetPrefix(u"> ");
  EXPECT_EQ(WideToUtf8(text->FormatedText()), "> blphb");
  EXPECT_EQ(changes, 1);
  // The text formats to "> blphb", which is already shown, so the counter stays at 1. The postfix
  // that follows gives "> blphb!" and does count.
  text->SetText(u"Alpha");
  EXPECT_EQ(changes, 1);
  text->SetPostfix(u"!");
  EXPECT_EQ(changes, 2);
}

// One SetText must fire both routes exactly once: the C++ handler assigned to OnChange, and the
// routine named for the same event, which the runner records instead of executing a script.
TEST_F(TextWidget, AChangeReachesBothTheHandlerAndTheScriptRoutine) {
  TkeText *text = Make(0, 0, 80, 20);
  auto *runner = new TRecordingRunner(nullptr);
  text->SetScripter(runner);
  text->SetHandlerName(TkpHandler::OnChange_, "changed");
  int changes = 0;
  text->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  text->SetText(u"new");
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(runner->calls.size(), 1u);
  EXPECT_EQ(runner->calls[0].name, "changed");
  // The widget was given a pointer to the runner, so it goes first, while the runner still exists.
  text->Free();
  runner->Free();
}

TEST_F(TextWidget, AnAnimatedChangeToTheSameShownTextChangesNothing) {
  TkeText *text = Make(0, 0, 80, 20);
  text->SetUpperCase(true);
  text->SetText(u"ABC");
  text->SetEnabledAnimateChange(true);
  int changes = 0;
  text->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  // "abc" formats to the "ABC" already shown, so the new raw text is not taken over either: Text()
  // still returns "ABC".
  text->SetText(u"abc");
  EXPECT_EQ(WideToUtf8(text->Text()), "ABC");
  EXPECT_EQ(changes, 0);
  text->SetText(u"xyz");
  // Read straight after the setter with no time advanced: the new text counts as shown at once,
  // even with the animation enabled.
  EXPECT_EQ(WideToUtf8(text->FormatedText()), "XYZ");
  EXPECT_EQ(changes, 1);
}

TEST_F(TextWidget, DefaultsOfTheFontsAndTheViewer) {
  TkeText *text = Make(0, 0, 80, 20);
  EXPECT_EQ(text->Font()->Fill()->Color(), 0xFFFFFFFFu);
  // Colours are ARGB, so the top byte 00 makes this default blue fully transparent.
  EXPECT_EQ(text->HoverFont()->Fill()->Color(), 0x000000FFu);
  EXPECT_EQ(text->hAlign(), plTextAlignNear);
  auto *viewer = Make<TkeTextViewer>(0, 0, 80, 20);
  EXPECT_TRUE(viewer->WordWrap());
  EXPECT_EQ(viewer->hAlign(), plTextAlignCenter);
  // An interval of 1 reaches the timer as 10.
  text->SetHorzScrollInterval(1);
  EXPECT_EQ(text->ScrollTimer()->Interval(), 10u);
  text->SetAutoSize(true);
  // Stretch and AutoSize exclude each other: turning on Stretch switches off the AutoSize set just
  // before.
  text->SetStretch(true);
  EXPECT_FALSE(text->AutoSize());
}

// --- size and trimming -------------------------------------------------------------------------

TEST_F(TextWidget, AutoSizeFitsTheTextWithFourPixelsToSpare) {
  struct Case {
    std::u16string text;
    bool wrap;
    bool border;
    int lines; // at least
  };
  for (const Case &c :
       std::vector<Case>{{u"Terminal", false, false, 1},
                         {u"Terminal", false, true, 1},
                         {u"Quarterly report for the whole year", true, false, 3}}) {
    // The box starts too small for the texts, so fitting them requires a change of size.
    TkeText *text = Make(0, 0, 60, 10);
    text->Border()->SetEnabled(c.border);
    text->Border()->SetSize(3);
    text->SetWordWrap(c.wrap);
    text->SetText(c.text);
    text->SetAutoSize(true);
    // For a border of 3 that is 3 - 1.5 = 1.5 on each side, 3 across both.
    const float insets = c.border ? 3.0f : 0.0f; // the whole border less half of it, twice
    // A wrapped text keeps the given width and grows in height only, which is why the width is
    // compared with the layout just for unwrapped text.
    if (c.wrap) {
      EXPECT_EQ(text->Width(), 60);
    }
    TkpRect inner;
    text->GetInnerRect(inner);
    // Lays the text out again inside the size the widget chose. Had it chosen too small a box, the
    // text compared below would come back shortened.
    const plat::gfx::LaidOutText laid = Laid(*text);
    EXPECT_GE(laid.lines, c.lines) << WideToUtf8(c.text);
    EXPECT_EQ(laid.text, WideToUtf8(c.text)); // nothing trimmed
    EXPECT_NEAR(text->Height(), laid.bounds.height() + insets + 4, 1.0);
    if (!c.wrap) {
      EXPECT_NEAR(text->Width(), laid.bounds.width() + insets + 4, 1.0);
    }
    text->Free();
  }
  // With nothing to measure the widget keeps its size instead of shrinking to the four spare
  // pixels.
  TkeText *empty = Make(0, 0, 60, 10);
  empty->SetAutoSize(true);
  EXPECT_EQ(empty->Width(), 60);
  EXPECT_EQ(empty->Height(), 10);
}

TEST_F(TextWidget, PathEllipsisKeepsTheEndsAndTrimsOnlyTheLastLine) {
  struct Case {
    std::u16string text;
    bool wrap;
    float height;
    int lines;
    const char *starts, *ends;
  };
  const std::vector<Case> cases = {
      {u"/home/user/Documents/Projects/report.pdf", false, 20, 1, "/home", "/report.pdf"},
      {u"Visual Studio Code Insiders Edition for Linux Desktops", true, 34, 2, "Visual",
       "Desktops"},
  };
  for (const Case &c : cases) {
    // The sizes are too small for the whole texts: a height of 20 holds one line at this font size
    // and 34 holds two, so the ellipsis must appear.
    TkeText *text = Make(0, 0, c.wrap ? 120 : 160, c.height);
    text->SetWordWrap(c.wrap);
    text->SetTrimming(xstEllipsisPath);
    text->SetText(c.text);
    const plat::gfx::LaidOutText laid = Laid(*text);
    EXPECT_EQ(laid.lines, c.lines);
    EXPECT_NE(laid.text.find("\u2026"), std::string::npos) << laid.text;
    // With position 0, rfind can match only at the very beginning, which makes this a starts-with
    // test.
    EXPECT_EQ(laid.text.rfind(c.starts, 0), 0u) << laid.text;
    EXPECT_TRUE(laid.text.ends_with(c.ends)) << laid.text;
    if (c.wrap) { // the first line is the text's own
      EXPECT_EQ(laid.text.rfind("Visual Studio", 0), 0u) << laid.text;
    }
    text->Free();
  }
}

// --- drawing -----------------------------------------------------------------------------------

TEST_F(TextWidget, FrameLiesUnderTheFlatShadowAndTheFaceOverBoth) {
  constexpr TkpColor kFace = 0xFFFF0000u, kFrame = 0xFF00FF00u, kShadow = 0xFF0000FFu;
  TkeText *text = Make(10, 5, 80, 70);
  text->Font()->SetSize(40);
  text->Font()->Fill()->SetColor(kFace);
  // A full block fills a solid rectangle, so its edges can be found from the pixels and its middle
  // is certain to be face colour.
  text->SetText(u"\u2588");
  DrawAll();
  // The starting values lie outside the scene in the wrong order. If no red pixel is found, right
  // - left is -1 - 1000 = -1001 and the assertion below stops the test before any probe uses them.
  int left = 1000, right = -1, top = 1000, bottom = -1;
  for (int y = 0; y < scene->Height(); ++y)
    for (int x = 0; x < scene->Width(); ++x)
      if (Near(Pixel(x, y), kFace, 8))
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
        bottom = std::max(bottom, y);
  ASSERT_GT(right - left, 8);
  ASSERT_GT(bottom - top, 8);
  const int mid_x = (left + right) / 2, mid_y = (top + bottom) / 2;

  text->TextFrame()->SetEnabled(true);
  text->TextFrame()->SetColor(kFrame);
  text->TextFrame()->SetSize(2);
  text->FlatStyle()->SetEnabled(true);
  text->FlatStyle()->SetColor(kShadow);
  // The shift of 8 is larger than the frame's 2, so below the glyph there is a strip with both
  // and, further down, one with the shadow only.
  text->FlatStyle()->SetOffsetY(8);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(mid_x, mid_y), kFace, 8));
  EXPECT_TRUE(Near(Pixel(right + 2, mid_y), kFrame, 40));   // the frame alone
  EXPECT_TRUE(Near(Pixel(mid_x, bottom + 2), kShadow, 40)); // frame and shadow: the shadow
  EXPECT_TRUE(Near(Pixel(mid_x, bottom + 6), kShadow, 8));  // the shadow alone

  // The outline strokes the glyph's edge over the face, or under it when shown at the back.
  text->TextFrame()->SetEnabled(false);
  text->FlatStyle()->SetEnabled(false);
  text->Outline()->SetEnabled(true);
  text->Outline()->SetSize(4);
  text->Outline()->SetColor(0xFF000000u);
  DrawAll();
  // left is the outermost column that was pure face colour, so a stroke along the edge covers it;
  // with the outline at the back the face covers it again.
  EXPECT_TRUE(Near(Pixel(left, mid_y), 0xFF000000u, 8));
  text->Outline()->SetShowAtBack(true);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(left, mid_y), kFace, 8));
}

TEST_F(TextWidget, AKeptCaptionMatchesTheCaptionDrawnDirectly) {
  // The fractional position makes the kept picture reproduce sub-pixel placement as well; whole
  // coordinates would not test that.
  TkeText *text = Make(10.5f, 5.25f, 70, 34);
  text->SetWordWrap(true);
  text->SetTrimming(xstEllipsisPath);
  text->SethAlign(plTextAlignCenter);
  text->Font()->Fill()->SetColor(0xFFFFEE00u);
  text->TextFrame()->SetEnabled(true);
  text->FlatStyle()->SetEnabled(true);
  text->FlatStyle()->SetColor(0xFF0000FFu);
  text->SetText(u"/usr/share/applications/org.example.Tool.desktop");
  DrawAll();
  DrawAll(); // from the kept picture
  TOwned<TkpCanvasGdiPlus> direct = MakeOwned<TkpCanvasGdiPlus>(scene->Width(), scene->Height());
  direct->Clear(0);
  direct->Font()->Assign(text->Font());
  direct->Fill()->SetSolidColor(0xFFFFEE00u);
  // The widget's own bounds as edges: 10.5 + 70 = 80.5 and 5.25 + 34 = 39.25.
  const TkpRect box{10.5f, 5.25f, 80.5f, 39.25f};
  direct->IntersectClipRect(box);
  // Values the widget was left to default, such as the frame's size and colour, are written out
  // here, so a changed default shows up as differing pixels.
  direct->FillTextEx(box, box, text->FormatedText(), true, 1, plTextAlignCenter, plTextAlignNear,
                     xstEllipsisPath, 0, false, 1, 0, false, true, 1, 0x3A000000u, true, 0, 1,
                     0xFF0000FFu);
  int differing = 0, drawn = 0;
  for (int y = 0; y < scene->Height(); ++y)
    for (int x = 0; x < scene->Width(); ++x) {
      const TkpColor expected =
          core_testing::Unpremultiply(direct->BufferBits()[y * scene->Width() + x]);
      // Counts the pixels that should be visible, so that two blank pictures cannot pass as equal.
      drawn += expected != 0;
      // Pixels that are almost transparent in both pictures are left out: undoing the
      // premultiplication divides by a tiny alpha and magnifies rounding differences.
      differing += !Near(Pixel(x, y), expected, 4) && ((Pixel(x, y) | expected) >> 24) > 8;
    }
  EXPECT_GT(drawn, 100);
  EXPECT_EQ(differing, 0);
}

TEST_F(TextWidget, HoverTakesTheHoverFontsFillAndStyle) {
  TkeText *text = Make(0, 0, 100, 80);
  text->Font()->SetSize(40);
  text->Font()->Fill()->SetColor(0xFFFF0000u);
  text->HoverFont()->Fill()->SetColor(0xFF0000FFu);
  text->SetEnabledHoverFont(true);
  text->SetText(u"\u2588");
  int font_changes = 0;
  // Attached after the set-up, so the count holds only the switch to the hover font and the switch
  // back.
  text->OnFontChanged = TNotifyEvent::FromFunction([&](TObject *) { ++font_changes; });
  text->MouseEnter();
  EXPECT_TRUE(text->Hovered());
  DrawAll();
  EXPECT_TRUE(Near(Pixel(15, 40), 0xFF0000FFu, 8));
  text->MouseLeave();
  DrawAll();
  EXPECT_TRUE(Near(Pixel(15, 40), 0xFFFF0000u, 8));
  EXPECT_EQ(font_changes, 2);
}

// --- marquee -----------------------------------------------------------------------------------

TEST_F(TextWidget, MarqueeStepsAndTheSecondCopyTakesTheFirstsPlace) {
  TkeText *text = Make(0, 0, 40, 20);
  text->SetText(u"A caption far wider than its widget");
  text->SetHorzScrollDividerSize(10);
  text->SetEnabledHorzScroll(true);
  DrawAll();
  const float w = text->SingleLineWidth();
  ASSERT_GT(w, 40);
  // Five intervals of 50 ms at one pixel a step.
  Advance(plat::Millis(50 * 5));
  EXPECT_FLOAT_EQ(text->ScrollOffset(), -5);
  // Step until the first copy is one step short of leaving; then the second copy, drawn at
  // offset + width + divider, becomes the first.
  while (text->ScrollOffset() - 1 >= -w)
    text->ScrollTick();
  // With w = 200 the loop ends at -200 and the second copy stands at -200 + 200 + 10 = 10; the
  // next tick takes over that place and moves one step, to 9.
  const float second = text->ScrollOffset() + w + 10;
  text->ScrollTick();
  EXPECT_FLOAT_EQ(text->ScrollOffset(), second - 1);
  // Wide enough: the offset snaps back at the next tick.
  text->SetWidth(w + 1);
  text->ScrollTick();
  EXPECT_EQ(text->ScrollOffset(), 0);
  text->SetEnabledHorzScroll(false);
  EXPECT_FALSE(text->ScrollTimer()->Enabled());
}

TEST_F(TextWidget, AHundredThousandCharactersSizeAndScroll) {
  // Long enough to exceed 65535 both in characters and in pixels, so a 16-bit count or width
  // anywhere on the way would show.
  const WideString long_text(100000, u'w');
  TkeText *sized = Make(0, 0, 60, 10);
  sized->SetText(long_text);
  sized->SetAutoSize(true);
  EXPECT_GT(sized->Width(), 100000);
  // Removed before drawing, so the scene draws and scrolls just the second widget.
  sized->Free();
  TkeText *text = Make(0, 0, 60, 20);
  text->SetText(long_text);
  text->SetEnabledHorzScroll(true);
  DrawAll();
  // Two steps of 50 ms, hence the offset of -2.
  Advance(plat::Millis(100));
  DrawAll();
  EXPECT_FLOAT_EQ(text->ScrollOffset(), -2);
}

// --- viewer ------------------------------------------------------------------------------------

TEST_F(TextWidget, TheViewerOffsetStopsAtTheLastPage) {
  auto *viewer = Make<TkeTextViewer>(0, 0, 80, 40);
  viewer->SetText(u"one two three four five six seven eight nine ten eleven twelve thirteen");
  const float h = viewer->ContentHeight();
  ASSERT_GT(h, 40);
  viewer->SetOffset(5);
  TkpRect r;
  viewer->GetTextRect(r);
  EXPECT_EQ(r.Top, -5);
  // Far past the end, the offset stops where the last 40 pixels of content fill the view, rounded
  // to a whole number: a content height of 98.6 gives 58.6, so 59.
  viewer->SetOffset(100000);
  viewer->GetTextRect(r);
  EXPECT_EQ(viewer->Offset(), static_cast<int32_t>(std::nearbyint(h - 40)));
  EXPECT_EQ(r.Top, -static_cast<float>(viewer->Offset()));
  viewer->SetOffset(-3);
  EXPECT_EQ(viewer->Offset(), 0);
}

// --- link --------------------------------------------------------------------------------------

TEST_F(TextWidget, LinksOpenThroughTheShellWithOneArgument) {
  testing_support::TempDir dir;
  // The file has to exist, because the cases tell an existing target from a missing one.
  testing_support::WriteFile(dir / "tool.sh", "#!/bin/sh\n");
  const std::string folder = dir.path().string(), file = (dir / "tool.sh").string();
  using Call = plat::shell::RecordingShell::Call;
  struct Case {
    std::string link, param, root;
    std::vector<Call> calls;
  };
  // A file without a parameter, or with a blank one, is opened; with a parameter it is launched
  // from its own folder, and the whole parameter stays one argument, quotes and spaces included. A
  // relative link is looked up under the root path. A web address is opened and its parameter
  // ignored. A missing file causes no call.
  const std::vector<Case> cases = {
      {file, "", "", {{"open", {file}, ""}}},
      {file, "  ", "", {{"open", {file}, ""}}},
      {file, "say \"hi\" there", "", {{"launch", {file, "say \"hi\" there"}, folder}}},
      {"tool.sh", "-v", folder, {{"launch", {file, "-v"}, folder}}},
      {"https://example.org/a b", "x", "", {{"open", {"https://example.org/a b"}, ""}}},
      {"missing.sh", "", folder, {}},
      {"", "", folder, {}},
  };
  for (const Case &c : cases) {
    plat::shell::RecordingShell shell;
    // Puts the recorder in place of the real shell for one case. It is declared after the
    // recorder, so it is destroyed first and never refers to a dead one.
    plat::shell::ScopedShell scoped(shell);
    TkeText *text = Make(0, 0, 80, 20);
    text->SetLink(Utf8ToWide(c.link));
    text->SetLinkParam(Utf8ToWide(c.param));
    text->SetRootPath(Utf8ToWide(c.root));
    text->Click();
    EXPECT_EQ(shell.calls(), c.calls) << c.link;
    text->Free();
  }
}

} // namespace
