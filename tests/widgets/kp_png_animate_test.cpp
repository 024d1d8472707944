/*
 * TkePngAnimate is run on a controlled clock: a test loads a strip or file list, sets its options,
 * calls SetPlay(true) and moves time forward with Step or Advance. Frames have distinct colours,
 * so a painted pixel tells which cell is showing, while counters and recorded indices check the
 * order of frames and the number of notifications. The same widget is also tested as a rotating
 * single picture, as a sender of a finish message to its owner form, and through a text stream.
 */
#include "widgets/kp_png_animate.h"

#include "forms/form.h"
#include "platform/headless/headless_window_system.h"
#include "platform/ipc/window_messages.h"
#include "platform/messages.h"
#include "rtl/class_builder.h"
#include "tests/widgets/picture_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "util/xtimer.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_object_refs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

// Frame I of a strip is drawn in kColors[I].
constexpr TkpColor kColors[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                0xFF00FFFFu, 0xFFFF00FFu, 0xFF808080u, 0xFFFFFFFFu};

class PngAnimate : public PictureTest {
protected:
  // Frames of Side x Side pixels in a row.
  WideString Strip(int frames, int side = 32) {
    // The remainder repeats the colours once a strip has more than eight frames, which keeps the
    // index inside the array.
    return WritePicture("strip" + std::to_string(frames) + ".png", frames * side, side,
                        [side](int x, int) { return kColors[(x / side) % 8]; });
  }
  TkePngAnimate *Make(TComponent *owner = nullptr) {
    return Add(new TkePngAnimate(owner), 0, 0, 32, 32);
  }
  // Returns a loaded animation that is still stopped; tests that need motion set their options and
  // then call SetPlay(true).
  TkePngAnimate *Playing(int frames) {
    TkePngAnimate *ani = Make();
    ani->SetFrameCount(frames);
    ani->SetSrc(Strip(frames));
    return ani;
  }
  // One tick of the frame timer at its interval.
  void Step(TkePngAnimate *ani) { Advance(plat::Millis(ani->Interval())); }
};

TEST_F(PngAnimate, AStripOfEightFramesShowsOneCellAtATime) {
  TkePngAnimate *ani = Make();
  ani->SetAutoSize(true);
  ani->SetFrameCount(8);
  ani->SetSrc(Strip(8));
  EXPECT_EQ(ani->Width(), 32);
  EXPECT_EQ(ani->Height(), 32);
  for (int index : {0, 3, 7}) {
    ani->SetFrameIndex(index);
    DrawAll();
    EXPECT_TRUE(Near(Pixel(16, 16), kColors[index])) << index;
  }
  // An index past the end is clamped to the last frame, 8 - 1 = 7.
  ani->SetFrameIndex(99);
  EXPECT_EQ(ani->FrameIndex(), 7);

  // Stacked cells of a vertical strip.
  TkePngAnimate *stacked = Add(new TkePngAnimate(nullptr), 40, 0, 10, 10);
  // The 16 x 64 column holds four 16 x 16 cells, and the widget starts at 10 x 10, so both sides
  // must change for the size checks to pass.
  stacked->SetAutoSize(true);
  stacked->SetDirection(xdVert);
  stacked->SetFrameCount(4);
  stacked->SetSrc(WritePicture("column.png", 16, 64, [](int, int y) { return kColors[y / 16]; }));
  EXPECT_EQ(stacked->Width(), 16);
  EXPECT_EQ(stacked->Height(), 16);
  stacked->SetFrameIndex(2);
  DrawAll();
  // The widget starts at x = 40, so 48 is the centre of its 16 px frame.
  EXPECT_TRUE(Near(Pixel(48, 8), kColors[2]));
}

TEST_F(PngAnimate, LoopCountPlaysThatManyPasses) {
  for (int loops : {1, 2, 3, 4}) {
    SCOPED_TRACE(loops);
    TkePngAnimate *ani = Playing(4);
    ani->SetLoopCount(loops);
    int ticks = 0, finished = 0;
    ani->OnFrameChanged = TNotifyEvent::FromFunction([&](TObject *) { ++ticks; });
    ani->OnFinish = TNotifyEvent::FromFunction([&](TObject *) { ++finished; });
    ani->SetPlay(true);
    // Four passes take 16 steps, so 2000 ms is enough for any interval up to 125 ms.
    Advance(plat::Millis(50 * 40));
    EXPECT_FALSE(ani->Play());
    EXPECT_EQ(ticks, 4 * loops); // a pass is four steps from frame 0 back to it
    EXPECT_EQ(finished, 1);
    // With one pass the steps lead through 1, 2 and 3, and the fourth ends the run. The widget
    // goes on showing 3 instead of wrapping to 0.
    EXPECT_EQ(ani->FrameIndex(), 3); // stops showing the last frame
    // The handlers hold references to this round's counters, so the widget must be gone before
    // they leave scope.
    ani->Free();
  }
}

TEST_F(PngAnimate, PingPongShowsEachEndFrameOnceMoreAsItReverses) {
  TkePngAnimate *ani = Playing(8);
  ani->SetInverseOnFinish(true);
  ani->SetPlay(true);
  std::vector<int> seen;
  for (int i = 0; i < 20; ++i) {
    Step(ani);
    seen.push_back(ani->FrameIndex());
  }
  // A step that would leave the range only reverses the direction, so 7 and 0 each appear twice in
  // a row. The period is therefore 16 steps for 8 frames.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0, 0, 1, 2, 3, 4}));
  EXPECT_TRUE(ani->Play());
}

TEST_F(PngAnimate, PlayNeverStartsOnTheLastFrameOfItsDirection) {
  struct Case {
    bool inverse;
    int index, start;
  };
  // Starting forward on 7 or backward on 0 would end the pass at once, so play jumps to the
  // opposite end. Indices 3 and 5 have frames left in their direction and are kept.
  for (const Case &c : {Case{false, 7, 0}, Case{false, 3, 3}, Case{true, 0, 7}, Case{true, 5, 5}}) {
    TkePngAnimate *ani = Playing(8);
    ani->SetInverse(c.inverse);
    ani->SetFrameIndex(c.index);
    ani->SetPlay(true);
    // Read before any time passes, so this is the index SetPlay chose and not the result of a
    // tick.
    EXPECT_EQ(ani->FrameIndex(), c.start) << c.inverse << " " << c.index;
    ani->Free();
  }
}

TEST_F(PngAnimate, AFileListBecomesAHorizontalStrip) {
  const WideString a = WriteSolid("a.png", 16, 16, kColors[0]);
  const WideString b = WriteSolid("b.png", 16, 16, kColors[1]);
  const WideString c = WriteSolid("c.png", 16, 16, kColors[2]);
  TkePngAnimate *ani = Make();
  ani->SetDirection(xdVert);
  ani->SetStyle(xpsFilesList);
  // The trailing separator must not add a fourth, empty frame.
  ani->SetSrc(a + u"|" + b + u"|" + c + u"|");
  EXPECT_EQ(ani->FrameCount(), 3);
  // Three 16 px pictures side by side give 48.
  EXPECT_EQ(ani->Bitmap()->Width(), 48);
  EXPECT_EQ(ani->Direction(), xdHorz);
  // While the style is a file list the direction is fixed, because the joined strip is laid out in
  // a row.
  ani->SetDirection(xdVert);
  EXPECT_EQ(ani->Direction(), xdHorz);
  ani->SetFrameCount(7); // the list decides
  EXPECT_EQ(ani->FrameCount(), 3);
  ani->SetFrameIndex(1);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(16, 16), kColors[1]));
}

TEST_F(PngAnimate, MissingFilesLeaveEmptyFramesOrNoPicture) {
  const WideString a = WriteSolid("a.png", 16, 16, kColors[0]);
  const WideString missing = Utf8ToWide((dir / "none.png").string());
  TkePngAnimate *ani = Make();
  ani->SetStyle(xpsFilesList);
  // A gap in the middle keeps its slot, so the frames after it keep their indices.
  ani->SetSrc(a + u"|" + missing + u"|" + a);
  EXPECT_EQ(ani->FrameCount(), 3);
  ani->SetFrameIndex(1);
  DrawAll();
  EXPECT_EQ(Pixel(16, 16) >> 24, 0u); // the missing file's frame is empty
  EXPECT_TRUE(ani->CanAnimate());

  // Three sources that cannot animate: the first file missing although a later one exists, a lone
  // missing file, and a separator with no names.
  for (const WideString &src : {missing + u"|" + a, missing, WideString(u"|")}) {
    TkePngAnimate *none = Make();
    none->SetStyle(xpsFilesList);
    none->SetSrc(src);
    EXPECT_FALSE(none->CanAnimate());
    // There is no expectation after this; starting, ticking and painting without a picture simply
    // have to get through.
    none->SetPlay(true);
    Advance(plat::Millis(200));
    DrawAll();
    none->Free();
  }
  TkePngAnimate *serial = Make();
  serial->SetSrc(missing);
  EXPECT_EQ(serial->Bitmap()->Width(), 1);
  EXPECT_FALSE(serial->CanAnimate());
}

TEST_F(PngAnimate, StripsWithEmptyCellsDrawNothingAndKeepTheirSize) {
  TkePngAnimate *ani = Make();
  ani->SetAutoSize(true);
  ani->SetFrameCount(20);
  // Dividing 8 px by 20 frames gives a cell width of 0, and AutoSize must not shrink the widget to
  // that.
  ani->SetSrc(WriteSolid("narrow.png", 8, 32, kColors[0])); // 8 px for 20 frames
  EXPECT_EQ(ani->Width(), 32);
  ani->SetFrameIndex(5);
  DrawAll();
  EXPECT_EQ(Pixel(16, 16) >> 24, 0u);
  ani->SetPlay(true);
  Advance(plat::Millis(500));

  TLocal<TkpBitmap> flat(0, 32);
  ani->SetBitmap(&flat);
  // With a single frame the cell is empty because the bitmap itself has no width, not because of
  // the division.
  ani->SetFrameCount(1);
  DrawAll();
  EXPECT_EQ(ani->Width(), 32);
}

TEST_F(PngAnimate, TheIntervalIsAtLeastTenMilliseconds) {
  TkePngAnimate *ani = Playing(4);
  ani->SetPlay(true);
  // Changed during playback: the running timer has to take the raised value, and playing must not
  // stop. At 10 ms, 100 ms then gives exactly 10 ticks.
  ani->SetInterval(3);
  EXPECT_EQ(ani->Interval(), 10);
  EXPECT_EQ(ani->FrameTimer()->Interval(), 10u);
  EXPECT_TRUE(ani->Play());
  int ticks = 0;
  ani->OnFrameChanged = TNotifyEvent::FromFunction([&](TObject *) { ++ticks; });
  Advance(plat::Millis(100));
  EXPECT_EQ(ticks, 10);
}

TEST_F(PngAnimate, ARotationRestsAtTheEndOfAPartialRangeOrSwings) {
  TkePngAnimate *ani = Playing(1);
  ani->SetStyle(xpsSingleRotate);
  ani->SetRotateAngleStep(10);
  ani->SetEndAngle(90);
  ani->SetPlay(true);
  // Nine steps of 10 reach 90, and the other three must leave the angle there.
  for (int i = 0; i < 12; ++i)
    Step(ani);
  EXPECT_FLOAT_EQ(ani->RotateAngle(), 90);
  EXPECT_TRUE(ani->Play()); // the timer keeps ticking
  ani->SetInverseOnFinish(true);
  std::vector<float> angles;
  for (int i = 0; i < 20; ++i) {
    Step(ani);
    angles.push_back(ani->RotateAngle());
  }
  // 100 rests at 90 and turns; down to 0, which turns again.
  EXPECT_FLOAT_EQ(angles[0], 90);
  // From here entry k is 90 - 10 * k, so entry 9 is 0. Entry 10 is already 10: the lower end is
  // reached exactly and turns without a resting step.
  EXPECT_FLOAT_EQ(angles[1], 80);
  EXPECT_FLOAT_EQ(angles[9], 0);
  EXPECT_FLOAT_EQ(angles[10], 10);
  for (float a : angles) {
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 90);
  }
}

TEST_F(PngAnimate, AFullCircleTurnsEndlesslyFromAnyStartingAngle) {
  // 725 is two turns and 5 degrees. Near 3e9 neighbouring floats are 256 apart, so adding 10 would
  // change nothing unless the angle were first brought into one turn.
  for (float start : {0.0f, 725.0f, -1e9f, 3e9f}) {
    TkePngAnimate *ani = Playing(1);
    ani->SetStyle(xpsSingleRotate);
    ani->SetRotateAngleStep(10);
    ani->SetRotateAngle(start);
    ani->SetPlay(true);
    EXPECT_GE(ani->CurRotateAngle(), 0) << start;
    EXPECT_LE(ani->CurRotateAngle(), 360) << start;
    // 80 steps of 10 are 800 degrees, enough to pass the wrap point at least twice.
    for (int i = 0; i < 80; ++i)
      Step(ani);
    EXPECT_TRUE(ani->Play());
    EXPECT_GE(ani->CurRotateAngle(), 0);
    EXPECT_LE(ani->CurRotateAngle(), 360);
    ani->Free();
  }
  TkePngAnimate *ani = Playing(1);
  // NaN compares false with everything, so plain range checks would let it through; after both bad
  // values the angles must still read 0, 360 and 0.
  for (float bad : {NAN, INFINITY}) {
    ani->SetStartAngle(bad);
    ani->SetEndAngle(bad);
    ani->SetCurRotateAngle(bad);
  }
  EXPECT_FLOAT_EQ(ani->StartAngle(), 0);
  EXPECT_FLOAT_EQ(ani->EndAngle(), 360);
  EXPECT_FLOAT_EQ(ani->CurRotateAngle(), 0);
}

TEST_F(PngAnimate, HideOnFinishHidesAtTheLimitAndWhenStoppedByHand) {
  TkePngAnimate *ani = Playing(4);
  ani->SetHideOnFinish(true);
  ani->SetLoopCount(1);
  ani->SetPlay(true);
  Advance(plat::Millis(1000));
  EXPECT_FALSE(ani->Visible());
  // Playing again has to bring the hidden widget back, which also sets up the stop by hand.
  ani->SetPlay(true);
  EXPECT_TRUE(ani->Visible());
  ani->SetPlay(false);
  EXPECT_FALSE(ani->Visible());
}

// Records the texts its window receives.
class TPngTextForm : public TForm {
  TAMSEL_CLASS(TPngTextForm, TForm)
public:
  using TForm::TForm;
  int64_t WndProc(const plat::Message &message) override {
    if (message.id == plat::msg::CopyData && message.lparam) {
      const auto *data = reinterpret_cast<const plat::CopyData *>(message.lparam);
      // The size counts a terminating byte, which is dropped from the stored text; testing for
      // more than zero keeps the subtraction from wrapping.
      if (data->bytes && data->size > 0)
        texts.emplace_back(data->bytes, data->size - 1);
    }
    return TForm::WndProc(message);
  }
  std::vector<std::string> texts;
};
TAMSEL_PUBLISH(TPngTextForm, b) {}

TEST_F(PngAnimate, TheEndReachesTheOwnerFormAsALiveReference) {
  plat::HeadlessWindowSystem screen(loop);
  // The window system is installed before the form asks for its handle, since the finish text
  // arrives as a message to that window.
  app.SetWindowSystem(&screen);
  auto *form = CreateNew<TPngTextForm>(nullptr);
  form->HandleNeeded();
  TkePngAnimate *ani = Make(form);
  ani->SetHandlerName(TkpHandler::OnFinish_, "Finished");
  ani->SetFrameCount(4);
  ani->SetSrc(Strip(4));
  ani->SetLoopCount(2);
  ani->SetPlay(true);
  Advance(plat::Millis(1000));
  // Two passes still give a single message: it marks the end of the run, not of each pass.
  ASSERT_EQ(form->texts.size(), 1u);
  const std::string prefix = "ConOnFinish=";
  ASSERT_EQ(form->texts[0].rfind(prefix, 0), 0u) << form->texts[0];
  // The text after the prefix must convert back to the very object that sent it, so the animation
  // has to be alive at this point.
  EXPECT_EQ(VariantToObject(Variant(form->texts[0].substr(prefix.size()))), ani);
  form->Free();
  // The headless screen is a local object, so the application must let go of it before the test
  // returns, and after the form is freed.
  app.SetWindowSystem(nullptr);
}

TEST_F(PngAnimate, SettingsRoundTripThroughAStream) {
  const WideString strip = Strip(4);
  TLocal<TkePngAnimate> ani(nullptr);
  ani.SetFrameCount(4);
  ani.SetSrc(strip);
  ani.SetLoopCount(3);
  ani.SetInterval(120);
  ani.SetInverse(true);
  ani.SetInverseOnFinish(true);
  ani.SetHideOnFinish(true);
  ani.SetRotateAngleStep(5);
  ani.SetStartAngle(30);
  ani.SetEndAngle(90);
  ani.SetDirection(xdVert);
  TLocal<TkePngAnimate> copy(nullptr);
  ASSERT_TRUE(widget_test::ReadText(widget_test::TextOf(ani), copy));
  EXPECT_EQ(copy.FrameCount(), 4);
  EXPECT_EQ(copy.Src(), strip);
  // Four frames of 32 px make 128, which shows that the copy loaded the picture and not just its
  // name.
  EXPECT_EQ(copy.Bitmap()->Width(), 128);
  EXPECT_EQ(copy.LoopCount(), 3);
  EXPECT_EQ(copy.Interval(), 120);
  EXPECT_TRUE(copy.Inverse());
  EXPECT_TRUE(copy.InverseOnFinish());
  EXPECT_TRUE(copy.HideOnFinish());
  EXPECT_EQ(copy.RotateAngleStep(), 5);
  EXPECT_FLOAT_EQ(copy.StartAngle(), 30);
  EXPECT_FLOAT_EQ(copy.EndAngle(), 90);
  EXPECT_EQ(copy.Direction(), xdVert);
}

} // namespace
