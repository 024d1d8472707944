// The 3D text box: caret, selection and scroll, keys, clipboard, menu, mouse, and drawing.

#include "forms/application.h"
#include "forms/menus.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_text_box3d.h"
#include "tests/scene3d/dv_scene_fixture.h"

#include <string>

namespace {

using plat::gpu::DrawRecord;

// Virtual-key codes, passed as KeyDown's key argument; typed characters go through its separate
// character argument.
constexpr uint16_t kBack = 8, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kRight = 39,
                   kInsert = 45, kDelete = 46;

// Runs the box on a recording driver with a headless window system, so keys, clipboard, menu
// choices and draw calls can be checked without a display.
class TextBox3D : public SceneTest {
protected:
  TextBox3D() {
    app.SetWindowSystem(&windows);
    SetMenuPresenter(&menus);
  }
  // This body runs before the members are destroyed, so the presenter and the window system are
  // detached while both still exist.
  ~TextBox3D() override {
    SetMenuPresenter(nullptr);
    app.SetWindowSystem(nullptr);
  }

  // A focused box holding Text, the caret at its end.
  TdvTextBox3D *Focused(const char16_t *text) {
    auto *box = Root<TdvTextBox3D>();
    // The text goes in before the handlers are attached and the focus is set, so changes and typed
    // count just what the test does afterwards.
    box->SetText(text);
    box->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    box->OnTyping = TNotifyEvent::FromFunction([this](TObject *) { ++typed; });
    box->SetFocus();
    return box;
  }
  // Sends a key without a character, as for arrows and Delete; Char does the reverse, with key
  // code 0.
  static void Key(TdvTextBox3D *box, uint16_t key, TShiftState shift = {}) {
    char16_t none = 0;
    box->KeyDown(key, none, shift);
  }
  static void Char(TdvTextBox3D *box, char16_t c, TShiftState shift = {}) {
    uint16_t none = 0;
    box->KeyDown(none, c, shift);
  }
  WideString Clipboard() {
    // The marker stays if no text is delivered, which keeps that case apart from an empty text.
    WideString out = u"<none>";
    windows.request_clipboard_text([&](std::optional<WideString> text) {
      if (text)
        out = *text;
    });
    // The answer comes through the loop and the callback writes to a local, so the loop must run
    // before this method returns.
    loop.process_messages();
    return out;
  }
  std::vector<const DrawRecord *> Drawn() {
    // Drops earlier frames so that draws can be counted and indexed from 0. Pointers from an
    // earlier call must not be used after this.
    driver.recording().clear();
    scene.Draw();
    return driver.recording().all<DrawRecord>();
  }

  // Order matters here: the clock is in place before the loop and the window system are built, and
  // the window system needs the loop. No test moves this clock, so time stands still for whatever
  // reads it.
  plat::ManualClock clock;
  plat::ScopedClock scoped_clock{clock};
  plat::EventLoop loop;
  plat::HeadlessWindowSystem windows{loop};
  TLocal<TApplication> app{nullptr};
  TScriptedMenuPresenter menus;
  int changes = 0, typed = 0;
};

TEST_F(TextBox3D, ANewBox) {
  auto *box = Root<TdvTextBox3D>();
  EXPECT_EQ(box->Width(), 10);
  EXPECT_EQ(box->Height(), 2);
  EXPECT_EQ(box->Depth(), 1);
  EXPECT_EQ(box->CaretPosition(), 0);
  EXPECT_EQ(box->SelLength(), 0);
  // Counted from 1, while the caret position is counted from 0.
  EXPECT_EQ(box->FirstVisibleChar(), 1);
  EXPECT_EQ(box->Background(), "#B0505050");
  EXPECT_TRUE(box->ShowBackground());
  EXPECT_FALSE(box->Modified());
  EXPECT_TRUE(box->CanFocused());
  EXPECT_TRUE(box->AutoCapture());
  EXPECT_EQ(box->Cursor(), -4);
  ASSERT_NE(box->EditMenu(), nullptr);
  EXPECT_EQ(box->EditMenu()->Items()->Count(), 5);
}

TEST_F(TextBox3D, TextFromCodeIsModifiedWithoutARepaintOrACaretMove) {
  auto *box = Root<TdvTextBox3D>();
  // Clears what creating the box may have added, so the zero below speaks for SetText alone.
  scene.invalidations = 0;
  box->SetText(u"hello");
  EXPECT_TRUE(box->Modified());
  EXPECT_EQ(scene.invalidations, 0);
  EXPECT_EQ(box->CaretPosition(), 0);
  box->SetCaretPosition(99); // clamped at the next move
  EXPECT_EQ(box->CaretPosition(), 5);
}

TEST_F(TextBox3D, BackspaceAtZeroChangesNothingAndStillTypes) {
  auto *box = Focused(u"abc");
  box->SetCaretPosition(0);
  // OnTyping reports the key, not a change of text: this press removes nothing and still counts,
  // which is why three presses end at typed = 3.
  Key(box, kBack);
  EXPECT_EQ(box->Text(), u"abc");
  EXPECT_EQ(box->CaretPosition(), 0);
  EXPECT_EQ(typed, 1);
  Key(box, kDelete);
  EXPECT_EQ(box->Text(), u"bc");
  box->SetCaretPosition(2);
  Key(box, kBack);
  EXPECT_EQ(box->Text(), u"b");
  EXPECT_EQ(box->CaretPosition(), 1);
  EXPECT_EQ(typed, 3);
}

TEST_F(TextBox3D, CaretMovesAndSelection) {
  auto *box = Focused(u"abcdefg");
  // Two steps left with Shift go from 5 to 3. SelStart is the lower end although the caret moved
  // backwards, and characters 3 and 4 are "de".
  box->SetCaretPosition(5);
  Key(box, kLeft, {ssShift});
  Key(box, kLeft, {ssShift});
  EXPECT_EQ(box->SelStart(), 3);
  EXPECT_EQ(box->SelLength(), 2);
  EXPECT_EQ(box->SelText(), u"de");
  Key(box, kHome);
  EXPECT_EQ(box->CaretPosition(), 0);
  EXPECT_EQ(box->SelLength(), 0);
  Key(box, kEnd, {ssShift});
  EXPECT_EQ(box->SelLength(), 7);
}

TEST_F(TextBox3D, CtrlArrowsMoveByWords) {
  auto *box = Focused(u"abc def");
  // From the end, 7, the caret goes to the start of "def". From 0 it also lands on 4, the start of
  // the next word, and not on 3, where "abc" ends.
  Key(box, kLeft, {ssCtrl});
  EXPECT_EQ(box->CaretPosition(), 4);
  box->SetCaretPosition(0);
  Key(box, kRight, {ssCtrl});
  EXPECT_EQ(box->CaretPosition(), 4);
}

TEST_F(TextBox3D, ShiftDeleteAndShiftBackspaceCut) {
  for (const uint16_t key : {kDelete, kBack}) {
    auto *box = Focused(u"hello world");
    box->SetSelStart(6);
    box->SetSelLength(5);
    Key(box, key, {ssShift});
    EXPECT_EQ(box->Text(), u"hello ") << key;
    EXPECT_EQ(Clipboard(), u"world") << key;
    // The second key starts with a new box and a new focus instead of the text left by the first.
    box->Free();
  }
}

TEST_F(TextBox3D, EnterTwiceAfterAnEditFiresOnChangeTwiceAndFocusLossOnceMore) {
  auto *box = Focused(u"ab");
  Key(box, kEnter);
  EXPECT_EQ(changes, 0); // nothing changed since the focus came
  Char(box, u'c');
  EXPECT_EQ(box->Text(), u"abc");
  // Enter reports the edit without clearing it, so the second Enter fires again and the loss of
  // focus makes the third call.
  Key(box, kEnter);
  Key(box, kEnter);
  EXPECT_EQ(changes, 2);
  scene.SetFocused(nullptr);
  EXPECT_EQ(changes, 3);
}

TEST_F(TextBox3D, CopyCutAndPasteUseTheClipboard) {
  auto *box = Focused(u"hello world");
  box->SetSelStart(0);
  box->SetSelLength(5);
  Char(box, u'c', {ssCtrl});
  EXPECT_EQ(Clipboard(), u"hello");
  // Works on the same "hello", so copying must leave the selection in place.
  Char(box, u'x', {ssCtrl});
  EXPECT_EQ(box->Text(), u" world");
  box->SetCaretPosition(6);
  Char(box, u'v', {ssCtrl});
  EXPECT_EQ(box->Text(), u" world"); // the text arrives on the loop
  loop.process_messages();
  EXPECT_EQ(box->Text(), u" worldhello");
  EXPECT_EQ(box->CaretPosition(), 11);
  // The cut above did not count as typing but the paste did; the second paste raises the count by
  // one again.
  EXPECT_EQ(typed, 1);
  Key(box, kInsert, {ssShift});
  loop.process_messages();
  EXPECT_EQ(box->Text(), u" worldhellohello");
  EXPECT_EQ(typed, 2);
}

TEST_F(TextBox3D, APasswordBoxDrawsSquaresAndLeavesTheClipboardAlone) {
  windows.set_clipboard_text(u"before");
  auto *box = Focused(u"abc");
  box->SetPassword(true);
  // Without the plate, and without the caret once the focus is gone, the recorded draws belong to
  // the characters alone.
  box->SetShowBackground(false);
  box->SelectAll();
  Char(box, u'c', {ssCtrl});
  EXPECT_EQ(Clipboard(), u"before");
  scene.SetFocused(nullptr);
  const auto draws = Drawn();
  // One box a character, each its front, back and sides in five draws.
  ASSERT_EQ(draws.size(), 15u);
  const float w = box->PasswordCharWidth();
  for (size_t i = 0; i < 3; ++i) {
    float low = 1e9f, high = -1e9f, low_y = 1e9f, high_y = -1e9f;
    for (const auto &v : draws[5 * i + 1]->vertices) { // the front face's cover
      low = std::min(low, v.x), high = std::max(high, v.x);
      low_y = std::min(low_y, v.y), high_y = std::max(high_y, v.y);
    }
    EXPECT_NEAR(low, i * w, 1e-4f);
    // The square's side is 0.4 of a text height of 12 / 10 = 1.2, that is 0.48. It does not depend
    // on the character, so the drawing does not give the letters away.
    EXPECT_NEAR(high - low, 12 / 10.0f * 0.4f, 1e-4f);
    EXPECT_NEAR((low_y + high_y) / 2, 1, 1e-4f); // on the caret's line
  }
}

TEST_F(TextBox3D, CtrlATypesNothingAndSelectsNothing) {
  auto *box = Focused(u"abc");
  Char(box, 1, {ssCtrl}); // Ctrl+A arrives as its control character
  EXPECT_EQ(box->Text(), u"abc");
  EXPECT_EQ(box->SelLength(), 0);
  EXPECT_EQ(typed, 0);
}

TEST_F(TextBox3D, SelectAllTwiceKeepsTheCaretAtTheEnd) {
  auto *box = Focused(u"abcd");
  // The selection is the same after both calls but the caret is not: it goes from 4 to 0, then
  // back to 4. Code that needs the caret somewhere after SelectAll has to place it itself.
  box->SelectAll();
  EXPECT_EQ(box->SelLength(), 4);
  EXPECT_EQ(box->CaretPosition(), 0);
  box->SelectAll();
  EXPECT_EQ(box->SelLength(), 4);
  EXPECT_EQ(box->CaretPosition(), 4);
}

TEST_F(TextBox3D, ReadOnlyBlocksEditsNotMoves) {
  auto *box = Focused(u"abc");
  box->SetReadOnly(true);
  Char(box, u'x');
  Key(box, kBack);
  // Moving and selecting still work: one step left from 3 selects one character.
  Key(box, kLeft, {ssShift});
  EXPECT_EQ(box->Text(), u"abc");
  EXPECT_EQ(box->SelLength(), 1);
}

TEST_F(TextBox3D, TheMenuOffersWhatTheSelectionAllowsAndRunsItsChoice) {
  auto *box = Focused(u"hello");
  box->SetSelStart(1);
  box->SetSelLength(3);
  // The choice is scripted before the menu opens, and its effect is already visible when
  // ContextMenu returns. Deleting three characters from position 1 of "hello" leaves "ho".
  menus.Choose({u"Delete"});
  box->ContextMenu({10, 20, 0});
  ASSERT_EQ(menus.Shown.size(), 5u);
  EXPECT_TRUE(menus.Shown[0].Enabled);  // Cut
  EXPECT_FALSE(menus.Shown[2].Enabled); // Paste: the clipboard is empty
  EXPECT_TRUE(menus.Shown[4].Enabled);  // Select All
  EXPECT_EQ(box->Text(), u"ho");
}

TEST_F(TextBox3D, ACaretOfTheDefaultFontIs012By12AtHalfTheHeight) {
  auto *box = Focused(u"");
  // With no plate and an empty text, the caret is all that is left to draw.
  box->SetShowBackground(false);
  const auto draws = Drawn();
  ASSERT_EQ(draws.size(), 5u); // a thin box: front, back and sides
  float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
  for (const auto &v : draws[1]->vertices) {
    low[0] = std::min(low[0], v.x), high[0] = std::max(high[0], v.x);
    low[1] = std::min(low[1], v.y), high[1] = std::max(high[1], v.y);
  }
  EXPECT_NEAR(high[0] - low[0], 0.12f, 1e-5f);
  EXPECT_NEAR(high[1] - low[1], 1.2f, 1e-5f);
  EXPECT_NEAR((high[1] + low[1]) / 2, 1, 1e-5f);
}

TEST_F(TextBox3D, ATextLongerThanTheBoxLaysOutOnlyWhatFitsAndAHugeOneStaysBounded) {
  auto *box = Root<TdvTextBox3D>();
  box->SetText(u"abcd");
  scene.Draw();
  const int short_count = box->LaidOutLength();
  EXPECT_EQ(short_count, 4);
  box->SetText(WideString(200, u'w'));
  scene.Draw();
  EXPECT_GT(box->LaidOutLength(), 0);
  EXPECT_LT(box->LaidOutLength(), 200);
  const int fits = box->LaidOutLength();
  box->SetText(WideString(100000, u'w'));
  box->SetCaretPosition(100000); // scrolls to the end in bounded steps
  // The caret setter scrolls by itself, before a draw. If 20 characters fitted, the first visible
  // one would have to be past 99960.
  EXPECT_GT(box->FirstVisibleChar(), 100000 - 2 * fits);
  scene.Draw();
  // Layout work follows the width of the box and not the length of the text; one character more
  // than before is allowed at the new scroll position.
  EXPECT_LE(box->LaidOutLength(), fits + 1);
}

TEST_F(TextBox3D, AClickPlacesTheCaretAndADragSelects) {
  auto *box = Focused(u"abcdef");
  const float x3 = box->GetCharX(3);
  box->ShapeMouseDown(mbLeft, {}, x3, 0.5f);
  EXPECT_EQ(box->CaretPosition(), 3);
  box->ShapeMouseMove({}, box->GetCharX(5), 0.5f);
  EXPECT_EQ(box->SelStart(), 3);
  EXPECT_EQ(box->SelLength(), 2);
  box->ShapeMouseUp(mbLeft, {}, 0, 0);
  // The button went up at x = 0 and the pointer moves there again. Had the drag gone on, the
  // selection would run from 3 back to 0 and be 3 long instead of 2.
  box->ShapeMouseMove({}, 0, 0.5f); // released: no more selecting
  EXPECT_EQ(box->SelLength(), 2);
}

// --- pixels --------------------------------------------------------------------------------------

class GpuTextBox3DPixels : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running, which matters because FirstGlyphWidth
  // dereferences the driver.
  void SetUp() override { ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL"; }

  // The width in pixels of the first glyph's ink on the middle row of a 200 x 40 screen-pixel
  // box, holding Text.
  static int FirstGlyphWidth(const WideString &text) {
    // Declared before the scene, so it is destroyed after the scene that draws on it.
    TLocal<TdvDirectXCanvas> canvas(*dvCanvasDriver(), 240, 60);
    TLocal<TdvTestScene> scene(nullptr, 240, 60);
    scene.SetCanvas(&canvas);
    auto *box = new TdvTextBox3D(&scene);
    scene.AddObject(box);
    box->SetScreenPixel(true);
    box->Position()->SetPoint({120, 30, 0});
    box->SetSizeNoChange(200, 40, 1);
    box->SetShowBackground(false);
    box->Font()->SetFamily("DejaVu Sans");
    box->Font()->SetSize(300); // 30 pixels
    box->Material()->SetDiffuse("#FFFFFFFF");
    // Unlit white keeps the ink's colour independent of lights, so the threshold of 128 on the low
    // byte can tell it from the background.
    box->Material()->SetLighting(false);
    box->SetText(text);
    scene.Draw();
    std::vector<uint32_t> frame(240 * 60);
    canvas.CopyToBits(frame.data());
    int first = -1;
    for (int x = 0; x < 240; ++x) {
      bool ink = false;
      for (int y = 0; y < 60; ++y)
        ink = ink || (frame[static_cast<size_t>(y) * 240 + x] & 0xFF) > 128;
      if (ink && first < 0)
        first = x;
      // The first column without ink ends the glyph, so the result relies on a gap between
      // neighbouring letters. Without ink, or with ink up to the frame's edge, the method returns
      // -1.
      if (first >= 0 && !ink)
        return x - first;
    }
    return -1;
  }
};

TEST_F(GpuTextBox3DPixels, ATextTwiceTheBoxsWidthKeepsItsGlyphWidth) {
  const int alone = FirstGlyphWidth(u"W");
  // Also catches the -1 of a frame without ink, which would otherwise let two empty pictures
  // agree.
  ASSERT_GT(alone, 5);
  // Thirty letters overflow the box. Were the text squeezed to fit, the first glyph would come out
  // narrower; one pixel is allowed for rounding at the edges.
  EXPECT_NEAR(FirstGlyphWidth(WideString(30, u'W')), alone, 1);
}

} // namespace
