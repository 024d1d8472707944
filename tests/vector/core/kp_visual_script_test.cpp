// Script handler names through the script runner, "!" commands, the data-binding core, child
// lookup by FindTag, regions and the colour routines for scripts.

#include "tests/vector/core/visual_fixture.h"

#include "forms/form.h"
#include "forms/menus.h"
#include "platform/headless/headless_window_system.h"
#include "platform/ipc/window_messages.h"
#include "platform/messages.h"
#include "rtl/class_builder.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using core_testing::VisualTest;

// Gives one box a runner that records its script calls. The tests set handler names on the box,
// fire events and read what the runner noted.
class VisualScripts : public VisualTest {
protected:
  VisualScripts() {
    root = Root(0, 0, 100, 80, 0);
    object = Box(10, 10, 30, 20, 0xFF00FF00u, root);
    object->SetScripter(&runner);
  }
  // A call's arguments are kept in reverse order, so the routine's first parameter, the Sender, is
  // the last element. The result is null for a call without arguments and for a last argument that
  // is no visual object.
  TkpVisualObject *Sender(const TRecordingRunner::Call &call) {
    return call.args.empty() ? nullptr
                             : dynamic_cast<TkpVisualObject *>(VariantToObject(call.args.back()));
  }
  TLocal<TRecordingRunner> runner{nullptr};
  TTestBox *root = nullptr, *object = nullptr;
};

// One event, the routine its handler name runs and what the routine receives (in the routine's
// order after the Sender; a point arrives as a reference, here as Empty).
struct HandlerCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and hold no spaces or
  // punctuation.
  const char *name;
  TkpHandler handler;
  std::function<void(TkpVisualObject &)> fire;
  // An Empty entry asks for a point reference at that place, so a case cannot use one to expect an
  // argument that is itself Empty.
  Variant::Array params;
  bool ends_window_drag;
};

const Variant kPoint; // stands for a point reference

class VisualHandlers : public VisualScripts, public testing::WithParamInterface<HandlerCase> {};

TEST_P(VisualHandlers, RunTheirRoutineWithReversedArguments) {
  const HandlerCase &c = GetParam();
  object->SetCanFocused(true);
  object->SetHandlerName(c.handler, "Routine");
  // The drag has to be running before the event, or the last check could not tell an event that
  // ends it from one that leaves it alone.
  scene->BeginDrag();
  c.fire(*object);
  ASSERT_EQ(runner.calls.size(), 1u);
  const TRecordingRunner::Call &call = runner.calls[0];
  EXPECT_EQ(call.name, "Routine");
  ASSERT_EQ(call.args.size(), c.params.size() + 1);
  EXPECT_EQ(Sender(call), object);
  for (size_t i = 0; i < c.params.size(); ++i) {
    // The last element is the Sender, hence size - 2 for the first parameter. MouseDown with four
    // parameters has five arguments: i = 0 reads args[3], the button, and i = 3 reads args[0], the
    // Y of 4.0.
    const Variant &arg = call.args[call.args.size() - 2 - i];
    if (c.params[i].IsEmpty())
      EXPECT_NE(std::dynamic_pointer_cast<TkpPointRef>(arg.AsDispatch()), nullptr) << i;
    else
      EXPECT_EQ(arg, c.params[i]) << i;
  }
  EXPECT_EQ(scene->IsDragging(), !c.ends_window_drag);
}

const TkpDragObject kDrop = [] {
  TkpDragObject d;
  d.Data = Variant(WideString(u"dropped"));
  return d;
}();

// Buttons are expected as numbers, mbLeft 0 and mbMiddle 2, and shift sets as bit masks, {} 0,
// {ssShift} 1 and {ssCtrl} 4; coordinates are expected as doubles. The parameters stand in the
// order the routine takes them, without the Sender.
INSTANTIATE_TEST_SUITE_P(
    Events, VisualHandlers,
    testing::Values(
        HandlerCase{"Click", TkpHandler::OnClick_, [](TkpVisualObject &o) { o.Click(); }, {}, true},
        HandlerCase{"DblClick",
                    TkpHandler::OnDblClick_,
                    [](TkpVisualObject &o) { o.DblClick(); },
                    {},
                    true},
        // A press does not end the window drag; a release does.
        HandlerCase{"MouseDown",
                    TkpHandler::OnMouseDown_,
                    [](TkpVisualObject &o) { o.MouseDown(mbMiddle, {ssShift}, 3, 4); },
                    {int32_t(2), int32_t(1), 3.0, 4.0},
                    false},
        HandlerCase{"MouseMove",
                    TkpHandler::OnMouseMove_,
                    [](TkpVisualObject &o) { o.MouseMove({ssCtrl}, 3, 4, 5, 6); },
                    {int32_t(4), 3.0, 4.0, 5.0, 6.0},
                    true},
        HandlerCase{"MouseUp",
                    TkpHandler::OnMouseUp_,
                    [](TkpVisualObject &o) { o.MouseUp(mbLeft, {}, 3, 4); },
                    {int32_t(0), int32_t(0), 3.0, 4.0},
                    true},
        HandlerCase{"MouseWheel",
                    TkpHandler::OnMouseWheel_,
                    [](TkpVisualObject &o) {
                      bool handled = false;
                      // The routine gets the shift state and a direction, not the distance: 120
                      // becomes 1.
                      o.MouseWheel({}, 120, handled);
                    },
                    {int32_t(0), int32_t(1)},
                    true},
        HandlerCase{"MouseWheelDown",
                    TkpHandler::OnMouseWheelDown_,
                    [](TkpVisualObject &o) {
                      bool handled = false;
                      // The same call with a negative turn runs the wheel-down routine, which
                      // receives the Sender alone.
                      o.MouseWheel({}, -120, handled);
                    },
                    {},
                    true},
        HandlerCase{"MouseEnter",
                    TkpHandler::OnMouseEnter_,
                    [](TkpVisualObject &o) { o.MouseEnter(); },
                    {},
                    true},
        HandlerCase{"KeyDown",
                    TkpHandler::OnKeyDown_,
                    [](TkpVisualObject &o) {
                      uint16_t key = 0x41;
                      char16_t ch = u'a';
                      o.KeyDown(key, ch, {ssCtrl});
                    },
                    {int32_t(0x41), int32_t(u'a'), int32_t(4)},
                    true},
        HandlerCase{"EnterFocus",
                    TkpHandler::OnEnterFocus_,
                    [](TkpVisualObject &o) { o.SetFocus(); },
                    {},
                    true},
        HandlerCase{"DragEnter",
                    TkpHandler::OnDragEnter_,
                    [](TkpVisualObject &o) {
                      o.DragEnter(kDrop, {1, 2});
                    },
                    {Variant(WideString(u"dropped")), kPoint},
                    true},
        HandlerCase{"DragDrop",
                    TkpHandler::OnDragDrop_,
                    [](TkpVisualObject &o) {
                      o.DragDrop(kDrop, {1, 2});
                    },
                    {Variant(WideString(u"dropped")), kPoint},
                    true},
        HandlerCase{
            "DragEnd", TkpHandler::OnDragEnd_, [](TkpVisualObject &o) { o.DragEnd(); }, {}, true}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

// A click with an assigned event does not reach the runner, whereas one drag-over runs both the
// event and the routine.
TEST_F(VisualScripts, AnAssignedEventSuppressesItsRoutineExceptWhereBothRun) {
  int clicks = 0, overs = 0;
  object->OnClick = TNotifyEvent::FromFunction([&](TObject *) { ++clicks; });
  object->SetHandlerName(TkpHandler::OnClick_, "Clicked");
  object->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(runner.calls.empty());
  object->OnDragOver = TkpDragOverEvent::FromFunction(
      [&](TObject *, const TkpDragObject &, const TkpPoint &, bool &) { ++overs; });
  object->SetHandlerName(TkpHandler::OnDragOver_, "Over");
  // Starts true so that the false below proves the call wrote it; the event handler above leaves
  // its argument alone.
  bool accept = true;
  object->DragOver(kDrop, {1, 1}, accept);
  EXPECT_EQ(overs, 1);
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].name, "Over");
  EXPECT_FALSE(accept); // a routine decides through AcceptFileDragDrop
  // accept is false at this point, so the true that follows comes from this second call, in which
  // the runner answers the name "accept" by accepting.
  object->SetHandlerName(TkpHandler::OnDragOver_, "accept");
  object->DragOver(kDrop, {1, 1}, accept);
  EXPECT_TRUE(accept);
}

TEST_F(VisualScripts, WheelRoutinesSetHandledEvenForNoTurn) {
  object->SetHandlerName(TkpHandler::OnMouseWheel_, "Wheel");
  bool handled = false;
  // A turn of 0 still runs the routine and arrives as direction -1, which args[0] holds because
  // the direction is the last parameter.
  object->MouseWheel({}, 0, handled);
  EXPECT_TRUE(handled);
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].args[0], Variant(int32_t(-1))); // the direction
  // The wheel name stays set, so the next turn runs both routines: one call from the turn of 0,
  // then Wheel and Up from the turn of 120 make three, with Up last.
  object->SetHandlerName(TkpHandler::OnMouseWheelUp_, "Up");
  handled = false;
  object->MouseWheel({}, 120, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(runner.calls.back().name, "Up");
  EXPECT_EQ(runner.calls.size(), 3u);
}

TEST_F(VisualScripts, APopupRoutineMovesTheMenuThroughItsPointReference) {
  TLocal<TPopupMenu> menu{nullptr};
  object->SetPopupMenu(&menu);
  object->SetHandlerName(TkpHandler::OnPopupMenu_, "keep"); // moves it to (7, 9), keeps it
  // The event's point is (50, 60); what the routine writes through the reference replaces it, so
  // the menu reports (7, 9).
  object->ContextMenu({50, 60});
  EXPECT_EQ(menu.PopupPoint().X, 7);
  EXPECT_EQ(menu.PopupPoint().Y, 9);
  // The reference lasts for the call only.
  auto kept = std::dynamic_pointer_cast<TkpPointRef>(runner.kept_point);
  ASSERT_NE(kept, nullptr);
  // Once the call is over the reference is cut off from its point: the write is dropped and
  // reading gives 0, not 99 or 7.
  kept->SetX(99);
  EXPECT_EQ(kept->X(), 0);
  // Without a menu the routine does not run.
  object->SetPopupMenu(nullptr);
  object->ContextMenu({50, 60});
  EXPECT_EQ(runner.calls.size(), 1u);
}

TEST_F(VisualScripts, WithoutARunnerNamesDoNothingAndEmptyNamesClearTheResult) {
  object->SetScripter(nullptr);
  object->SetHandlerName(TkpHandler::OnClick_, "Clicked");
  object->Click();
  // Holds a value beforehand, because a fresh Variant would be Empty whether or not the call
  // cleared it.
  Variant result = Variant(int32_t(5));
  object->CallScriptMethod("", {}, true, result);
  EXPECT_TRUE(result.IsEmpty());
  object->SetScripter(&runner);
  object->CallScriptMethod("f", {}, false, result);
  EXPECT_EQ(result, Variant(int32_t(1)));
  EXPECT_EQ(runner.calls.size(), 1u);
}

// A leading "!" makes a handler name a command. The core gets it whole, mark included, the runner
// is not asked, and the click ends the window drag just as it does with a routine.
TEST_F(VisualScripts, CommandsGoToTheBoundCore) {
  TLocal<TTestCore> core{nullptr};
  object->SetCore(&core);
  object->SetHandlerName(TkpHandler::OnClick_, "!Launch");
  scene->BeginDrag();
  object->Click();
  ASSERT_EQ(core.commands.size(), 1u);
  EXPECT_EQ(core.commands[0], u"!Launch");
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_FALSE(scene->IsDragging());
}

// Records the texts its window receives.
class TTextForm : public TForm {
  TAMSEL_CLASS(TTextForm, TForm)
public:
  using TForm::TForm;
  int64_t WndProc(const plat::Message &message) override {
    if (message.id == plat::msg::CopyData && message.lparam) {
      const auto *data = reinterpret_cast<const plat::CopyData *>(message.lparam);
      // The size includes the closing zero: "!Close now" comes as 11 bytes and is kept as 10
      // characters. The test for size > 0 also keeps size - 1 from running below zero.
      if (data->bytes && data->size > 0)
        texts.emplace_back(data->bytes, data->size - 1);
    }
    return TForm::WndProc(message);
  }
  std::vector<std::string> texts;
};
TAMSEL_PUBLISH(TTextForm, b) {}

TEST_F(VisualTest, WithoutACoreCommandsGoToTheOwnerWindow) {
  plat::HeadlessWindowSystem screen(loop);
  app.SetWindowSystem(&screen);
  auto *form = CreateNew<TTextForm>(nullptr);
  form->HandleNeeded();
  ASSERT_NE(form->Window(), nullptr);
  auto *host = new TkpOffscreenScene(form, 100, 80);
  auto *object = Box(0, 0, 10, 10);
  host->AddObject(object);
  object->SetHandlerName(TkpHandler::OnClick_, "!Close now");
  object->Click();
  EXPECT_EQ(form->texts, (std::vector<std::string>{"!Close now"}));
  // The form is freed while its window system is still set. The application must then let go of
  // screen, a local that ends with this test.
  form->Free();
  app.SetWindowSystem(nullptr);
}

TEST_F(VisualScripts, TheCoreBindsRefreshesAndHearsDrops) {
  TLocal<TTestCore> core{nullptr};
  object->SetCore(&core);
  EXPECT_EQ(object->Core(), &core);
  EXPECT_EQ(core.bound, (std::vector<TkpVisualObject *>{object}));
  EXPECT_EQ(core.refreshed.size(), 1u);
  object->SetCore(&core); // again: unbound and bound once more
  EXPECT_EQ(core.bound.size(), 1u);
  EXPECT_EQ(core.refreshed.size(), 2u);
  object->SetCoreFormat(u"%value");
  object->SetCoreFormat(u"%value"); // unchanged: no refresh
  EXPECT_EQ(core.refreshed.size(), 3u);
  object->DragDrop(kDrop, {0, 0});
  EXPECT_EQ(core.drops, (std::vector<WideString>{u"dropped"}));
  object->SetCore(nullptr);
  EXPECT_TRUE(core.bound.empty());
  EXPECT_EQ(object->Core(), nullptr);
  // Something that is no core is not taken.
  object->SetCore(&runner);
  EXPECT_EQ(object->Core(), nullptr);
  // Freeing a bound object unbinds it.
  object->SetCore(&core);
  // The fixture's object pointer dangles from here on and must not be used; the core is still
  // there to be checked.
  object->Free();
  EXPECT_TRUE(core.bound.empty());
}

TEST_F(VisualTest, ChildrenCoreReachesWidgetsOnly) {
  TLocal<TTestCore> core{nullptr};
  auto *parent = Make<TkpVisualObject>();
  auto *widget = Make<TTestWidget>(parent);
  auto *nested = Make<TTestWidget>(widget);
  auto *layout = Make<TkpVisualObject>(parent);
  auto *hidden = Make<TTestWidget>(layout); // below a plain object: not reached
  // Descends from widget to widget, so nested is bound through its parent widget, while a plain
  // object is neither bound nor entered.
  parent->SetChildrenCore(&core);
  EXPECT_EQ(widget->Core(), &core);
  EXPECT_EQ(nested->Core(), &core);
  EXPECT_EQ(layout->Core(), nullptr);
  EXPECT_EQ(hidden->Core(), nullptr);
  EXPECT_EQ(core.bound.size(), 2u);
  parent->Free();
  EXPECT_TRUE(core.bound.empty());
}

TEST_F(VisualTest, GetChildByFindTagLooksAtDirectVisualChildren) {
  auto *parent = Make<TkpVisualObject>();
  auto *untagged = Make<TkpVisualObject>(parent);
  auto *first = Make<TkpVisualObject>(parent);
  auto *second = Make<TkpVisualObject>(parent);
  auto *grandchild = Make<TkpVisualObject>(first);
  first->SetFindTag(u"name");
  second->SetFindTag(u"name");
  grandchild->SetFindTag(u"deep");
  EXPECT_EQ(parent->GetChildByFindTag(u"name"), first);
  EXPECT_EQ(parent->GetChildByFindTag(u"NAME"), nullptr); // case counts
  EXPECT_EQ(parent->GetChildByFindTag(u"deep"), nullptr);
  EXPECT_EQ(parent->GetChildByFindTag(u""), nullptr); // not the untagged child
  EXPECT_NE(untagged, nullptr);
  parent->Free();
}

TEST_F(VisualTest, TheShapeRegionIsTheUnscaledSizeAtTheAbsoluteOrigin) {
  auto *o = Root(10.7f, 20.2f, 30.5f, 10);
  o->Scale()->SetPoint({2, 2});
  TkpRegionHandle region = o->getShapeRGN();
  ASSERT_EQ(region->Rects.size(), 1u);
  const plat::IntRect r = region->Rects[0];
  // Edges are summed before the fraction is cut: left 10.7 gives 10, right 10.7 + 30.5 = 41.2
  // gives 41, where adding cut values would give 40. The bottom is 20.2 + 10 = 30.2, so 30. With
  // the scale of 2 the right edge would be 71.
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int>{10, 20, 41, 30}));
}

struct RgbaCase {
  const char16_t *text;
  TkpColor expected;
};

class RgbaText : public testing::TestWithParam<RgbaCase> {};

TEST_P(RgbaText, ReadsChannels) {
  EXPECT_EQ(RGBAStrToTkpColor(GetParam().text, 0x12345678u), GetParam().expected)
      << std::hex << RGBAStrToTkpColor(GetParam().text, 0x12345678u);
}

// Texts list red, green, blue, alpha, while the colour has alpha in its top byte. Once there is a
// comma, a colour channel that is no number becomes 0, a missing or unreadable alpha 255, and a
// fifth part is ignored. Each channel keeps its low 8 bits: 300 is 0x12C and leaves 0x2C, -1
// leaves 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Texts, RgbaText,
    testing::Values(RgbaCase{u"255, 0, 0", 0xFFFF0000u}, RgbaCase{u"0, 0, 255, 128", 0x800000FFu},
                    RgbaCase{u"no comma", 0x12345678u}, RgbaCase{u"", 0x12345678u},
                    RgbaCase{u"10,20", 0xFF0A0014u},     // R 10, G 0, B 20
                    RgbaCase{u"300, 0, 0", 0xFF2C0000u}, // low 8 bits
                    RgbaCase{u"1,2,3,x", 0xFF010203u},   // an alpha that is no number: 255
                    RgbaCase{u"a,b,c", 0xFF000000u}, RgbaCase{u"1,2,3,4,5", 0x04010203u},
                    RgbaCase{u"-1,0,0", 0xFFFF0000u}));

TEST(ColorScriptRoutines, WriteChannelsRedFirstAndAlphaLast) {
  EXPECT_EQ(plColor2RGBAStr(0xFF0A0B0Cu), "10,11,12,255");
  EXPECT_EQ(plColorToStr2(0x80FF0000u), "255,0,0,128");
  EXPECT_FLOAT_EQ(plColorOpacity(0x80FF0000u), 128.0f / 255.0f);
}

} // namespace
