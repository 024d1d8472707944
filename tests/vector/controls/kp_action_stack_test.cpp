// The undo stack against a plain text target: which records join, paired undo, and records that
// no longer fit the text.

#include "rtl/class_builder.h"
#include "vector/controls/kp_action_stack.h"

#include <gtest/gtest.h>

namespace {

// Edits a line model the way the memo's primitives do, minus caret and selection.
class TextTarget : public TObject, public IkpUndoTarget {
public:
  explicit TextTarget(const char *text) { model.SetText(W(text)); }
  const WideString &UndoText() const override { return model.Text(); }
  TCaretPosition TextPosToPos(int index) override { return model.TextPosToPos(index); }
  void InsertAfter(TCaretPosition position, const WideString &fragment,
                   TInsertOptions options) override {
    // The stack speaks in caret positions; the model turns them back into flat text indexes.
    model.Insert(model.PosToTextPos(position), fragment);
    // Kept so that tests can see whether restored text was asked to be selected.
    last_insert_options = options;
  }
  void DeleteFrom(TCaretPosition position, int count, TDeleteOptions) override {
    model.Delete(model.PosToTextPos(position), count);
  }
  std::string Text() const { return WideToUtf8(model.Text()); }

  TkpMemoLineModel model;
  TInsertOptions last_insert_options = 0;
};

struct StackTest : testing::Test {
  // Declared before the stack, which is built with its address and is therefore destroyed first.
  TLocal<TextTarget> target{"abcdef"};
  TLocal<TEdtActionStack> stack{&target};
};

TEST_F(StackTest, TypingAtTheEndOfAnInsertionGrowsIt) {
  stack.FragmentInserted(2, 1, false);
  // The first record covers index 2 and ends at 3, where this one starts, so they merge into start
  // 2, length 3.
  stack.FragmentInserted(3, 2, true); // joined: Paired is ignored
  ASSERT_EQ(stack.Count(), 1);
  EXPECT_EQ(stack.Top()->Length, 3);
  EXPECT_FALSE(stack.Top()->PairedWithPriv);
  // Index 0 does not touch the end of the record at 2 to 5, so a second record begins. The two
  // calls after it, with length zero and a negative length, must add nothing.
  stack.FragmentInserted(0, 1, false);
  stack.FragmentInserted(7, 0, false);
  stack.FragmentInserted(7, -4, false);
  EXPECT_EQ(stack.Count(), 2);
}

struct JoinCase {
  int first_start;
  const char *first;
  int second_start;
  const char *second;
  bool joined;
  int start;
  const char *fragment;
};
// A deletion joins the one before it in two ways. Its end may meet the earlier start, as with "bc"
// at 2, where 2 + 2 = 4, and its text goes in front. Or both start at the same place, and its text
// goes behind. A gap, an overlap or a later start gives a separate record.
class DeletionJoins : public StackTest, public testing::WithParamInterface<JoinCase> {};
TEST_P(DeletionJoins, OnlyWhenTheyTouch) {
  const JoinCase &c = GetParam();
  stack.FragmentDeleted(c.first_start, W(c.first));
  stack.FragmentDeleted(c.second_start, W(c.second));
  EXPECT_EQ(stack.Count(), c.joined ? 1 : 2);
  // Without a join, the top record is the second deletion exactly as it was reported.
  EXPECT_EQ(stack.Top()->StartPosition, c.start);
  EXPECT_EQ(stack.Top()->DeletedFragment, W(c.fragment));
}
INSTANTIATE_TEST_SUITE_P(Table, DeletionJoins,
                         testing::Values(JoinCase{4, "d", 3, "c", true, 3, "cd"},   // Backspace
                                         JoinCase{4, "d", 2, "bc", true, 2, "bcd"}, // Backspace
                                         JoinCase{3, "c", 3, "d", true, 3, "cd"},   // Delete
                                         JoinCase{4, "d", 2, "b", false, 2, "b"},   // one apart
                                         JoinCase{4, "d", 3, "cd", false, 3, "cd"}, // overlap
                                         JoinCase{4, "d", 5, "e", false, 5, "e"})); // after it

TEST_F(StackTest, EmptyStackOrEmptyFragmentUndoesNothing) {
  stack.FragmentDeleted(1, WideString());
  EXPECT_FALSE(stack.RollBackAction());
  EXPECT_EQ(target.Text(), "abcdef");
}

TEST_F(StackTest, APairedRecordIsUndoneWithTheOneBelow) {
  // "cd" replaced by "X": the deletion, then the paired insertion.
  target.model.Delete(2, 2);
  // Deletion records count positions from 1 while insertion records count from 0, so the same spot
  // is 3 here and 2 in the insertion below.
  stack.FragmentDeleted(3, W("cd"));
  target.model.Insert(2, u"X");
  stack.FragmentInserted(2, 1, true);
  ASSERT_EQ(target.Text(), "abXef");
  // One call undoes both: removing "X" gives "abef", then "cd" returns at index 2. Stopping after
  // the first would leave the text half restored.
  EXPECT_TRUE(stack.RollBackAction());
  EXPECT_EQ(target.Text(), "abcdef");
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(target.last_insert_options, TInsertOptions{ioMoveCaret | ioSelected});
}

TEST_F(StackTest, ALineBreakComesBackUnselected) {
  stack.FragmentDeleted(3, W("\r\n"));
  EXPECT_TRUE(stack.RollBackAction());
  EXPECT_EQ(target.Text(), "ab\r\ncdef");
  EXPECT_EQ(target.last_insert_options, TInsertOptions{ioMoveCaret});
}

struct MisfitCase {
  bool insert;
  int start;
  int length;
};
class RecordsThatDoNotFit : public StackTest, public testing::WithParamInterface<MisfitCase> {};
TEST_P(RecordsThatDoNotFit, EmptyTheStackAndChangeNothing) {
  // A valid record lies underneath, so an empty stack afterwards proves that a misfit on top
  // discards the older records as well.
  stack.FragmentInserted(0, 1, false);
  // Against six characters, an insertion at 5 of length 2 ends at 7, and a deletion at 8 means
  // index 7; both are past the end. The extreme starts would overflow an int if the length were
  // added or 1 subtracted unchecked.
  if (GetParam().insert)
    stack.FragmentInserted(GetParam().start, GetParam().length, false);
  else
    stack.FragmentDeleted(GetParam().start, W("xy"));
  EXPECT_FALSE(stack.RollBackAction());
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(target.Text(), "abcdef");
}
INSTANTIATE_TEST_SUITE_P(Table, RecordsThatDoNotFit,
                         testing::Values(MisfitCase{true, 5, 2}, MisfitCase{true, -3, 2},
                                         MisfitCase{true, 2147483647, 5}, MisfitCase{false, 8, 0},
                                         MisfitCase{false, 0, 0},
                                         MisfitCase{false, -2147483647 - 1, 0}));

TEST(ActionStack, WithoutAMemoUndoesNothing) {
  TLocal<TEdtActionStack> stack{nullptr};
  stack.FragmentInserted(0, 3, false);
  EXPECT_FALSE(stack.RollBackAction());
  // With no target the record stays on the stack, unlike a record that does not fit its text.
  EXPECT_EQ(stack.Count(), 1);
}

} // namespace
