// Captioned and plain controls on the headless scene with the built-in style: AutoSize against
// WordWrap, translation of captions, data binding for every kind of value, and each control
// finding its style with the parts it fills.

#include "tests/vector/controls/controls_fixture.h"

#include "platform/locale.h"
#include "rtl/class_builder.h"
#include "vector/controls/kp_text_control.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_translation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// A handler's target.
class TClickTarget : public TObject {
  TAMSEL_CLASS(TClickTarget, TObject)
public:
  void Clicked(TObject *) { ++clicks; }
  int clicks = 0;
};
TAMSEL_PUBLISH(TClickTarget, b) {}

namespace {

using controls_testing::ControlsTest;

class TextControlTest : public ControlsTest {
protected:
  ~TextControlTest() override { ResetLang(); }
  TkpText *TextPart(TkpControl *control) {
    return dynamic_cast<TkpText *>(control->FindResource("text"));
  }
};

// --- AutoSize and WordWrap -------------------------------------------------------------------

struct AutoSizeCase {
  const char *name;
  bool auto_size;
  bool word_wrap_after;    // the label's flag once the style is applied
  bool part_wraps;         // the text part's
  TkpTextAlign part_align; // the text part's horizontal alignment
};
class LabelAutoSize : public TextControlTest, public testing::WithParamInterface<AutoSizeCase> {};

TEST_P(LabelAutoSize, DecidesWrappingAndSize) {
  auto *label = Add<TkpLabel>(0, 0, 300, 40);
  label->SetText(u"A one-line caption");
  label->SetAutoSize(GetParam().auto_size);
  DrawAll();
  EXPECT_EQ(label->WordWrap(), GetParam().word_wrap_after);
  TkpText *part = TextPart(label);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->WordWrap(), GetParam().part_wraps);
  EXPECT_EQ(part->HorzTextAlign(), GetParam().part_align);
  EXPECT_FALSE(part->AutoSize()); // measured, then switched off again
  if (GetParam().auto_size) {
    EXPECT_LT(label->Width(), 300); // shrunk to the text
    EXPECT_GT(label->Width(), 40);
    EXPECT_EQ(part->Align(), vaClient); // its alignment is given back
  } else {
    EXPECT_EQ(label->Width(), 300);
  }
}
INSTANTIATE_TEST_SUITE_P(Controls, LabelAutoSize,
                         testing::Values(AutoSizeCase{"Off", false, true, true, plTextAlignCenter},
                                         AutoSizeCase{"On", true, false, false, plTextAlignNear}),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(TextControlTest, TurningAutoSizeOnTurnsWordWrapOffForGood) {
  auto *label = Add<TkpLabel>(0, 0, 300, 40);
  label->SetText(u"Caption");
  DrawAll();
  label->SetAutoSize(true);
  EXPECT_FALSE(label->WordWrap());
  label->SetAutoSize(false);
  label->ApplyStyle();
  EXPECT_FALSE(label->WordWrap());
  EXPECT_FALSE(TextPart(label)->WordWrap());
}

TEST_F(TextControlTest, AnAutoSizedLabelFollowsItsText) {
  auto *label = Add<TkpLabel>(0, 0, 300, 40);
  label->SetAutoSize(true);
  label->SetText(u"Short");
  DrawAll();
  const float short_width = label->Width();
  label->SetText(u"A much longer caption than before");
  EXPECT_GT(label->Width(), short_width);
}

// --- translation -----------------------------------------------------------------------------

TEST_F(TextControlTest, CaptionsAreTranslatedWhenTheStyleIsAppliedUnlessAValueLabel) {
  const std::vector<std::string> table = {"Open=Öffnen"};
  LoadLangFromStrings(table);
  auto *label = Add<TkpLabel>(0, 0, 100, 20);
  auto *group = Add<TkpGroupBox>(0, 30, 100, 60);
  auto *value = Add<TkpValueLabel>(0, 100, 100, 20);
  for (TkpTextControl *control : std::initializer_list<TkpTextControl *>{label, group, value})
    control->SetText(u"Open");
  DrawAll();
  EXPECT_EQ(label->Text(), u"Öffnen");
  EXPECT_EQ(TextPart(label)->Text(), u"Öffnen");
  EXPECT_EQ(group->Text(), u"Öffnen");
  EXPECT_EQ(value->Text(), u"Open");
}

// --- data binding ----------------------------------------------------------------------------

struct DataCase {
  const char *name;
  std::function<Variant()> value;
  WideString text; // the caption afterwards (from "before")
};
class TextControlData : public TextControlTest, public testing::WithParamInterface<DataCase> {};

TEST_P(TextControlData, SetDataShowsEveryKindOfValue) {
  auto *label = Add<TkpValueLabel>(0, 0, 100, 20);
  label->SetText(u"before");
  label->SetData(GetParam().value());
  EXPECT_EQ(label->Text(), GetParam().text);
  EXPECT_EQ(label->GetData(), Variant(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(
    Controls, TextControlData,
    testing::Values(DataCase{"Null", [] { return Variant::Null(); }, u""},
                    DataCase{"Integer", [] { return Variant(int32_t(42)); }, u"42"},
                    DataCase{"Double", [] { return Variant(2.5); }, u"2.5"},
                    DataCase{"Text", [] { return Variant(u"value"); }, u"value"}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(TextControlTest, ADateIsShownAsTheLocalesDateAndTime) {
  plat::FixedLocale fixed;
  plat::ScopedLocale scoped(fixed);
  auto *label = Add<TkpValueLabel>(0, 0, 100, 20);
  label->SetData(Variant(TVarDate{45351.75}));
  EXPECT_EQ(label->Text(), u"2024-02-29 18:00:00");
  label->SetData(Variant(TVarDate{std::nan("")})); // no date: no text
  EXPECT_EQ(label->Text(), u"");
}

// An object id is a text like any other, also once its object is gone.
TEST_F(TextControlTest, AnIdOfAFreedObjectIsShownAsItsText) {
  auto *label = Add<TkpValueLabel>(0, 0, 100, 20);
  auto *gone = new TkpLabel(nullptr);
  const Variant id = ObjectToVariant(gone);
  TObject::Free(gone);
  label->SetData(id);
  EXPECT_EQ(label->Text(), id.ToWideString());
  EXPECT_EQ(VariantToObject(label->GetData()), nullptr);
}

TEST_F(TextControlTest, AnEventGivenAsDataBecomesTheClickHandler) {
  auto *label = Add<TkpLabel>(0, 0, 100, 20);
  label->SetText(u"before");
  TLocal<TClickTarget> target;
  label->SetData(EventToVariant(TNotifyEvent::Bind<&TClickTarget::Clicked>(&target).Method()));
  EXPECT_EQ(label->Text(), u"before");
  label->Click();
  EXPECT_EQ(target.clicks, 1);
}

// --- styles ----------------------------------------------------------------------------------

struct StyleCase {
  const TClassInfo *cls;
  const char *style;
  std::vector<std::string> parts;
};
class ControlStyles : public TextControlTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(ControlStyles, EachControlFindsItsTemplateWithItsParts) {
  auto *control = dynamic_cast<TkpControl *>(GetParam().cls->Create(nullptr));
  ASSERT_NE(control, nullptr);
  control->SetBounds(0, 0, 160, 100);
  scene->AddObject(control);
  DrawAll();
  ASSERT_NE(control->StyleObject(), nullptr);
  EXPECT_EQ(control->StyleObject()->ResourceName(), GetParam().style);
  for (const std::string &part : GetParam().parts)
    EXPECT_NE(control->FindResource(part), nullptr) << part;
}
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlStyles,
    testing::Values(StyleCase{&TkpLabel::StaticClassInfo(), "labelstyle", {"text"}},
                    StyleCase{&TkpValueLabel::StaticClassInfo(), "valuelabelstyle", {"text"}},
                    StyleCase{&TkpHudLabel::StaticClassInfo(), "hudlabelstyle", {"text"}},
                    StyleCase{&TkpGroupBox::StaticClassInfo(), "groupboxstyle", {"text"}},
                    StyleCase{&TkpHudGroupBox::StaticClassInfo(), "hudgroupboxstyle", {"text"}},
                    StyleCase{&TkpPanel::StaticClassInfo(), "panelstyle", {"background"}},
                    StyleCase{&TkpHudPanel::StaticClassInfo(), "hudpanelstyle", {"background"}},
                    StyleCase{&TkpToolBar::StaticClassInfo(), "toolbarstyle", {"background"}},
                    StyleCase{&TkpStatusBar::StaticClassInfo(), "statusbarstyle", {"background"}},
                    StyleCase{
                        &TkpHudStatusBar::StaticClassInfo(), "hudstatusbarstyle", {"background"}},
                    StyleCase{&TkpCalloutPanel::StaticClassInfo(), "calloutpanelstyle", {}}),
    [](const auto &case_info) { return std::string(case_info.param.style); });

TEST_F(TextControlTest, ACalloutPanelHandsItsSettingsToItsStylesCallout) {
  auto *panel = Add<TkpCalloutPanel>(0, 0, 160, 100);
  panel->SetCalloutWidth(54);
  panel->SetCalloutLength(28);
  panel->SetCalloutOffset(20);
  DrawAll();
  TkpObject *target = panel->FindResource("Backgound");
  auto *callout = dynamic_cast<TkpCalloutRectangle *>(target ? target : panel->StyleObject());
  ASSERT_NE(callout, nullptr);
  EXPECT_EQ(callout->CalloutWidth(), 54);
  EXPECT_EQ(callout->CalloutLength(), 28);
  EXPECT_EQ(callout->CalloutOffset(), 20);
  panel->SetCalloutPosition(plCalloutLeft);
  EXPECT_EQ(callout->CalloutPosition(), plCalloutLeft);
}

TEST_F(TextControlTest, ACalloutPanelWithoutACalloutInItsStyleKeepsItsSettings) {
  auto *panel = Add<TkpCalloutPanel>(0, 0, 160, 100);
  panel->SetResource("panelstyle");
  DrawAll();
  panel->SetCalloutWidth(54);
  EXPECT_EQ(panel->CalloutWidth(), 54);
}

} // namespace
