/*
 * Builds small trees of visual objects, changes them and checks that order, parents, scene and
 * lifetime still agree. ObjectTree gives a root with three children; other tests make their own
 * trees on the shared CoreTest fixture, which supplies the scene, the application object and a
 * clock moved by Advance. Order is compared through a copied child list, lifetime through weak
 * references and the count of live objects. Other tests search the tree by resource or binding
 * name, also through an index that has to follow changes to the tree.
 */
#include "tests/vector/core/core_fixture.h"

#include "rtl/class_builder.h"
#include "vector/core/kp_control.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using core_testing::CoreTest;

// A component that records the objects it hears leaving.
class TListener : public TComponent {
  TAMSEL_CLASS(TListener, TComponent)
public:
  using TComponent::TComponent;
  void Notification(TComponent *component, TOperation operation) override {
    // Only the pointer is kept, as the object is on its way out: tests may compare the entry but
    // not follow it.
    if (operation == TOperation::opRemove)
      removed.push_back(component);
    TComponent::Notification(component, operation);
  }
  std::vector<TComponent *> removed;
};
TAMSEL_PUBLISH(TListener, b) {}

// Returns a copy of the list in child order, so it stays valid for comparison while the tree
// changes.
std::vector<TkpObject *> ChildrenOf(const TkpObject &parent) {
  std::vector<TkpObject *> list;
  for (int i = 0; i < parent.ChildrenCount(); ++i)
    list.push_back(parent.Children(i));
  return list;
}

// The children start as a, b, c at indexes 0, 1, 2. The destructor frees root and with it whatever
// is still below, so a test may free a child but has to leave root alive, and must free for itself
// a branch it detached.
class ObjectTree : public CoreTest {
protected:
  ObjectTree() {
    root = Make();
    a = Make(root);
    b = Make(root);
    c = Make(root);
  }
  ~ObjectTree() override { TObject::Free(root); }

  TkpObject *root, *a, *b, *c;
};

TEST_F(ObjectTree, ReorderingKeepsIndexesTrue) {
  c->SendToBack();
  EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{c, a, b}));
  // From c, a, b, bringing c to the front gives a, b, c; then a goes last, giving b, c, a. The
  // front is the end of the list.
  c->BringToFront();
  a->BringToFront();
  EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{b, c, a}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(root->Children(i)->Index(), i);
  a->SetIndex(0);
  EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{a, b, c}));
  // With three children the valid indexes are 0 to 2. SetIndex ignores others, whereas SetZOrder
  // moves to the nearest end.
  a->SetIndex(3); // outside the list: ignored
  a->SetIndex(-1);
  EXPECT_EQ(a->Index(), 0);
  root->Exchange(a, c);
  EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{c, b, a}));
  EXPECT_EQ(a->Index(), 2);
  EXPECT_EQ(c->Index(), 0);
  TkpObject *stranger = Make();
  root->Exchange(a, stranger); // not a child: nothing
  EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{c, b, a}));
  stranger->Free();
  // Only a is ranked, before the others. The rest compare equal and have to keep their order, so
  // c, b, a becomes a, c, b; an unstable sort could swap c and b.
  root->SortChildren([&](TkpObject *x, TkpObject *y) { return x == a ? -1 : y == a ? 1 : 0; });
  EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{a, c, b}));
  EXPECT_EQ(b->Index(), 2);
}

// The moved object is b, which starts at 1. The value 9 is clamped to 2 and -5 to 0, so these
// cases share their order with 2 and 0.
struct ZOrderCase {
  int value;
  std::vector<int> order; // positions of a, b, c as created
};
class ZOrderClamps : public ObjectTree, public testing::WithParamInterface<ZOrderCase> {};
TEST_P(ZOrderClamps, MovesWithinTheList) {
  b->SetZOrder(GetParam().value);
  const std::vector<TkpObject *> created{a, b, c};
  std::vector<TkpObject *> expected;
  for (int i : GetParam().order)
    expected.push_back(created[static_cast<size_t>(i)]);
  EXPECT_EQ(ChildrenOf(*root), expected);
  EXPECT_EQ(b->ZOrder(), std::find(expected.begin(), expected.end(), b) - expected.begin());
}
INSTANTIATE_TEST_SUITE_P(Values, ZOrderClamps,
                         testing::Values(ZOrderCase{0, {1, 0, 2}}, ZOrderCase{1, {0, 1, 2}},
                                         ZOrderCase{2, {0, 2, 1}}, ZOrderCase{9, {0, 2, 1}},
                                         ZOrderCase{-5, {1, 0, 2}}));

TEST_F(ObjectTree, AddingMovesAChildAndNeverDuplicates) {
  TkpObject *other = Make();
  other->AddObject(b);
  EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{a, c}));
  EXPECT_EQ(b->Parent(), other);
  // c moved up from 2 when b left, so removal has to renumber the children behind the gap.
  EXPECT_EQ(c->Index(), 1);
  root->AddObject(a); // again to the same parent: one entry, at the end
  root->AddObject(a);
  EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{c, a}));
  // SetParent takes the same path as AddObject in its effect: b leaves the other parent and is put
  // at the end.
  b->SetParent(root);
  EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{c, a, b}));
  EXPECT_EQ(other->ChildrenCount(), 0);
  other->Free();
}

// Each of the four calls would make an object its own ancestor, and a walk down the tree would
// never end. They are refused without an error and leave the tree as it was.
TEST_F(ObjectTree, RefusesCycles) {
  TkpObject *grandchild = Make(a);
  grandchild->AddObject(root); // an ancestor under its descendant
  a->AddObject(a);
  a->SetParent(grandchild);
  root->SetParent(root);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(a->Parent(), root);
  EXPECT_EQ(grandchild->ChildrenCount(), 0);
  EXPECT_EQ(ChildrenOf(*a), (std::vector<TkpObject *>{grandchild}));
  EXPECT_TRUE(root->Contains(grandchild));
  EXPECT_FALSE(grandchild->Contains(root));
}

TEST_F(CoreTest, ObjectWithoutChildrenHasNoList) {
  TkpObject *object = Make();
  EXPECT_EQ(object->ChildrenCount(), 0);
  EXPECT_EQ(object->Children(0), nullptr);
  EXPECT_EQ(object->Children(-1), nullptr);
  EXPECT_EQ(object->FindResource("x"), nullptr);
  // An object without a parent has index -1 but z-order 0, so only the index tells that it stands
  // in no list.
  EXPECT_EQ(object->Index(), -1);
  EXPECT_EQ(object->ZOrder(), 0);
  object->RemoveObject(nullptr);
  object->AddObject(nullptr);
  object->Free();
}

TEST_F(ObjectTree, SceneTravelsWithTheBranch) {
  // The grandchild is two levels below root, so the checks show that a change of scene reaches the
  // whole branch and not only direct children.
  TkpObject *grandchild = Make(b);
  scene->AddObject(root);
  EXPECT_EQ(scene->GetRoot(), root);
  EXPECT_EQ(grandchild->Scene(), scene.get());
  root->RemoveObject(b);
  EXPECT_EQ(b->Scene(), nullptr);
  EXPECT_EQ(grandchild->Scene(), nullptr);
  c->AddObject(b);
  EXPECT_EQ(grandchild->Scene(), scene.get());
  // The scene lets go of the root without freeing it, so the fixture can still free it at the end.
  scene->RemoveObject(root);
  EXPECT_EQ(scene->RootCount(), 0);
  EXPECT_EQ(grandchild->Scene(), nullptr);
}

TEST_F(ObjectTree, ARootMovedUnderAParentLeavesTheScene) {
  TkpObject *other = Make();
  scene->AddObject(other);
  // a is in no scene yet, so moving here takes the object out of the scene's roots. It comes back
  // into the scene only when root is added, as part of the branch.
  a->AddObject(other);
  EXPECT_EQ(scene->RootCount(), 0);
  scene->AddObject(root);
  EXPECT_EQ(other->Scene(), scene.get());
  other->Free(); // leaves its parent, not a dangling root
  EXPECT_EQ(scene->RootCount(), 1);
  EXPECT_EQ(a->ChildrenCount(), 0);
}

// Every way a tree can go: which object is freed, and who owns what.
struct FreeCase {
  const char *name;
  bool owned_by_root; // the root owns every object, as after reading a stream
  bool hosted;
  int first; // 0 root, 1 middle, 2 leaf, 3 the owner of nothing, 4 the scene
};
// Four objects are made in each case, and all four must be gone at the end, freed once each. With
// root as owner and as ancestor, an object can be reached on two ways, so whichever frees it first
// has to take it off the other's list.
class FreeInAnyOrder : public CoreTest, public testing::WithParamInterface<FreeCase> {};
TEST_P(FreeInAnyOrder, LeavesNothingBehind) {
  const FreeCase &p = GetParam();
  auto *root = new TkpObject(nullptr);
  TComponent *owner = p.owned_by_root ? static_cast<TComponent *>(root) : nullptr;
  auto *middle = new TkpObject(owner);
  auto *leaf = new TkpObject(owner);
  auto *sibling = new TkpObject(owner);
  root->AddObject(middle);
  middle->AddObject(leaf);
  root->AddObject(sibling);
  if (p.hosted) {
    scene->AddObject(root);
    scene->SetFocused(leaf);
    scene->SetCaptured(middle);
  }
  // Counted after the tree is built. The final difference of 4 holds for the scene cases too, so
  // the scene itself is not in this count.
  const size_t live_before = LiveObjects().size();
  switch (p.first) {
  case 0:
    root->Free();
    break;
  case 1:
    // Freeing middle takes leaf with it, hence 2 fewer. Root then takes sibling, which makes 4.
    middle->Free();
    EXPECT_EQ(ChildrenOf(*root), (std::vector<TkpObject *>{sibling}));
    EXPECT_EQ(LiveObjects().size(), live_before - 2);
    root->Free();
    break;
  case 2:
    // From the leaf upwards, each object leaves its parent before that parent is freed, so nothing
    // is freed a second time.
    leaf->Free();
    EXPECT_EQ(middle->ChildrenCount(), 0);
    sibling->Free();
    middle->Free();
    root->Free();
    break;
  case 4:
    // Only cases with hosted set may use this one, since a root outside the scene would not be
    // freed with it.
    scene.reset(); // frees its roots
    break;
  }
  // The pointer is null after the scene was freed first, so these checks apply to the other orders
  // only.
  if (scene) {
    EXPECT_EQ(scene->RootCount(), 0);
    EXPECT_EQ(scene->GetFocused(), nullptr);
    EXPECT_EQ(scene->GetCaptured(), nullptr);
  }
  EXPECT_EQ(LiveObjects().size(), live_before - 4);
}
INSTANTIATE_TEST_SUITE_P(
    Orders, FreeInAnyOrder,
    testing::Values(FreeCase{"RootFirst", false, false, 0}, FreeCase{"MiddleFirst", false, true, 1},
                    FreeCase{"LeafFirst", false, true, 2}, FreeCase{"OwnedRoot", true, true, 0},
                    FreeCase{"OwnedMiddle", true, false, 1}, FreeCase{"OwnedLeaf", true, true, 2},
                    FreeCase{"SceneFirst", false, true, 4}, FreeCase{"OwnedScene", true, true, 4}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(CoreTest, AnOwnerFreesObjectsThatLiveInAnotherTree) {
  auto *owner = new TkpObject(nullptr);
  auto *root = Make();
  auto *owned = new TkpObject(owner);
  // This object has no owner and still goes, because a parent frees its children whoever owns
  // them.
  auto *below = new TkpObject(nullptr);
  root->AddObject(owned);
  owned->AddObject(below);
  owner->Free(); // frees Owned, which leaves Root and frees its own child
  EXPECT_EQ(root->ChildrenCount(), 0);
  root->Free();
  EXPECT_TRUE(LiveObjects().empty());
}

TEST_F(CoreTest, FreeingTellsTheSceneAndTheFreeNotifyList) {
  auto *root = Make();
  auto *child = Make(root);
  scene->AddObject(root);
  scene->SetFocused(child);
  scene->SetCaptured(child);
  TLocal<TListener> listener(nullptr);
  // The listener neither owns the child nor is owned by it, so this entry is what brings it the
  // notice.
  child->AddFreeNotify(&listener);
  auto *gone_first = new TListener(nullptr);
  child->AddFreeNotify(gone_first);
  gone_first->Free(); // a freed entry is skipped
  TLocal<TkpBrush> brush;
  brush.Visual()->SetVisualObject(child);
  TLocal<TkpBitmap> bitmap;
  bitmap.SetResource(child);
  child->Free();
  // Exactly one entry: the listener is told once.
  EXPECT_EQ(listener.removed, (std::vector<TComponent *>{child}));
  EXPECT_EQ(scene->GetFocused(), nullptr);
  EXPECT_EQ(scene->GetCaptured(), nullptr);
  // Brush and bitmap only refer to the object. Their references must be cleared when it goes, or
  // they would later draw from freed memory.
  EXPECT_EQ(brush.Visual()->VisualObject(), nullptr);
  EXPECT_EQ(bitmap.Resource(), nullptr);
  EXPECT_EQ(root->ChildrenCount(), 0);
  root->Free();
}

TEST_F(ObjectTree, FocusAndCaptureEndWhenTheirBranchLeaves) {
  TkpObject *leaf = Make(b);
  scene->AddObject(root);
  scene->SetFocused(leaf);
  scene->SetCaptured(leaf);
  root->RemoveObject(b);
  EXPECT_EQ(scene->GetFocused(), nullptr);
  EXPECT_EQ(scene->GetCaptured(), nullptr);
  // Removed from root, b has no parent to free it, so the test does, and the leaf goes with it.
  b->Free();
}

TEST_F(ObjectTree, DeleteAndClearChildren) {
  // A second level, so that clearing has to free whole branches.
  Make(a);
  scene->AddObject(root);
  root->ClearChildren();
  EXPECT_EQ(root->ChildrenCount(), 0);
  // ClearChildren freed the old object, so the field gets a new one before DeleteChildren is
  // tried.
  a = Make(root);
  root->DeleteChildren();
  EXPECT_EQ(root->ChildrenCount(), 0);
  // Only root is left, which shows that both calls free the children and do not just detach them.
  EXPECT_EQ(LiveObjects().size(), 1u);
}

// Adds nothing to TkpObject. It gives the search a nested object of another class that is not a
// control.
class TkpLayoutStandIn : public TkpObject {
  TAMSEL_CLASS(TkpLayoutStandIn, TkpObject)
public:
  using TkpObject::TkpObject;
};
TAMSEL_PUBLISH(TkpLayoutStandIn, b) {}

TEST_F(CoreTest, ResourcesAreFoundOutsideNestedControlsOnly) {
  auto *root = Make();
  auto *layout = Make<TkpLayoutStandIn>(root);
  auto *part = Make(layout);
  part->SetResourceName("Glyph");
  auto *control = Make<TkpControl>(root);
  auto *inner = Make(control);
  inner->SetResourceName("Inner");
  // The search ignores case and goes down through the layout, but stops at the nested control:
  // Inner is found only when the search starts at that control.
  EXPECT_EQ(root->FindResource("glyph"), part);
  EXPECT_EQ(root->FindResource("Inner"), nullptr);
  EXPECT_EQ(control->FindResource("Inner"), inner);
  EXPECT_EQ(root->FindResource(""), nullptr);
  std::vector<TkpObject *> controls, all;
  root->AddControlsToList(controls);
  EXPECT_EQ(controls, (std::vector<TkpObject *>{control}));
  // The full list starts with root itself and goes depth first. Unlike the resource search, it
  // also enters the control.
  root->AddObjectsToList(all);
  EXPECT_EQ(all, (std::vector<TkpObject *>{root, layout, part, control, inner}));
  EXPECT_EQ(FindResource("GLYPH"), part); // the toolkit's list of live objects
  root->Free();
}

// The index answers as the walk does, and any change to the tree (rename, add, move, remove)
// reaches its next answer.
TEST_F(CoreTest, AResourceIndexAnswersAsTheWalkThroughChanges) {
  auto *root = Make();
  auto *layout = Make<TkpLayoutStandIn>(root);
  auto *deep = Make(layout);
  deep->SetResourceName("Part");
  auto *control = Make<TkpControl>(root);
  Make(control)->SetResourceName("Inner");
  TkpResourceIndex index;
  index.SetRoot(root);
  // The walk serves as the measure, so index and walk have to agree also where nothing is found,
  // as for "inner" and the empty name.
  const auto same_as_walk = [&](const char *name) {
    EXPECT_EQ(index.Find(name), root->FindResource(name)) << name;
  };
  EXPECT_EQ(index.Find("PART"), deep);
  same_as_walk("inner");
  same_as_walk("");
  auto *later = Make(root);
  later->SetResourceName("part");
  EXPECT_EQ(index.Find("part"), deep); // the first in walk order
  layout->SetIndex(2);                 // now after Later
  // The order is now control, later, layout, so the walk meets later first although deep still has
  // the same name.
  EXPECT_EQ(index.Find("part"), later);
  later->SetResourceName("other");
  // With later renamed, deep is the only match again; the index must not go on giving the earlier
  // answer.
  EXPECT_EQ(index.Find("part"), deep);
  same_as_walk("OTHER");
  deep->Free();
  EXPECT_EQ(index.Find("part"), nullptr);
  root->Free();
  // The index outlives its root here and has to answer null, not keep a pointer into the freed
  // tree.
  EXPECT_EQ(index.Find("other"), nullptr);
}

TEST_F(ObjectTree, BindingFindsDataDepthFirst) {
  TkpObject *deep = Make(a);
  deep->SetBindingName("Price");
  deep->SetName("PriceLabel");
  c->SetBindingName("price");
  // The deeper object wins over c, which is nearer to root, because the branch under a is searched
  // to its end first. Case does not matter.
  EXPECT_EQ(root->FindBinding("PRICE"), deep);
  // For a plain object the bound value is its name, here PriceLabel, not the binding name it was
  // found by.
  EXPECT_EQ(root->GetBinding("price").ToString(), "PriceLabel");
  EXPECT_EQ(root->GetBinding("nothing").ToString(), "");
  root->SetBinding("nothing", Variant(1)); // nobody: nothing happens
  root->SetBindingName("Self");
  // The search begins with the object it is called on, not with its children.
  EXPECT_EQ(root->FindBinding("self"), root);
}

// The child's own setting is never touched, yet its answer follows a: off with the parent, on
// again with it.
TEST_F(ObjectTree, StoredAppliesToTheBranch) {
  TkpObject *deep = Make(a);
  a->SetStored(false);
  EXPECT_FALSE(deep->Stored());
  EXPECT_TRUE(b->Stored());
  a->SetStored(true);
  EXPECT_TRUE(deep->Stored());
}

TEST_F(CoreTest, TagsHoldValuesAndForgetFreedObjects) {
  auto *object = Make();
  auto *other = Make();
  object->SetTagObject(other);
  object->SetTagNode(other);
  object->SetTagWideString(6, u"six");
  // Slot 6 is still valid and 7 is not: writing there does nothing, and reading gives an empty
  // string.
  object->SetTagWideString(7, u"ignored");
  object->SetTagString("s");
  EXPECT_EQ(object->TagObject(), other);
  EXPECT_EQ(object->TagWideString(6), u"six");
  EXPECT_EQ(object->TagWideString(7), u"");
  other->Free();
  // Both tags are references without ownership, so they have to turn null when the object they
  // point to is freed.
  EXPECT_EQ(object->TagObject(), nullptr);
  EXPECT_EQ(object->TagNode(), nullptr);
  object->Free();
}

TEST_F(CoreTest, ReleaseFreesOnceLater) {
  // The count of components owned by the application is compared at the end, to notice a timer
  // left behind.
  const int owned = app.ComponentCount();
  auto *object = Make();
  const TWeakRef<TkpObject> ref(object);
  object->Release(0.05f);
  object->Release(0.01f); // pending already
  EXPECT_NE(ref.Get(), nullptr);
  // At 40 ms the object still lives, so the second call did not shorten the delay to 10 ms. At 60
  // ms the first delay of 50 ms has passed and it is gone.
  Advance(plat::Millis(40));
  EXPECT_NE(ref.Get(), nullptr);
  Advance(plat::Millis(20));
  EXPECT_EQ(ref.Get(), nullptr);
  Advance(plat::Millis(200));
  EXPECT_EQ(app.ComponentCount(), owned); // the one-shot timer went too
}

TEST_F(CoreTest, ReleaseOfAnObjectFreedMeanwhileFreesNothing) {
  const int owned = app.ComponentCount();
  auto *object = Make();
  object->Release();
  // The release is still pending when the object goes, so it must find nothing left to free when
  // its time comes.
  object->Free();
  auto *immediate = Make();
  const TWeakRef<TkpObject> ref(immediate);
  // Even a delay of 0 does not free within the call, so an object can release itself from its own
  // handler. The second call must not lead to a second Free.
  immediate->Release(0);
  immediate->Release(0);
  EXPECT_NE(ref.Get(), nullptr); // later than the current call
  Advance(plat::Millis(200));
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(app.ComponentCount(), owned);
}

} // namespace
