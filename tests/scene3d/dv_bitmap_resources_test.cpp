// Bitmap resources in the named-bitmap registry, as materials find them, and the registry of
// object classes by category.

#include "platform/gpu/recording_device.h"
#include "rtl/class_info.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_bitmap_resources.h"
#include "scene3d/dv_camera_light.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_object_categories.h"
#include "scene3d/dv_object_layer.h"
#include "tests/support/recording_canvas.h"

#include "vector/graphics/kp_toolkit.h"

#include <gtest/gtest.h>

namespace {

// Looks names up as a material does: Find gives the material a bitmap name and answers the texture
// it resolves to, or null when no entry has that name.
class BitmapResources : public testing::Test {
protected:
  // The registry outlives a single test, so it is emptied here. This runs before the owner member
  // is destroyed, so objects it still holds are freed after their entries have gone.
  ~BitmapResources() override { dvFreeNamedBitmaps(); }
  TdvBitmap *Find(const std::string &name) {
    material.SetBitmap(name);
    return material.Texture();
  }
  TLocal<TComponent> owner{nullptr};
  TLocal<TdvMaterial> material;
};

TEST_F(BitmapResources, ANameIsFoundWhateverItsLetterCaseAndTheFirstEntryWins) {
  auto *first = new TdvBitmapObject(&owner);
  first->SetResourceName("Wood");
  // Names that differ only in letter case stand side by side as two entries. The older one answers
  // until it is freed, and then the younger takes over.
  auto *second = new TdvBitmapObject(&owner);
  second->SetResourceName("WOOD");
  EXPECT_EQ(Find("wood"), first->Bitmap());
  first->Free(); // its entry goes with it
  EXPECT_EQ(Find("Wood"), second->Bitmap());
  second->Free();
  EXPECT_EQ(Find("Wood"), nullptr);
}

TEST_F(BitmapResources, TheNameSetLastWins) {
  auto *object = new TdvBitmapObject(&owner);
  object->SetResourceName("Skin");
  // An object has one entry, and setting either name renames it, so the resource name given before
  // no longer finds it.
  ASSERT_TRUE(object->SetName("Grain"));
  EXPECT_EQ(Find("Skin"), nullptr);
  EXPECT_EQ(Find("Grain"), object->Bitmap());
  object->SetResourceName(""); // an empty resource name renames nothing
  EXPECT_EQ(Find("Grain"), object->Bitmap());
}

TEST_F(BitmapResources, AMaterialWithAnEmptyNameBesideUnnamedEntriesDrawsUntextured) {
  auto *unnamed = new TdvBitmapObject(&owner); // registered without a name
  TLocal<TdvBitmap> picture(2, 2);
  unnamed->SetBitmap(&picture);
  TLocal<TdvBitmapList> list(nullptr);
  // A second unnamed entry with a picture, this time from a list. An empty material name must
  // match neither of them.
  list.Bitmaps()->Add()->SetBitmap(&picture);
  EXPECT_EQ(Find(""), nullptr);
  namespace gpu = plat::gpu;
  gpu::RecordingDriver driver;
  TLocal<TdvRecordingCanvas> canvas(driver, 16, 16);
  canvas.ResetScene();
  ASSERT_TRUE(canvas.BeginScene());
  canvas.SetMaterial(&material);
  canvas.FillCube({0, 0, 0}, {1, 1, 1}, 1);
  canvas.EndScene();
  // The missing texture does not suppress the cube: it is drawn once and nothing is uploaded.
  EXPECT_EQ(driver.recording().count<gpu::CreateTextureRecord>(), 0u);
  EXPECT_EQ(driver.recording().count<gpu::DrawRecord>(), 1u);
  unnamed->SetResourceName("Grain"); // once named, the same material text finds it
  material.SetBitmap("grain");
  ASSERT_TRUE(canvas.BeginScene());
  // Nothing is drawn in this scene; setting the material is already enough to create the texture.
  canvas.SetMaterial(&material);
  canvas.EndScene();
  EXPECT_EQ(driver.recording().count<gpu::CreateTextureRecord>(), 1u);
}

TEST_F(BitmapResources, StreamsOfAListFollowTheirNamesAndLeaveWithTheList) {
  auto *list = new TdvBitmapList(&owner);
  TdvBitmapStream *stream = list->Bitmaps()->Add();
  // A stream without a name shows this placeholder.
  EXPECT_EQ(stream->DisplayName(), "(Bitmap)");
  stream->SetName("Leaf");
  TLocal<TdvBitmap> picture(2, 3);
  stream->SetBitmap(&picture);
  stream->SetBitmap(nullptr); // keeps the picture
  ASSERT_EQ(Find("LEAF"), stream->Bitmap());
  EXPECT_EQ(stream->Bitmap()->Width(), 2);
  // The streams go with their list and take their registry entries along.
  list->Free();
  EXPECT_EQ(Find("Leaf"), nullptr);
}

TEST(ObjectCategories, TheNewestRegistrationComesFirstAndShutdownEmptiesThem) {
  // Tests in the same process may have registered classes already, so the count below needs an
  // empty start.
  dvFreeObjectCategories();
  RegisterScene3DClasses();
  RegisterScene3DClasses(); // a second registration adds nothing
  const auto &entries = dvObjectCategories();
  ASSERT_EQ(entries.size(), 33u); // the shapes and GUI layers come first, so last
  // The positions follow the order of registration, newest first, so a class registered later
  // shifts these indexes and the total.
  EXPECT_EQ(entries[0].category, "Resources");
  EXPECT_EQ(entries[0].cls, &TdvBitmapObject::StaticClassInfo());
  EXPECT_EQ(entries[1].cls, &TdvProxyObject::StaticClassInfo());
  EXPECT_EQ(entries[4].cls, &TdvCamera::StaticClassInfo());
  EXPECT_EQ(entries[7].category, "Animations");
  EXPECT_EQ(entries[8].cls, &TdvGUIObjectLayer::StaticClassInfo());
  EXPECT_EQ(entries[9].cls, &TdvObjectLayer::StaticClassInfo());
  EXPECT_NE(FindClass("TdvDummy"), nullptr);
  EXPECT_NE(FindClass("TdvBitmapList"), nullptr);
  dvFreeObjectCategories();
  EXPECT_TRUE(dvObjectCategories().empty());
}

TEST(Scene3DStartup, TheToolkitRegistersTheClassesAndItsShutdownEmptiesTheRegistries) {
  RegisterScene3DToolkit();
  RegisterScene3DToolkit(); // adds nothing twice
  ASSERT_TRUE(InitToolkit());
  EXPECT_NE(FindClass("TdvProxyObject"), nullptr);
  EXPECT_EQ(dvObjectCategories().size(), 33u);
  // This object outlives DoneToolkit and is destroyed at the end of the test, when the registry
  // its entry stood in has already been emptied.
  TLocal<TdvBitmapObject> object(nullptr);
  object.SetResourceName("Kept");
  DoneToolkit();
  EXPECT_TRUE(dvObjectCategories().empty());
  EXPECT_EQ(dvFindNamedBitmap("Kept"), nullptr);
}

} // namespace
