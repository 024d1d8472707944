// The memo on the headless scene: editing by keys and mouse, its lines view, undo, the clipboard
// kept in memory, painting of the selection, and the HUD memo as the launcher sets it up.

#include "tests/support/expected_failures.h"
#include "tests/vector/controls/controls_fixture.h"

#include "forms/menus.h"
#include "platform/messages.h"
#include "vector/controls/kp_memo.h"
#include "vector/controls/kp_track.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using controls_testing::ControlsTest;
namespace k = plat::key;

// The fixture calls the memo's own handlers, not the scene's, so a test that needs focus asks for
// it itself. Auto-select is off so that taking focus does not replace the caret or selection a
// test relies on; the read-only test turns it back on.
class MemoTest : public ControlsTest {
protected:
  MemoTest() {
    memo = Add<TkpMemo>(0, 0, 160, 100);
    memo->Font()->SetSize(12); // lines 15 high
    memo->SetAutoSelect(false);
    DrawAll();
  }
  void Key(uint16_t code, TShiftState shift = {}) {
    uint16_t key = code;
    char16_t key_char = 0;
    memo->KeyDown(key, key_char, shift);
  }
  // Sends one KeyDown per character with key code 0, so the memo sees the character alone. Each
  // char is widened by a cast, not decoded as UTF-8, so the text must be plain ASCII.
  void Type(const char *text, TShiftState shift = {}) {
    for (const char *c = text; *c; ++c) {
      uint16_t key = 0;
      char16_t key_char = static_cast<char16_t>(*c);
      memo->KeyDown(key, key_char, shift);
    }
  }
  void SetText(const char *text) { memo->SetText(W(text)); }
  std::string Text() const { return WideToUtf8(memo->Text()); }
  std::string Selected() const { return WideToUtf8(memo->SelText()); }
  void CaretAt(int index) { memo->SetCaretPosition(memo->TextPosToPos(index)); }
  int Caret() const { return memo->PosToTextPos(memo->CaretPosition()); }
  // Puts the caret on from and presses Shift+Right once per index, so the caret ends at to. Right
  // crosses a CR LF in a single press, so a range over a line break would run too far; keep ranges
  // inside one paragraph.
  void Select(int from, int to) {
    CaretAt(from);
    for (int i = from; i < to; ++i)
      Key(k::Right, TShiftState{ssShift});
  }
  void Click(TCaretPosition at, TShiftState shift = {}) {
    const TkpPoint point = memo->GetPositionPoint(at);
    memo->MouseDown(mbLeft, shift, point.X + 1, point.Y + 5);
    memo->MouseUp(mbLeft, shift, point.X + 1, point.Y + 5);
  }

  TkpMemo *memo = nullptr;
};

TEST_F(MemoTest, AnEmptyMemoKeepsItsCaretAtTheStart) {
  memo->SetFocus();
  Key(k::End);
  EXPECT_EQ(memo->CaretPosition(), TCaretPosition{});
  Key(k::End, TShiftState{ssCtrl});
  EXPECT_EQ(memo->CaretPosition(), TCaretPosition{});
  memo->SelectAll();
  EXPECT_EQ(memo->CaretPosition(), TCaretPosition{});
  EXPECT_EQ(memo->SelLength(), 0);
  EXPECT_EQ(memo->GetLineCount(), 0);
}

TEST_F(MemoTest, FontSizeZeroStillGivesLinesOneHigh) {
  memo->Font()->SetSize(0);
  SetText("ab\r\ncd");
  EXPECT_EQ(memo->LineHeight(), 1);
  EXPECT_EQ(memo->PointToPosition({50, 500}).Line, 1);
  EXPECT_GT(memo->VisibleLineCount(), 0);
}

// Both cases delete the same break in "ab\r\ncd" from opposite sides: Delete from index 2, before
// the CR, and Back from index 4, after the LF. Either way the caret ends at 2.
struct PairCase {
  uint16_t key;
  int caret;
};
class MemoCrLf : public MemoTest, public testing::WithParamInterface<PairCase> {};
TEST_P(MemoCrLf, GoesAsAPair) {
  SetText("ab\r\ncd");
  CaretAt(GetParam().caret);
  Key(GetParam().key);
  EXPECT_EQ(Text(), "abcd");
  EXPECT_EQ(Caret(), 2);
  // One roll-back has to restore both characters, so the pair must have been recorded as a single
  // step.
  EXPECT_TRUE(memo->ActionStack()->RollBackAction());
  EXPECT_EQ(Text(), "ab\r\ncd");
  EXPECT_EQ(memo->SelLength(), 0); // a line break comes back unselected
}
INSTANTIATE_TEST_SUITE_P(BothWays, MemoCrLf,
                         testing::Values(PairCase{k::Delete, 2}, PairCase{k::Back, 4}));

TEST_F(MemoTest, TypingEnterAndArrows) {
  Type("hello");
  Key(k::Return);
  Type("you");
  EXPECT_EQ(Text(), "hello\r\nyou");
  EXPECT_EQ(memo->CaretPosition(), (TCaretPosition{1, 3}));
  Key(k::Up);
  EXPECT_EQ(memo->CaretPosition().Line, 0);
  Key(k::Home);
  // "hello" is the only word on the line, so Ctrl+Right stops at its end, position 5, without
  // crossing to the next line. The plain Right after it does cross.
  Key(k::Right, TShiftState{ssCtrl});
  EXPECT_EQ(memo->CaretPosition(), (TCaretPosition{0, 5}));
  Key(k::Right);
  EXPECT_EQ(memo->CaretPosition(), (TCaretPosition{1, 0}));
  Key(k::End, TShiftState{ssShift});
  EXPECT_EQ(Selected(), "you");
  Key(k::Left);
  EXPECT_FALSE(memo->HasSelection());
}

TEST_F(MemoTest, ADoubleClickSelectsTheWordAndTheSpacesAfterIt) {
  SetText("foo bar  baz");
  // The plain click comes first, as in a real double click. Position 5 is the "a" of "bar"; the
  // word starts at 4 and ends at 7, and the two spaces carry the selection on to 9.
  Click({0, 5});
  Click({0, 5}, TShiftState{ssDouble});
  EXPECT_EQ(Selected(), "bar  ");
}

TEST_F(MemoTest, ADragSelectsAndAClickDropsTheSelection) {
  SetText("abcdef");
  const TkpPoint from = memo->GetPositionPoint({0, 1});
  const TkpPoint to = memo->GetPositionPoint({0, 4});
  memo->MouseDown(mbLeft, {}, from.X + 1, from.Y + 5);
  memo->MouseMove(TShiftState{ssLeft}, to.X + 1, to.Y + 5, 0, 0);
  memo->MouseUp(mbLeft, {}, to.X + 1, to.Y + 5);
  EXPECT_EQ(Selected(), "bcd");
  // The click lands inside the selected "bcd", where it must still drop the selection and place
  // the caret.
  Click({0, 2});
  EXPECT_FALSE(memo->HasSelection());
  EXPECT_EQ(Caret(), 2);
}

TEST_F(MemoTest, AResizeReBreaksTheLinesKeepingTheTextIndexes) {
  memo->SetWordWrap(true);
  SetText("the quick brown fox jumps over the lazy dog and runs away again");
  DrawAll();
  const int lines = memo->GetLineCount();
  ASSERT_GT(lines, 1);
  Select(20, 31);
  // The values are kept as text indexes because a caret's line and position change when the lines
  // are broken anew. Index 20 is the "j" of "jumps".
  const int start = memo->SelStart(), length = memo->SelLength(), caret = Caret();
  memo->SetWidth(300);
  DrawAll();
  EXPECT_LT(memo->GetLineCount(), lines);
  EXPECT_EQ(memo->SelStart(), start);
  EXPECT_EQ(memo->SelLength(), length);
  EXPECT_EQ(Caret(), caret);
  // The text holds no line break of its own, so it is one unwrapped line, while Lines() counts the
  // lines as wrapped on screen.
  EXPECT_EQ(memo->UnwrapLines()->Count(), 1);
  EXPECT_EQ(memo->Lines()->Count(), memo->GetLineCount());
}

TEST_F(MemoTest, UpperCaseConvertsOnlyWhatIsTyped) {
  memo->SetWordWrap(true);
  SetText("Mixed Case words wrap here\r\nand Here");
  DrawAll();
  memo->SetCharCase(ecUpperCase);
  EXPECT_EQ(Text(), "Mixed Case words wrap here\r\nand Here"); // stored as it was
  CaretAt(6);
  Type("x");
  EXPECT_EQ(Text(), "Mixed XCase words wrap here\r\nand Here");
  // A second model breaks the final text from scratch, with the memo's own text measure and client
  // width. Equal line starts show that typing into wrapped text leaves the same breaks as setting
  // the whole text would.
  TkpMemoLineModel fresh;
  fresh.SetWidthFunction([this](WideStringView s) { return memo->TextWidth(s); });
  fresh.SetWordWrap(true);
  fresh.SetWrapWidth(memo->ClientWidth());
  fresh.SetText(memo->Text());
  EXPECT_EQ(memo->LineModel().LineStarts(), fresh.LineStarts());
  // The case also applies to a text set while it is in force, unlike a text that was already
  // stored when the case was chosen.
  memo->SetCharCase(ecLowerCase);
  SetText("ABC");
  EXPECT_EQ(Text(), "abc");
}

TEST_F(MemoTest, CopyAndPasteGoThroughTheClipboard) {
  SetText("foo bar");
  Select(4, 7);
  Type("c", TShiftState{ssCtrl});
  // Home also drops the selection. Were "bar" still selected, the paste would replace it with
  // itself and the text would not change.
  Key(k::Home);
  Type("v", TShiftState{ssCtrl});
  EXPECT_EQ(Text(), "barfoo bar");
  Select(0, 3);
  Type("x", TShiftState{ssCtrl});
  EXPECT_EQ(Text(), "foo bar");
  Type("A", TShiftState{ssCtrl, ssShift}); // the shortcuts need Ctrl alone
  EXPECT_EQ(Text(), "Afoo bar");
  Type("a", TShiftState{ssCtrl});
  EXPECT_EQ(Selected(), "Afoo bar");
}

// Focus selects the whole text here, which is the dangerous state: one Enter or typed letter taken
// as an edit would replace everything. The selection is asserted first, so the keys are known to
// meet it.
TEST_F(MemoTest, AFocusedReadOnlyMemoKeepsItsTextOnEnter) {
  memo->SetAutoSelect(true);
  memo->SetReadOnly(true);
  SetText("Credits\r\nTranslators");
  memo->SetFocus();
  ASSERT_EQ(Selected(), "Credits\r\nTranslators");
  Key(k::Return);
  Type("x");
  Key(k::Delete);
  Key(k::Back);
  Type("v", TShiftState{ssCtrl});
  EXPECT_EQ(Text(), "Credits\r\nTranslators");
}

TEST_F(MemoTest, TheContextMenuEnablesWhatApplies) {
  // Refreshes the menu and returns one digit per command, 1 for enabled. Separators are skipped,
  // so the digits keep the order of the commands wherever the separator lines stand.
  auto enabled = [&] {
    memo->UpdatePopupMenuItems();
    std::string out;
    TMenuItem *root = memo->MemoMenu()->Items();
    for (int i = 0; i < root->Count(); ++i)
      if (!root->Items(i)->IsLine())
        out += root->Items(i)->Enabled() ? '1' : '0';
    return out; // Undo, Cut, Copy, Paste, Delete, Select All
  };
  SetText("abc");
  EXPECT_EQ(enabled().substr(0, 3), "000");
  Select(0, 2);
  Type("c", TShiftState{ssCtrl});
  // Undo is still off, as copying records no step.
  EXPECT_EQ(enabled(), "011111");
  Type("x");
  // Typing replaced the selected "ab" and left "xc" with nothing selected: Undo comes on, while
  // Cut, Copy and Delete go off.
  EXPECT_EQ(enabled(), "100101");
  memo->SetReadOnly(true);
  memo->SelectAll();
  EXPECT_EQ(enabled(), "001000");
}

// OnChangeTracking fires for each typed character, so twice for "ab". OnChange waits for the focus
// to leave and then fires once for the whole edit.
TEST_F(MemoTest, ChangeFiresOnFocusLossAfterAnEdit) {
  int changes = 0, tracked = 0;
  memo->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  memo->OnChangeTracking = TNotifyEvent::FromFunction([&](TObject *) { ++tracked; });
  memo->SetFocus();
  Type("ab");
  EXPECT_EQ(tracked, 2);
  scene->SetFocused(nullptr);
  EXPECT_EQ(changes, 1);
  memo->SetFocus();
  scene->SetFocused(nullptr);
  EXPECT_EQ(changes, 1); // nothing changed since the focus came back
}

TEST_F(MemoTest, LinesInsertAndDelete) {
  SetText("one\r\ntwo\r\nthree");
  TkpWideStrings *lines = memo->Lines();
  // Deleting a line takes its break along. The second Delete(1) meets the last line, which has no
  // break after it, so the break before it goes instead; otherwise an empty line would remain
  // after "one".
  lines->Delete(1);
  EXPECT_EQ(Text(), "one\r\nthree");
  lines->Delete(1);
  EXPECT_EQ(Text(), "one");
  EXPECT_EQ(lines->Count(), 1);
  lines->Insert(lines->Count(), W("last"));
  EXPECT_EQ(Text(), "one\r\nlast");
  lines->Insert(0, W("first"));
  EXPECT_EQ(Text(), "first\r\none\r\nlast");
  // Indexes outside the list are ignored by Delete and read as an empty string by Get.
  lines->Delete(7);
  lines->Delete(-1);
  EXPECT_EQ(lines->Count(), 3);
  EXPECT_EQ(lines->Get(9), WideString());
  lines->Clear();
  EXPECT_EQ(Text(), "");
}

// --- undo ----------------------------------------------------------------------------------------

TEST_F(MemoTest, TypingIsUndoneAsOneStep) {
  Type("ab");
  // Characters typed next to each other join one action, so a single undo removes both and leaves
  // nothing to roll back.
  EXPECT_EQ(memo->ActionStack()->Count(), 1);
  memo->UnDo();
  EXPECT_EQ(Text(), "");
  EXPECT_FALSE(memo->ActionStack()->RollBackAction());
}

TEST_F(MemoTest, BackspacesAreUndoneAsOneStepAndSelected) {
  SetText("abcd");
  CaretAt(4);
  // The "d" goes first and the "c" second, so the joined step has to put each later character in
  // front of the earlier ones to give back "cd" and not "dc".
  Key(k::Back);
  Key(k::Back);
  EXPECT_EQ(Text(), "ab");
  memo->UnDo();
  EXPECT_EQ(Text(), "abcd");
  EXPECT_EQ(Selected(), "cd");
}

TEST_F(MemoTest, ATypedEnterIsUndone) {
  SetText("ab");
  CaretAt(1);
  Key(k::Return);
  EXPECT_EQ(Text(), "a\r\nb");
  memo->UnDo();
  EXPECT_EQ(Text(), "ab");
}

TEST_F(MemoTest, TypingOverASelectionIsUndoneAsOnePairedStep) {
  SetText("abcd");
  Select(1, 3);
  Type("X");
  EXPECT_EQ(Text(), "aXd");
  // Typing over a selection is a deletion of "bc" followed by an insertion of "X". The two are
  // paired, so one undo reverses both and empties the stack.
  memo->UnDo();
  EXPECT_EQ(Text(), "abcd");
  EXPECT_TRUE(memo->ActionStack()->IsEmpty());
}

TEST_F(MemoTest, APasteCutToTheRoomLeftIsUndoneExactly) {
  SetText("12345");
  Select(0, 5);
  memo->CopyToClipboard();
  memo->SetMaxLength(6);
  SetText("abcd");
  CaretAt(4);
  // The limit of 6 leaves room for two of the five copied characters. The step must record the
  // "12" that went in, not the whole clipboard, or the undo would remove too much.
  memo->PasteFromClipboard();
  EXPECT_EQ(Text(), "abcd12");
  Type("z"); // full
  EXPECT_EQ(Text(), "abcd12");
  memo->UnDo();
  EXPECT_EQ(Text(), "abcd");
}

TEST_F(MemoTest, DeletionsApartAreUndoneApart) {
  SetText("abcdef");
  CaretAt(3);
  // Delete removes the "d" at index 3, and Back then removes the "b" at index 1. The places do not
  // touch, so the deletions stay two steps and are undone last first.
  Key(k::Delete);
  Key(k::Left);
  Key(k::Back);
  EXPECT_EQ(Text(), "acef");
  memo->UnDo();
  EXPECT_EQ(Text(), "abcef");
  memo->UnDo();
  EXPECT_EQ(Text(), "abcdef");
}

TEST_F(MemoTest, UndoPastMaxLengthLosesNothing) {
  SetText("abcdef");
  memo->SetMaxLength(4);
  Type("x"); // the text is already longer: nothing goes in
  EXPECT_EQ(Text(), "abcdef");
  Select(1, 4);
  Key(k::Delete);
  EXPECT_EQ(Text(), "aef");
  // The undo brings three characters back to "aef", making six under a limit of 4. The limit must
  // not apply to it, or it would restore just one.
  memo->UnDo();
  EXPECT_EQ(Text(), "abcdef");
}

// Recorded steps refer to places in the text as it was. Once SetText or the lines view changes it
// without recording, undoing them would edit the wrong places, so the stack is emptied.
TEST_F(MemoTest, ChangesTheStackDidNotRecordEmptyIt) {
  Type("ab");
  SetText("other");
  EXPECT_TRUE(memo->ActionStack()->IsEmpty());
  Type("x");
  memo->Lines()->Add(W("line"));
  EXPECT_TRUE(memo->ActionStack()->IsEmpty());
  EXPECT_FALSE(memo->ActionStack()->RollBackAction());
}

// --- bad input -----------------------------------------------------------------------------------

TEST_F(MemoTest, PositionsFromScriptsAreClamped) {
  SetText("ab\r\ncd");
  memo->InsertAfter({-5, 999}, W("x"), ioCanUndo);
  EXPECT_EQ(Text(), "ab\r\nxcd"); // line 0, Pos at most its stretch (break included)
  // A negative count deletes nothing. The next call's INT_MAX count is cut to the text's end, so
  // it takes everything from the start.
  memo->DeleteFrom({1000, 0}, -5, doCanUndo);
  memo->DeleteFrom({0, -3}, INT_MAX, doCanUndo | doMoveCaret);
  EXPECT_EQ(Text(), "");
  memo->SetCaretPosition({-4, 77});
  EXPECT_EQ(memo->CaretPosition(), TCaretPosition{});
  EXPECT_EQ(memo->TextPosToPos(-1), TCaretPosition{});
  memo->SetSelStart(INT_MIN);
  memo->SetSelLength(INT_MAX);
  EXPECT_EQ(memo->SelText(), WideString());
  EXPECT_FLOAT_EQ(memo->lineWidth(12), 0);
  // Rolls back until no step is left; the clamped insertion and deletion must have recorded what
  // they really did for the original text to return.
  while (memo->ActionStack()->RollBackAction()) {
  }
  EXPECT_EQ(Text(), "ab\r\ncd");
}

TEST_F(MemoTest, OddTextsAreHandled) {
  const char16_t odd[] = u"a\rb\nc\r\n\0d\xD83D\xDE00\n\r";
  memo->SetWordWrap(true);
  // The length is passed because the text holds a NUL; the 1 taken off is the literal's own
  // terminator.
  memo->SetText(WideString(odd, std::size(odd) - 1));
  DrawAll();
  // The text is 13 units long, so 0 to 13 tries every index, its end included. If Back took half
  // of the typed pair, each round would leave a character behind and the final comparison would
  // fail.
  for (int i = 0; i < 14; ++i) {
    CaretAt(i);
    Type("\r"); // a CR LF pair, taken back as one
    Key(k::Back);
  }
  Key(k::End, TShiftState{ssCtrl, ssShift});
  EXPECT_EQ(memo->Text(), WideString(odd, std::size(odd) - 1));
}

// --- painting ------------------------------------------------------------------------------------

TEST_F(MemoTest, ASelectionFarFromTheCornerIsPainted) {
  // The memo is not focused, so its selection shows only with HideSelection off. The lines are
  // made of spaces, so the pixel read later is selection colour and not part of a letter.
  memo->SetHideSelection(false);
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "                    \r\n";
  SetText(text.c_str());
  DrawAll();
  memo->SelectAll();
  // Moves the caret to scroll, and the selection has to survive it.
  memo->SetCaretPosition({99, 0}); // scrolled to the bottom: 1485 units down the text
  DrawAll();
  TkpScrollBar *bar = memo->VScrollBar();
  ASSERT_TRUE(bar && bar->Visible());
  EXPECT_GT(bar->Value(), 1000);
  const TkpPoint line = memo->GetPositionPoint({98, 10});
  const TkpColor pixel = Pixel(static_cast<int>(line.X), static_cast<int>(line.Y) + 7);
  EXPECT_TRUE(controls_testing::Near(pixel, 0xFF22537Fu, 12)) << std::hex << pixel;
}

TEST_F(MemoTest, AnUnfocusedMemoShowsItsSelectionOnlyWithHideSelectionOff) {
  SetText("                    ");
  memo->SelectAll();
  const TkpPoint at = memo->GetPositionPoint({0, 10});
  DrawAll();
  const TkpColor hidden = Pixel(static_cast<int>(at.X), static_cast<int>(at.Y) + 7);
  memo->SetHideSelection(false);
  DrawAll();
  const TkpColor shown = Pixel(static_cast<int>(at.X), static_cast<int>(at.Y) + 7);
  EXPECT_FALSE(controls_testing::Near(hidden, shown, 12));
  EXPECT_TRUE(controls_testing::Near(shown, 0xFF22537Fu, 12)) << std::hex << shown;
}

TEST_F(MemoTest, TheHudMemoShowsCreditsReadOnlyWithSmallBars) {
  auto *hud = Add<TkpHudMemo>(0, 0, 180, 110);
  hud->SetReadOnly(true);
  hud->SetWordWrap(false);
  hud->SetUseSmallScrollBars(true);
  std::string credits;
  // With wrapping off, thirty long lines overflow the memo both ways, so both bars must show.
  for (int i = 0; i < 30; ++i)
    credits += "Translator number " + std::to_string(i) + " for a long language name\r\n";
  hud->SetText(W(credits));
  DrawAll();
  EXPECT_TRUE(hud->VScrollBar() && hud->VScrollBar()->Is<TkpSmallScrollBar>());
  EXPECT_TRUE(hud->VScrollBar()->Visible());
  EXPECT_TRUE(hud->HScrollBar()->Visible());
  hud->SetFocus();
  uint16_t key = k::Return;
  char16_t key_char = 0;
  hud->KeyDown(key, key_char, {});
  key = 0;
  key_char = u'x';
  hud->KeyDown(key, key_char, {});
  EXPECT_EQ(hud->Text(), W(credits));
  EXPECT_EQ(hud->ClassName(), "TkpHudMemo");
}

} // namespace
