/*
 * Checks an offscreen scene as the host of a tree of shapes: its queue of dirty rectangles, its
 * focus, capture and drag pointers, and its ownership of root objects. The fixture supplies one
 * scene, and the shapes count the focus calls they get, so the scene's effects are read back from
 * both sides. The last test leaves the fixture out and builds its own event loop, application and
 * scene, because it measures a wait on the real clock.
 */
#include "tests/vector/core/core_fixture.h"

#include "vector/core/kp_animation.h"
#include "vector/core/kp_animations.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace {

using core_testing::CoreTest;

TEST_F(CoreTest, DirtyRectanglesQueueUntilADrawPass) {
  // Reading past the queue's end, as with index 2 of two entries, gives an empty rectangle.
  scene->AddUpdateRect({1, 1, 5, 5});
  scene->AddUpdateRect({-10, -10, 500, 2}); // partly outside: kept
  scene->AddUpdateRect({3, 3, 3, 9});       // empty: dropped
  EXPECT_EQ(scene->GetUpdateRectsCount(), 2);
  EXPECT_EQ(scene->GetUpdateRect(1), (TkpRect{-10, -10, 500, 2}));
  EXPECT_EQ(scene->GetUpdateRect(2), (TkpRect{}));
  scene->Draw();
  EXPECT_EQ(scene->GetUpdateRectsCount(), 0);
  // Between BeginUpdate and EndUpdate a rectangle is not queued. EndUpdate queues the whole 100 by
  // 80 scene in its place, so nothing changed meanwhile is missed.
  scene->BeginUpdate();
  scene->AddUpdateRect({1, 1, 5, 5});
  EXPECT_EQ(scene->GetUpdateRectsCount(), 0);
  EXPECT_TRUE(scene->GetDisableUpdate());
  scene->EndUpdate();
  EXPECT_EQ(scene->GetUpdateRectsCount(), 1);
  EXPECT_EQ(scene->GetUpdateRect(0), (TkpRect{0, 0, 100, 80}));
  // FullUpdate draws at once: the count of 2 is the earlier Draw plus this one, as EndUpdate only
  // queues.
  scene->FullUpdate();
  EXPECT_EQ(scene->DrawCount(), 2);
  ASSERT_NE(scene->GetCanvas(), nullptr);
  EXPECT_NE(scene->GetGuiderLine(), nullptr);
}

TEST_F(CoreTest, FocusMovesOnceAndCaptureClears) {
  auto *a = Make<TTestShape>();
  auto *b = Make<TTestShape>();
  scene->AddObject(a);
  scene->AddObject(b);
  scene->SetCaptured(nullptr); // nothing captured: nothing changes
  EXPECT_EQ(scene->GetCaptured(), nullptr);
  scene->SetFocused(a);
  scene->SetFocused(a); // the focused object again: no leave-and-enter pair
  EXPECT_EQ(a->enter_focus, 1);
  EXPECT_EQ(a->kill_focus, 0);
  scene->SetFocused(b);
  EXPECT_EQ(a->kill_focus, 1);
  EXPECT_EQ(b->enter_focus, 1);
  scene->SetFocused(nullptr);
  EXPECT_EQ(b->kill_focus, 1);
  EXPECT_EQ(scene->GetFocused(), nullptr);
  scene->SetCaptured(b);
  EXPECT_EQ(scene->GetCaptured(), b);
  scene->RemoveObject(b); // a removed root holds the capture no more
  EXPECT_EQ(scene->GetCaptured(), nullptr);
  // Removal hands the object back without freeing it, so the test must do so.
  b->Free();
}

TEST_F(CoreTest, AHostFreesItsRootsAndLeavesTheSceneList) {
  auto *root = Make<TTestShape>();
  Make<TTestShape>(root);
  scene->AddObject(root);
  // Released from its owning pointer because the test frees this host itself further down.
  auto *other = MakeOwned<TkpOffscreenScene>(nullptr).release();
  other->AddObject(root); // a root moves from host to host
  EXPECT_EQ(scene->RootCount(), 0);
  EXPECT_EQ(root->Children(0)->Scene(), other);
  EXPECT_EQ(SceneList().size(), 2u);
  other->Free();
  EXPECT_EQ(SceneList().size(), 1u);
  EXPECT_TRUE(LiveObjects().empty());
}

TEST_F(CoreTest, ObjectDragsAndWindowDragsAreRequests) {
  auto *a = Make<TTestShape>();
  scene->AddObject(a);
  scene->BeginDrag();
  EXPECT_TRUE(scene->IsDragging());
  scene->EndWidgetDrag();
  EXPECT_FALSE(scene->IsDragging());
  scene->BeginObjectDrag(a, nullptr);
  EXPECT_EQ(scene->DraggedObject(), a);
  // Freeing the object in mid-drag must clear the scene's pointer to it, or the scene would keep a
  // dangling one.
  a->Free();
  EXPECT_EQ(scene->DraggedObject(), nullptr);
  scene->SetScreenOrigin({100, 200});
  // The local point is cut towards zero before the origin is added: 100 + 1 and 200 - 2. Adding
  // first would cut 197.5 to 197.
  EXPECT_EQ(scene->LocalToScreen({1.9f, -2.5f}), (TkpPoint{101, 198}));
}

// The waiting routines sleep in the event loop: on the real clock a wait of 0.3 s costs
// almost no processor time.
TEST(WaitingRoutines, SleepWhileTheyWait) {
  plat::EventLoop loop;
  TLocal<TApplication> app(nullptr);
  TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr);
  auto *shape = new TTestShape(nullptr);
  scene->AddObject(shape);
  timespec cpu0, cpu1;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
  const auto wall0 = std::chrono::steady_clock::now();
  shape->AnimateFloatWait("Opacity", 0, 0.3f);
  const auto wall = std::chrono::steady_clock::now() - wall0;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  // The nanosecond difference may be negative and the sum still holds: from 1.9 s to 2.1 s is 1 -
  // 0.8 = 0.2 s.
  const double cpu = static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) +
                     static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
  EXPECT_EQ(shape->Opacity(), 0);
  EXPECT_GE(wall, std::chrono::milliseconds(290));
  // A loop that spun for the whole wait would use about 0.3 s of processor time, well over this
  // limit.
  EXPECT_LT(cpu, 0.1);
  scene.reset();
  FreeAniThread();
}

} // namespace
