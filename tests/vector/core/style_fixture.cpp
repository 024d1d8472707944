/*
 * Builds style trees as object text and offers them in two ways, as the default built-in stream
 * and as resource containers. Template and StyleTree compose the text; UseBuiltin turns it into
 * binary and installs it, while Container loads it through a string list. The StyleTest
 * constructor registers the two control classes and starts with a built-in tree that has no
 * templates. The destructor takes down the containers and the scene before it resets the default
 * stream.
 */
#include "tests/vector/core/style_fixture.h"

#include "rtl/class_builder.h"
#include "rtl/object_text.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_resources.h"
#include "vector/graphics/kp_wide_string_list.h"

TAMSEL_PUBLISH(TkpTestButton, b) {}
TAMSEL_PUBLISH(TTestTextControl, b) { b.WideText("Text", &Self::Text, &Self::SetText); }

namespace core_testing {

std::string Template(const std::string &name, const std::string &tag, const std::string &parts) {
  return "object TkpLayout\n  ResourceName = '" + name + "'\n  TagString = '" + tag +
         "'\n  HitTest = False\n  Width = 40.0\n  Height = 20.0\n" + parts + "end\n";
}

std::string StyleTree(const std::string &templates) {
  return "object TkpBackground\n  Width = 100.0\n  Height = 100.0\n" + templates + "end\n";
}

StyleTest::StyleTest() {
  RegisterClass(TkpTestButton::StaticClassInfo());
  RegisterClass(TTestTextControl::StaticClassInfo());
  UseBuiltin({});
}

StyleTest::~StyleTest() {
  containers.clear();
  scene.reset();
  SetDefaultStyleStream({});
}

void StyleTest::UseBuiltin(const std::string &templates) {
  TBytes bytes;
  EXPECT_TRUE(ObjectTextToBinary(StyleTree(templates), bytes));
  // Earlier buffers stay alive until the fixture goes, so installing another style does not free
  // bytes handed out before; the unique_ptr keeps each vector object in place when the list grows.
  builtin_bytes.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
  SetDefaultStyleStream(*builtin_bytes.back());
}

TkpResources *StyleTest::Container(const std::string &templates) {
  auto &container = containers.emplace_back(MakeOwned<TkpResources>(nullptr));
  TLocal<TkpWideStringList> lines;
  lines.SetTextStr(Utf8ToWide(StyleTree(templates)));
  container->SetResource(&lines);
  // Reports a tree without a root here, not later in some style lookup.
  EXPECT_NE(container->Root(), nullptr);
  return container.get();
}

TkpTestButton *StyleTest::Button(const std::string &resource) {
  auto *root = new TkpLayout(nullptr);
  root->SetBounds(0, 0, 100, 80);
  scene->AddObject(root);
  auto *button = new TkpTestButton(nullptr);
  button->SetBounds(10, 10, 40, 20);
  root->AddObject(button);
  if (!resource.empty())
    button->SetResource(resource); // applies the style at once

  return button;
}

std::string StyleTest::StyleTag(TkpControl *control) {
  TkpVisualObject *style = control ? control->StyleObject() : nullptr;
  return style ? style->TagString() : "none";
}

} // namespace core_testing
