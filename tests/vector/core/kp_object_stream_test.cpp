/*
 * Writes trees of visual objects to text and binary streams, reads them back and compares the
 * result. The fixture builds one tree with a branch that is not stored, and the tests send it
 * through saving, loading and cloning. Style parts cloned into an object and a scene's roots go
 * through streams in the same way. Copies are checked by their properties, by their number of
 * children and, for leftovers, by the count of live objects.
 */
#include "tests/vector/core/core_fixture.h"

#include "rtl/streams.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core_testing::Contains;
using core_testing::CoreTest;
using core_testing::ReadText;
using core_testing::WriteText;

class ObjectStreams : public CoreTest {
protected:
  ObjectStreams() {
    root = Make<TTestShape>();
    root->SetName("Panel");
    root->SetOpacity(0.5f);
    root->SetResourceName("PanelStyle");
    root->Position()->SetPoint({3, 4});
    first = Make<TTestShape>(root);
    first->SetCaption("one");
    first->SetTagWideString(2, u"\u00e9t\u00e9");
    hidden = Make<TTestShape>(root);
    hidden->SetCaption("not written");
    // The child of the unstored object has the default stored setting itself, so it stays out only
    // because its whole branch does.
    Make<TkpObject>(hidden)->SetBindingName("deep");
    hidden->SetStored(false);
    last = Make<TTestShape>(root);
    last->SetBindingName("Last");
    last->SetTagBool(true);
  }
  ~ObjectStreams() override { TObject::Free(root); }

  TTestShape *root, *first, *hidden, *last;
};

TEST_F(ObjectStreams, TextRoundTripKeepsTheStoredTree) {
  TMemoryStream text;
  root->SaveToStream(text);
  const std::string written(text.Bytes().begin(), text.Bytes().end());
  EXPECT_TRUE(Contains(written, "object Panel: TTestShape"));
  EXPECT_TRUE(Contains(written, "ResourceName = 'PanelStyle'"));
  EXPECT_TRUE(Contains(written, "Position.Point = '(3,4)'"));
  EXPECT_FALSE(Contains(written, "not written"));
  // Index and ChildrenCount follow from the tree itself; written out, they could contradict the
  // nesting on reading.
  EXPECT_FALSE(Contains(written, "Index"));
  EXPECT_FALSE(Contains(written, "ChildrenCount"));

  auto *copy = Make<TTestShape>();
  // Saving leaves the position at the end of the data, so reading needs the stream rewound first.
  text.SetPosition(0);
  ASSERT_TRUE(copy->LoadFromStream(text));
  ASSERT_EQ(copy->ChildrenCount(), 2);
  EXPECT_EQ(copy->Opacity(), 0.5f);
  EXPECT_EQ(copy->Position()->Point(), (TkpPoint{3, 4}));
  auto *read_first = dynamic_cast<TTestShape *>(copy->Children(0));
  auto *read_last = dynamic_cast<TTestShape *>(copy->Children(1));
  ASSERT_TRUE(read_first && read_last);
  EXPECT_EQ(read_first->Caption(), "one");
  EXPECT_EQ(read_first->TagWideString(2), u"\u00e9t\u00e9");
  EXPECT_EQ(read_last->BindingName(), "Last");
  EXPECT_TRUE(read_last->TagBool());
  EXPECT_EQ(read_first->Owner(), copy);
  // Writing the copy again and comparing the whole text also covers properties that have no check
  // of their own above.
  EXPECT_EQ(WriteText(copy), WriteText(root));
  copy->Free();
}

TEST_F(ObjectStreams, CloneCopiesWithoutNames) {
  first->SetName("First");
  TkpObject *clone = root->Clone(nullptr);
  ASSERT_NE(clone, nullptr);
  // The source must keep its names; only the clone goes without them.
  EXPECT_EQ(root->Name(), "Panel");
  EXPECT_EQ(first->Name(), "First");
  EXPECT_EQ(clone->Name(), "");
  ASSERT_EQ(clone->ChildrenCount(), 2); // the branch that is not stored stays behind
  EXPECT_EQ(clone->Children(0)->Name(), "");
  EXPECT_EQ(clone->Parent(), nullptr);
  EXPECT_EQ(clone->Scene(), nullptr);
  EXPECT_EQ(dynamic_cast<TTestShape *>(clone->Children(0))->Caption(), "one");
  EXPECT_EQ(clone->ClassName(), "TTestShape");
  clone->Free();

  TkpObject *holder = Make();
  // The argument becomes the clone's owner, so freeing the holder also frees the clone. The clone
  // made with null above has to be freed by hand.
  TkpObject *owned = first->Clone(holder);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->Owner(), holder);
  holder->Free();
}

TEST_F(ObjectStreams, BinaryStreamsSkipWhatTheyCannotRead) {
  TMemoryStream binary;
  root->SaveToBinStream(binary);
  binary.SetPosition(0);
  auto *copy = Make<TTestShape>();
  ASSERT_TRUE(copy->LoadFromBinStream(binary));
  EXPECT_EQ(copy->ChildrenCount(), 2);
  copy->Free();

  // An unknown property and an unknown class are passed over; the rest still loads.
  auto *lenient = Make<TTestShape>();
  ASSERT_TRUE(ReadText("object X: TTestShape\n  Nonsense = 3\n  Opacity = 0.25\n"
                       "  object TNoSuchClass\n  end\n  object TTestShape\n    Caption = 'kept'\n"
                       "  end\nend\n",
                       lenient));
  EXPECT_EQ(lenient->Opacity(), 0.25f);
  ASSERT_EQ(lenient->ChildrenCount(), 1);
  EXPECT_EQ(dynamic_cast<TTestShape *>(lenient->Children(0))->Caption(), "kept");
  lenient->Free();
}

TEST_F(ObjectStreams, CloneChildFromStreamTakesLockedPartsAndKeepsNoLeftover) {
  const std::string style = "object TTestShape\n  object TTestShape\n    Caption = 'a'\n  end\n"
                            "  object TTestShape\n    Caption = 'b'\n    object TkpObject\n"
                            "    end\n  end\nend\n";
  // Counted after the fixture has built its tree, so the difference at the end comes from the
  // cloning rounds alone.
  const size_t live_before = LiveObjects().size();
  for (int round = 0; round < 3; ++round) {
    // Each round needs a fresh stream, since the one before has been read to its end.
    TStringStream stream(style);
    last->CloneChildFromStream(stream);
  }
  // The outer object of the style is only a wrapper: its two children move over to last. Three
  // rounds still give 2 children, not 6, because each round replaces the parts of the one before.
  ASSERT_EQ(last->ChildrenCount(), 2);
  auto *part = dynamic_cast<TTestShape *>(last->Children(1));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Caption(), "b");
  EXPECT_TRUE(part->IsStylePart());
  EXPECT_FALSE(part->Stored());
  // Parts are kept out of streams down to their own children, not just at the top level.
  EXPECT_FALSE(part->Children(0)->Stored());
  EXPECT_EQ(part->Owner(), last);
  // Three parts stay, each round's emptied object and earlier parts are gone.
  EXPECT_EQ(LiveObjects().size(), live_before + 3);
  // Parts are not written with their owner.
  EXPECT_FALSE(Contains(WriteText(root), "'b'"));
}

TEST_F(CoreTest, ASceneStreamHoldsItsRootsAsChildren) {
  auto *shape = Make<TTestShape>();
  shape->SetCaption("root one");
  scene->AddObject(shape);
  auto *unstored = Make<TTestShape>();
  // The scene holds two roots, but one is not stored, so the scene read back must have exactly
  // one.
  unstored->SetStored(false);
  scene->AddObject(unstored);
  const std::string text = WriteText(scene.get());
  EXPECT_TRUE(Contains(text, "root one"));

  TOwned<TkpOffscreenScene> other = MakeOwned<TkpOffscreenScene>(nullptr);
  ASSERT_TRUE(ReadText(text, other.get()));
  ASSERT_EQ(other->RootCount(), 1);
  auto *read = dynamic_cast<TTestShape *>(other->GetRoot());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Caption(), "root one");
  // A root has the scene as its parent component, and reading has to set up that link as well as
  // the scene pointer.
  EXPECT_EQ(read->Scene(), other.get());
  EXPECT_EQ(read->GetParentComponent(), other.get());
}

} // namespace
