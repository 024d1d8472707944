// The scene window on the headless window system: dirty rectangles, coalescing, repaints during
// a pass, the layered parent, a transparent scene on a panel, presentation by area.

#include "tests/vector/core/scene_window_fixture.h"

#include "forms/actions.h"
#include "forms/canvas.h"
#include "forms/custom_control.h"
#include "rtl/class_builder.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"

#include <gtest/gtest.h>

namespace {

using core_testing::Near;
using core_testing::SceneWindowTest;

constexpr TkpColor kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// A root that records the dirty rectangles of each pass it is painted in.
class TPassProbe : public TkpVisualObject {
  TAMSEL_CLASS(TPassProbe, TkpVisualObject)
public:
  using TkpVisualObject::TkpVisualObject;
  void Paint() override {
    std::vector<TkpRect> rects;
    for (int i = 0; i < Scene()->GetUpdateRectsCount(); ++i)
      rects.push_back(Scene()->GetUpdateRect(i));
    passes.push_back(rects);
    if (on_paint)
      on_paint();
  }
  std::vector<std::vector<TkpRect>> passes;
  std::function<void()> on_paint;
};
TAMSEL_PUBLISH(TPassProbe, b) {}

// A plain coloured control, for a scene that lies on a panel over a sibling.
class TColorPanel : public TCustomControl {
  TAMSEL_CLASS(TColorPanel, TCustomControl)
public:
  using TCustomControl::TCustomControl;
};
TAMSEL_PUBLISH(TColorPanel, b) {}

class SceneWindowPaint : public SceneWindowTest {
protected:
  TPassProbe *Probe() {
    auto *probe = new TPassProbe(nullptr);
    host->AddObject(probe); // the first root: it fills the scene and meets every rectangle
    return probe;
  }
};

TEST_F(SceneWindowPaint, RectanglesAreWidenedToWholePixelsAndKeptWholeWhenTheyStickOut) {
  MakeForm(Bounds(100, 100, 200, 150), true);
  TPassProbe *probe = Probe();
  Pump();
  probe->passes.clear();
  host->AddUpdateRect({0.2f, 0.7f, 10.5f, 20.0f});
  host->AddUpdateRect({190, 140, 260, 210}); // sticks out: kept whole
  host->AddUpdateRect({300, 300, 320, 320}); // wholly outside: nothing
  host->AddUpdateRect({5, 5, 5, 40});        // no width: nothing
  EXPECT_EQ(host->GetUpdateRectsCount(), 2);
  Pump();
  ASSERT_EQ(probe->passes.size(), 1u);
  ASSERT_EQ(probe->passes[0].size(), 2u);
  const TkpRect a = probe->passes[0][0], b = probe->passes[0][1];
  EXPECT_EQ(a.Left, 0);
  EXPECT_EQ(a.Top, 0);
  EXPECT_EQ(a.Right, 11);
  EXPECT_EQ(a.Bottom, 21);
  EXPECT_EQ(b.Right, 261);
  EXPECT_EQ(b.Bottom, 211);
  EXPECT_EQ(host->GetUpdateRectsCount(), 0); // emptied when the pass ended
}

TEST_F(SceneWindowPaint, TenRectanglesPostTenMessagesAndDrawOnceAndPresentOnlyTheirArea) {
  MakeForm(Bounds(100, 100, 300, 200), true);
  HostBox(10, 10, 40, 40, kRed);
  Pump();
  const int draws = host->DrawCount();
  const int presents = Window()->present_count();
  for (int i = 0; i < 10; ++i)
    host->AddUpdateRect({static_cast<float>(10 + i), 10, static_cast<float>(20 + i), 20});
  EXPECT_TRUE(loop.has_pending(host->MessageHandle(), WM_ADDUPDATERECT));
  Pump();
  EXPECT_EQ(host->DrawCount(), draws + 1);
  ASSERT_EQ(Window()->present_count(), presents + 1);
  const plat::PresentRecord &last = Window()->presents().back();
  EXPECT_TRUE(last.layered);
  EXPECT_EQ(last.area.left, 10);
  EXPECT_EQ(last.area.top, 10);
  EXPECT_EQ(last.area.right, 30);
  EXPECT_EQ(last.area.bottom, 21);
  EXPECT_TRUE(Near(Shown(15, 15), kRed));
  EXPECT_EQ(Shown(100, 100), 0u); // transparent where nothing is painted
}

struct UnionCase {
  int rects;
  size_t in_pass;
};
class SceneWindowUnion : public SceneWindowPaint, public testing::WithParamInterface<UnionCase> {};

TEST_P(SceneWindowUnion, MoreThanTwentyRectanglesBecomeTheirUnion) {
  MakeForm(Bounds(0, 0, 300, 200), true);
  TPassProbe *probe = Probe();
  Pump();
  probe->passes.clear();
  for (int i = 0; i < GetParam().rects; ++i)
    host->AddUpdateRect(
        {static_cast<float>(i * 10), 0, static_cast<float>(i * 10 + 5), static_cast<float>(5)});
  Pump();
  ASSERT_EQ(probe->passes.size(), 1u);
  ASSERT_EQ(probe->passes[0].size(), GetParam().in_pass);
  if (GetParam().in_pass == 1) {
    EXPECT_EQ(probe->passes[0][0].Right, (GetParam().rects - 1) * 10 + 6);
  }
}
INSTANTIATE_TEST_SUITE_P(Counts, SceneWindowUnion,
                         testing::Values(UnionCase{20, 20}, UnionCase{21, 1}));

TEST_F(SceneWindowPaint, RepaintsAskedForDuringAPassAreDrawnByTheNext) {
  for (bool transparent : {true, false}) {
    MakeForm(Bounds(0, 0, 200, 100), transparent);
    TPassProbe *probe = Probe();
    TTestBox *late = HostBox(120, 10, 30, 30, kBlue);
    Pump();
    probe->passes.clear();
    late->SetColor(kGreen);
    bool asked = false;
    probe->on_paint = [&] {
      if (!asked) {
        asked = true;
        late->Repaint(); // the box changes while the pass runs
      }
    };
    host->AddUpdateRect({0, 0, 10, 10});
    Pump();
    Pump();
    EXPECT_EQ(probe->passes.size(), 2u) << transparent;
    const TkpColor shown = Shown(130, 20);
    EXPECT_TRUE(Near(shown, kGreen)) << transparent << " " << std::hex << shown;
    form->Free();
    Pump();
  }
}

TEST_F(SceneWindowPaint, OpaqueSceneCopiesItsDirtyAreaIntoTheFormsPicture) {
  MakeForm(Bounds(0, 0, 200, 100), false);
  host->Fill()->SetStyle(plBrushSolid);
  host->Fill()->SetSolidColor(kBlue);
  HostBox(20, 20, 30, 30, kRed);
  Pump();
  EXPECT_FALSE(form->Layered());
  EXPECT_TRUE(Near(Shown(25, 25), kRed));
  EXPECT_TRUE(Near(Shown(150, 80), kBlue));
  const int presents = Window()->present_count();
  host->AddUpdateRect({20, 20, 30, 30});
  Pump();
  ASSERT_GT(Window()->present_count(), presents);
  const plat::PresentRecord &last = Window()->presents().back();
  EXPECT_FALSE(last.layered);
  EXPECT_LE(last.area.width() * last.area.height(), 11 * 11);
}

TEST_F(SceneWindowPaint, TransparencyMakesTheParentFormLayeredAndBackBothWays) {
  // Set before the window exists: the form's first window is layered.
  MakeForm(Bounds(0, 0, 120, 80), true);
  EXPECT_TRUE(form->Layered());
  EXPECT_TRUE(plat::HasFlag(Window()->flags(), plat::WindowFlags::Layered));
  const int made = Window()->recreate_count();
  host->SetTransparency(false);
  Pump();
  EXPECT_FALSE(form->Layered());
  EXPECT_FALSE(plat::HasFlag(Window()->flags(), plat::WindowFlags::Layered));
  EXPECT_EQ(Window()->recreate_count(), made + 1);
  host->SetTransparency(true); // after the window exists: re-created layered
  Pump();
  EXPECT_TRUE(plat::HasFlag(Window()->flags(), plat::WindowFlags::Layered));
  EXPECT_EQ(Window()->recreate_count(), made + 2);
  HostBox(0, 0, 20, 20, kRed);
  Pump();
  EXPECT_TRUE(Window()->presents().back().layered);
  EXPECT_TRUE(Near(Shown(5, 5), kRed));
}

TEST_F(SceneWindowPaint, AFormTheTransparentSceneLeavesPaintsItselfAgain) {
  for (bool freed : {false, true}) {
    MakeForm(Bounds(0, 0, 120, 80), true);
    ASSERT_TRUE(form->Layered());
    if (freed) {
      host->Free();
    } else {
      auto *panel = new TColorPanel(form);
      panel->SetBounds(0, 0, 60, 40);
      panel->SetParent(form);
      host->SetParent(panel); // on a panel: never layered
    }
    Pump();
    EXPECT_FALSE(form->Layered()) << freed;
    EXPECT_FALSE(plat::HasFlag(Window()->flags(), plat::WindowFlags::Layered)) << freed;
    EXPECT_FALSE(Window()->presents().back().layered) << freed;
    form->Free();
    Pump();
  }
}

TEST_F(SceneWindowPaint, OpacityAndLayerVisibleGiveTheLayersConstantAlpha) {
  MakeForm(Bounds(0, 0, 120, 80), true);
  host->SetOpacity(0.5f);
  EXPECT_EQ(Window()->constant_alpha(), 128);
  host->SetLayerVisible(false);
  EXPECT_EQ(Window()->constant_alpha(), 0);
  host->SetOpacity(1.5f);
  EXPECT_EQ(host->Opacity(), 1.0f);
  EXPECT_EQ(Window()->constant_alpha(), 0);
  host->SetLayerVisible(true);
  EXPECT_EQ(Window()->constant_alpha(), 255);
}

// A transparent scene placed anywhere in its layered form: the form's picture is its client
// area, the scene's pixels at the scene's place, transparent elsewhere; no present moves or
// resizes the window.
struct PlaceCase {
  TRect scene; // in the form's client area; alClient when empty
};
class SceneWindowPlace : public SceneWindowPaint, public testing::WithParamInterface<PlaceCase> {};

TEST_P(SceneWindowPlace, TheLayeredPictureShowsTheSceneAtItsPlaceAndTheWindowStaysPut) {
  const TRect form_bounds = Bounds(100, 100, 200, 150);
  MakeForm(form_bounds, true);
  const TRect place = IsRectEmpty(GetParam().scene) ? TRect{0, 0, 200, 150} : GetParam().scene;
  if (!IsRectEmpty(GetParam().scene)) {
    host->SetAlign(alNone);
    host->SetBoundsRect(place);
  }
  HostBox(0, 0, 100, 100, kRed); // the scene's top-left part, cut by its size
  Pump();
  const plat::IntRect window_bounds{100, 100, 300, 250};
  const TRect client{0, 0, 200, 150};
  const TRect red =
      IntersectRect(Bounds(place.Left, place.Top, 100, 100), IntersectRect(place, client));
  for (int y = 0; y < 150; y += 7)
    for (int x = 0; x < 200; x += 7) {
      const bool inside = x >= red.Left && x < red.Right && y >= red.Top && y < red.Bottom;
      const TkpColor shown = Shown(x, y);
      const bool outside =
          x < place.Left - 1 || x > place.Right || y < place.Top - 1 || y > place.Bottom;
      if (inside) {
        EXPECT_TRUE(Near(shown, kRed)) << x << "," << y << " " << std::hex << shown;
      } else if (outside) {
        EXPECT_EQ(shown, 0u) << x << "," << y; // outside the scene: transparent
      }
    }
  // A dirty area is presented alone, at the scene's place.
  host->AddUpdateRect({30, 10, 39, 19});
  Pump();
  const plat::PresentRecord &last = Window()->presents().back();
  EXPECT_TRUE(last.layered);
  const TRect dirty =
      IntersectRect(OffsetRect(TRect{30, 10, 40, 20}, place.Left, place.Top), client);
  EXPECT_EQ(last.area, (plat::IntRect{dirty.Left, dirty.Top, dirty.Right, dirty.Bottom}));
  EXPECT_EQ(Window()->presented().width, 200);
  EXPECT_EQ(Window()->presented().height, 150);
  for (const plat::PresentRecord &present : Window()->presents())
    EXPECT_EQ(present.bounds, window_bounds);
  EXPECT_EQ(Window()->bounds(), window_bounds);
  EXPECT_EQ(form->BoundsRect(), form_bounds);
}
INSTANTIATE_TEST_SUITE_P(Places, SceneWindowPlace,
                         testing::Values(PlaceCase{}, PlaceCase{{30, 20, 130, 100}},
                                         PlaceCase{{-20, 100, 180, 200}}));

TEST_F(SceneWindowPaint, ALayeredSceneThatMovesTakesItsPictureAlong) {
  MakeForm(Bounds(0, 0, 200, 150), true);
  host->SetAlign(alNone);
  host->SetBounds(30, 20, 60, 40);
  HostBox(0, 0, 60, 40, kRed);
  Pump();
  EXPECT_TRUE(Near(Shown(35, 25), kRed));
  const int draws = host->DrawCount();
  host->SetLeft(100);
  EXPECT_EQ(host->DrawCount(), draws); // moved as it is, not drawn again
  EXPECT_EQ(Shown(35, 25), 0u);
  EXPECT_TRUE(Near(Shown(105, 25), kRed));
  host->SetBounds(100, 20, 40, 40); // a new size is drawn anew, what it left transparent
  Pump();
  EXPECT_GT(host->DrawCount(), draws);
  EXPECT_TRUE(Near(Shown(105, 25), kRed));
  EXPECT_EQ(Shown(145, 25), 0u);
  EXPECT_EQ(Window()->bounds(), (plat::IntRect{0, 0, 200, 150}));
}

// A forms control on a layered scene is painted into the scene's picture at the scene's alpha:
// opaque over the scene's opaque part, half over its half-transparent part, not at all over
// its transparent part; premultiplied, so no channel exceeds the alpha.
TEST_F(SceneWindowPaint, ChildControlsOfALayeredSceneShowWithTheScenesAlpha) {
  MakeForm(Bounds(0, 0, 200, 150), true);
  host->SetAlign(alNone);
  host->SetBounds(30, 20, 120, 80);
  HostBox(0, 0, 40, 80, kRed);
  HostBox(40, 0, 20, 80, 0x800000FFu); // half-transparent blue
  auto *panel = new TColorPanel(form);
  panel->SetBounds(10, 10, 60, 20); // over red, blue and nothing
  panel->SetColor(kGreen);
  panel->SetParent(host);
  Pump();
  struct Probe {
    int x, y; // scene pixels
    TkpColor color;
  };
  const Probe probes[] = {{20, 20, kGreen}, {50, 20, 0x8000FF00u}, {65, 20, 0}, {20, 40, kRed}};
  auto check = [&](const char *when) {
    for (const Probe &p : probes) {
      const uint32_t raw = Window()->presented().at(30 + p.x, 20 + p.y);
      const uint32_t alpha = raw >> 24;
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_LE((raw >> shift) & 0xFF, alpha) << when << " " << p.x;
      EXPECT_TRUE(Near(Shown(30 + p.x, 20 + p.y), p.color))
          << when << " " << p.x << "," << p.y << " " << std::hex << Shown(30 + p.x, 20 + p.y);
    }
  };
  check("first");
  host->AddUpdateRect({90, 60, 100, 70}); // elsewhere: the control's pixels stay
  Pump();
  check("elsewhere");
  host->AddUpdateRect({15, 15, 60, 25}); // over it: drawn again, not over itself
  Pump();
  check("over");
  panel->SetColor(kBlue); // the control's own change reaches the picture
  Pump();
  EXPECT_TRUE(Near(Shown(50, 40), kBlue));
  EXPECT_TRUE(Near(Shown(80, 40), 0x800000FFu));
}

TEST_F(SceneWindowPaint, TransparentSceneOnAPanelPaintsThePanelAndTheSiblingBehindIt) {
  form = CreateNew<TForm>(&app);
  form->SetBoundsRect(Bounds(0, 0, 200, 120));
  form->SetColor(0xFF808080u);
  auto *panel = new TColorPanel(form);
  panel->SetBounds(0, 0, 200, 120);
  panel->SetColor(0xFF00FF00u);
  panel->SetParent(form);
  auto *sibling = new TColorPanel(form);
  sibling->SetBounds(20, 20, 40, 40);
  sibling->SetColor(0xFF0000FFu);
  sibling->SetParent(panel);
  host = new TKestleMain(form);
  host->SetTransparency(true);
  host->SetBounds(10, 10, 100, 80);
  host->SetParent(panel);
  form->Show();
  forms.emplace_back(form);
  HostBox(60, 50, 20, 20, kRed);
  Pump();
  EXPECT_FALSE(form->Layered());             // never layered on a panel
  EXPECT_TRUE(Near(Shown(35, 35), kBlue));   // the sibling under the scene
  EXPECT_TRUE(Near(Shown(100, 20), kGreen)); // the panel under the scene
  EXPECT_TRUE(Near(Shown(75, 65), kRed));    // the scene's own object
  // The buffer itself holds what lies behind (the background was painted into it).
  EXPECT_TRUE(
      Near(core_testing::Unpremultiply(host->Canvas()->BufferBits()[25 * 100 + 25]), kBlue));
}

TEST_F(SceneWindowPaint, ATransparentFlushShowsWhatLiesBehindTheScene) {
  form = CreateNew<TForm>(&app);
  form->SetBoundsRect(Bounds(0, 0, 100, 60));
  form->SetColor(0xFF00FF00u);
  host = new TKestleMain(form);
  host->SetBounds(10, 10, 50, 40);
  host->SetParent(form);
  form->Show();
  forms.emplace_back(form);
  Pump();
  TkpCanvas *canvas = host->Canvas();
  ASSERT_NE(canvas->BufferBits(), nullptr);
  canvas->ClearRect({0, 0, 50, 40}, 0); // fully transparent
  canvas->FlushBufferRect(true, 10, 10, form->Window(), {0, 0, 20, 20});
  EXPECT_TRUE(Near(Shown(15, 15), kGreen));
}

// The form's idle round reaches the actions of the scene's controls, nested ones too, but not
// those under a hidden parent.
TEST_F(SceneWindowPaint, TheIdleRoundUpdatesTheActionsOfTheScenesVisibleControls) {
  MakeForm(Bounds(0, 0, 100, 60), false);
  HostBox(0, 0, 1, 1); // the layer the controls go in
  auto *outer = new TkpControl(nullptr);
  auto *shown = new TkpControl(nullptr);
  auto *hidden_parent = new TkpVisualObject(nullptr);
  auto *hidden = new TkpControl(nullptr);
  hidden_parent->SetVisible(false);
  layer->AddObject(outer);
  outer->AddObject(shown);
  layer->AddObject(hidden_parent);
  hidden_parent->AddObject(hidden);
  TLocal<TAction> action{nullptr}, hidden_action{nullptr};
  int hidden_updates = 0;
  action.OnUpdate = TNotifyEvent::FromFunction([&](TObject *) { action.SetEnabled(false); });
  hidden_action.OnUpdate = TNotifyEvent::FromFunction([&](TObject *) { ++hidden_updates; });
  shown->SetAction(&action);
  hidden->SetAction(&hidden_action);
  ASSERT_TRUE(shown->Enabled());
  form->UpdateActions();
  EXPECT_FALSE(shown->Enabled());
  EXPECT_EQ(hidden_updates, 0);
  shown->SetAction(nullptr);
  hidden->SetAction(nullptr);
}

} // namespace
