#pragma once
// Styles under test: the visual fixture with a control class of its own (TkpTestButton, whose
// templates are "TestButtonstyle" by class and "Controlstyle" by parent class), a built-in style
// made from text for the test, and scene style containers made from text.

#include "tests/vector/core/visual_fixture.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_scene_seams.h"

#include <memory>
#include <string>
#include <vector>

class TkpResources;

class TkpTestButton : public TkpControl {
  TAMSEL_CLASS(TkpTestButton, TkpControl)
public:
  using TkpControl::TkpControl;
  int free_style_calls = 0;

protected:
  void FreeStyle() override { ++free_style_calls; }
};

// A stand-in for the controls layer's text control: a control with a published Text.
class TTestTextControl : public TkpControl, public IkpTextControl {
  TAMSEL_CLASS(TTestTextControl, TkpControl)
public:
  using TkpControl::TkpControl;
  WideString Text() const override { return m_text; }
  void SetText(const WideString &value) override { m_text = value; }

private:
  WideString m_text;
};

namespace core_testing {

// A template: a layout that is not hit-tested, named Name, tagged Tag (its TagString), with
// Parts (text-form objects) inside.
std::string Template(const std::string &name, const std::string &tag,
                     const std::string &parts = {});
// A style tree's text: a TkpBackground holding the templates.
std::string StyleTree(const std::string &templates);

class StyleTest : public VisualTest {
protected:
  StyleTest();
  ~StyleTest() override;
  // The built-in style from now on: a style tree of Templates (not loaded until asked for).
  void UseBuiltin(const std::string &templates);
  // A container whose style tree holds Templates, owned by the test.
  TkpResources *Container(const std::string &templates);
  // A test button inside a root layout of the scene; a Resource is applied at once.
  TkpTestButton *Button(const std::string &resource = {});
  // The TagString of the control's style copy; "none" without one.
  static std::string StyleTag(TkpControl *control);

  std::vector<std::unique_ptr<std::vector<uint8_t>>> builtin_bytes;
  std::vector<TOwned<TkpResources>> containers;
};

} // namespace core_testing
