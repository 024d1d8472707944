// Every template of the button and check families loads and holds the parts its controls push
// their state into; the kinds without a class of their own yet take theirs through Resource.

#include "tests/vector/controls/controls_fixture.h"

#include "rtl/class_info.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_picture_buttons.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/core/kp_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using controls_testing::ControlsTest;

// One row pairs a control class with the template it should end up with and the names of the parts
// that must be found in it.
struct FamilyCase {
  const TClassInfo *cls;
  const char *style;
  bool by_resource; // set as Resource rather than found by class name
  std::vector<std::string> parts;
};
// One test body serves the three tables below, so a new control kind needs only a new row.
class FamilyStyles : public ControlsTest, public testing::WithParamInterface<FamilyCase> {};

TEST_P(FamilyStyles, EachTemplateLoadsWithItsParts) {
  // Created through its class information, since the row knows the class only at run time. The
  // cast gives null for a class that is not a control, and the test stops there.
  auto *control = dynamic_cast<TkpControl *>(GetParam().cls->Create(nullptr));
  ASSERT_NE(control, nullptr);
  control->SetBounds(0, 0, 120, 40);
  // Set before the control joins the scene, so the first draw already uses the requested template
  // and not the one that belongs to the class.
  if (GetParam().by_resource)
    control->SetResource(GetParam().style);
  scene->AddObject(control);
  DrawAll();
  // Stops the test here if no template was applied, because the checks below look inside it.
  ASSERT_NE(control->StyleObject(), nullptr);
  if (!GetParam().by_resource) { // a copy taken through Resource keeps no name
    EXPECT_EQ(control->StyleObject()->ResourceName(), GetParam().style);
  }
  // A missing part does not end the loop, so one run names every part the template lacks.
  for (const std::string &part : GetParam().parts)
    EXPECT_NE(control->FindResource(part), nullptr) << part;
}

// The plain button and check box classes. The button also carries templates that a row applies by
// resource, which is why it appears with several styles.
const TClassInfo *const kButton = &TkpButton::StaticClassInfo();
const TClassInfo *const kCheck = &TkpCheckBox::StaticClassInfo();
// Part lists shared by several rows. They name only what must exist; a template may hold further
// parts without failing.
const std::vector<std::string> kPressed = {"background", "text"};
const std::vector<std::string> kChecked = {"background", "checkmark", "text"};
const std::vector<std::string> kPicture = {"background", "image", "text"};
// Both the path and its owner are required here, as separate named parts.
const std::vector<std::string> kPath = {"background", "pathowner", "path", "text"};

// Rows marked true borrow the plain button to load a template by name; the others must find theirs
// from the class alone. Two speed button classes share "speedbuttonstyle", so a class need not
// have a template named after it.
INSTANTIATE_TEST_SUITE_P(
    Buttons, FamilyStyles,
    testing::Values(
        FamilyCase{kButton, "buttonstyle", false, kPressed},
        FamilyCase{&TkpRoundButton::StaticClassInfo(), "roundbuttonstyle", false, kPressed},
        FamilyCase{&TkpCircleButton::StaticClassInfo(), "circlebuttonstyle", false, kPressed},
        FamilyCase{&TkpSpeedButton::StaticClassInfo(), "speedbuttonstyle", false, kPressed},
        FamilyCase{&TkpHudSpeedButton::StaticClassInfo(), "speedbuttonstyle", false, kPressed},
        FamilyCase{&TkpHudButton::StaticClassInfo(), "hudbuttonstyle", false, kPressed},
        FamilyCase{&TkpHudRoundButton::StaticClassInfo(), "hudroundbuttonstyle", false, kPressed},
        FamilyCase{&TkpHudCircleButton::StaticClassInfo(), "hudcirclebuttonstyle", false, kPressed},
        FamilyCase{kButton, "hudcornerbuttonstyle", true, kPressed},
        FamilyCase{&TkpPopupButton::StaticClassInfo(), "popupbuttonstyle", false, kPressed},
        FamilyCase{kButton, "colorbuttonstyle", true, {"background", "fill"}},
        FamilyCase{kButton, "cornerbuttonstyle", true, kPressed},
        FamilyCase{&TkpBitmapButton::StaticClassInfo(), "bitmapbuttonstyle", false, kPicture},
        FamilyCase{&TkpToolButton::StaticClassInfo(), "toolbuttonstyle", false, kPicture},
        FamilyCase{&TkpPathButton::StaticClassInfo(), "pathbuttonstyle", false, kPath},
        FamilyCase{&TkpToolPathButton::StaticClassInfo(), "toolpathbuttonstyle", false, kPath},
        FamilyCase{kButton, "transparentbuttonstyle", true, kPressed},
        FamilyCase{kButton, "transparentcirclebuttonstyle", true, kPressed}),
    [](const testing::TestParamInfo<FamilyCase> &case_info) {
      // The class name without its first three letters, then the style, as in
      // "Button_buttonstyle". Both halves are needed: the style alone would repeat for the two
      // speed buttons, and the class alone for the plain button, while test names must be unique.
      return std::string(case_info.param.cls->Name().substr(3)) + "_" + case_info.param.style;
    });

// The path check box and the check cell are not required to have a text part; the other four kinds
// are.
INSTANTIATE_TEST_SUITE_P(
    Checks, FamilyStyles,
    testing::Values(
        FamilyCase{kCheck, "checkboxstyle", false, kChecked},
        FamilyCase{&TkpRadioButton::StaticClassInfo(), "radiobuttonstyle", false, kChecked},
        FamilyCase{&TkpHudCheckBox::StaticClassInfo(), "hudcheckboxstyle", false, kChecked},
        FamilyCase{&TkpHudRadioButton::StaticClassInfo(), "hudradiobuttonstyle", false, kChecked},
        FamilyCase{&TkpPathCheckBox::StaticClassInfo(),
                   "pathcheckboxstyle",
                   false,
                   {"background", "checkmark"}},
        FamilyCase{&TkpCheckCell::StaticClassInfo(),
                   "checkcellstyle",
                   false,
                   {"background", "checkmark"}}),
    [](const testing::TestParamInfo<FamilyCase> &case_info) {
      // Follows the same pattern as the button table, for example "CheckBox_checkboxstyle".
      return std::string(case_info.param.cls->Name().substr(3)) + "_" + case_info.param.style;
    });

// The cell is checked for a single "content" part, while the two boxes need a background, a text
// and a path.
INSTANTIATE_TEST_SUITE_P(
    PopupBoxes, FamilyStyles,
    testing::Values(FamilyCase{&TkpPopupBox::StaticClassInfo(),
                               "popupboxstyle",
                               false,
                               {"background", "text", "path"}},
                    FamilyCase{&TkpHudPopupBox::StaticClassInfo(),
                               "hudpopupboxstyle",
                               false,
                               {"background", "text", "path"}},
                    FamilyCase{
                        &TkpPopupCell::StaticClassInfo(), "popupcellstyle", false, {"content"}}),
    [](const testing::TestParamInfo<FamilyCase> &case_info) {
      // Gives names such as "PopupCell_popupcellstyle".
      return std::string(case_info.param.cls->Name().substr(3)) + "_" + case_info.param.style;
    });

} // namespace
