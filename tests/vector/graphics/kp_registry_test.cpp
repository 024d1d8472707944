/*
 * Exercises the registries of live objects, palette classes and scenes, and the text forms that
 * stand for objects and events. A TLiveThing enters the live list when built and leaves it when
 * destroyed, and lookups by name depend on that. The Registry fixture registers its class before
 * each test, since the stream readers create objects by class name, and clears the shared
 * registries afterwards. The ObjectRefs tests run without the fixture and do that clearing
 * themselves.
 */
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_registry.h"

#include "rtl/class_builder.h"
#include "rtl/object_text.h"

#include <gtest/gtest.h>

namespace {

// A live object as the object tree will be: registered on construction, removed when freed.
class TLiveThing : public TComponent, public IkpLiveObject {
  TAMSEL_CLASS(TLiveThing, TComponent)
public:
  explicit TLiveThing(TComponent *owner) : TComponent(owner) { AddResource(this); }
  // Without this the live list would keep a pointer to a destroyed object, and the next lookup
  // would follow it.
  ~TLiveThing() override { RemoveResource(this); }
  bool Stored() const override { return m_stored; }
  const std::string &ResourceName() const override { return m_resource_name; }
  void SetResourceName(const std::string &v) { m_resource_name = v; }
  // Public so that a test can hide the object from FindResource while it stays in the live list.
  bool m_stored = true;
  float Level = 0;
  void Click(TObject *) { ++clicks; }
  int clicks = 0;

private:
  std::string m_resource_name;
};

// These names are what the streams use: a line "Level = 2.5" reaches the field through this table.
TAMSEL_PUBLISH(TLiveThing, b) {
  b.String("ResourceName", &Self::ResourceName, &Self::SetResourceName);
  b.Float("Level", &Self::Level, &Self::Level);
  b.Method<&Self::Click>("Click");
}

class Registry : public testing::Test {
protected:
  void SetUp() override { RegisterClass(TLiveThing::StaticClassInfo()); }
  void TearDown() override {
    UnRegisterClass(TLiveThing::StaticClassInfo());
    FreeObjectRegistries();
  }
};

TEST_F(Registry, FreedObjectsLeaveTheRestFindableAndTheNewestWins) {
  auto *a = new TLiveThing(nullptr), *b = new TLiveThing(nullptr), *c = new TLiveThing(nullptr);
  a->SetResourceName("panelstyle");
  b->SetResourceName("other");
  c->SetResourceName("PanelStyle");
  // Lookup ignores case, so both a and c match, and c wins as the later one.
  EXPECT_EQ(FindResource("PANELSTYLE"), c);
  b->Free();
  EXPECT_EQ(LiveObjects().size(), 3u - 1u);
  EXPECT_EQ(FindResource("other"), nullptr);
  // With c hidden the search goes on to the older match instead of giving up.
  c->m_stored = false; // never found while not stored
  EXPECT_EQ(FindResource("panelstyle"), a);
  AddResource(a); // a second add changes nothing
  EXPECT_EQ(LiveObjects().size(), 2u);
  EXPECT_EQ(FindResource(""), nullptr);
  a->Free();
  c->Free();
  EXPECT_TRUE(LiveObjects().empty());
}

TEST_F(Registry, ALongRunDoesNotGrowTheListWithoutBound) {
  auto *keeper = new TLiveThing(nullptr);
  keeper->SetResourceName("keeper");
  // Freed entries must not pile up: after 10,000 objects have come and gone the list counts just
  // the keeper.
  for (int i = 0; i < 10'000; ++i)
    (new TLiveThing(nullptr))->Free();
  EXPECT_EQ(FindResource("keeper"), keeper);
  EXPECT_EQ(LiveObjects().size(), 1u);
  keeper->Free();
}

TEST_F(Registry, PaletteKeepsCategoriesSortedAndRegistersForStreaming) {
  // Static, because the registries hand back these very addresses and TearDown still runs after
  // the test body has ended.
  static const TClassInfo other = ClassInfoBuilder<TLiveThing>("TOtherThing").Build();
  static const TClassInfo clash = ClassInfoBuilder<TLiveThing>("TLiveThing").Build();
  RegisterObjectClasses("shapes", {&other});
  // TLiveThing enters first. The clash has the same class name but another address, so it is
  // refused for streaming after its palette entry is made, and the second entry for other is not
  // reached: 1 + 2 = 3.
  RegisterObjectClasses("Effects", {&TLiveThing::StaticClassInfo(), &clash, &other});
  const auto &list = ObjectList();
  ASSERT_EQ(list.size(), 3u); // the clash entered the palette, then stopped the loop
  EXPECT_EQ(list[0].first, "Effects");
  EXPECT_EQ(list[1].first, "Effects");
  EXPECT_EQ(list[2].first, "shapes");
  EXPECT_EQ(FindClass("TOtherThing"), &other);
  EXPECT_EQ(FindClass("TLiveThing"), &TLiveThing::StaticClassInfo());
  // TearDown unregisters TLiveThing alone, so this class has to go here.
  UnRegisterClass(other);
}

TEST_F(Registry, ScenesAreListedOnce) {
  // A made-up address will do, as the scene is compared and not used.
  auto *scene = reinterpret_cast<IplScene *>(0x1000);
  RegisterScene(scene);
  RegisterScene(scene);
  EXPECT_EQ(SceneList().size(), 1u);
  // One removal is enough, because the second registration added nothing.
  UnregisterScene(scene);
  EXPECT_TRUE(SceneList().empty());
}

TEST_F(Registry, StreamReadersCreateLoadAndRefuse) {
  // Holds a name, an unknown property and a nested child, so one text covers what the readers skip
  // and what they apply.
  const std::string text = "object Named: TLiveThing\n  Level = 2.5\n  Nope = 1\n"
                           "  object Child: TLiveThing\n  end\nend\n";
  TComponent owner(nullptr);
  TStringStream input(text);
  TComponent *made = CreateObjectFromStream(&owner, input);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_FLOAT_EQ(static_cast<TLiveThing *>(made)->Level, 2.5f); // the unknown property was skipped
  EXPECT_EQ(made->Name(), "");                                   // names are not applied

  TLiveThing target(nullptr);
  target.SetName("Mine");
  TStringStream again(text);
  EXPECT_EQ(LoadObjectFromStream(&target, again), &target);
  EXPECT_EQ(target.Name(), "Mine");
  EXPECT_FLOAT_EQ(target.Level, 2.5f);
  TStringStream only_convert(text);
  EXPECT_EQ(LoadObjectFromStream(nullptr, only_convert), nullptr);

  // Taken before the failing reads, so that a half-built component left with the owner would show
  // in the count.
  const int before = owner.ComponentCount();
  TStringStream unknown("object X: TUnregistered\nend\n");
  EXPECT_EQ(CreateObjectFromStream(&owner, unknown), nullptr);
  TStringStream broken("object X: TLiveThing\n  Level = \n");
  EXPECT_EQ(CreateObjectFromStream(&owner, broken), nullptr);
  EXPECT_EQ(owner.ComponentCount(), before); // nothing left behind
}

TEST_F(Registry, BinaryReaderStartsAtTheStreamPosition) {
  TBytes binary;
  ASSERT_TRUE(ObjectTextToBinary("object TLiveThing\n  Level = 4\nend\n", binary));
  TMemoryStream stream;
  stream.WriteBuffer("prefix", 6);
  stream.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
  // Writing left the position at the end; 6 is the first byte after "prefix", where the object
  // starts.
  stream.SetPosition(6);
  TComponent *made = CreateObjectFromBinStream(nullptr, stream);
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(static_cast<TLiveThing *>(made)->Level, 4.0f);
  made->Free();
}

TEST(ObjectRefs, ObjectReferencesAreIdsThatDieWithTheirObject) {
  auto *thing = new TLiveThing(nullptr);
  // The variant holds text with an id, not a pointer, so after Free it resolves to null instead of
  // to freed memory.
  const Variant ref = ObjectToVariant(thing);
  EXPECT_TRUE(ref.ToString().starts_with("plobj"));
  EXPECT_TRUE(VarIsObject(ref));
  EXPECT_EQ(VariantToObject(ref), thing);
  thing->Free();
  EXPECT_EQ(VariantToObject(ref), nullptr);
  // Letters for the id, no id at all, text before the prefix and text after the digits are each
  // refused.
  for (const char *bad : {"plobjabc", "plobj", "xplobj1", "plobj12x"})
    EXPECT_EQ(VariantToObject(Variant(bad)), nullptr) << bad;
  EXPECT_FALSE(VarIsObject(Variant("x plobj1")));
  FreeObjectRegistries();
}

TEST(ObjectRefs, EventsRoundTripThroughText) {
  TLiveThing target(nullptr);
  const auto handler = TNotifyEvent::Bind<&TLiveThing::Click>(&target);
  const Variant text = EventToVariant(handler.Method());
  EXPECT_TRUE(VarIsEvent(text));
  // The five characters of "plmet" and 24 digits.
  EXPECT_EQ(text.ToString().size(), 5u + 24u);
  const TNotifyEvent back = TNotifyEvent::FromMethod(VariantToEvent(text));
  EXPECT_EQ(back, handler);
  back(&target);
  EXPECT_EQ(target.clicks, 1);
  EXPECT_FALSE(VarIsEvent(Variant(int32_t(5))));
  EXPECT_FALSE(VariantToEvent(Variant()).Assigned());
  // The right length is not enough: neither text names a known event, so both give an unassigned
  // one.
  EXPECT_FALSE(VariantToEvent(Variant("plmet" + std::string(24, 'Z'))).Assigned());
  EXPECT_FALSE(VariantToEvent(Variant("plmet" + std::string(16, '0') + "0000FFFF")).Assigned());
  EXPECT_EQ(EventToVariant({}).ToString(), "plmet" + std::string(24, '0'));
  FreeObjectRegistries();
}

} // namespace
