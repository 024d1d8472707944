// The canvas's own buffer: sizes, clearing, row access, and showing it on a window.

#include "tests/vector/graphics/kp_canvas_fixture.h"

#include "platform/headless/headless_window_system.h"
#include "tests/support/loop_fixture.h"
#include "vector/graphics/kp_scene_services.h"

namespace canvas_test {
namespace {

TEST(CanvasBuffer, ZeroSizeBuildsNothingUntilResized) {
  Owned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::Create(0, 0));
  EXPECT_TRUE(canvas->Buffered());
  EXPECT_EQ(canvas->BufferBits(), nullptr);
  EXPECT_EQ(canvas->Handle(), 0u);
  EXPECT_EQ(canvas->Graphics(), nullptr);
  // With no surface there is no state to keep, so SaveCanvas takes no slot and returns the
  // free-slot marker.
  EXPECT_EQ(canvas->SaveCanvas(), kpFreeSaveSlot);
  canvas->ResizeBuffer(1, 1);
  EXPECT_NE(canvas->BufferBits(), nullptr);
  EXPECT_NE(canvas->Handle(), 0u);
  EXPECT_EQ(canvas->Width(), 1);
}

TEST(CanvasBuffer, SidesAreAtLeastOne) {
  // The negative side is raised to 1 while the other keeps its 10, unlike the (0, 0) canvas above,
  // for which no buffer is built.
  Owned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::Create(10, -5));
  EXPECT_EQ(canvas->Width(), 10);
  EXPECT_EQ(canvas->Height(), 1);
}

TEST(CanvasBuffer, ASizeTooLargeLeavesNoBufferAndDrawsNothing) {
  Owned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::Create(70000, 2));
  EXPECT_EQ(canvas->BufferBits(), nullptr);
  // BufferBits is null here, so both calls have to notice that and return; a write would crash the
  // test.
  canvas->Clear(kRed);
  canvas->FillRect({0, 0, 5, 5}, 0, 0, 0, 1, plCornerRound);
  // Four values are enough although 70000 by 2 pixels were asked for, because SaveToBits copies
  // nothing when there is no buffer.
  uint32_t bits[4] = {};
  canvas->SaveToBits(bits);
  EXPECT_EQ(bits[0], 0u);
  canvas->ResizeBuffer(3, 3);
  EXPECT_NE(canvas->BufferBits(), nullptr);
}

TEST_F(CanvasTest, ResizeToTheSameSizeKeepsPixelsAndState) {
  canvas->Clear(kRed);
  // The address is kept to tell reuse from reallocation: the same size must keep the same memory,
  // while a new size clears the pixels and the transform.
  uint32_t *bits = canvas->BufferBits();
  canvas->SetMatrix({2, 0, 0, 0, 2, 0, 0, 0, 1});
  canvas->ResizeBuffer(20, 20);
  EXPECT_EQ(canvas->BufferBits(), bits);
  EXPECT_EQ(At(3, 3), kRed);
  canvas->ResizeBuffer(10, 10);
  EXPECT_EQ(At(3, 3), 0u);
  EXPECT_TRUE(canvas->Graphics()->transform().is_identity());
}

TEST_F(CanvasTest, ClearPremultipliesAndCoversEverything) {
  // The clip covers just 2 by 2 pixels, yet (19, 19) must change, so Clear ignores the clip. Red
  // 0xFF at alpha 0x80 is stored as 0x80.
  canvas->IntersectClipRect({0, 0, 2, 2});
  canvas->Clear(0x80FF0000u);
  EXPECT_EQ(At(19, 19), 0x80800000u);
}

struct ClearRectCase {
  TkpRect rect;
  plat::IntRect filled;
};
class CanvasClearRect : public CanvasTest, public testing::WithParamInterface<ClearRectCase> {};

TEST_P(CanvasClearRect, WritesTheValueIntoWholePixels) {
  canvas->SetMatrix({2, 0, 0, 0, 2, 0, 5, 5, 1}); // no transform applies
  // The value is stored as given: red 0x34 exceeds alpha 0x12, which premultiplying would not
  // leave so.
  canvas->ClearRect(GetParam().rect, 0x12345678u);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(At(x, y), GetParam().filled.contains(plat::IntPoint{x, y}) ? 0x12345678u : 0u)
          << x << "," << y;
}

// Left and top drop their fraction, right and bottom are rounded: 2.9 becomes 2, 3.6 becomes 4,
// 2.4 becomes 2. The result is cut to the 20 by 20 buffer. Reversed sides, as in 8 to 4, and
// rectangles beyond the buffer write nothing.
INSTANTIATE_TEST_SUITE_P(
    Rounding, CanvasClearRect,
    testing::Values(ClearRectCase{{-5, -5, 3.6f, 2.4f}, {0, 0, 4, 2}},
                    ClearRectCase{{2.9f, 1.9f, 4.5f, 3.5f}, {2, 1, 4, 4}}, // halves to even
                    ClearRectCase{{15, 15, 40, 40}, {15, 15, 20, 20}},
                    ClearRectCase{{8, 8, 4, 4}, {}}, ClearRectCase{{25, 25, 30, 30}, {}}));

TEST_F(CanvasTest, SaveToBitsCopiesTheBuffer) {
  canvas->ClearRect({1, 0, 2, 1}, kBlue);
  // Room for 20 * 20 pixels. SaveToBits gets no length, so the caller must provide the full size.
  std::vector<uint32_t> bits(400);
  canvas->SaveToBits(bits.data());
  EXPECT_EQ(bits[1], kBlue);
  EXPECT_EQ(bits[0], 0u);
}

// --- flushing to a window --------------------------------------------------------------------

class CanvasFlush : public testing_support::LoopTest {
protected:
  CanvasFlush() : canvas(TkpCanvasGdiPlus::Create(10, 10)) {
    window = system.create_window({"C", u"", plat::IntRect::FromSize(0, 0, 30, 30), {}},
                                  [](const plat::Message &) { return int64_t{0}; });
    canvas->Clear(kRed);
  }
  // The pixel last presented, or 0 as long as nothing was presented. The cast holds because the
  // window comes from the headless system below.
  uint32_t Shown(int x, int y) const {
    const plat::PixelBuffer &p = static_cast<plat::HeadlessWindow *>(window.get())->presented();
    return p.empty() ? 0 : p.at(x, y);
  }

  // Declared before the window, and so destroyed after the window it created.
  plat::HeadlessWindowSystem system{loop};
  std::unique_ptr<plat::Window> window;
  Owned<TkpCanvasGdiPlus> canvas;
};

TEST_F(CanvasFlush, ShowsTheBufferAtItsPlace) {
  canvas->FlushBuffer(false, 0, 0, window.get());
  EXPECT_EQ(Shown(0, 0), kRed);
  EXPECT_EQ(Shown(9, 9), kRed);
  EXPECT_EQ(Shown(10, 10), 0u);
  canvas->Clear(kBlue);
  // At (15, 5) the 10 by 10 canvas covers x 15 to 24 and y 5 to 14, so (25, 5) is just outside.
  canvas->FlushBuffer(false, 15, 5, window.get());
  EXPECT_EQ(Shown(15, 5), kBlue);
  EXPECT_EQ(Shown(24, 14), kBlue);
  EXPECT_EQ(Shown(25, 5), 0u);
  EXPECT_EQ(Shown(0, 0), kRed); // what was shown before stays
}

TEST_F(CanvasFlush, ARectangleShowsWholePixelsAroundIt) {
  // Left and top go down, right and bottom go up: x 2.7 to 5.1 shows columns 2 to 5, y 3.2 to 6.9
  // shows rows 3 to 6.
  canvas->FlushBufferRect(false, 0, 0, window.get(), {2.7f, 3.2f, 5.1f, 6.9f});
  EXPECT_EQ(Shown(2, 3), kRed);
  EXPECT_EQ(Shown(5, 6), kRed);
  EXPECT_EQ(Shown(6, 6), 0u);
  EXPECT_EQ(Shown(5, 7), 0u);
  EXPECT_EQ(Shown(1, 3), 0u);
}

TEST_F(CanvasFlush, TransparentFlushShowsTheParentBehind) {
  canvas->Clear(0);
  canvas->ClearRect({0, 0, 1, 1}, 0x80800000u); // half-covering red, premultiplied
  struct BlueParent : IkpSceneServices {
    void PaintParentBackground(plat::Handle, plat::gfx::MutablePixels dest,
                               const plat::IntRect &a) override {
      plat::gfx::fill_rect(dest, a, 0xFF0000FFu);
    }
  } services;
  // Declared after services, so the registration ends before the object it refers to is destroyed.
  const ScopedSceneServices scoped(services);
  canvas->FlushBuffer(true, 0, 0, window.get());
  EXPECT_EQ(Shown(5, 5), 0xFF0000FFu);
  // The premultiplied red is added as it is, and the blue behind is scaled by what the alpha
  // leaves: 255 - 128 = 127, or 0x7F.
  const uint32_t mixed = Shown(0, 0);
  EXPECT_EQ(mixed >> 24, 0xFFu);
  EXPECT_EQ((mixed >> 16) & 0xFF, 0x80u);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 0x7F, 1);
}

TEST_F(CanvasFlush, NothingWithoutAWindowOrABuffer) {
  canvas->FlushBuffer(false, 0, 0, nullptr);
  Owned<TkpCanvasGdiPlus> empty(TkpCanvasGdiPlus::Create(0, 0));
  empty->FlushBuffer(false, 0, 0, window.get());
  // Counting presents also catches one that would show no visible change.
  EXPECT_EQ(static_cast<plat::HeadlessWindow *>(window.get())->present_count(), 0);
}

} // namespace
} // namespace canvas_test
