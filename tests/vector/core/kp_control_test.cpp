/*
 * Checks how a control finds its style template, copies it in as a child and keeps that copy up to
 * date, then how bindings, tab order, help and actions change a control. The style tests fill a
 * scene container or the built-in style with template text, make a button and read the tag of the
 * copy it took. That tag tells which source won. Changing the scene's style, the container's lines
 * or the control's resource must replace the copy before the call returns, so a fallback has to be
 * set up before the change that needs it. The action tests push values from an action into a text
 * control, with and without the check for defaults.
 */
#include "tests/vector/core/style_fixture.h"

#include "forms/actions.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_resources.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core_testing::StyleTest;
using core_testing::Template;

// --- lookup order --------------------------------------------------------------------------------

struct LookupCase {
  // Also becomes the test's name in the instantiation below, so it must be unique and hold only
  // letters, digits and underscores.
  const char *label;
  std::string resource;
  std::string scene_templates;   // the scene's style container ("" for none)
  std::string builtin_templates; // the built-in style
  bool builtin_loaded;           // loaded before the control asks
  bool live_template;            // a stored object named "x" elsewhere in the scene
  bool ancestor_named;           // the control's parent is named "x"
  bool self_named;               // the control's own ResourceName equals its Resource
  std::string expected;          // the tag of the copy, "none" for no style
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the bytes of the struct.
void PrintTo(const LookupCase &c, std::ostream *os) { *os << c.label; }

class StyleLookup : public StyleTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(StyleLookup, TakesTheTemplateOfTheFirstPlaceThatHasIt) {
  const LookupCase &c = GetParam();
  UseBuiltin(c.builtin_templates);
  // Loaded here, the built-in style is searched by name ahead of live objects. Left unloaded, the
  // lookup has to load it itself, and it comes after them.
  if (c.builtin_loaded) {
    ASSERT_NE(LoadDefaultStyle(), nullptr);
  }
  if (!c.scene_templates.empty())
    scene->SetStyle(Container(c.scene_templates));
  if (c.live_template) {
    // The live object goes in a branch of its own, so it is not an ancestor of the button.
    // Ancestors are a separate case, set up further down.
    auto *elsewhere = new TkpLayout(nullptr);
    scene->AddObject(elsewhere);
    auto *live = new TkpLayout(nullptr);
    live->SetResourceName("x");
    live->SetTagString("live");
    elsewhere->AddObject(live);
  }
  TkpTestButton *button = Button();
  auto *parent = static_cast<TkpVisualObject *>(button->Parent());
  if (c.ancestor_named) {
    parent->SetResourceName("x");
    parent->SetTagString("ancestor");
  }
  // The control then carries the very name it looks for. The row that uses this expects no style
  // at all, although the scene, the built-in style and a live object all have an "x".
  if (c.self_named)
    button->SetResourceName(c.resource);
  button->SetResource(c.resource);
  // Asked for outright, so that rows with an empty Resource, which leave only the search by class
  // name, are styled as well.
  button->ApplyResource();
  EXPECT_EQ(StyleTag(button), c.expected);
  // A failed lookup must not leave a child behind either.
  if (c.expected == "none") {
    EXPECT_EQ(button->ChildrenCount(), 0);
  }
}

// The templates mix letter cases on purpose: "X" has to be found by a Resource of "x", and the
// class template is found both as "testbuttonstyle" and as "TestButtonStyle". Lookup therefore
// ignores case.
const std::string kSceneX = Template("x", "scene");
const std::string kBuiltinX = Template("X", "builtin");
const std::string kSceneClass = Template("testbuttonstyle", "scene-class");
const std::string kBuiltinClass = Template("TestButtonStyle", "builtin-class");
const std::string kBuiltinParent = Template("controlstyle", "builtin-parent");
const std::string kSceneParent = Template("controlstyle", "scene-parent");
// A resource that is not a visual object. It ends with a line break so that another template can
// be appended to it.
const std::string kSceneBrushX = "object TkpBrushObject\n  ResourceName = 'x'\nend\n";

// The name is tried before the class name. In the second row the scene holds a class template, yet
// "builtin" wins because the loaded built-in style has "x". Only when no place has the name, as
// with "y", does the class template count. The parent class's template works from the built-in
// style but is ignored in a scene's container, which gives "none".
INSTANTIATE_TEST_SUITE_P(
    Order, StyleLookup,
    testing::Values(LookupCase{"SceneBeforeBuiltin", "x", kSceneX, kBuiltinX, true, true, false,
                               false, "scene"},
                    LookupCase{"LoadedBuiltinBeforeLiveObjects", "x", kSceneClass, kBuiltinX, true,
                               true, false, false, "builtin"},
                    LookupCase{"LiveObjectsBeforeAnUnloadedBuiltin",
                               "x",
                               {},
                               kBuiltinX,
                               false,
                               true,
                               false,
                               false,
                               "live"},
                    LookupCase{"UnloadedBuiltinByNameAfterLoading",
                               "x",
                               {},
                               kBuiltinX,
                               false,
                               false,
                               false,
                               false,
                               "builtin"},
                    LookupCase{"AncestorsAreSkipped",
                               "x",
                               {},
                               kBuiltinClass,
                               true,
                               false,
                               true,
                               false,
                               "builtin-class"},
                    LookupCase{"SceneByClassName", "", kSceneClass, kBuiltinClass, false, false,
                               false, false, "scene-class"},
                    LookupCase{"SceneByClassNameWhenTheNameIsMissing", "y", kSceneClass,
                               kBuiltinClass, false, false, false, false, "scene-class"},
                    LookupCase{"BuiltinByClassName",
                               "",
                               {},
                               kBuiltinClass + kBuiltinParent,
                               false,
                               false,
                               false,
                               false,
                               "builtin-class"},
                    LookupCase{"BuiltinByParentClassName",
                               "",
                               {},
                               kBuiltinParent,
                               false,
                               false,
                               false,
                               false,
                               "builtin-parent"},
                    LookupCase{"ParentClassOnlyInTheBuiltinStyle",
                               "",
                               kSceneParent,
                               {},
                               false,
                               false,
                               false,
                               false,
                               "none"},
                    // A brush is no look, and it is not passed over for the class's template.
                    LookupCase{"ANonVisualSceneResourceGivesNothing", "x",
                               kSceneBrushX + kSceneClass, kBuiltinX, true, false, false, false,
                               "none"},
                    LookupCase{"ASelfNamedPartGetsNothing", "x", kSceneX, kBuiltinX, true, true,
                               false, true, "none"}),
    [](const testing::TestParamInfo<LookupCase> &case_info) {
      return std::string(case_info.param.label);
    });

TEST_F(StyleTest, ACopyFromTheSceneOrLiveObjectsCarriesNoResourceName) {
  scene->SetStyle(Container(Template("x", "scene")));
  TkpTestButton *button = Button("x");
  ASSERT_NE(button->StyleObject(), nullptr);
  EXPECT_EQ(button->StyleObject()->ResourceName(), "");
  // Found in the built-in style by class name, the copy keeps its name.
  UseBuiltin(Template("TestButtonstyle", "builtin-class"));
  // A second button, because the first already has its copy. The scene's container holds only "x",
  // so a button without a Resource ends at the built-in class template.
  TkpTestButton *other = Button();
  other->ApplyResource();
  ASSERT_NE(other->StyleObject(), nullptr);
  EXPECT_EQ(other->StyleObject()->ResourceName(), "TestButtonstyle");
}

// --- the copy ------------------------------------------------------------------------------------

TEST_F(StyleTest, TheCopyIsTheFirstChildLockedAndNeitherStreamedNorHit) {
  UseBuiltin(Template("testbuttonstyle", "builtin",
                      "  object TkpLayout\n    ResourceName = 'glyph'\n    HitTest = False\n"
                      "    Align = vaClient\n  end\n"));
  TkpTestButton *button = Button();
  // Added before any style exists, so finding the copy at index 0 later shows that it is inserted
  // in front of existing children, not appended.
  auto *own = new TkpLayout(nullptr);
  own->SetName("Own");
  // Keeps this child from taking the hit at (20, 15) that is checked below.
  own->SetHitTest(false);
  button->AddObject(own);
  DrawAll(); // the first paint applies the style
  TkpVisualObject *style = button->StyleObject();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(button->Children(0), style);
  EXPECT_EQ(style->Align(), vaContents);
  EXPECT_FALSE(style->Stored());
  EXPECT_TRUE(style->Locked());
  // Asked for in capitals although the template says 'glyph': the search by name inside the copy
  // ignores case too.
  auto *glyph = dynamic_cast<TkpVisualObject *>(button->FindResource("GLYPH"));
  ASSERT_NE(glyph, nullptr);
  EXPECT_TRUE(glyph->Locked());
  EXPECT_TRUE(glyph->IsStylePart());
  EXPECT_EQ(glyph->Width(), 40); // laid out inside the control
  // Reading the copy finished loading it, parts and all.
  EXPECT_FALSE(style->HasState(csLoading));
  EXPECT_FALSE(glyph->HasState(csLoading));
  // The copy fills the button, so a point on it must still give the button and not one of the
  // style's parts.
  EXPECT_EQ(scene->ObjectAt(20, 15), button);
  // Only the control's own children belong in its stream. The copy is built again from the
  // template, so neither its parts nor its tag may be written.
  const std::string text = core_testing::WriteText(button);
  EXPECT_TRUE(core_testing::Contains(text, "Own"));
  EXPECT_FALSE(core_testing::Contains(text, "glyph"));
  EXPECT_FALSE(core_testing::Contains(text, "builtin"));
}

TEST_F(StyleTest, NoStyleIsAppliedWhileLoadingOrInsideAnUpdate) {
  UseBuiltin(Template("testbuttonstyle", "builtin"));
  TkpTestButton *button = Button();
  // Inside the update SetResource only records the name. EndUpdate does not apply the style
  // either: the control stays marked as needing one until something such as focus or the first
  // paint asks for it.
  button->BeginUpdate();
  button->SetResource("testbuttonstyle");
  EXPECT_EQ(button->StyleObject(), nullptr);
  button->EndUpdate();
  EXPECT_TRUE(button->NeedStyle());
  button->EnterFocus(); // focus applies it
  EXPECT_EQ(StyleTag(button), "builtin");
}

TEST_F(StyleTest, ChangingTheResourceReplacesTheCopyAtOnce) {
  scene->SetStyle(Container(Template("a", "a") + Template("b", "b")));
  TkpTestButton *button = Button("a");
  // A weak reference, because the old copy is destroyed by the change. A plain pointer could not
  // be checked afterwards.
  const TWeakRef<TkpVisualObject> first(button->StyleObject());
  ASSERT_EQ(StyleTag(button), "a");
  button->SetResource("b");
  EXPECT_EQ(StyleTag(button), "b");
  EXPECT_EQ(first.Get(), nullptr);
  // One call in all: replacing the first copy frees a style, applying a copy to an unstyled
  // control does not.
  EXPECT_EQ(button->free_style_calls, 1);
  EXPECT_EQ(button->ChildrenCount(), 1);
}

TEST_F(StyleTest, ControlsAreStyledAgainWhenTheScenesStyleChanges) {
  TkpResources *first = Container(Template("testbuttonstyle", "first"));
  TkpResources *second = Container(Template("testbuttonstyle", "second"));
  scene->SetStyle(first);
  TkpTestButton *button = Button();
  button->ApplyResource();
  ASSERT_EQ(StyleTag(button), "first");
  scene->SetStyle(second);
  EXPECT_EQ(StyleTag(button), "second");
  // Each container counts the scenes that use it. The switch has to sign the scene off from the
  // old one as well as on to the new one, or later changes would reach the wrong scenes.
  EXPECT_EQ(first->SceneCount(), 0);
  EXPECT_EQ(second->SceneCount(), 1);
  // New lines in the container re-style its scenes too.
  TLocal<TkpWideStringList> lines;
  lines.SetTextStr(Utf8ToWide(core_testing::StyleTree(Template("testbuttonstyle", "third"))));
  second->SetResource(&lines);
  EXPECT_EQ(StyleTag(button), "third");
  // Empty lines free the tree and still tell the scene: the built-in style takes over.
  UseBuiltin(Template("testbuttonstyle", "builtin"));
  lines.Clear();
  // The scene is styled again before SetResource returns, so the built-in template had to be in
  // place before this call.
  second->SetResource(&lines);
  EXPECT_EQ(second->Root(), nullptr);
  EXPECT_EQ(StyleTag(button), "builtin");
}

TEST_F(StyleTest, AContainerFreedBeforeItsSceneLeavesTheScene) {
  TkpResources *container = Container(Template("testbuttonstyle", "scene"));
  scene->SetStyle(container);
  UseBuiltin(Template("testbuttonstyle", "builtin"));
  TkpTestButton *button = Button();
  button->ApplyResource();
  ASSERT_EQ(StyleTag(button), "scene");
  // Frees the container while the scene still uses it. The scene must drop its pointer and restyle
  // its controls, here from the built-in template set up above.
  containers.clear();
  EXPECT_EQ(scene->GetStyle(), nullptr);
  EXPECT_EQ(StyleTag(button), "builtin");
}

TEST_F(StyleTest, FocusStartsTheFocusTriggersOfTheCopy) {
  UseBuiltin(Template("testbuttonstyle", "builtin",
                      "  object TkpFloatAnimation\n    Trigger = 'IsFocused=true'\n"
                      "    PropertyName = 'Opacity'\n    StartValue = 1.0\n    StopValue = 0.5\n"
                      "    Duration = 0.0001\n  end\n"));
  TkpTestButton *button = Button();
  button->SetCanFocused(true);
  // The button has no copy yet, so this call has to apply the style first and start the triggers
  // after that. In the other order there would be no animation to start. The duration is so short
  // that the stop value can be read at once.
  button->SetFocus();
  ASSERT_NE(button->StyleObject(), nullptr);
  EXPECT_FLOAT_EQ(button->StyleObject()->Opacity(), 0.5f);
}

// --- binding, tab order, help --------------------------------------------------------------------

TEST_F(StyleTest, BoundControlsFollowTheirSourceAndForgetItWhenItGoes) {
  TkpTestButton *source = Button();
  source->SetName("Source");
  TkpTestButton *bound = Button();
  bound->SetBindingSource(source);
  // The link is kept on both sides: the bound control knows its source, and the source lists the
  // controls bound to it. Clearing one side must clear the other.
  EXPECT_EQ(source->BoundControls(), (std::vector<TkpControl *>{bound}));
  bound->SetBindingSource(nullptr);
  EXPECT_TRUE(source->BoundControls().empty());
  bound->SetBindingSource(source);
  // Frees the source along with its parent. The bound control lives on under a parent of its own
  // and must not keep a pointer to the freed source.
  source->Parent()->Free();
  EXPECT_EQ(bound->BindingSource(), nullptr);
}

TEST_F(StyleTest, TabOrderMovesWithinTheParentsListClamped) {
  auto *parent = new TkpLayout(nullptr);
  scene->AddObject(parent);
  std::vector<TkpTestButton *> buttons;
  for (int i = 0; i < 5; ++i) {
    buttons.push_back(new TkpTestButton(nullptr));
    parent->AddObject(buttons.back());
  }
  EXPECT_EQ(buttons[2]->TabOrder(), 2);
  // The order is an index in the parent's list, clamped to 0..4 for five buttons. After 99 the
  // list reads 0, 1, 3, 4, 2, and after -5 it reads 2, 0, 1, 3, 4, so button 0 ends at index 1.
  buttons[2]->SetTabOrder(99);
  EXPECT_EQ(buttons[2]->TabOrder(), 4);
  buttons[2]->SetTabOrder(-5);
  EXPECT_EQ(buttons[2]->TabOrder(), 0);
  EXPECT_EQ(buttons[0]->TabOrder(), 1);
  auto *alone = new TkpTestButton(nullptr);
  // Without a parent there is no list to have an index in. There is also no parent to free the
  // button, so the test does it.
  EXPECT_EQ(alone->TabOrder(), -1);
  alone->Free();
}

TEST_F(StyleTest, HelpSettersChooseTheHelpType) {
  TkpTestButton *button = Button();
  EXPECT_EQ(button->HelpType(), htContext);
  // Setting either help value also switches the type to match it, so the setter called last
  // decides.
  button->SetHelpKeyword("intro");
  EXPECT_EQ(button->HelpType(), htKeyword);
  button->SetHelpContext(7);
  EXPECT_EQ(button->HelpType(), htContext);
}

// --- action link ---------------------------------------------------------------------------------

class ActionTest : public StyleTest {
protected:
  ActionTest() {
    auto *root = new TkpLayout(nullptr);
    scene->AddObject(root);
    control = new TTestTextControl(nullptr);
    // The name matters: a text equal to the control's Name counts as not set by the user, and the
    // tests below rely on that.
    control->SetName("Button1");
    root->AddObject(control);
  }
  TTestTextControl *control = nullptr;
  TLocal<TAction> action{nullptr};
};

TEST_F(ActionTest, CheckDefaultsKeepsWhatTheControlAlreadySet) {
  control->SetText(u"Button1"); // its Name: still the default text
  control->SetHint(u"own hint");
  control->SetEnabled(false);
  action.SetHint(u"action hint");
  action.OnExecute = TNotifyEvent::FromFunction([](TObject *) {});
  // With the check on, a value is taken only where the control still has its default. The hint and
  // the disabled state were changed, so they stay. OnClick is empty, so it takes the action's
  // handler.
  control->ActionChange(&action, true);
  EXPECT_EQ(control->Text(), u""); // the action's empty Caption replaces the Name
  EXPECT_EQ(control->Hint(), u"own hint");
  EXPECT_FALSE(control->Enabled());
  EXPECT_TRUE(control->OnClick == action.OnExecute);
  // No longer the Name, so the text now counts as the control's own and the same call leaves it
  // alone.
  control->SetText(u"Save");
  control->ActionChange(&action, true);
  EXPECT_EQ(control->Text(), u"Save");
}

TEST_F(ActionTest, WithoutCheckDefaultsTheActionsValuesWin) {
  control->SetText(u"Button1");
  control->SetHint(u"own hint");
  action.SetEnabled(false);
  action.SetVisible(false);
  // With the check off each value is copied, even an empty one: the control's own hint is replaced
  // by the action's empty hint.
  control->ActionChange(&action, false);
  EXPECT_EQ(control->Text(), u"");
  EXPECT_EQ(control->Hint(), u"");
  EXPECT_FALSE(control->Enabled());
  EXPECT_FALSE(control->Visible());
  control->SetText(u"Save");
  control->ActionChange(&action, false);
  EXPECT_EQ(control->Text(), u"");
}

TEST_F(ActionTest, ALinkedControlFollowsTheActionsLaterChanges) {
  action.SetCaption(u"Open");
  control->SetAction(&action);
  EXPECT_EQ(control->Action(), &action);
  EXPECT_EQ(control->Text(), u"Open");
  action.SetCaption(u"Open file");
  EXPECT_EQ(control->Text(), u"Open file");
  action.SetEnabled(false);
  EXPECT_FALSE(control->Enabled());
  // Cutting the link stops later changes but undoes nothing, so the last caption it received stays
  // as the text.
  control->SetAction(nullptr);
  EXPECT_EQ(control->Action(), nullptr);
  action.SetCaption(u"Closed");
  EXPECT_EQ(control->Text(), u"Open file");
}

TEST_F(ActionTest, OtherActionsAndClientsAreIgnored) {
  TLocal<TBasicAction> basic{nullptr};
  control->SetText(u"Keep");
  // A basic action has no caption, hint or state to hand over, so the control must stay as it is.
  control->ActionChange(&basic, false);
  EXPECT_EQ(control->Text(), u"Keep");
  TkpControlActionLink link;
  TLocal<TAction> other{nullptr};
  // An action is not a control. The link refuses it and its client stays null, so it never holds
  // an object of the wrong kind.
  link.AssignClient(&other);
  EXPECT_EQ(link.Client(), nullptr);
  link.AssignClient(control);
  EXPECT_EQ(link.Client(), control);
}

} // namespace
