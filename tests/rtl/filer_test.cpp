/*
 * Exercises the component streaming by writing trees of sample components to bytes, reading them
 * back and comparing both the objects and the bytes. Most tests go through the fixture: Save turns
 * a root into bytes, Load builds a new root from them, and messages raised on the way gather in
 * errors. Streams that a writer would not produce, such as ones with bad values or unknown
 * classes, are put together by hand with TStreamFormatWriter. Classes are created by name, so they
 * have to be registered before a Load, which SetUp does.
 */
#include "rtl/object_text.h"
#include "tests/rtl/sample_classes.h"

#include "rtl/class_info.h"
#include "rtl/stream_format_reader.h"
#include "rtl/stream_format_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Registers the sample classes for creation by name while a test runs.
class Filer : public testing::Test {
protected:
  void SetUp() override {
    for (const TClassInfo *cls : {&TSampleForm::StaticClassInfo(), &TSampleShape::StaticClassInfo(),
                                  &TSampleNode::StaticClassInfo(), &TSamplePair::StaticClassInfo()})
      RegisterClass(*cls);
  }
  // Mirrors SetUp class for class. A class added to one list belongs in the other too, or its
  // registration outlasts the test.
  void TearDown() override {
    for (const TClassInfo *cls : {&TSampleForm::StaticClassInfo(), &TSampleShape::StaticClassInfo(),
                                  &TSampleNode::StaticClassInfo(), &TSamplePair::StaticClassInfo()})
      UnRegisterClass(*cls);
  }

  // Returns the bytes of the root and the components streamed with it. The check is an EXPECT
  // because the ASSERT macros return without a value and so cannot be used in a function that
  // returns one.
  static TBytes Save(TComponent *root) {
    TMemoryStream stream;
    TWriter writer(stream);
    EXPECT_TRUE(writer.WriteRootComponent(root));
    // The writer is still alive when the bytes are copied, so its output has to be flushed to the
    // stream first.
    writer.Format().Flush();
    return TBytes(stream.Bytes().begin(), stream.Bytes().end());
  }
  // Reads a new root from the bytes; handled errors are counted.
  TComponent *Load(const TBytes &bytes, bool handle_errors = true) {
    TBytesStream stream(bytes);
    TReader reader(stream);
    // The message is stored whatever the answer is. With handle_errors true the reader skips the
    // bad part and goes on; with false it stops at the first error.
    reader.OnError = [&](TReader &, const std::string &message, bool &handled) {
      errors.push_back(message);
      handled = handle_errors;
    };
    // Passing null makes the reader create the root from the class name in the stream. The caller
    // has to free the result, which can be null.
    return reader.ReadRootComponent(nullptr);
  }
  // Adds up over several Load calls within one test, so a test that counts twice must clear it in
  // between.
  std::vector<std::string> errors;
};

// A form with one shape holding a non-default value of every kind.
TSampleForm *MakeForm() {
  // Both shapes are created with the form as owner, and the tests free only the form.
  auto *form = new TSampleForm(nullptr);
  form->SetName("Form1");
  auto *shape = new TSampleShape(form);
  shape->SetName("Shape1");
  auto *other = new TSampleShape(form);
  other->SetName("Shape2");
  shape->SetTag(-3);
  // Needs more than 32 bits, so a value cut to a 32-bit integer would show.
  shape->SetBig(int64_t{1} << 40);
  // Has no exact binary form, so an exact match after reading shows that the single kept every
  // bit.
  shape->SetOpacity(0.1f);
  shape->xRadius = 0; // always stored
  shape->SetVisible(false);
  shape->SetCorners(0b0101);
  shape->SetCaption(u"caf\u00E9 \u4E2D");
  // A narrow string holding UTF-8, where C3 A9 is one letter, in contrast to the UTF-16 Caption
  // above.
  shape->Hint = "h\xC3\xA9";
  shape->Fill()->SetColor(0xFF00FF00u);
  shape->Fill()->SetStyle(ssGradient);
  shape->Data = Variant(2.5);
  shape->SetBuddy(other); // a reference to a sibling read after it
  // A method is stored by name, so the reader has to find Button1Click again on the root it is
  // building.
  shape->OnClick = TNotifyEvent::Bind<&TSampleForm::Button1Click>(form);
  shape->point_x = 3;
  shape->point_y = -4;
  // Holds both a zero and the highest byte value, which would show a blob being treated as
  // terminated text.
  shape->blob = {0, 1, 2, 255};
  for (double offset : {0.0, 0.5, 1.0}) {
    auto *stop = static_cast<TSampleStop *>(shape->Stops()->Add());
    stop->Offset = offset;
    stop->Color = 0x80FF0000u;
  }
  return form;
}

TEST_F(Filer, EveryValueKindRoundTrips) {
  TSampleForm *form = MakeForm();
  const TBytes bytes = Save(form);
  // The source is gone before the read, so nothing in the copy can lean on it.
  form->Free();

  TComponent *root = Load(bytes);
  ASSERT_NE(root, nullptr);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  auto *copy = dynamic_cast<TSampleForm *>(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Form1");
  auto *shape = dynamic_cast<TSampleShape *>(copy->FindComponent("Shape1"));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Tag(), -3);
  EXPECT_EQ(shape->Big(), int64_t{1} << 40);
  EXPECT_EQ(shape->Opacity(), 0.1f);
  EXPECT_FALSE(shape->Visible());
  EXPECT_EQ(shape->Corners(), 0b0101u);
  EXPECT_EQ(shape->Caption(), u"caf\u00E9 \u4E2D");
  EXPECT_EQ(shape->Hint, "h\xC3\xA9");
  EXPECT_EQ(shape->Fill()->Color(), 0xFF00FF00u);
  EXPECT_EQ(shape->Fill()->Style(), ssGradient);
  EXPECT_EQ(shape->Data, Variant(2.5));
  // The buddy must be the copy's own Shape2. It is read after Shape1, so the reader can connect
  // the two only once both exist.
  EXPECT_EQ(shape->Buddy(), copy->FindComponent("Shape2"));
  EXPECT_EQ(shape->point_x, 3);
  EXPECT_EQ(shape->point_y, -4);
  EXPECT_EQ(shape->blob, (std::vector<uint8_t>{0, 1, 2, 255}));
  ASSERT_EQ(shape->Stops()->Count(), 3);
  EXPECT_EQ(static_cast<TSampleStop *>(shape->Stops()->Items(1))->Offset, 0.5);
  EXPECT_EQ(static_cast<TSampleStop *>(shape->Stops()->Items(2))->Color, 0x80FF0000u);
  shape->OnClick(shape); // bound to the new form's published method
  EXPECT_EQ(copy->clicks, std::vector<TObject *>{shape});
  // Saving the copy gives the same bytes.
  EXPECT_EQ(Save(copy), bytes);
  copy->Free();
}

TEST_F(Filer, DefaultsStayOutAndTheTextFormHoldsTheSameTree) {
  TSampleForm form(nullptr);
  auto *shape = new TSampleShape(&form);
  shape->SetName("Plain");
  shape->SetOpacity(0.5f);
  std::string text;
  ASSERT_TRUE(ObjectBinaryToText(Save(&form), text));
  // Only two properties appear: Opacity, which differs from its default of 1, and xRadius, which
  // is stored even at 0. The form has no name, so its header shows the class alone.
  EXPECT_EQ(text, "object TSampleForm\n"
                  "  object Plain: TSampleShape\n"
                  "    Opacity = 0.5\n"
                  "    xRadius = 0.0\n"
                  "  end\n"
                  "end\n");
  TBytes back;
  ASSERT_TRUE(ObjectTextToBinary(text, back));
  // Equal bytes show that the text lost nothing, including the kinds in which the values are
  // stored.
  EXPECT_EQ(back, Save(&form));
}

// Parts naming each other are references (never written inline under one another, which
// looped), and a part named from outside its holder is no reference the stream can hold.
TEST_F(Filer, SubComponentsStreamInlineAndReadBackIntoTheirParts) {
  TSampleForm form(nullptr);
  auto *pair = new TSamplePair(&form);
  pair->SetName("Pair1");
  // Left and Right belong to the pair itself. What is set on them comes out under Pair1 with
  // dotted names such as Left.Opacity, and not as object records of their own.
  pair->Left()->SetOpacity(0.25f);
  pair->Left()->Fill()->SetStyle(ssGradient);
  pair->Left()->point_x = 2;
  pair->Right()->SetCaption(u"right");
  pair->Left()->SetBuddy(pair->Right());
  pair->Right()->SetBuddy(pair->Left());
  auto *outside = new TSampleShape(&form);
  outside->SetName("Outside");
  // Outside is not part of the pair, so this reference to Left cannot be stored and leaves no line
  // in the text below.
  outside->SetBuddy(pair->Left());
  const TBytes bytes = Save(&form);
  std::string text;
  ASSERT_TRUE(ObjectBinaryToText(bytes, text));
  // No Buddy line appears for any of the three references. The xRadius lines occur for the pair,
  // both parts and Outside, because that property is always stored.
  EXPECT_EQ(text, "object TSampleForm\n"
                  "  object Pair1: TSamplePair\n"
                  "    xRadius = 0.0\n"
                  "    Left.Fill.Style = ssGradient\n"
                  "    Left.Opacity = 0.25\n"
                  "    Left.xRadius = 0.0\n"
                  "    Left.Point = '(2,0)'\n"
                  "    Right.Caption = W'right'\n"
                  "    Right.xRadius = 0.0\n"
                  "  end\n"
                  "  object Outside: TSampleShape\n"
                  "    xRadius = 0.0\n"
                  "  end\n"
                  "end\n");
  // Errors are not handled here, so a single one would stop the read and leave the copy
  // incomplete.
  TOwned<TComponent> root(Load(bytes, false));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(errors.empty()) << errors.front();
  auto *copy = dynamic_cast<TSamplePair *>(root->FindComponent("Pair1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Left()->Opacity(), 0.25f);
  EXPECT_EQ(copy->Left()->Fill()->Style(), ssGradient);
  EXPECT_EQ(copy->Left()->point_x, 2);
  EXPECT_EQ(copy->Right()->Caption(), u"right");
  EXPECT_EQ(copy->Nodes().size(), 1u); // the part, not a second Right read as a child
  // Saving the copy must give the same bytes, which would also reveal a part that had been read
  // twice.
  EXPECT_EQ(Save(root.get()), bytes);
}

TEST_F(Filer, ChildrenReadIntoTheirParentsAndEveryComponentGetsLoadedOnce) {
  auto *tree = new TSampleNode(nullptr);
  auto *a = new TSampleNode(tree);
  // Owner and parent are separate: tree owns all three nodes, but the nesting is tree with a and
  // b, and a with a1. No node has a name, so the nesting must come from the records alone.
  a->SetParentComponent(tree);
  auto *a1 = new TSampleNode(tree);
  a1->SetParentComponent(a);
  a1->SetTag(11);
  auto *b = new TSampleNode(tree);
  b->SetParentComponent(tree);
  const TBytes bytes = Save(tree);
  tree->Free();

  auto *copy = dynamic_cast<TSampleNode *>(Load(bytes));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->Nodes().size(), 2u);
  ASSERT_EQ(copy->Nodes()[0]->Nodes().size(), 1u);
  EXPECT_EQ(copy->Nodes()[0]->Nodes()[0]->Tag(), 11);
  EXPECT_EQ(copy->Nodes()[0]->Nodes()[0]->Owner(), copy); // the root owns what it read
  // Walks the root, its two children and the grandchild. Each must see Loaded once while csLoading
  // is still set, and have both state flags cleared afterwards.
  for (TSampleNode *n : {copy, copy->Nodes()[0], copy->Nodes()[0]->Nodes()[0], copy->Nodes()[1]}) {
    EXPECT_EQ(n->loaded_calls, 1);
    EXPECT_TRUE(n->loading_seen_in_loaded);
    EXPECT_FALSE(n->HasState(csLoading));
    EXPECT_FALSE(n->HasState(csReading));
  }
  copy->Free();
}

// An ancestor's stream and then a derived one read into one root: inherited records find the
// ancestor's components by name and change them in place; every component is Loaded once.
TEST_F(Filer, InheritedRecordsChangeTheAncestorsComponentsInPlace) {
  const char *ancestor = "object Root: TSampleNode\n"
                         "  object Node1: TSampleNode\n"
                         "    Opacity = 0.5\n"
                         "    object Node2: TSampleNode\n"
                         "      Caption = 'ancestor'\n"
                         "      Opacity = 0.25\n"
                         "    end\n"
                         "  end\n"
                         "end\n";
  // Node1 and Node2 are found by name, so Node2's Opacity goes from 0.25 to 0.75 while its Caption
  // stays. Node3 is a plain object record and is created new under Node1. Missing and Node1x match
  // no component: each gives an error, and the record of Missing is dropped together with its
  // child Lost.
  const char *derived = "inherited Root: TSampleNode\n"
                        "  inherited Node1: TSampleNode\n"
                        "    inherited Node2: TSampleNode\n"
                        "      Opacity = 0.75\n"
                        "    end\n"
                        "    object Node3: TSampleNode\n"
                        "    end\n"
                        "  end\n"
                        "  inherited Missing: TSampleNode\n"
                        "    Opacity = 1\n"
                        "    object Lost: TSampleNode\n"
                        "    end\n"
                        "  end\n"
                        "  inherited Node1x: TSampleShape\n"
                        "  end\n"
                        "end\n";
  auto *root = new TSampleNode(nullptr);
  // Shared by both readers, so that finishing is put off until the second stream has been applied
  // too. With a list per reader, components could be told they are Loaded before the derived
  // values arrive.
  std::vector<TWeakRef<TComponent>> loaded;
  for (const char *text : {ancestor, derived}) {
    TBytes binary;
    ASSERT_TRUE(ObjectTextToBinary(text, binary));
    TBytesStream stream(binary);
    TReader reader(stream);
    reader.SharedLoaded = &loaded;
    reader.OnError = [&](TReader &, const std::string &message, bool &handled) {
      errors.push_back(message);
      handled = true;
    };
    // Given an existing root, the reader fills it and returns that same object.
    EXPECT_EQ(reader.ReadRootComponent(root), root);
  }
  EXPECT_TRUE(root->HasState(csLoading)); // until the caller finishes the loading
  TReader::FinishLoading(loaded);
  // Node1, Node2 and Node3. Lost is not counted, since it went with its parent's record.
  ASSERT_EQ(root->ComponentCount(), 3);
  auto *node1 = dynamic_cast<TSampleNode *>(root->FindComponent("Node1"));
  auto *node2 = dynamic_cast<TSampleNode *>(root->FindComponent("Node2"));
  ASSERT_TRUE(node1 && node2);
  EXPECT_FLOAT_EQ(node1->Opacity(), 0.5f);
  EXPECT_FLOAT_EQ(node2->Opacity(), 0.75f);
  EXPECT_EQ(node2->Caption(), u"ancestor");
  ASSERT_EQ(node1->Nodes().size(), 2u);
  EXPECT_EQ(node1->Nodes()[1]->Name(), "Node3");
  for (TSampleNode *n : {root, node1, node2, node1->Nodes()[1]}) {
    EXPECT_EQ(n->loaded_calls, 1);
    EXPECT_FALSE(n->HasState(csLoading));
  }
  // The order is that of the stream, and Lost adds no message of its own.
  EXPECT_EQ(errors, (std::vector<std::string>{"Ancestor for 'Missing' not found",
                                              "Ancestor for 'Node1x' not found"}));
  root->Free();
}

// Builds a stream by hand: a TSampleShape root with the given property writer.
template <typename F> TBytes Stream(F properties, const char *cls = "TSampleShape") {
  TStreamFormatWriter w;
  w.WriteSignature();
  w.WriteComponentHeader({0, 0, cls, ""});
  properties(w);
  // The first end closes the property list and the second the list of children, which is empty
  // here. Every component record needs both.
  w.WriteListEnd();
  w.WriteListEnd();
  return w.TakeBytes();
}

TEST_F(Filer, UnreadablePropertiesAreSkippedWhenHandled) {
  const TBytes bytes = Stream([](TStreamFormatWriter &w) {
    // Four bad entries follow: an unknown name, a string for an integer, an unknown enum value and
    // an unknown method. The good Opacity comes last, so it is reached only if each bad value is
    // skipped to its exact end.
    w.WritePropName("Nope");
    // A list as the value forces the skip to go past the nested values up to the matching end, not
    // just past one value.
    w.WriteListBegin();
    w.WriteInteger(1);
    w.WriteListEnd();
    w.WritePropName("Tag");
    w.WriteString("not a number");
    w.WritePropName("Fill.Style");
    w.WriteIdent("ssPlaid");
    w.WritePropName("OnClick");
    w.WriteIdent("NoSuchHandler");
    w.WritePropName("Opacity");
    w.WriteFloat(0.25);
  });
  TComponent *root = Load(bytes);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(errors.size(), 4u);
  EXPECT_EQ(static_cast<TSampleShape *>(root)->Opacity(), 0.25f);
  root->Free();
  // Unhandled, the read stops at the first error, but the root is returned, fully Loaded.
  errors.clear();
  root = Load(bytes, false);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(errors.size(), 1u);
  // Opacity stands after the bad entries, so a read that stops at Nope leaves it at its default.
  EXPECT_EQ(static_cast<TSampleShape *>(root)->Opacity(), 1.0f);
  EXPECT_FALSE(root->HasState(csLoading));
  root->Free();
}

TEST_F(Filer, AnUnknownChildClassIsPassedOverWithItsChildren) {
  TStreamFormatWriter w;
  w.WriteSignature();
  w.WriteComponentHeader({0, 0, "TSampleNode", ""});
  // Closes the root's properties, so the records that follow are its children.
  w.WriteListEnd();
  w.WriteComponentHeader({0, 0, "TMystery", "M"});
  w.WritePropName("X");
  w.WriteInteger(1);
  w.WriteListEnd();
  // A child of TMystery. Its own class is registered, but it has no parent to go to, so it must be
  // skipped as well and must not end up under the root.
  w.WriteComponentHeader({0, 0, "TSampleNode", ""});
  w.WriteListEnd();
  // This end closes the inner node's children and the next one those of TMystery. If the skip
  // stopped one end too early or too late, After would not be read as a child of the root.
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteComponentHeader({0, 0, "TSampleNode", "After"});
  w.WritePropName("Tag");
  w.WriteInteger(5);
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteListEnd();
  auto *root = dynamic_cast<TSampleNode *>(Load(w.TakeBytes()));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->Nodes().size(), 1u);
  EXPECT_EQ(root->Nodes()[0]->Name(), "After");
  EXPECT_EQ(root->Nodes()[0]->Tag(), 5);
  EXPECT_EQ(errors.size(), 1u);
  root->Free();
}

// Records of one class usually list the same properties in the same order, which the reader
// relies on to find them quickly; records that differ must read just as well.
TEST_F(Filer, RecordsOfOneClassReadAlikeInAnyOrderOfProperties) {
  TStreamFormatWriter w;
  w.WriteSignature();
  w.WriteComponentHeader({0, 0, "TSampleForm", ""});
  w.WriteListEnd();
  // Writes one childless shape record. The property list lies between the header and the first
  // end, and the second end closes the empty child list.
  auto shape = [&w](const char *name, auto properties) {
    w.WriteComponentHeader({0, 0, "TSampleShape", name});
    properties();
    w.WriteListEnd();
    w.WriteListEnd();
  };
  shape("A", [&] {
    w.WritePropName("Tag");
    w.WriteInteger(1);
    w.WritePropName("Opacity");
    w.WriteFloat(0.5);
    w.WritePropName("Visible");
    w.WriteBoolean(false);
  });
  shape("B", [&] { // another order, a dotted name, an unknown name, one left out
    w.WritePropName("Visible");
    w.WriteBoolean(false);
    w.WritePropName("Fill.Style");
    w.WriteIdent("ssGradient");
    w.WritePropName("Nope");
    w.WriteInteger(3);
    w.WritePropName("Tag");
    w.WriteInteger(2);
  });
  shape("C", [&] { // the first order again, with a value spelt in another case
    w.WritePropName("tag");
    w.WriteInteger(3);
    w.WritePropName("Opacity");
    w.WriteFloat(0.25);
  });
  w.WriteListEnd();
  TComponent *root = Load(w.TakeBytes());
  ASSERT_NE(root, nullptr);
  auto *a = dynamic_cast<TSampleShape *>(root->FindComponent("A"));
  auto *b = dynamic_cast<TSampleShape *>(root->FindComponent("B"));
  auto *c = dynamic_cast<TSampleShape *>(root->FindComponent("C"));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->Tag(), 1);
  EXPECT_EQ(a->Opacity(), 0.5f);
  EXPECT_FALSE(a->Visible());
  EXPECT_EQ(b->Tag(), 2);
  // B has no Opacity in its record, so it must show the default and not the 0.5 read for A just
  // before.
  EXPECT_EQ(b->Opacity(), 1.0f);
  EXPECT_FALSE(b->Visible());
  EXPECT_EQ(b->Fill()->Style(), ssGradient);
  EXPECT_EQ(c->Tag(), 3);
  EXPECT_EQ(c->Opacity(), 0.25f);
  // C leaves out Visible, which both earlier records set to false, so the default must hold here
  // as well.
  EXPECT_TRUE(c->Visible());
  EXPECT_EQ(errors.size(), 1u); // "Nope"
  root->Free();
}

TEST_F(Filer, ExtendedValuesReadIntoSinglesAsTheNearestSingle) {
  const TBytes bytes = Stream([](TStreamFormatWriter &w) {
    w.WritePropName("Opacity");
    w.WriteExtended(DecimalToExtended(false, "1", 0)); // 0.1 to 64 bits of precision
    w.WritePropName("xRadius");
    w.WriteInteger(7); // an integer is a valid float value
  });
  auto *shape = static_cast<TSampleShape *>(Load(bytes));
  ASSERT_NE(shape, nullptr);
  // The extended value lies closer to 0.1 than any single does. Reading has to round it to the
  // same single that the literal 0.1f gives, hence the exact comparison.
  EXPECT_EQ(shape->Opacity(), 0.1f);
  EXPECT_EQ(shape->xRadius, 7.0);
  shape->Free();
}

TEST_F(Filer, CollectionItemsWithAndWithoutIndexReadAlike) {
  const TBytes bytes = Stream([](TStreamFormatWriter &w) {
    w.WritePropName("Stops");
    w.WriteCollectionBegin();
    // No index is written for this item, while the next one carries 7. The index does not place
    // the item: the two land at 0 and 1, in the order of the stream.
    w.WriteCollectionItemBegin(std::nullopt);
    w.WritePropName("Offset");
    w.WriteFloat(0.25);
    w.WriteListEnd();
    w.WriteCollectionItemBegin(7);
    w.WritePropName("Offset");
    w.WriteFloat(0.75);
    w.WriteListEnd();
    // The end before this one closes the second item, and this one closes the collection.
    w.WriteListEnd();
  });
  auto *shape = static_cast<TSampleShape *>(Load(bytes));
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->Stops()->Count(), 2);
  EXPECT_EQ(static_cast<TSampleStop *>(shape->Stops()->Items(0))->Offset, 0.25);
  EXPECT_EQ(static_cast<TSampleStop *>(shape->Stops()->Items(1))->Offset, 0.75);
  shape->Free();
}

TEST_F(Filer, ReadsIntoAnExistingRootFromTheStreamPosition) {
  TSampleForm source(nullptr);
  source.SetName("Other");
  new TSampleShape(&source);
  TMemoryStream stream;
  // Puts four foreign bytes in front, so the component data starts at position 4 and not at the
  // start of the stream.
  stream.WriteBuffer("junk", 4);
  {
    // The writer lives only in this block, so it is finished with the stream before the position
    // is moved and reading begins.
    TWriter writer(stream);
    writer.WriteRootComponent(&source);
  }
  stream.SetPosition(4);
  EXPECT_EQ(TReader::PeekRootClassName(stream), "TSampleForm");
  // Peeking must leave the position alone, because the reader below starts from it and needs the
  // signature again.
  EXPECT_EQ(stream.Position(), 4);
  TSampleForm target(nullptr);
  target.SetName("Keep");
  TReader reader(stream);
  reader.IgnoreRootName = true;
  EXPECT_EQ(reader.ReadRootComponent(&target), &target);
  // The stream names its root Other, but with IgnoreRootName set the target keeps its own name
  // while still receiving the child.
  EXPECT_EQ(target.Name(), "Keep");
  EXPECT_EQ(target.ComponentCount(), 1);
}

TEST_F(Filer, SetNameHookRenamesChildren) {
  TSampleForm source(nullptr);
  (new TSampleShape(&source))->SetName("Named");
  TBytesStream stream(Save(&source));
  TReader reader(stream);
  // The hook gets the name by reference before it is applied, so clearing it leaves the child
  // unnamed although the stream says Named.
  reader.OnSetName = [](TReader &, TComponent *, std::string &name) { name.clear(); };
  TComponent *root = reader.ReadRootComponent(nullptr);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->ComponentCount(), 1);
  EXPECT_EQ(root->Components(0)->Name(), "");
  root->Free();
}

TEST_F(Filer, EveryTruncationFailsCleanly) {
  TSampleForm *form = MakeForm();
  const TBytes bytes = Save(form);
  form->Free();
  // Tries every proper prefix of the stream, from no bytes at all up to one byte short of the
  // whole.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    const TBytes part(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
    TComponent *root = Load(part);
    if (root) {
      // A cut stream may still yield a partly filled root, but that root must not be left in the
      // loading state.
      EXPECT_FALSE(root->HasState(csLoading)) << cut;
      root->Free();
    } else {
      // Names carry a length byte, so the signature (4), TSampleForm (1 + 11) and Form1 (1 + 5)
      // take 22 bytes, which lies within the bound of 30.
      EXPECT_LT(cut, 30u); // only a stream cut before the root's header yields nothing
    }
  }
}

TEST_F(Filer, UnregisteredRootClassYieldsNothing) {
  // The stream itself is well formed. It fails only because no class is registered under that
  // name, so there is nothing to create.
  const TBytes bytes = Stream([](TStreamFormatWriter &) {}, "TNotRegistered");
  EXPECT_EQ(Load(bytes), nullptr);
  // The signature of this format is TPF0, so a last character of 1 makes the stream unreadable.
  const TBytes wrong = {'T', 'P', 'F', '1', 0, 0};
  EXPECT_EQ(Load(wrong), nullptr);
}

// Other filers of this format write their Unicode strings as kind 21 with the payload of our
// wide kind (18). Such a value reads as a wide text everywhere, and is written back as kind 18.
class ForeignWideString : public Filer, public testing::WithParamInterface<WideString> {};
TEST_P(ForeignWideString, ReadsAsAWideTextAndIsWrittenBackAsOurs) {
  const WideString &text = GetParam();
  auto *source = new TSampleShape(nullptr);
  source->SetName("Shape1");
  source->SetCaption(text);
  const TBytes ours = Save(source);
  source->Free();
  // The property as stored: length byte 7, the name, then kind byte 0x12, which is 18. The
  // literals are kept apart because in one literal the hex escape would go on into the C and a of
  // Caption.
  const std::string tag = std::string("\x07") + "Caption" + "\x12";
  const auto at = std::search(ours.begin(), ours.end(), tag.begin(), tag.end());
  ASSERT_NE(at, ours.end()) << "the caption is stored in our wide kind";
  TBytes foreign = ours;
  // The tag is 1 + 7 + 1 = 9 bytes long, so its offset plus 8 is the kind byte. Only this byte
  // changes; the count and the characters stay as they were.
  foreign[static_cast<size_t>(at - ours.begin()) + tag.size() - 1] = kForeignWideStringKind;

  TComponent *loaded = Load(foreign);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(errors, std::vector<std::string>{});
  EXPECT_EQ(static_cast<TSampleShape *>(loaded)->Caption(), text);
  EXPECT_EQ(Save(loaded), ours); // written back as our own kind
  loaded->Free();

  TStreamComponent tree;
  // The same bytes go through the tree as well, which keeps values without creating components. It
  // must already report the wide kind, so that saving it gives our bytes.
  ASSERT_TRUE(LoadStreamTree(foreign, tree));
  const TStreamProperty *caption = FindStreamProperty(tree.Properties, "Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Value.Kind, TValueType::vaWString);
  EXPECT_EQ(caption->Value.Wide, text);
  EXPECT_EQ(SaveStreamTree(tree), ours);

  std::string foreign_text, our_text;
  ASSERT_TRUE(ObjectBinaryToText(foreign, foreign_text));
  ASSERT_TRUE(ObjectBinaryToText(ours, our_text));
  // The text form shows no trace of which kind the string had.
  EXPECT_EQ(foreign_text, our_text);

  TStreamFormatReader reader(foreign);
  TComponentHeader header;
  std::string name;
  ASSERT_TRUE(reader.ReadSignature() && reader.ReadComponentHeader(header));
  // Reading a name moves on to its value, so the loop ends with the reader standing before the
  // value of Caption. The values of other properties have to be skipped, or the next name would be
  // read from the wrong place.
  while (reader.ReadPropName(name) && name != "Caption")
    ASSERT_TRUE(reader.SkipValue());
  // The byte in the stream is the foreign kind, but the reader already reports it as vaWString, so
  // callers need no case of their own for it.
  EXPECT_EQ(reader.NextValue(), TValueType::vaWString);
  WideString wide;
  EXPECT_TRUE(reader.ReadWideString(wide));
  EXPECT_EQ(wide, text);
  EXPECT_TRUE(reader.Ok());
}
// The texts cover plain letters, accented and Chinese characters, a character that takes two
// UTF-16 units, and a control character. The last has 300 units, more than the 255 that fit in a
// single count byte.
INSTANTIATE_TEST_SUITE_P(Texts, ForeignWideString,
                         testing::Values(WideString(u"Caption"), WideString(u"caf\u00E9 \u4E2D"),
                                         WideString(u"\U0001F600 surrogates"),
                                         WideString(u"\u0001\u00FF\uFFFD"),
                                         WideString(300, u'w'))); // a count of two bytes

} // namespace
