// Teardown paths a tree of objects must survive (run under ASan by scripts/test): owners and
// parents freed while what they hold calls back into them, objects on the stack and in owning
// pointers, handlers that free their own sender.

#include "rtl/class_builder.h"
#include "rtl/component.h"
#include "rtl/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_log;

// A node of a tree that is not the ownership tree: a parent frees its children (last first) in
// its teardown, and every node tells its parent and fires OnGone as it goes.
class TNode : public TComponent {
  TAMSEL_CLASS(TNode, TComponent)
public:
  TNode(TComponent *owner, std::string label, TNode *parent = nullptr)
      : TComponent(owner), m_label(std::move(label)), m_parent(parent) {
    if (parent)
      parent->m_children.push_back(this);
  }
  ~TNode() override {
    // By now the object has left the live-object table: nothing can reach it by id.
    g_log.push_back("delete " + m_label + (TWeakRef<TNode>(this).Get() ? " listed" : ""));
  }
  void BeforeDestruction() override {
    OnGone(this);
    if (m_parent)
      m_parent->ChildGone(this);
    while (!m_children.empty())
      m_children.back()->Free();
    TComponent::BeforeDestruction();
  }

  // Bound to children's OnGone; touches this node's own members.
  void Forget(TObject *sender) {
    std::erase(m_watched, sender);
    g_log.push_back(m_label + " forgets " + static_cast<TNode *>(sender)->m_label);
  }
  void Watch(TNode *node) {
    m_watched.push_back(node);
    node->OnGone = TNotifyEvent::Bind<&TNode::Forget>(this);
  }
  void Click() {
    const TWeakRef<TNode> self(this);
    OnClick(this);
    if (!self.Get())
      return; // a handler freed this node
    ++m_clicks;
  }
  void FreeSender(TObject *sender) { sender->Free(); }

  TNotifyEvent OnGone;
  TNotifyEvent OnClick;
  std::vector<TObject *> m_watched;
  std::vector<TNode *> m_children;
  int m_clicks = 0;

private:
  void ChildGone(TNode *child) { std::erase(m_children, child); }
  std::string m_label;
  TNode *m_parent;
};

TAMSEL_PUBLISH(TNode, b) {}

// Holds a node in an owning pointer and watches it; frees it in its own teardown.
class THolder : public TComponent {
  TAMSEL_CLASS(THolder, TComponent)
public:
  explicit THolder(TComponent *owner)
      : TComponent(owner), m_member(MakeOwned<TNode>(nullptr, "member")) {
    m_member->OnGone = TNotifyEvent::Bind<&THolder::MemberGone>(this);
  }
  void BeforeDestruction() override {
    m_member.reset(); // its handlers reach this holder, which is whole here
    TComponent::BeforeDestruction();
  }
  void MemberGone(TObject *) { m_seen.push_back("member gone"); }
  TOwned<TNode> m_member;
  std::vector<std::string> m_seen;
};

TAMSEL_PUBLISH(THolder, b) {}

struct TeardownPath {
  const char *name;
  std::function<void()> run;
  std::vector<std::string> log;
};

class Teardown : public testing::TestWithParam<TeardownPath> {
protected:
  void SetUp() override { g_log.clear(); }
};

TEST_P(Teardown, RunsCleanly) {
  GetParam().run();
  EXPECT_EQ(g_log, GetParam().log);
}

const TeardownPath kPaths[] = {
    {"OwnerFreedWhileOwnedCallBackIntoIt",
     [] {
       auto *owner = new TNode(nullptr, "owner");
       owner->Watch(new TNode(owner, "a"));
       owner->Watch(new TNode(owner, "b"));
       owner->Free();
     },
     {"owner forgets b", "delete b", "owner forgets a", "delete a", "delete owner"}},
    {"ParentFreedWhileChildrenLeaveIt",
     [] {
       TComponent form(nullptr); // owns everything; the tree is separate
       auto *parent = new TNode(&form, "parent");
       auto *child = new TNode(&form, "child", parent);
       new TNode(&form, "grandchild", child);
       parent->Watch(child);
       parent->Free();
       EXPECT_EQ(form.ComponentCount(), 0);
     },
     {"parent forgets child", "delete grandchild", "delete child", "delete parent"}},
    {"StackObjectTornDownBeforeItsDestructors",
     [] {
       TLocal<TNode> root(nullptr, "root");
       root.Watch(new TNode(&root, "a"));
     },
     {"root forgets a", "delete a", "delete root"}},
    {"OwnedMemberFreedInTeardown",
     [] {
       auto *holder = new THolder(nullptr);
       THolder *seen = holder;
       holder->Free();
       (void)seen;
     },
     {"delete member"}},
    {"HandlerFreesItsOwnSender",
     [] {
       TComponent form(nullptr);
       auto *handler = new TNode(&form, "handler");
       auto *button = new TNode(&form, "button");
       button->OnClick = TNotifyEvent::Bind<&TNode::FreeSender>(handler);
       button->Click();
       EXPECT_EQ(form.ComponentCount(), 1);
     },
     {"delete button", "delete handler"}},
    {"DelegateToAFreedTargetDoesNothing",
     [] {
       auto *target = new TNode(nullptr, "target");
       auto *child = new TNode(nullptr, "child");
       target->Watch(child);
       target->Free();
       child->Free(); // OnGone's target is gone: nothing is called
     },
     {"delete target", "delete child"}},
};

INSTANTIATE_TEST_SUITE_P(Paths, Teardown, testing::ValuesIn(kPaths),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

TEST(TeardownOrder, OwnedPointerFreesThroughFree) {
  g_log.clear();
  {
    TOwned<TNode> node = MakeOwned<TNode>(nullptr, "node");
    new TNode(node.get(), "owned");
  }
  EXPECT_EQ(g_log, (std::vector<std::string>{"delete owned", "delete node"}));
}

TEST(TeardownOrder, ADyingObjectIsUnreachableByIdBeforeItsDestructorsRun) {
  g_log.clear();
  auto *node = new TNode(nullptr, "node");
  const TWeakRef<TNode> ref(node);
  node->Free();
  EXPECT_EQ(ref.Get(), nullptr);
  // The destructor found no live entry for the object (it would have logged "listed").
  EXPECT_EQ(g_log, (std::vector<std::string>{"delete node"}));
}

TEST(TeardownOrder, AnIdFirstAskedForOnTwoThreadsIsOneId) {
  for (int round = 0; round < 50; ++round) {
    TComponent object(nullptr);
    std::atomic<bool> go{false};
    TObjectId ids[2] = {};
    std::thread a([&] {
      while (!go) {
      }
      ids[0] = object.Id();
    });
    std::thread b([&] {
      while (!go) {
      }
      ids[1] = object.Id();
    });
    go = true;
    a.join();
    b.join();
    ASSERT_NE(ids[0], 0u);
    ASSERT_EQ(ids[0], ids[1]);
    EXPECT_EQ(TObject::FromId(ids[0]), &object);
  }
}

} // namespace
