// The scene window's properties and streams: a dialog-like form with a TKestleMain built from
// its stream resource and written back, the defined design flags, the roots as the scene's
// children, and frames that borrow another scene's root.

#include "tests/vector/core/scene_window_fixture.h"

#include "forms/form_resources.h"
#include "rtl/class_builder.h"
#include "vector/core/kp_frame.h"
#include "vector/core/kp_resources.h"
#include "vector/graphics/kp_brush.h"

#include <gtest/gtest.h>

namespace {

using core_testing::Contains;
using core_testing::Near;
using core_testing::SceneWindowTest;

// Publishes no fields for the streamed components, so the tests reach them by name through
// FindComponent. The class name must match the one on the first line of kDialog.
class TfrmDialog : public TForm {
  TAMSEL_CLASS(TfrmDialog, TForm)
public:
  using TForm::TForm;
};
TAMSEL_PUBLISH(TfrmDialog, b) {}

// Colours are picked so that each layer can be told apart on screen: Color = -65536 is 0xFFFF0000
// as a signed 32-bit number, opaque red, over an opaque blue fill. Layer carries no bounds of its
// own, so any size it has later comes from the scene.
constexpr const char *kDialog = R"(object frmDialog: TfrmDialog
  Left = 100
  Top = 100
  Width = 240
  Height = 160
  BorderStyle = bsNone
  object KestleMain1: TKestleMain
    Align = alClient
    Opacity = 0.5
    MagneticBorders = True
    AllowDrag = False
    Transparency = True
    Fill.Style = plBrushSolid
    Fill.Color = '#FF0000FF'
    DesignSnapGridShow = True
    DesignSnapToGrid = True
    DesignSnapToLines = True
    object Layer: TkpVisualObject
      object Box1: TTestBox
        Position.Point = '(10,10)'
        Width = 30
        Height = 30
        Color = -65536
      end
    end
  end
end
)";

class SceneStream : public SceneWindowTest {
protected:
  SceneStream() { RegisterClass(TfrmDialog::StaticClassInfo()); }
  // The resource has to be registered before CreateForm, which builds the form from it. EXPECT is
  // used because ASSERT cannot return from a function with a result; after a failed registration
  // the call still goes on to CreateForm.
  TfrmDialog *Dialog() {
    EXPECT_TRUE(RegisterFormResource(TfrmDialog::StaticClassInfo(), kDialog));
    TfrmDialog *dialog = nullptr;
    app.CreateForm(dialog);
    forms.emplace_back(dialog);
    return dialog;
  }
};

TEST_F(SceneStream, ADialogFormWithAKestleMainLoadsShowsAndWritesBackItsScene) {
  TfrmDialog *dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  auto *kestle = dynamic_cast<TKestleMain *>(dialog->FindComponent("KestleMain1"));
  ASSERT_NE(kestle, nullptr);
  EXPECT_EQ(kestle->Opacity(), 0.5f);
  EXPECT_TRUE(kestle->MagneticBorders());
  EXPECT_FALSE(kestle->AllowDrag());
  EXPECT_TRUE(kestle->Transparency());
  EXPECT_EQ(kestle->Fill()->Style(), plBrushSolid);
  EXPECT_FALSE(kestle->DesignSnapGridShow()); // kept only in the design state
  EXPECT_FALSE(kestle->DesignSnapToGrid());   // lines on: grid snapping off
  // Only Layer counts as a root; Box1 is one level further down, as its child.
  ASSERT_EQ(kestle->Count(), 1);
  TkpObject *root = kestle->Root();
  ASSERT_EQ(root->ChildrenCount(), 1);
  EXPECT_EQ(root->Children(0)->Name(), "Box1");

  dialog->Show();
  Pump();
  EXPECT_EQ(static_cast<TkpVisualObject *>(root)->Width(), 240); // the first root fills it
  Advance(plat::Millis(5));                                      // the full redraw after loading
  Pump();
  EXPECT_TRUE(dialog->Layered());
  // Dialog() does not set the fixture's form member, so it is pointed at the dialog before the
  // window and its pixels are checked.
  form = dialog;
  // Box1 spans 10 to 40 both ways, so (20,20) hits the box and (200,100) only the fill.
  EXPECT_TRUE(Near(Shown(20, 20), 0xFFFF0000u));
  EXPECT_TRUE(Near(Shown(200, 100), 0xFF0000FFu));
  // The pixels above keep full alpha because Opacity is applied to the window as a whole: 0.5 *
  // 255 = 127.5, rounded to 128.
  EXPECT_EQ(Window()->constant_alpha(), 128);

  // Written back: the settings, the design flags always, the roots as the scene's children.
  auto *hidden = new TTestBox(nullptr);
  // The name serves as a marker to search for in the text. This object becomes a second root, so
  // the scene read back with a Count of 1 also proves that it was skipped.
  hidden->SetName("NotStored");
  hidden->SetStored(false);
  kestle->AddObject(hidden);
  const std::string text = core_testing::WriteText(dialog);
  EXPECT_TRUE(Contains(text, "object KestleMain1: TKestleMain")) << text;
  EXPECT_TRUE(Contains(text, "Opacity = 0.5")) << text;
  EXPECT_TRUE(Contains(text, "DesignSnapToLines = True")) << text;
  // The resource said True, but the value written is the False that the getter returned above.
  EXPECT_TRUE(Contains(text, "DesignSnapGridShow = False")) << text;
  EXPECT_TRUE(Contains(text, "object Box1: TTestBox")) << text;
  EXPECT_FALSE(Contains(text, "NotStored")) << text;

  // And read again into a new form: the same scene.
  auto *copy = CreateNew<TForm>(&app);
  // The copy is a plain TForm with no resource behind it, so KestleMain1 can only come from the
  // text just written.
  forms.emplace_back(copy);
  ASSERT_TRUE(core_testing::ReadText(text, copy));
  auto *again = dynamic_cast<TKestleMain *>(copy->FindComponent("KestleMain1"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Opacity(), 0.5f);
  ASSERT_EQ(again->Count(), 1);
  EXPECT_EQ(again->Root()->Children(0)->Name(), "Box1");
}

class TfrmStyled : public TForm {
  TAMSEL_CLASS(TfrmStyled, TForm)
public:
  using TForm::TForm;
};
TAMSEL_PUBLISH(TfrmStyled, b) {}

TEST_F(SceneStream, TheSceneJoinsItsStyleContainerAndForgetsItWhenEitherGoes) {
  RegisterClass(TfrmStyled::StaticClassInfo());
  ASSERT_TRUE(RegisterFormResource(TfrmStyled::StaticClassInfo(), R"(object frmStyled: TfrmStyled
  object Resources1: TkpResources
  end
  object KestleMain1: TKestleMain
    Style = Resources1
  end
end
)"));
  // One registration serves both rounds. Each round builds a fresh form, frees one side of the
  // link and then looks only at the survivor, since the pointer to the freed side is dangling.
  for (const bool scene_first : {false, true}) {
    SCOPED_TRACE(scene_first ? "scene freed first" : "container freed first");
    TfrmStyled *styled = nullptr;
    app.CreateForm(styled);
    ASSERT_NE(styled, nullptr);
    forms.emplace_back(styled);
    auto *kestle = dynamic_cast<TKestleMain *>(styled->FindComponent("KestleMain1"));
    auto *resources = dynamic_cast<TkpResources *>(styled->FindComponent("Resources1"));
    ASSERT_NE(kestle, nullptr);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(kestle->Style(), resources);
    EXPECT_EQ(resources->SceneCount(), 1);
    EXPECT_TRUE(Contains(core_testing::WriteText(styled), "Style = Resources1"));
    if (scene_first) {
      kestle->Free();
      EXPECT_EQ(resources->SceneCount(), 0);
    } else {
      resources->Free();
      EXPECT_EQ(kestle->Style(), nullptr);
    }
    styled->Free();
  }
}

// Values outside 0 to 1 are pulled to the nearer end: 1.5 becomes 1, which is left out of the
// stream, and -0.2 becomes 0, which is written.
TEST_F(SceneStream, OpacityIsClampedAndWrittenOnlyAwayFromOne) {
  MakeForm(Bounds(0, 0, 100, 60), false);
  host->SetOpacity(1.5f);
  EXPECT_EQ(host->Opacity(), 1.0f);
  EXPECT_FALSE(Contains(core_testing::WriteText(form), "Opacity"));
  host->SetOpacity(-0.2f);
  EXPECT_EQ(host->Opacity(), 0.0f);
  EXPECT_TRUE(Contains(core_testing::WriteText(form), "Opacity = 0"));
  // The grid size has a lower limit of 0.01, so it never reaches zero through this setter.
  host->SetDesignSnapGridSize(0.001f);
  EXPECT_FLOAT_EQ(host->DesignSnapGridSize(), 0.01f);
}

TEST_F(SceneStream, ARootTurnedAQuarterCoversTheScene) {
  MakeForm(Bounds(0, 0, 300, 100), false);
  auto *root = new TTestBox(nullptr);
  root->SetRotateAngle(90);
  host->AddObject(root);
  // The root takes the scene's size with the sides swapped, 100 x 300, and keeps the scene's
  // centre (150,50): Left = 150 - 50 = 100, Top = 50 - 150 = -100. Turned by 90 degrees about that
  // centre it covers exactly 300 x 100.
  EXPECT_EQ(root->Left(), 100);
  EXPECT_EQ(root->Top(), -100);
  EXPECT_EQ(root->Width(), 100);
  EXPECT_EQ(root->Height(), 300);
}

TEST_F(SceneStream, AddingAnObjectWithAParentMakesItARoot) {
  MakeForm(Bounds(0, 0, 100, 60), false);
  // HostBox puts the box inside layer, the scene's first root. AddObject then moves it out, so
  // Count goes from 1 to 2 and layer is left empty.
  TTestBox *child = HostBox(0, 0, 10, 10);
  host->AddObject(child);
  EXPECT_EQ(host->Count(), 2);
  EXPECT_EQ(child->Parent(), nullptr);
  EXPECT_EQ(layer->ChildrenCount(), 0);
}

TEST_F(SceneStream, AFrameShowsAnotherScenesRootAndGivesItBack) {
  TForm *other = MakeForm(Bounds(400, 0, 100, 60), false);
  // The next MakeForm replaces host, so the first scene and its root are saved here.
  TKestleMain *shown = host;
  TTestBox *box = HostBox(5, 5, 20, 20, 0xFF00FF00u);
  TkpObject *shown_root = shown->Root();
  (void)box;
  MakeForm(Bounds(0, 0, 200, 120), true);
  auto *frame = new TkpFrame(nullptr);
  frame->SetBounds(0, 0, 100, 60);
  host->AddObject(new TkpVisualObject(nullptr));
  static_cast<TkpObject *>(host->Root())->AddObject(frame);
  frame->SetSceneObject(host); // a frame never shows the scene it lives in
  EXPECT_EQ(frame->SceneObject(), nullptr);
  frame->SetSceneObject(shown);
  EXPECT_EQ(shown->FrameLink(), frame);
  // The root is moved, not copied: the scene's Count drops to 0 and the frame's child is the very
  // same pointer. It is also aligned to the client area so that it fills the frame.
  EXPECT_EQ(shown->Count(), 0);
  ASSERT_EQ(frame->ChildrenCount(), 1);
  EXPECT_EQ(frame->Children(0), shown_root);
  EXPECT_EQ(static_cast<TkpVisualObject *>(shown_root)->Align(), vaClient);
  Pump();
  EXPECT_TRUE(Near(Shown(10, 10), 0xFF00FF00u)); // the borrowed root painted in the frame
  const int draws = shown->DrawCount();
  shown->FullUpdate();
  EXPECT_EQ(shown->DrawCount(), draws); // the lent scene draws nothing of its own
  // Freeing the frame has to hand the root back rather than destroy it as a child; the pointer
  // comparison below shows that the same object returned.
  frame->Free();
  EXPECT_EQ(shown->FrameLink(), nullptr);
  ASSERT_EQ(shown->Count(), 1);
  EXPECT_EQ(shown->Root(), shown_root);
  (void)other;
}

TEST_F(SceneStream, ASecondFrameOnTheSameSceneGetsANewInstanceOfItsForm) {
  TfrmDialog *dialog = Dialog();
  auto *source = dynamic_cast<TKestleMain *>(dialog->FindComponent("KestleMain1"));
  ASSERT_NE(source, nullptr);
  MakeForm(Bounds(0, 0, 300, 120), true);
  host->AddObject(new TkpVisualObject(nullptr));
  auto *first = new TkpFrame(nullptr);
  first->SetBounds(0, 0, 100, 100);
  auto *second = new TkpFrame(nullptr);
  second->SetBounds(150, 0, 100, 100);
  static_cast<TkpObject *>(host->Root())->AddObject(first);
  static_cast<TkpObject *>(host->Root())->AddObject(second);
  first->SetSceneObject(source);
  // The source's only root is already lent to the first frame, so the second merely notes that it
  // needs an instance of its own. Nothing is built until it is painted.
  second->SetSceneObject(source);
  EXPECT_TRUE(second->PendingInstance());
  host->FullUpdate(); // the second frame's paint makes the instance
  // SceneObject no longer gives the scene that was set but the one in the new form instance, which
  // is linked to this frame.
  TkpCustomScene *copy = second->SceneObject();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->FrameLink(), second);
  ASSERT_NE(copy->FrameForm(), nullptr);
  EXPECT_EQ(second->ChildrenCount(), 1);
  // A weak reference is needed because the form dies together with the frame; a raw pointer could
  // not show that, and copy must not be used after the Free either.
  const TWeakRef<TCustomForm> instance(copy->FrameForm());
  second->Free(); // the instance made for it goes with it
  EXPECT_FALSE(instance);
  // Dropping the second frame leaves the first one's loan untouched.
  EXPECT_EQ(source->FrameLink(), first);
}

} // namespace
