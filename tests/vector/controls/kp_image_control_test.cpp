// The picture well on the headless scene with the built-in style: fitting into its image part,
// the picture files it accepts (whole extensions, any case, names of any length), the open-file
// dialog (also one whose answer comes after the well was freed), and data binding.

#include "tests/vector/controls/controls_fixture.h"

#include "platform/dialogs/file_dialogs.h"
#include "rtl/wide_string.h"
#include "tests/support/expected_failures.h"
#include "tests/support/temp_dir.h"
#include "vector/controls/kp_image_control.h"
#include "vector/core/kp_image.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_object_refs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using controls_testing::ControlsTest;

// Gives each test a picture well that is already drawn, a temporary folder for picture files and a
// scripted open-file dialog. A picture reaches the well by SetBitmap, a drop, the dialog or
// SetData; the tests then look at well->Bitmap() or, for fitting, at Shown(), the bitmap in the
// style's image part. Click takes its answer from the dialog's queue, so an answer must be queued
// before the click, and dialog.requests records the openings.
class ImageControlTest : public ControlsTest {
protected:
  ImageControlTest() {
    well = Add<TkpImageControl>(0, 0, 120, 120); // its image part: 112 x 112
    DrawAll();
  }
  // A picture file of the given size; Name's extension decides the format.
  WideString Picture(const std::string &name, int w, int h) {
    // The file is written as save.png and then renamed, so an unusual spelling such as drop.PNG
    // affects only the name and not how the picture is written.
    TLocal<TkpBitmap> bitmap(w, h);
    bitmap.FillColor(0xFF3080C0u);
    const WideString path = Utf8ToWide((dir / name).string());
    bitmap.SaveToFile(Utf8ToWide((dir / "save.png").string()));
    std::filesystem::rename(dir / "save.png", dir / name);
    return path;
  }
  TkpBitmap *Shown() {
    auto *image = dynamic_cast<TkpImage *>(well->FindResource("image"));
    return image ? image->Bitmap() : nullptr;
  }
  testing_support::TempDir dir;
  TkpImageControl *well = nullptr;
  plat::ScriptedFileOpenDialog dialog;
  // Declared after dialog, to which it refers, so it is destroyed first and does not outlive it.
  plat::ScopedFileOpenDialog scoped_dialog{dialog};
};

struct FitCase {
  int w, h;             // the picture
  int shown_w, shown_h; // in the 112 x 112 part
};
class ImageFitting : public ImageControlTest, public testing::WithParamInterface<FitCase> {};

TEST_P(ImageFitting, ReducesKeepingTheAspectButNeverEnlarges) {
  int changes = 0;
  well->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  TLocal<TkpBitmap> picture(GetParam().w, GetParam().h);
  well->SetBitmap(&picture);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->Width(), GetParam().shown_w);
  EXPECT_EQ(Shown()->Height(), GetParam().shown_h);
  EXPECT_GE(changes, 1);
}
// The scale is the smaller of 112 / w and 112 / h, capped at 1: 224 x 112 gets 0.5 and becomes 112
// x 56, 100 x 400 gets 0.28 and becomes 28 x 112, and 50 x 20 stays as it is.
INSTANTIATE_TEST_SUITE_P(Controls, ImageFitting,
                         testing::Values(FitCase{224, 112, 112, 56}, FitCase{100, 400, 28, 112},
                                         FitCase{50, 20, 50, 20}, FitCase{112, 112, 112, 112}));

struct DropCase {
  const char *name;
  std::string file; // created unless it starts with "missing"
  bool accept;
};
class ImageDrops : public ImageControlTest, public testing::WithParamInterface<DropCase> {};

TEST_P(ImageDrops, AcceptPictureFilesWhateverTheCaseOfTheirExtension) {
  const std::string &file = GetParam().file;
  WideString path = Utf8ToWide((dir / file).string());
  // The file holds just an x, so the drag is judged by the name and by the file being there, not
  // by its contents.
  if (file.rfind("missing", 0) != 0)
    testing_support::WriteFile(dir / file, "x");
  TkpDragObject data;
  data.Files = {path};
  bool accept = false;
  well->DragOver(data, {10, 10}, accept);
  EXPECT_EQ(accept, GetParam().accept);
}
// pn and pngx fail because the whole extension has to match, and a bare png has no extension at
// all. The long name is past what common file systems allow, so it is among those not created.
INSTANTIATE_TEST_SUITE_P(
    Controls, ImageDrops,
    testing::Values(DropCase{"Png", "a.png", true}, DropCase{"UpperPng", "b.PNG", true},
                    DropCase{"Jpeg", "c.JpEg", true}, DropCase{"Text", "d.txt", false},
                    DropCase{"PartOfAnExtension", "e.pn", false},
                    DropCase{"LongerExtension", "f.pngx", false},
                    DropCase{"NoExtension", "png", false},
                    DropCase{"Missing", "missing.png", false},
                    DropCase{"VeryLongName", "missing" + std::string(5000, 'n') + ".png", false}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(ImageControlTest, ADroppedPictureFileIsLoaded) {
  TkpDragObject data;
  data.Files = {Picture("drop.PNG", 30, 20)};
  well->DragDrop(data, {10, 10});
  EXPECT_EQ(well->Bitmap()->Width(), 30);
  EXPECT_EQ(well->Bitmap()->Height(), 20);
}

TEST_F(ImageControlTest, AClickOpensTheDialogAndLoadsTheChosenPicture) {
  Picture("chosen.png", 40, 10);
  dialog.answers.push_back((dir / "chosen.png").string());
  well->Click();
  ASSERT_EQ(dialog.requests.size(), 1u);
  EXPECT_EQ(dialog.requests[0].patterns.size(), 8u);
  EXPECT_EQ(well->Bitmap()->Width(), 40);
  dialog.answers.push_back(std::nullopt); // cancelled: nothing changes
  well->Click();
  EXPECT_EQ(well->Bitmap()->Width(), 40);
  well->SetEnableOpenDialog(false);
  well->Click();
  // Still two after three clicks: the last one opened no dialog.
  EXPECT_EQ(dialog.requests.size(), 2u);
}

TEST_F(ImageControlTest, ADialogAnswerAfterTheWellWasFreedLoadsNothing) {
  Picture("late.png", 40, 10);
  dialog.answers.push_back((dir / "late.png").string());
  // Kept apart because on_request, run inside Click, frees the well and clears the member.
  TkpImageControl *freed = well;
  dialog.on_request = [&] {
    TObject::Free(freed);
    well = nullptr;
  };
  freed->Click(); // returns without touching the freed well
  EXPECT_EQ(dialog.requests.size(), 1u);
  EXPECT_TRUE(dialog.answers.empty());
}

TEST_F(ImageControlTest, ADialogShownWithoutAnAnswerIsReported) {
  testing_support::ExpectedFailures expected;
  // No answer is queued, which is reported as a failure; expected catches it so that the test can
  // count it.
  well->Click();
  EXPECT_EQ(expected.Count(), 1);
}

TEST_F(ImageControlTest, MissingOrCorruptPicturesLeaveTheBitmapAsItWas) {
  TLocal<TkpBitmap> picture(30, 30);
  well->SetBitmap(&picture);
  // Starts like a PNG signature under a valid extension, so only decoding can find it broken.
  testing_support::WriteFile(dir / "corrupt.png", "\x89PNG not really");
  for (const char *name : {"missing.png", "corrupt.png"}) {
    well->SetData(Variant(Utf8ToWide((dir / name).string())));
    EXPECT_EQ(well->Bitmap()->Width(), 30) << name;
  }
}

TEST_F(ImageControlTest, DataIsTheBitmapByReference) {
  EXPECT_EQ(VariantToObject(well->GetData()), well->Bitmap());
  TLocal<TkpBitmap> picture(12, 8);
  well->SetData(ObjectToVariant(&picture));
  EXPECT_EQ(well->Bitmap()->Width(), 12);
  well->SetData(Variant::Null());
  EXPECT_EQ(well->Bitmap()->Width(), 1);
  auto *gone = new TkpBitmap(5, 5);
  // The variant is made while the bitmap is alive and used after it is freed, so SetData has to
  // find the object gone and not follow an old pointer.
  const Variant id = ObjectToVariant(gone);
  TObject::Free(gone);
  well->SetData(id); // names nothing any more: nothing happens
  EXPECT_EQ(well->Bitmap()->Width(), 1);
  well->SetData(Variant(Picture("data.png", 7, 9)));
  EXPECT_EQ(well->Bitmap()->Height(), 9);
}

} // namespace
