#include "tests/rtl/sample_classes.h"

#include "rtl/class_info.h"

#include "rtl/class_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

// Records teardown and notifications; Teardown() is virtual and runs during Free().
class TTracked : public TComponent {
  TAMSEL_CLASS(TTracked, TComponent)
public:
  explicit TTracked(TComponent *owner, std::string label)
      : TComponent(owner), m_label(std::move(label)) {}
  ~TTracked() override { g_log.push_back("delete " + m_label); }
  void BeforeDestruction() override {
    g_log.push_back(std::string("before ") + m_label +
                    (HasState(csDestroying) ? " destroying" : ""));
    TComponent::BeforeDestruction();
  }
  void Notification(TComponent *c, TOperation op) override {
    TComponent::Notification(c, op);
    if (auto *t = dynamic_cast<TTracked *>(c))
      g_log.push_back(m_label + (op == TOperation::opInsert ? " +" : " -") + t->m_label);
  }

private:
  std::string m_label;
};

TAMSEL_PUBLISH(TTracked, b) {}

class Components : public testing::Test {
protected:
  void SetUp() override { g_log.clear(); }
};

TEST_F(Components, OwnersFreeWhatTheyOwnLastFirstAfterTwoPhaseTeardown) {
  auto *root = new TTracked(nullptr, "root");
  new TTracked(root, "a");
  auto *b = new TTracked(root, "b");
  new TTracked(b, "b1");
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(b->ComponentIndex(), 1);
  g_log.clear();
  root->Free();
  // What an object owns is freed, last first, in its teardown, while the whole owner exists:
  // every owned object is gone before the owner's destructors run.
  EXPECT_EQ(g_log, (std::vector<std::string>{"before root destroying", "before b destroying",
                                             "before b1 destroying", "delete b1", "delete b",
                                             "before a destroying", "delete a", "delete root"}));
}

TEST_F(Components, OwnerIsToldOfInsertAndRemove) {
  TTracked root(nullptr, "root");
  auto *a = new TTracked(nullptr, "a");
  root.InsertComponent(a);
  EXPECT_EQ(a->Owner(), &root);
  root.RemoveComponent(a);
  EXPECT_EQ(a->Owner(), nullptr);
  // The owner passes the news on to everything it owns, the component itself included.
  EXPECT_EQ(g_log, (std::vector<std::string>{"a +a", "root +a", "a -a", "root -a"}));
  a->Free();
}

TEST_F(Components, NamesAreIdentifiersUniqueWithinTheOwner) {
  TComponent owner(nullptr);
  auto *a = new TComponent(&owner);
  auto *b = new TComponent(&owner);
  EXPECT_TRUE(a->SetName("Button1"));
  EXPECT_FALSE(b->SetName("button1")); // taken, ignoring case
  EXPECT_TRUE(b->SetName("Button2"));
  for (const char *bad : {"1x", "a b", "a-b", "\xC3\xA4"})
    EXPECT_FALSE(b->SetName(bad)) << bad;
  EXPECT_EQ(b->Name(), "Button2");
  EXPECT_TRUE(b->SetName(""));
  EXPECT_TRUE(a->SetName("BUTTON1")); // its own name in another case
  EXPECT_EQ(owner.FindComponent("button1"), a);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(owner.Components(5), nullptr);
}

TEST_F(Components, ManyNamesStayFoundThroughRenamesAndRemovals) {
  TComponent owner(nullptr);
  std::vector<TComponent *> made;
  for (int i = 0; i < 300; ++i) {
    made.push_back(new TComponent(&owner));
    ASSERT_TRUE(made.back()->SetName("C" + std::to_string(i)));
  }
  // Free every third, rename every third, leave the rest: the index and the order follow.
  for (int i = 0; i < 300; i += 3)
    made[static_cast<size_t>(i)]->Free();
  for (int i = 1; i < 300; i += 3)
    ASSERT_TRUE(made[static_cast<size_t>(i)]->SetName("R" + std::to_string(i)));
  EXPECT_EQ(owner.ComponentCount(), 200);
  for (int i = 0; i < 300; ++i) {
    const std::string plain = "c" + std::to_string(i), renamed = "r" + std::to_string(i);
    TComponent *expected = i % 3 == 0 ? nullptr : made[static_cast<size_t>(i)];
    EXPECT_EQ(owner.FindComponent(i % 3 == 1 ? renamed : plain), expected) << i;
    if (i % 3 == 1) {
      EXPECT_EQ(owner.FindComponent(plain), nullptr) << i; // the old name is free again
    }
  }
  for (int k = 0; k < owner.ComponentCount(); ++k) {
    const size_t i = static_cast<size_t>(k / 2 * 3 + 1 + k % 2);
    EXPECT_EQ(owner.Components(k), made[i]);
    EXPECT_EQ(made[i]->ComponentIndex(), k);
  }
  EXPECT_TRUE(made[2]->SetName("C0")); // freed with its owner's index entry: usable again
  EXPECT_EQ(owner.FindComponent("c0"), made[2]);
}

TEST_F(Components, OnlyListenersHearButEachHearsEveryChange) {
  TTracked root(nullptr, "root");
  for (int i = 0; i < 50; ++i)
    new TComponent(&root);              // these never hear anything
  auto *holder = new TComponent(&root); // hears nothing itself but owns a listener
  new TTracked(holder, "deep");
  auto *late = new TTracked(nullptr, "late");
  g_log.clear();
  root.InsertComponent(late);
  late->Free();
  // The owner, the new one itself and the listener the owner reaches through the holder.
  EXPECT_EQ(g_log, (std::vector<std::string>{"late +late", "deep +late", "root +late",
                                             "before late destroying", "late -late", "deep -late",
                                             "root -late", "delete late"}));
}

TEST_F(Components, FreeNotificationClearsReferencesAcrossOwners) {
  auto *form1 = new TComponent(nullptr);
  auto *form2 = new TComponent(nullptr);
  auto *shape = new TSampleShape(form1);
  auto *buddy = new TSampleShape(form2);
  shape->SetBuddy(buddy);
  EXPECT_TRUE(buddy->HasState(csFreeNotification));
  form2->Free(); // frees buddy, which tells shape
  EXPECT_EQ(shape->Buddy(), nullptr);
  // The other way round: the watcher goes first and leaves nothing dangling behind.
  auto *form3 = new TComponent(nullptr);
  auto *other = new TSampleShape(form3);
  shape->SetBuddy(other);
  form1->Free();
  other->SetOpacity(0.5f);
  form3->Free();
}

TEST_F(Components, WeakReferencesFollowComponentsFreedByTheirOwner) {
  auto *owner = new TComponent(nullptr);
  auto *child = new TSampleShape(owner);
  const TWeakRef<TSampleShape> ref(child);
  EXPECT_EQ(ref.Get(), child);
  owner->Free();
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(Components, DesigningSpreadsToOwnedAndNewComponents) {
  TComponent root(nullptr);
  auto *a = new TComponent(&root);
  root.SetDesigning(true);
  EXPECT_TRUE(a->HasState(csDesigning));
  auto *b = new TComponent(&root);
  EXPECT_TRUE(b->HasState(csDesigning));
  root.SetDesigning(false, false);
  EXPECT_FALSE(root.HasState(csDesigning));
  EXPECT_TRUE(b->HasState(csDesigning));
}

} // namespace
