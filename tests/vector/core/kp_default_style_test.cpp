// The built-in style the program embeds, authored in data/style/.

#include "tests/vector/core/style_fixture.h"

#include "rtl/class_info.h"
#include "rtl/filer.h"
#include "rtl/stream_format_tree.h"
#include "rtl/streams.h"
#include "rtl/text.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_effects.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_gradient.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using core_testing::StyleTest;

// The embedded stream, not the test's.
class DefaultStyleTest : public StyleTest {
protected:
  // Base constructors run first, so this call replaces any stream StyleTest has set, and it does
  // so before a test body loads the style.
  DefaultStyleTest() { SetDefaultStyleStream({}); }
};

// Every class a record of the tree names, depth first.
void CollectClasses(const TStreamComponent &record, std::set<std::string> &classes) {
  // The record's own class goes in as well as those of its parts. The set drops repeats, so a
  // class used by many templates is held once.
  classes.insert(record.ClassName);
  for (const TStreamComponent &child : record.Children)
    CollectClasses(child, classes);
}

// Reads the name from the raw record, so no object has to be created. A record without a
// ResourceName gives an empty string, which the whole-tree test rejects.
std::string TemplateName(const TStreamComponent &record) {
  const TStreamProperty *name = FindStreamProperty(record.Properties, "ResourceName");
  return name ? name->Value.Bytes : std::string();
}

// Whether every class of the record and its parts is registered.
bool AllRegistered(const TStreamComponent &record) {
  // One unknown class at any depth rules out the whole template: the reader would pass that part
  // over, and the loaded object could then have fewer children than its record.
  if (!FindClass(record.ClassName))
    return false;
  for (const TStreamComponent &child : record.Children)
    if (!AllRegistered(child))
      return false;
  return true;
}

// Works on raw records alone, so it holds whether or not the classes they name are registered.
TEST_F(DefaultStyleTest, TheEmbeddedStreamIsOneWholeStyleTree) {
  const std::span<const uint8_t> bytes = EmbeddedDefaultStyle();
  TStreamComponent root;
  ASSERT_TRUE(LoadStreamTree(bytes, root));
  // Writing the parsed tree back must give the same bytes, so the parse may neither lose a value
  // nor leave data after the root unnoticed.
  EXPECT_EQ(SaveStreamTree(root), TBytes(bytes.begin(), bytes.end())); // to its last byte
  EXPECT_EQ(root.ClassName, "TkpBackground");
  std::set<std::string> names;
  for (const TStreamComponent &record : root.Children) {
    const std::string name = TemplateName(record);
    EXPECT_FALSE(name.empty()) << record.ClassName;
    // The second member is false if the name was already in the set. Lower case makes names that
    // differ only in case clash too.
    EXPECT_TRUE(names.insert(LowerCase(name)).second) << name << " twice";
  }
  // Adding a template to the style or removing one changes this number, and the count of applied
  // templates further down may change with it.
  EXPECT_EQ(names.size(), 126u);
  for (const char *name : {"buttonstyle", "backgroundstyle", "hudwindowstyle", "grad",
                           "CloseButtonStyle", "gridstyle", "iconerror"})
    EXPECT_TRUE(names.count(LowerCase(name))) << name;
}

TEST_F(DefaultStyleTest, LoadsWithoutAnErrorOnTheClassesThatExist) {
  const std::span<const uint8_t> bytes = EmbeddedDefaultStyle();
  TBytesStream stream(bytes);
  TReader reader(stream);
  std::vector<std::string> errors;
  // Marking the error as handled lets the reader go on to the next part, so one run gathers every
  // unexpected message instead of stopping at the first.
  reader.OnError = [&](TReader &, const std::string &message, bool &handled) {
    handled = true;
    // Parts of classes that later layers bring are passed over until those classes exist.
    if (!StartsText("Class ", message) || message.find("not found") == std::string::npos)
      errors.push_back(message);
  };
  // With no root passed in, the reader creates one from the class named in the stream. The test
  // owns it and frees it at the end.
  TComponent *root = reader.ReadRootComponent(nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(reader.Ok());
  EXPECT_EQ(errors, std::vector<std::string>{});
  auto *background = dynamic_cast<TkpBackground *>(root);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->Fill()->Style(), plBrushSolid);
  EXPECT_EQ(background->Fill()->SolidColor(), 0xFF2B2B2Bu);
  root->Free();
}

TEST_F(DefaultStyleTest, EveryTemplateWhoseClassesExistIsFoundAndApplied) {
  // The same style is held twice here: as raw records, which say what should exist, and as live
  // objects, which are looked up by name and compared with them.
  TStreamComponent tree;
  ASSERT_TRUE(LoadStreamTree(EmbeddedDefaultStyle(), tree));
  TkpObject *builtin = LoadDefaultStyle();
  ASSERT_NE(builtin, nullptr);
  std::set<std::string> classes;
  int applied = 0;
  for (const TStreamComponent &record : tree.Children) {
    // Classes are gathered before the skip below, so the check of class names after the loop also
    // covers templates that are not applied.
    CollectClasses(record, classes);
    if (!AllRegistered(record) || record.ClassName == "TkpBrushObject")
      continue;
    const std::string name = TemplateName(record);
    TkpObject *found = builtin->FindResource(name);
    ASSERT_NE(found, nullptr) << name;
    // Compares pointers, so both lookups must return the very same object and not two equal ones.
    EXPECT_EQ(FindInDefaultStyle(name), found) << name; // the index agrees with the walk
    EXPECT_EQ(found->ClassName(), record.ClassName) << name;
    EXPECT_EQ(found->ChildrenCount(), static_cast<int>(record.Children.size())) << name;
    TkpTestButton *button = Button(name);
    ASSERT_NE(button->StyleObject(), nullptr) << name;
    // Reached only by templates that passed the fatal checks; the total is compared after the loop
    // to catch templates skipped by mistake.
    ++applied;
  }
  // Guards the check below: if the gathering missed nested parts, the set would be too small and
  // the loop over it would prove little.
  for (const char *name : {"TkpLayout", "TkpContent", "TkpColorAnimation", "TkpFloatAnimation"})
    EXPECT_TRUE(classes.count(name)) << name;
  // The style names only classes the core registers, but for the shapes of the controls layer
  // (the callout panel's root, the round parts of buttons, checks and icons) and the controls
  // that are parts of the track, scroll, list, memo and frame templates (close buttons, size
  // grips, scroll bars, list items' check boxes, expander buttons, grid headers); the controls'
  // tests apply those templates.
  const std::set<std::string> controls_classes = {"TkpCalloutRectangle",
                                                  "TkpCircle",
                                                  "TkpThumb",
                                                  "TkpTrack",
                                                  "TkpHudTrack",
                                                  "TkpScrollBar",
                                                  "TkpSmallScrollBar",
                                                  "TkpSpeedButton",
                                                  "TkpHudSpeedButton",
                                                  "TkpSizeGrip",
                                                  "TkpHudSizeGrip",
                                                  "TkpHudCloseButton",
                                                  "TkpHudScrollBar",
                                                  "TkpCheckBox",
                                                  "TkpHudCheckBox",
                                                  "TkpExpanderButton",
                                                  "TkpHeader"};
  // A class on the list passes whether it is registered or not; a class outside it must be
  // registered.
  for (const std::string &cls : classes)
    if (!controls_classes.count(cls)) {
      EXPECT_NE(FindClass(cls), nullptr) << cls;
    }
  // All but "grad" and the templates with controls' shapes or controls as parts.
  EXPECT_EQ(applied, 80);
}

// The direct children of Parent that are of class T, in order.
template <class T> std::vector<T *> ChildrenOfClass(TkpObject *parent) {
  // The pointers are borrowed from the parent. The cast also accepts classes derived from T.
  std::vector<T *> out;
  for (int i = 0; i < parent->ChildrenCount(); ++i)
    if (auto *child = dynamic_cast<T *>(parent->Children(i)))
      out.push_back(child);
  return out;
}

// Every object of class T in Root's tree, depth first.
template <class T> void CollectOfClass(TkpObject *root, std::vector<T *> &out) {
  // Root itself is not tested, only what lies below it. Matches are appended, so the caller passes
  // an empty vector to get this tree's objects alone.
  for (int i = 0; i < root->ChildrenCount(); ++i) {
    if (auto *child = dynamic_cast<T *>(root->Children(i)))
      out.push_back(child);
    CollectOfClass(root->Children(i), out);
  }
}

TEST_F(DefaultStyleTest, TheButtonTemplateHasTheDocumentedLook) {
  TkpObject *builtin = LoadDefaultStyle();
  ASSERT_NE(builtin, nullptr);
  TkpObject *button = builtin->FindResource("buttonstyle");
  ASSERT_NE(button, nullptr);
  // The search starts at the button template, so a part called "background" in another template
  // cannot be picked up.
  auto *background = dynamic_cast<TkpRectangle *>(button->FindResource("background"));
  TkpObject *text = button->FindResource("text");
  ASSERT_NE(background, nullptr);
  ASSERT_NE(text, nullptr);
  // Order matters below: hover[0] must be the mouse-over animation and hover[1] the press
  // animation. The size checks make both indexes valid before they are used.
  const auto hover = ChildrenOfClass<TkpColorAnimation>(background);
  const auto glow = ChildrenOfClass<TkpGlowEffect>(button);
  ASSERT_EQ(hover.size(), 2u);
  ASSERT_EQ(glow.size(), 1u);

  // Each value is read by its published path and compared as text, so enums are checked by name
  // and colours in their #AARRGGBB form. A dotted path such as Fill.Style goes through the nested
  // object.
  struct Text {
    TObject *object;
    const char *path, *expected;
  };
  for (const Text &row :
       std::vector<Text>{{background, "Align", "vaContents"},
                         {background, "Fill.Style", "plBrushGradient"},
                         {background, "Stroke.Color", "#FF222222"},
                         {hover[0], "PropertyName", "Fill.Color"},
                         {hover[0], "Trigger", "IsMouseOver=true;IsPressed=false"},
                         {hover[0], "TriggerInverse", "IsMouseOver=false;IsPressed=false"},
                         {hover[0], "StartValue", "#FF505050"},
                         {hover[0], "StopValue", "#FF707070"},
                         {hover[1], "PropertyName", "Fill.Color"},
                         {hover[1], "Trigger", "IsPressed=true"},
                         {hover[1], "TriggerInverse", "IsPressed=false"},
                         {hover[1], "StartValue", "#FF707070"},
                         {hover[1], "StopValue", "#FF404040"},
                         {text, "Align", "vaClient"},
                         {text, "Fill.Color", "#FFE0E0E0"},
                         {glow[0], "Trigger", "IsFocused=true"},
                         {glow[0], "GlowColor", "#FFF69E2D"}})
    EXPECT_EQ(VarToStr(GetPropValue(row.object, row.path)), row.expected) << row.path;
  // Numbers have their own table because they need a tolerance: 0.2 held as a float is off by
  // about 3e-9, well inside 1e-6.
  struct Number {
    TObject *object;
    const char *path;
    double expected;
  };
  for (const Number &row : std::vector<Number>{{button, "Width", 73},
                                               {button, "Height", 26},
                                               {background, "xRadius", 3},
                                               {background, "yRadius", 3},
                                               {hover[0], "Duration", 0.2},
                                               {hover[1], "Duration", 0.2},
                                               {glow[0], "Softness", 0.2},
                                               {glow[0], "Opacity", 0.9}})
    EXPECT_NEAR(GetPropValue(row.object, row.path).ToDouble(), row.expected, 1e-6) << row.path;

  const TkpGradientPoints *points = background->Fill()->Gradient()->Points();
  ASSERT_EQ(points->Count(), 2);
  // The gradient's first colour is also the StartValue of the mouse-over animation checked above,
  // so a change to one of them calls for a look at the other.
  EXPECT_EQ(points->Points(0)->IntColor(), 0xFF505050u);
  EXPECT_EQ(points->Points(1)->IntColor(), 0xFF303030u);
  EXPECT_EQ(points->Points(1)->Offset(), 1.0f);
  // This cast is not checked at run time, so the "text" part has to be a TkpVisualObject.
  const TkpRect padding = static_cast<TkpVisualObject *>(text)->Padding()->Rect();
  EXPECT_EQ(padding.Left, 5);
  EXPECT_EQ(padding.Top, 2);
  EXPECT_EQ(padding.Right, 5);
  EXPECT_EQ(padding.Bottom, 2);
  EXPECT_FALSE(GetPropValue(text, "WordWrap").ToBool());
  EXPECT_FALSE(glow[0]->Enabled()); // switched on by its trigger only
}

// The pop-up and window templates carry a shadow that stays off unless a control enables it.
TEST_F(DefaultStyleTest, ThePopupShadowsLoadDisabled) {
  TkpObject *builtin = LoadDefaultStyle();
  ASSERT_NE(builtin, nullptr);
  for (const char *name :
       {"messagepopupstyle", "combopopupstyle", "hudwindowstyle", "hudcombopopupstyle"}) {
    TkpObject *found = builtin->FindResource(name);
    ASSERT_NE(found, nullptr) << name;
    std::vector<TkpShadowEffect *> shadows;
    // Searches every level, since a shadow need not be a direct child of the template.
    CollectOfClass(found, shadows);
    // Without this check a template that had lost its shadow would pass, as the loop below would
    // have nothing to test.
    ASSERT_FALSE(shadows.empty()) << name;
    for (const TkpShadowEffect *shadow : shadows)
      EXPECT_FALSE(shadow->Enabled()) << name;
  }
}

TEST_F(DefaultStyleTest, ABackgroundTakesItsTemplateByClassName) {
  // No style name is set on this object, so the only thing that can lead to "backgroundstyle" is
  // its class, TkpBackground.
  auto *background = new TkpBackground(nullptr);
  background->SetBounds(0, 0, 100, 80);
  scene->AddObject(background);
  // The style object is looked at only after a draw, by which time the control must have found and
  // applied its template.
  DrawAll();
  ASSERT_NE(background->StyleObject(), nullptr);
  EXPECT_TRUE(SameText(background->StyleObject()->ResourceName(), "backgroundstyle"));
}

} // namespace
