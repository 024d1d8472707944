// The widget gallery's stored form, loaded headless: it holds the widgets the launcher streams,
// and a form naming what the widgets lack loads the rest and says what it skipped.

#include "tools/widget_gallery_page.h"

#include "tests/widgets/picture_fixture.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/graphics/kp_brush_pen.h"
#include "widgets/kp_wrappers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

class WidgetGallery : public widget_test::PictureTest {
protected:
  // The form is built from class names, so the control classes have to be registered before it is
  // loaded.
  WidgetGallery() { RegisterControlsClasses(); }
  // Adds the object's own class and then descends into its children, so nested widgets are found
  // at any depth; repeated classes collapse in the set.
  static void Classes(TkpObject *object, std::set<std::string> &names) {
    names.insert(object->ClassName());
    for (int i = 0; i < object->ChildrenCount(); ++i)
      Classes(object->Children(i), names);
  }
};

TEST_F(WidgetGallery, TheStoredFormHoldsTheLaunchersWidgets) {
  std::vector<std::string> errors;
  TkpVisualObject *form =
      LoadWidgetGallery(ReadWidgetGalleryForm(DefaultWidgetGalleryFolder()), &errors);
  ASSERT_NE(form, nullptr);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  std::set<std::string> names;
  Classes(form, names);
  for (const char *name :
       {"TkeText", "TkePageIndicator", "TkeCheckButton", "TkeButton", "TkeImage", "TkePopOverImage",
        "TkeScrollBox", "TkeEdit", "TkeStringListBox", "TkeXWindowControl"})
    EXPECT_TRUE(names.count(name)) << name;
  // The pictures came from the gallery's folder.
  auto *icon = dynamic_cast<TkeImage *>(form->FindComponent("Icon1"));
  ASSERT_NE(icon, nullptr);
  // The stored form names the picture relative to a placeholder, which loading has replaced with
  // the folder.
  EXPECT_EQ(icon->Src(), Utf8ToWide(DefaultWidgetGalleryFolder() + "/icon.png"));
  form->Free();
}

TEST_F(WidgetGallery, WhatTheWidgetsLackIsReportedAndTheRestLoads) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before it
  // is read.
  std::ofstream(dir / "widget_gallery.kpform") << "object Gallery: TkpRectangle\n"
                                                  "  object Rule: TkeLine\n"
                                                  "    LineType = plLineSideways\n"
                                                  "    Pen.Size = 4\n"
                                                  "  end\n"
                                                  "  object Picture: TkeImage\n"
                                                  "    Src = '%GALLERY%/it''s.png'\n"
                                                  "  end\n"
                                                  "end\n";
  const std::string folder = dir.path().string();
  std::vector<std::string> errors;
  TkpVisualObject *form = LoadWidgetGallery(ReadWidgetGalleryForm(folder), &errors);
  ASSERT_NE(form, nullptr);
  // Just the unknown LineType value is reported; the Pen.Size written after it still takes effect.
  EXPECT_EQ(errors.size(), 1u);
  auto *rule = dynamic_cast<TkeLine *>(form->FindComponent("Rule"));
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->Pen()->Size(), 4);
  auto *picture = dynamic_cast<TkeImage *>(form->FindComponent("Picture"));
  ASSERT_NE(picture, nullptr);
  // %GALLERY% became the folder, and the doubled quote inside the quoted string stands for one
  // apostrophe.
  EXPECT_EQ(picture->Src(), Utf8ToWide(folder + "/it's.png"));
  form->Free();
  // No form there, or no form in the text: nothing is made.
  EXPECT_EQ(ReadWidgetGalleryForm(folder + "/missing"), "");
  EXPECT_EQ(LoadWidgetGallery(""), nullptr);
  // Here the unknown class is the root itself, so there is nothing left to attach the rest to and
  // the result is null.
  EXPECT_EQ(LoadWidgetGallery("object Gallery: TNoSuchClass\nend\n"), nullptr);
}

} // namespace
