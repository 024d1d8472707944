// The text widget on a launcher's captions: 1,000 two-line captions cut in the middle with an
// ellipsis, with a frame and a flat shadow in the caption font, formatted, laid out and drawn
// through the scene, against the canvas's FillTextEx of the same texts in the same boxes (and
// against Cairo and Pango drawing them directly); the same captions drawn again unchanged
// against their first paint; one marquee step of a long caption against one plain draw of it.

#include "bench/ratio.h"
#include "forms/application.h"
#include "platform/gfx/cairo/bench/direct_text.h"
#include "rtl/wide_string.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_font_brush.h"
#include "widgets/kp_appearance.h"
#include "widgets/kp_text.h"
#include "widgets/kp_widget_classes.h"

#include <string>
#include <vector>

namespace {

constexpr int kCaptions = 1000, kColumns = 20;
constexpr int kWidth = 1920, kHeight = 2000;
constexpr float kCellWidth = 96, kCellHeight = 40, kCaptionWidth = 90, kCaptionHeight = 34;
constexpr float kFontSize = 12;
const char *const kFamily = "Microsoft YaHei"; // the launcher's caption font
constexpr uint32_t kColor = 0xFFFFFFFF, kFrameColor = 0x80000000, kShadowColor = 0x80000000;

struct Caption {
  WideString text[2]; // two texts, so that a changed text is formatted and laid out anew
  TkpRect box;
};

const std::vector<Caption> &Captions() {
  static const std::vector<Caption> captions = [] {
    static const char *names[] = {"Terminal",
                                  "Files",
                                  "Web Browser",
                                  "Visual Studio Code Insiders Edition",
                                  "Music Player",
                                  "/home/user/Documents/Quarterly report 2024 (final).pdf",
                                  "Mail",
                                  "LibreOffice Calc Spreadsheet",
                                  "/usr/share/applications/org.gnome.Settings.desktop",
                                  "Calculator"};
    std::vector<Caption> out;
    for (int i = 0; i < kCaptions; ++i) {
      const float x = 3 + kCellWidth * static_cast<float>(i % kColumns);
      const float y = kCellHeight * static_cast<float>(i / kColumns);
      const std::string name = names[i % 10];
      out.push_back({{Utf8ToWide(name + " " + std::to_string(i)),
                      Utf8ToWide(name + " " + std::to_string(i + kCaptions))},
                     {x, y, x + kCaptionWidth, y + kCaptionHeight}});
    }
    return out;
  }();
  return captions;
}

TkeText *MakeCaption(TkpOffscreenScene &scene, const TkpRect &box) {
  auto *text = new TkeText(nullptr);
  text->SetBounds(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
  text->Font()->SetFamily(kFamily);
  text->Font()->SetSize(kFontSize);
  text->Font()->Fill()->SetColor(kColor);
  text->SethAlign(plTextAlignCenter);
  text->SetTrimming(xstEllipsisPath);
  text->SetWordWrap(true);
  text->TextFrame()->SetColor(kFrameColor);
  text->TextFrame()->SetEnabled(true);
  text->FlatStyle()->SetColor(kShadowColor);
  text->FlatStyle()->SetOffsetY(1);
  text->FlatStyle()->SetEnabled(true);
  scene.AddObject(text);
  return text;
}

struct CaptionPage {
  CaptionPage() : scene(MakeOwned<TkpOffscreenScene>(nullptr, kWidth, kHeight)) {
    RegisterCoreClasses();
    RegisterWidgetClasses();
    for (const Caption &c : Captions())
      texts.push_back(MakeCaption(*scene, c.box));
  }
  // Every caption shows text Which; the scene is drawn whole.
  void Paint(int which) {
    for (size_t i = 0; i < texts.size(); ++i)
      texts[i]->SetText(Captions()[i].text[which]);
    scene->FullUpdate();
    scene->Draw();
  }
  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
  std::vector<TkeText *> texts;
};

void DrawWithCanvas(TkpCanvas &canvas, int which) {
  for (const Caption &c : Captions())
    canvas.FillTextEx(c.box, c.box, c.text[which], true, 1, plTextAlignCenter, plTextAlignNear,
                      xstEllipsisPath, 0, false, 1, 0xFF000000u, false, true, 1, kFrameColor, true,
                      0, 1, kShadowColor);
}

// Each pass shows the other text of every caption: formatted, laid out and drawn anew.
void BM_TextWidgetCaptions(benchmark::State &state) {
  CaptionPage page;
  int which = 0;
  for (auto _ : state) {
    page.Paint(which ^= 1);
    benchmark::DoNotOptimize(page.scene->GetCanvas()->BufferBits()[0]);
  }
}
BENCHMARK(BM_TextWidgetCaptions)->Unit(benchmark::kMillisecond);

void BM_CanvasFillTextExCaptions(benchmark::State &state) {
  TkpCanvasGdiPlus canvas(kWidth, kHeight);
  canvas.Font()->SetFamily(kFamily);
  canvas.Font()->SetSize(kFontSize);
  canvas.Fill()->SetSolidColor(kColor);
  int which = 0;
  for (auto _ : state) {
    canvas.Clear(0); // as the scene clears what it draws again
    DrawWithCanvas(canvas, which ^= 1);
    benchmark::DoNotOptimize(canvas.BufferBits()[0]);
  }
}
BENCHMARK(BM_CanvasFillTextExCaptions)->Unit(benchmark::kMillisecond);

void BM_CairoPangoCaptionsDirect(benchmark::State &state) {
  plat::PixelBuffer icon(1, 1);
  std::vector<plat::gfx::bench::PageTile> tiles[2];
  for (int which = 0; which < 2; ++which)
    for (const Caption &c : Captions())
      tiles[which].push_back({icon.view(),
                              {c.box.Left, c.box.Top, c.box.Left + 1, c.box.Top + 1},
                              WideToUtf8(c.text[which]),
                              {c.box.Left, c.box.Top, c.box.Right, c.box.Bottom}});
  plat::gfx::bench::CaptionStyle style;
  style.color = kColor;
  style.halo_color = kFrameColor;
  style.shadow_x = 0;
  style.shadow_color = kShadowColor;
  plat::PixelBuffer target(kWidth, kHeight);
  int which = 0;
  for (auto _ : state) {
    plat::gfx::bench::draw_page_directly(plat::gfx::mutable_view(target), tiles[which ^= 1],
                                         {kFamily, kFontSize}, style);
    benchmark::DoNotOptimize(target.pixels[0]);
  }
}
BENCHMARK(BM_CairoPangoCaptionsDirect)->Unit(benchmark::kMillisecond);

TAMSEL_BENCH_RATIO("BM_TextWidgetCaptions", "BM_CanvasFillTextExCaptions", 1.2);
TAMSEL_BENCH_RATIO("BM_TextWidgetCaptions", "BM_CairoPangoCaptionsDirect", 0);

// The same captions drawn again with nothing changed.
void BM_TextWidgetCaptionsUnchanged(benchmark::State &state) {
  CaptionPage page;
  page.Paint(0);
  for (auto _ : state) {
    page.Paint(0);
    benchmark::DoNotOptimize(page.scene->GetCanvas()->BufferBits()[0]);
  }
}
BENCHMARK(BM_TextWidgetCaptionsUnchanged)->Unit(benchmark::kMillisecond);

TAMSEL_BENCH_RATIO("BM_TextWidgetCaptionsUnchanged", "BM_TextWidgetCaptions", 0.5);

// A long caption in a narrow widget: one marquee step drawn, and the caption drawn once.
struct LongCaption {
  LongCaption() : scene(MakeOwned<TkpOffscreenScene>(nullptr, 400, 60)) {
    RegisterCoreClasses();
    RegisterWidgetClasses();
    text = MakeCaption(*scene, {10, 10, 310, 40});
    text->SetWordWrap(false);
    std::string long_text;
    for (int i = 0; i < 20; ++i)
      long_text += "Now playing: track " + std::to_string(i) + " of the evening's list. ";
    text->SetText(Utf8ToWide(long_text));
    scene->FullUpdate();
    scene->Draw();
  }
  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
  TkeText *text;
};

void BM_TextWidgetMarqueeStep(benchmark::State &state) {
  LongCaption caption;
  caption.text->SetEnabledHorzScroll(true);
  caption.scene->Draw();
  for (auto _ : state) {
    caption.text->ScrollTick();
    caption.scene->Draw();
    benchmark::DoNotOptimize(caption.text->ScrollOffset());
  }
}
BENCHMARK(BM_TextWidgetMarqueeStep)->Unit(benchmark::kMicrosecond);

void BM_TextWidgetPlainDraw(benchmark::State &state) {
  LongCaption caption;
  for (auto _ : state) {
    caption.text->Repaint();
    caption.scene->Draw();
    benchmark::DoNotOptimize(caption.scene->GetCanvas()->BufferBits()[0]);
  }
}
BENCHMARK(BM_TextWidgetPlainDraw)->Unit(benchmark::kMicrosecond);

TAMSEL_BENCH_RATIO("BM_TextWidgetMarqueeStep", "BM_TextWidgetPlainDraw", 0);

} // namespace
