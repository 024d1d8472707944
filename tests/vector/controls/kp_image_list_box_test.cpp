// The image list box on the headless scene: one load per painted item on the shared workers,
// folders with pictures and other files, the file-name caption, bitmaps reduced to the box, a
// long list scrolled through on at most the workers there are, and loads left pending when the
// box is cleared or the loader shuts down.

#include "tests/vector/controls/controls_fixture.h"

#include "vector/controls/kp_image_list_box.h"
#include "vector/controls/kp_scroll_box.h"
#include "vector/controls/kp_track.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using controls_testing::ControlsTest;

// Checks how a list box gets its pictures from shared worker threads. Drawing the scene queues a
// load for an item painted for the first time; a worker reads the file, and the result is handed
// back through the message loop. Deliver() therefore has to run before a test counts loaded
// images. An item's Tag stays 1 if it was never painted and is 0 when it needs no load, as with a
// bitmap given directly.
class ImageListBoxTest : public ControlsTest {
protected:
  ImageListBoxTest() {
    folder = std::string(std::getenv("HOME")) + "/pictures";
    std::filesystem::create_directories(folder);
  }
  // Runs before the base fixture is torn down, so no worker is left handing results to a loop or
  // box that is gone.
  ~ImageListBoxTest() override { TkpImageThread::Shutdown(); }

  // A Width x Height picture file in the folder.
  WideString Picture(const std::string &name, int w = 40, int h = 20, TkpColor c = 0xFF3080FF) {
    TLocal<TkpBitmap> bitmap(w, h);
    bitmap.Clear(c);
    const WideString path = Utf8ToWide(folder + "/" + name);
    bitmap.SaveToFile(path);
    return path;
  }
  void WriteFile(const std::string &name, const std::string &bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  }
  TkpImageListBox *Box(float item_height = 40) {
    auto *box = Add<TkpImageListBox>(0, 0, 200, 120);
    box->SetAnimated(false);
    box->SetItemHeight(item_height);
    return box;
  }
  // Every queued load done and handed back.
  void Deliver() {
    // The order matters: only finished workers have posted all their results, so running the loop
    // first could miss some.
    TkpImageThread::WaitForWorkers();
    loop.process_messages();
  }
  // An image still without a picture has a bitmap of width 0, so the width tells loaded items from
  // the rest.
  static int Loaded(TkpImageListBox *box) {
    int n = 0;
    for (int i = 0; i < box->Count(); ++i)
      n += box->Images(i)->Bitmap()->Width() > 0 ? 1 : 0;
    return n;
  }
  std::string folder;
};

TEST_F(ImageListBoxTest, AFolderGivesItsPicturesAndSelectsTheFirst) {
  Picture("b.png");
  WriteFile("a.txt", "not a picture");
  std::filesystem::create_directories(folder + "/sub.png");
  TkpImageListBox *box = Box();
  box->AddFolder(Utf8ToWide(folder)); // no trailing "/"
  ASSERT_EQ(box->Count(), 1);
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_EQ(box->SelectedFileName(), Utf8ToWide(folder + "/b.png"));
}

TEST_F(ImageListBoxTest, ExtensionsAreComparedWholeIgnoringCase) {
  TkpImageListBox *box = Box();
  for (const char16_t *name :
       {u"/x/a.PNG", u"/x/b.jpeg", u"/x/c.pngx", u"/x/d.pn", u"/x/png", u"/x/e.txt"})
    box->AddFile(name);
  ASSERT_EQ(box->Count(), 2);
  EXPECT_EQ(box->ItemByIndex(0)->TagString(), "/x/a.PNG");
  EXPECT_EQ(box->ItemByIndex(1)->TagString(), "/x/b.jpeg");
}

TEST_F(ImageListBoxTest, EachPaintedItemLoadsOnceAndOnlyThen) {
  const WideString path = Picture("p.png");
  TkpImageListBox *box = Box(40);
  for (int i = 0; i < 12; ++i)
    box->AddFile(path);
  const int before = TkpImageThread::StartedCount();
  DrawAll();
  const int first = TkpImageThread::StartedCount() - before;
  EXPECT_GE(first, 3);
  EXPECT_LE(first, 4); // 120 high, rows of 40
  // Deliver() has not run yet, so this second draw would queue the same items again if the box did
  // not remember its requests.
  DrawAll();
  EXPECT_EQ(TkpImageThread::StartedCount() - before, first);
  Deliver();
  EXPECT_EQ(Loaded(box), first);
  EXPECT_EQ(box->Images(0)->Bitmap()->Width(), 40); // reduced to fit the image, never enlarged
  // 200 / 40 puts item 5 at the top; scrolling back to 0 shows items already loaded, which must
  // not load again.
  box->VScrollBar()->SetValue(200);
  DrawAll();
  box->VScrollBar()->SetValue(0);
  DrawAll();
  Deliver();
  int waiting = 0;
  for (int i = 0; i < box->Count(); ++i)
    waiting += box->ItemByIndex(i)->Tag();
  EXPECT_EQ(TkpImageThread::StartedCount() - before, box->Count() - waiting);
  EXPECT_EQ(Loaded(box), box->Count() - waiting);
  EXPECT_GT(waiting, 0); // never painted: never loaded
}

TEST_F(ImageListBoxTest, FilesThatAreNoPicturesLeaveEmptyItems) {
  WriteFile("broken.png", "\x89PNG\r\n\x1a\n garbage");
  WriteFile("empty.jpg", "");
  WriteFile("text.gif", "GIF? no");
  TkpImageListBox *box = Box(30);
  box->AddFolder(Utf8ToWide(folder + "/"));
  box->AddFile(Utf8ToWide(folder + "/missing.png"));
  // Three files come from the folder by their extensions, and missing.png is added though no such
  // file exists; they fail only when loaded.
  ASSERT_EQ(box->Count(), 4);
  DrawAll();
  Deliver();
  DrawAll();
  EXPECT_EQ(Loaded(box), 0);
}

TEST_F(ImageListBoxTest, TheFileNameShowsBelowThePictureWhenAsked) {
  const WideString path = Picture("named.png");
  for (bool show : {false, true}) {
    TkpImageListBox *box = Box(60);
    box->SetShowFileName(show);
    box->AddFile(path);
    DrawAll();
    auto *item = static_cast<TkpImageListBoxItem *>(box->ItemByIndex(0));
    // The bottom padding grows from 4 to 20 to make room for the caption below the picture.
    EXPECT_FLOAT_EQ(box->Images(0)->Padding()->Bottom(), show ? 20.0f : 4.0f);
    ASSERT_NE(item->TextPart(), nullptr);
    ASSERT_NE(item->TextBorder(), nullptr);
    EXPECT_EQ(item->TextPart()->Text(), u"named.png");
    EXPECT_EQ(item->TextBorder()->Visible(), show);
    box->Free();
  }
}

TEST_F(ImageListBoxTest, BitmapsAreReducedToTheBoxHeightKeepingTheirShape) {
  struct Case {
    int w, h;
    bool thumbnails;
    int out_w, out_h;
  };
  // The limit is the box height, 80, for both sides: 200 x 100 is scaled by 80 / 200 to 80 x 40,
  // and 50 x 150 by 80 / 150 to 26.7 x 80, rounded to 27. Smaller bitmaps keep their size, and
  // without thumbnails nothing is reduced.
  for (const Case c : {Case{200, 100, true, 80, 40}, Case{50, 150, true, 27, 80},
                       Case{20, 10, true, 20, 10}, Case{200, 100, false, 200, 100}}) {
    auto *box = Add<TkpImageListBox>(0, 0, 100, 80);
    box->SetUseThumbnails(c.thumbnails);
    TLocal<TkpBitmap> bitmap(c.w, c.h);
    bitmap.Clear(0xFF00FF00);
    box->AddBitmap(u"/x/given.png", &bitmap);
    ASSERT_EQ(box->Count(), 1);
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->ItemByIndex(0)->Tag(), 0);
    EXPECT_EQ(box->SelectedFileName(), u"/x/given.png");
    EXPECT_EQ(box->SelectedImage()->Bitmap()->Width(), c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(box->SelectedImage()->Bitmap()->Height(), c.out_h) << c.w << "x" << c.h;
    box->Free();
  }
}

TEST_F(ImageListBoxTest, ALongListScrolledThroughKeepsAtMostTheWorkersBusy) {
  const WideString path = Picture("many.png", 64, 64);
  TkpImageListBox *box = Box(24);
  box->BeginUpdate();
  for (int i = 0; i < 5000; ++i)
    box->AddFile(path);
  box->EndUpdate();
  TkpScrollBar *bar = box->VScrollBar();
  // Each step moves 600 / 24 = 25 rows while the box shows about five, so the 200 stops keep
  // painting items not seen before.
  for (float y = 0; y < 5000 * 24; y += 600) {
    bar->SetValue(y);
    DrawAll();
  }
  const int started = TkpImageThread::StartedCount();
  EXPECT_GT(started, 300);
  EXPECT_LE(TkpImageThread::PeakBusyWorkers(), TkpImageThread::WorkerCount());
  EXPECT_LE(TkpImageThread::WorkerCount(), 4);
  Deliver();
  EXPECT_EQ(Loaded(box), started);
}

TEST_F(ImageListBoxTest, ClearingWithLoadsPendingTouchesNoFreedItem) {
  const WideString path = Picture("big.png", 800, 600);
  TkpImageListBox *box = Box(20);
  for (int i = 0; i < 40; ++i)
    box->AddFile(path);
  DrawAll();
  // Turns empty once the image is freed, which shows that Clear() does not keep items alive for
  // loads still pending.
  TWeakRef<TkpImage> first(box->Images(0));
  box->Clear();
  EXPECT_FALSE(first);
  // Added before the old loads are handed back, so old results and new items meet in the same run
  // of the loop.
  for (int i = 0; i < 3; ++i)
    box->AddFile(path);
  DrawAll();
  Deliver();
  EXPECT_EQ(Loaded(box), 3);
}

TEST_F(ImageListBoxTest, ShuttingDownWithLoadsPendingDropsThem) {
  const WideString path = Picture("late.png", 800, 600);
  TkpImageListBox *box = Box(20);
  for (int i = 0; i < 40; ++i)
    box->AddFile(path);
  DrawAll();
  TkpImageThread::Shutdown(); // hand-backs may already wait in the loop: they find nothing
  loop.process_messages();
  const int loaded = Loaded(box);
  // Running the loop once more after the box is freed checks that nothing left in the queue
  // reaches back to it.
  box->Free();
  loop.process_messages();
  // 120 / 20 = 6 rows fit in the box, and no item beyond those may have loaded.
  EXPECT_LE(loaded, 6);
}

} // namespace
