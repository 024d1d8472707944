// The built-in style the program embeds, authored in data/style/.

#include "tests/vector/core/style_fixture.h"

#include "rtl/class_info.h"
#include "rtl/filer.h"
#include "rtl/stream_format_tree.h"
#include "rtl/streams.h"
#include "rtl/text.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_default_style.h"
#include "vector/graphics/kp_brush.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using core_testing::StyleTest;

// The embedded stream, not the test's.
class DefaultStyleTest : public StyleTest {
protected:
  DefaultStyleTest() { SetDefaultStyleStream({}); }
};

// Every class a record of the tree names, depth first.
void CollectClasses(const TStreamComponent &record, std::set<std::string> &classes) {
  classes.insert(record.ClassName);
  for (const TStreamComponent &child : record.Children)
    CollectClasses(child, classes);
}

std::string TemplateName(const TStreamComponent &record) {
  const TStreamProperty *name = FindStreamProperty(record.Properties, "ResourceName");
  return name ? name->Value.Bytes : std::string();
}

// Whether every class of the record and its parts is registered.
bool AllRegistered(const TStreamComponent &record) {
  if (!FindClass(record.ClassName))
    return false;
  for (const TStreamComponent &child : record.Children)
    if (!AllRegistered(child))
      return false;
  return true;
}

TEST_F(DefaultStyleTest, TheEmbeddedStreamIsOneWholeStyleTree) {
  const std::span<const uint8_t> bytes = EmbeddedDefaultStyle();
  TStreamComponent root;
  ASSERT_TRUE(LoadStreamTree(bytes, root));
  EXPECT_EQ(SaveStreamTree(root), TBytes(bytes.begin(), bytes.end())); // to its last byte
  EXPECT_EQ(root.ClassName, "TkpBackground");
  std::set<std::string> names;
  for (const TStreamComponent &record : root.Children) {
    const std::string name = TemplateName(record);
    EXPECT_FALSE(name.empty()) << record.ClassName;
    EXPECT_TRUE(names.insert(LowerCase(name)).second) << name << " twice";
  }
  EXPECT_EQ(names.size(), 125u);
  for (const char *name : {"buttonstyle", "backgroundstyle", "hudwindowstyle", "grad",
                           "CloseButtonStyle", "gridstyle", "iconerror"})
    EXPECT_TRUE(names.count(LowerCase(name))) << name;
}

TEST_F(DefaultStyleTest, LoadsWithoutAnErrorOnTheClassesThatExist) {
  const std::span<const uint8_t> bytes = EmbeddedDefaultStyle();
  TBytesStream stream(bytes);
  TReader reader(stream);
  std::vector<std::string> errors;
  reader.OnError = [&](TReader &, const std::string &message, bool &handled) {
    handled = true;
    // Parts of classes that later layers bring are passed over until those classes exist.
    if (!StartsText("Class ", message) || message.find("not found") == std::string::npos)
      errors.push_back(message);
  };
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
  TStreamComponent tree;
  ASSERT_TRUE(LoadStreamTree(EmbeddedDefaultStyle(), tree));
  TkpObject *builtin = LoadDefaultStyle();
  ASSERT_NE(builtin, nullptr);
  std::set<std::string> classes;
  int applied = 0;
  for (const TStreamComponent &record : tree.Children) {
    CollectClasses(record, classes);
    if (!AllRegistered(record) || record.ClassName == "TkpBrushObject")
      continue;
    const std::string name = TemplateName(record);
    TkpObject *found = builtin->FindResource(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->ClassName(), record.ClassName) << name;
    EXPECT_EQ(found->ChildrenCount(), static_cast<int>(record.Children.size())) << name;
    TkpTestButton *button = Button(name);
    ASSERT_NE(button->StyleObject(), nullptr) << name;
    ++applied;
  }
  for (const char *name : {"TkpLayout", "TkpContent", "TkpColorAnimation", "TkpFloatAnimation"})
    EXPECT_TRUE(classes.count(name)) << name;
  // The style names only classes the core registers: every template is whole today.
  for (const std::string &cls : classes)
    EXPECT_NE(FindClass(cls), nullptr) << cls;
  EXPECT_EQ(applied, 124); // all but the brush resource "grad"
}

TEST_F(DefaultStyleTest, ABackgroundTakesItsTemplateByClassName) {
  auto *background = new TkpBackground(nullptr);
  background->SetBounds(0, 0, 100, 80);
  scene->AddObject(background);
  DrawAll();
  ASSERT_NE(background->StyleObject(), nullptr);
  EXPECT_TRUE(SameText(background->StyleObject()->ResourceName(), "backgroundstyle"));
}

} // namespace
