/*
 * Checks that the core classes are registered, that their enumerations stream by name, and that
 * toolkit start-up and shutdown leave the right things behind. The first two tests use the shared
 * fixture, while the last runs the whole life cycle itself: register, initialise, create a scene,
 * change the language, destroy the scene, shut down. The scene has to be gone before shutdown, and
 * the inner block sees to that.
 */
#include "tests/vector/core/core_fixture.h"

#include "rtl/class_info.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_timer.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_scene_services.h"
#include "vector/graphics/kp_toolkit.h"
#include "vector/graphics/kp_translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using core_testing::CoreTest;

TEST_F(CoreTest, EveryClassIsRegisteredFromTheOneList) {
  for (const char *name :
       {"TkpObject", "TkpTimer", "TkpColorAnimation", "TkpGradientAnimation", "TkpFloatAnimation",
        "TkpRectAnimation", "TkpBitmapAnimation", "TkpBitmapListAnimation", "TkpColorKeyAnimation",
        "TkpFloatKeyAnimation", "TkpPathAnimation", "TkpPathSwitcher", "TkpPositionAnimation"})
    EXPECT_NE(FindClass(name), nullptr) << name;
  std::set<const TClassInfo *> animations;
  for (const auto &[category, cls] : ObjectList())
    if (category == "Animations" && cls->InheritsFrom(TkpAnimation::StaticClassInfo()))
      animations.insert(cls);
  // The thirteen names above less TkpObject and TkpTimer. The set counts a class once even if it
  // is listed twice.
  EXPECT_EQ(animations.size(), 11u);
}

TEST_F(CoreTest, EnumerationsStreamByName) {
  const TClassInfo &cls = TkpAnimation::StaticClassInfo();
  TLocal<TkpAnimation> animation(nullptr);
  animation.SetInterpolation(plInterpolationElastic);
  animation.SetAnimationType(plAnimationInOut);
  EXPECT_EQ(cls.FindProperty("interpolation")->GetValueName(&animation), "plInterpolationElastic");
  // The animation type is published under the name "Occasion", so that is the name streams use.
  // The search above with a small "i" shows that property names ignore case.
  EXPECT_EQ(cls.FindProperty("Occasion")->GetValueName(&animation), "plAnimationInOut");
  EXPECT_EQ(TamselEnumInfo(plInterpolationLinear).Count(), 11);
  EXPECT_EQ(TamselEnumInfo(plAnimationIn).Value("plAnimationOut"), 1);
}

TEST(CoreStartup, TheToolkitRegistersTheCoreAndReachesScenesOnALanguageChange) {
  RegisterCoreToolkit();
  RegisterCoreToolkit(); // adds nothing twice
  ASSERT_TRUE(InitToolkit());
  // Everything the toolkit asks of the scene layer is in place once start-up returns.
  EXPECT_TRUE(SceneServicesInstalled());
  EXPECT_NE(FindClass("TkpObject"), nullptr);
  EXPECT_NE(FindClass("TkpFloatAnimation"), nullptr);
  {
    TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr);
    EXPECT_NE(std::find(SceneList().begin(), SceneList().end(), scene.get()), SceneList().end());
    // A language change re-applies the scene's styles through its root.
    struct TStyled : TkpObject {
      using TkpObject::TkpObject;
      // Counts the calls, to show that one language change reaches the root exactly once.
      void UpdateResource() override { ++updates; }
      int updates = 0;
    };
    auto *root = new TStyled(nullptr);
    scene->AddObject(root);
    UpdateLang();
    EXPECT_EQ(root->updates, 1);
  }
  // The scene was destroyed at the end of the block and must have taken itself out of the list.
  EXPECT_TRUE(SceneList().empty());
  DoneToolkit();
  EXPECT_FALSE(SceneServicesInstalled());
  EXPECT_EQ(AniThread(), nullptr);
}

} // namespace
