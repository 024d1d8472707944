/*
 * Encodes tiny GIF and TIFF animations of flat-coloured 8 x 8 frames, plays them in a picture
 * widget and checks the timing, the end of play and the pixels. Bytes encodes the frames, Write
 * stores them in the fixture's directory and returns the name for SetSrc, and Durations turns
 * frame notifications into intervals. A frame has one colour, so the pixel at (4, 4) tells which
 * one is on show. The last test gives the widget an owner form with a window and reads the
 * messages that arrive there.
 */
#include "widgets/kp_gif.h"

#include "forms/form.h"
#include "platform/gfx/image_codec.h"
#include "platform/headless/headless_window_system.h"
#include "platform/ipc/window_messages.h"
#include "platform/messages.h"
#include "rtl/class_builder.h"
#include "tests/support/expected_failures.h"
#include "tests/widgets/picture_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "util/xtimer.h"
#include "vector/graphics/kp_object_refs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

constexpr TkpColor kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr TkpColor kYellow = 0xFFFFFF00u;

struct FrameSpec {
  TkpColor color;
  int delay_ms;
};

class Gif : public PictureTest {
protected:
  std::string Bytes(const std::vector<FrameSpec> &frames, plat::gfx::ImageFormat format) {
    std::vector<plat::gfx::ImageFrame> images;
    for (const FrameSpec &f : frames)
      images.push_back({plat::PixelBuffer(8, 8, f.color), f.delay_ms});
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::gfx::encode_frames(images, format, bytes));
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
  }
  WideString Write(const std::string &name, const std::string &bytes) {
    testing_support::WriteFile(dir / name, bytes);
    return Utf8ToWide((dir / name).string());
  }
  // Red, green, blue, yellow with delays of 10, 10, 50 and 0 hundredths of a second.
  WideString Animation() {
    return Write("anim.gif", Bytes({{kRed, 100}, {kGreen, 100}, {kBlue, 500}, {kYellow, 0}},
                                   plat::gfx::ImageFormat::Gif));
  }
  TkeGif *Make(TComponent *owner = nullptr) { return Add(new TkeGif(owner), 0, 0, 40, 40); }
  // How long each frame step stayed before the next, over Span milliseconds.
  std::vector<int64_t> Durations(TkeGif *gif, int span) {
    std::vector<int64_t> at;
    // This replaces a handler set earlier by the test, and it refers to a local vector. It has to
    // be cleared before returning, or a later frame step would write to a vector that no longer
    // exists.
    gif->OnFrameChanged = TNotifyEvent::FromFunction([&](TObject *) { at.push_back(NowMs()); });
    Advance(plat::Millis(span));
    gif->OnFrameChanged = {};
    std::vector<int64_t> durations;
    // The first step only starts the measurement, so n steps give n - 1 durations and the wait
    // before the first step is left out.
    for (size_t i = 1; i < at.size(); ++i)
      durations.push_back(at[i] - at[i - 1]);
    return durations;
  }
};

TEST_F(Gif, EachFrameShowsForItsDelayAndNoDelayFor100Ms) {
  TkeGif *gif = Make();
  gif->SetSrc(Animation());
  EXPECT_EQ(gif->FrameCount(), 4);
  EXPECT_TRUE(gif->Play());   // AutoPlay
  EXPECT_EQ(gif->Width(), 8); // AutoSize
  // Two rounds of 100, 100, 500 and 100 ms, the last for the frame stored with no delay. They add
  // up to 1600 ms, which takes nine steps, and a tenth would come 1700 ms after the first.
  EXPECT_EQ(Durations(gif, 1750), (std::vector<int64_t>{100, 100, 500, 100, 100, 100, 500, 100}));
}

TEST_F(Gif, TwoLoopsStopOnTheSecondWrapShowingTheLastFrame) {
  TkeGif *gif = Make();
  gif->SetSrc(Animation());
  // Set after SetSrc, because a load puts the loop count back to 0.
  gif->SetLoopCount(2);
  int finished = 0, steps = 0;
  gif->OnFinish = TNotifyEvent::FromFunction([&](TObject *) { ++finished; });
  gif->OnFrameChanged = TNotifyEvent::FromFunction([&](TObject *) { ++steps; });
  Advance(plat::Millis(5000));
  EXPECT_FALSE(gif->Play());
  EXPECT_EQ(finished, 1);
  // Two rounds of four frames make 8 steps. The second wrap ends the play without a step back to
  // red, so the yellow frame stays.
  EXPECT_EQ(steps, 8);
  EXPECT_EQ(gif->Loops(), 2);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(4, 4), kYellow));
}

TEST_F(Gif, PagesOfATiffPlayAt100Ms) {
  TkeGif *gif = Make();
  gif->SetSrc(Write("pages.tif", Bytes({{kRed, 0}, {kBlue, 0}}, plat::gfx::ImageFormat::Tiff)));
  ASSERT_TRUE(gif->CanAnimate());
  EXPECT_EQ(gif->FrameDelay(0), 100);
  EXPECT_EQ(gif->FrameDelay(1), 100);
  EXPECT_EQ(Durations(gif, 450), (std::vector<int64_t>{100, 100, 100}));
  DrawAll();
  EXPECT_TRUE(Near(Pixel(4, 4), kBlue)); // the fourth step showed the second page
}

TEST_F(Gif, WrapModesPlaceTheFrame) {
  struct Case {
    int wrap_mode;
    bool fills; // the frame covers the whole widget
  } cases[] = {{0, false}, {3, false}, {1, true}, {2, true}};
  const WideString file = Write("still.gif", Bytes({{kRed, 0}}, plat::gfx::ImageFormat::Gif));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.wrap_mode);
    TkeGif *gif = Make();
    // With AutoSize on, the widget would take the picture's 8 x 8 size and (30, 30) would lie
    // outside it in each mode.
    gif->SetAutoSize(false);
    gif->SetSrc(file);
    gif->SetWrapMode(c.wrap_mode);
    DrawAll();
    EXPECT_TRUE(Near(Pixel(4, 4), kRed));
    // An unscaled 8 x 8 picture that covers (4, 4) cannot reach (30, 30), so the alpha, the top
    // byte of the pixel, has to be 0 there.
    if (c.fills)
      EXPECT_TRUE(Near(Pixel(30, 30), kRed));
    else
      EXPECT_EQ(Pixel(30, 30) >> 24, 0u);
    gif->Free();
  }
}

TEST_F(Gif, ASingleFrameDrawsButDoesNotPlay) {
  TkeGif *gif = Make();
  gif->SetSrc(Write("still.gif", Bytes({{kGreen, 0}}, plat::gfx::ImageFormat::Gif)));
  EXPECT_TRUE(gif->HasPicture());
  EXPECT_FALSE(gif->CanAnimate());
  gif->SetPlay(true);
  EXPECT_FALSE(gif->Play());
  DrawAll();
  EXPECT_TRUE(Near(Pixel(4, 4), kGreen));
}

TEST_F(Gif, BadFilesGiveNoPictureAndNoPlay) {
  const std::string whole = Bytes({{kRed, 100}, {kGreen, 100}}, plat::gfx::ImageFormat::Gif);
  const std::string cases[] = {whole.substr(0, 20), whole.substr(0, whole.size() / 2),
                               std::string(), std::string("GIF89a") + std::string(200, '\xff')};
  int n = 0;
  for (const std::string &bytes : cases) {
    SCOPED_TRACE(n);
    TkeGif *gif = Make();
    int changed = 0;
    gif->OnBitmapChanged = TNotifyEvent::FromFunction([&](TObject *) { ++changed; });
    gif->SetSrc(Write("bad" + std::to_string(n++) + ".gif", bytes));
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(gif->Play());
    // One frame is accepted, since the half file may still hold a complete first frame; one frame
    // is too few to play.
    EXPECT_LE(gif->FrameCount(), 1);
    Advance(plat::Millis(300));
    DrawAll();
    gif->Free();
  }
  TkeGif *missing = Make();
  missing->SetSrc(Utf8ToWide((dir / "none.gif").string()));
  EXPECT_FALSE(missing->HasPicture());
  EXPECT_EQ(missing->PictureWidth(), 0);
}

TEST_F(Gif, LoadingResetsLoopCountButAStreamedOneAfterSrcStays) {
  const WideString file = Animation();
  TkeGif *gif = Make();
  gif->SetLoopCount(3);
  gif->SetSrc(file);
  EXPECT_EQ(gif->LoopCount(), 0);
  gif->SetLoopCount(-4);
  EXPECT_EQ(gif->LoopCount(), 0);

  TLocal<TkeGif> read(nullptr); // no scene: the picture loads all the same
  // Src stands before LoopCount in the text. In the other order the load would put the 2 back to
  // 0.
  ASSERT_TRUE(widget_test::ReadText(
      "object G: TkeGif\n  Src = '" + WideToUtf8(file) + "'\n  LoopCount = 2\nend\n", read));
  EXPECT_EQ(read.LoopCount(), 2);
  EXPECT_EQ(read.FrameCount(), 4);
  EXPECT_TRUE(read.HasPicture());
}

// Records the texts its window receives.
class TTextForm : public TForm {
  TAMSEL_CLASS(TTextForm, TForm)
public:
  using TForm::TForm;
  int64_t WndProc(const plat::Message &message) override {
    if (message.id == plat::msg::CopyData && message.lparam) {
      const auto *data = reinterpret_cast<const plat::CopyData *>(message.lparam);
      // The size counts one byte after the text, which is taken off here. With a size of 0 the
      // subtraction would give no valid length, so such data is skipped.
      if (data->bytes && data->size > 0)
        texts.emplace_back(data->bytes, data->size - 1);
    }
    return TForm::WndProc(message);
  }
  std::vector<std::string> texts;
};
TAMSEL_PUBLISH(TTextForm, b) {}

TEST_F(Gif, StepsAndTheEndReachTheOwnerFormAsLiveReferences) {
  plat::HeadlessWindowSystem screen(loop);
  app.SetWindowSystem(&screen);
  auto *form = CreateNew<TTextForm>(nullptr);
  auto *other = CreateNew<TTextForm>(nullptr);
  form->HandleNeeded();
  other->HandleNeeded();
  ASSERT_NE(form->Window(), nullptr);

  TkeGif *gif = Make(form);
  gif->SetHandlerName(TkpHandler::OnChange_, "Changed");
  gif->SetHandlerName(TkpHandler::OnFinish_, "Finished");
  TkeGif *unowned = Make(); // not owned by a form: nothing is sent
  unowned->SetHandlerName(TkpHandler::OnChange_, "Changed");
  gif->SetSrc(Animation());
  gif->SetLoopCount(1);
  unowned->SetSrc(Animation());
  Advance(plat::Millis(1000));

  // One round has four steps and one end, 4 + 1 = 5 messages, and lasts 800 of the 1000 ms.
  ASSERT_EQ(form->texts.size(), 5u);
  EXPECT_TRUE(other->texts.empty());
  std::vector<std::string> ids;
  for (size_t i = 0; i < form->texts.size(); ++i) {
    const std::string prefix = i < 4 ? "ConOnChange=" : "ConOnFinish=";
    ASSERT_EQ(form->texts[i].rfind(prefix, 0), 0u) << form->texts[i];
    ids.push_back(form->texts[i].substr(prefix.size()));
  }
  EXPECT_EQ(ids[0].rfind("plobj", 0), 0u);
  EXPECT_EQ(VariantToObject(Variant(ids[4])), gif);
  gif->Free();
  // The text leads to the object only while it lives: after Free the reference gives null, so a
  // form that reads a message late gets no dangling pointer.
  EXPECT_EQ(VariantToObject(Variant(ids[0])), nullptr);
  form->Free();
  other->Free();
  // screen is a local, so app has to let go of it before it goes out of scope, and after the forms
  // that have windows are freed.
  app.SetWindowSystem(nullptr);
}

} // namespace
