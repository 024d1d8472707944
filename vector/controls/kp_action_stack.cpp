/*
 * Keeps a memo's edits as insert and delete records, newest at the back, and plays them backwards.
 * FragmentInserted and FragmentDeleted grow the top record or push a new one; RollBackAction pops
 * records and makes the opposite edit through IkpUndoTarget, going on while a record is paired
 * with the one below. The memo is held weakly and looked up again after each edit.
 */
#include "vector/controls/kp_action_stack.h"

#include "rtl/class_builder.h"

TEdtActionStack::TEdtActionStack(TObject *memo) : m_memo(memo) {}

IkpUndoTarget *TEdtActionStack::Target() const {
  return dynamic_cast<IkpUndoTarget *>(m_memo.Get());
}

void TEdtActionStack::FragmentInserted(int StartPos, int Length, bool Paired) {
  if (Length < 1)
    return;
  if (!m_actions.empty()) {
    TEdtAction &top = m_actions.back();
    // A record at 4 with length 3 grows when the next insertion starts at 7. The sums use 64 bits
    // so that they cannot overflow an int.
    if (top.ActionType == atInsert && int64_t{top.StartPosition} + top.Length == StartPos &&
        int64_t{top.Length} + Length <= INT32_MAX) {
      top.Length += Length;
      return;
    }
  }
  TEdtAction action;
  action.ActionType = atInsert;
  action.PairedWithPriv = Paired;
  action.StartPosition = StartPos;
  action.Length = Length;
  m_actions.push_back(std::move(action));
}

void TEdtActionStack::FragmentDeleted(int StartPos, const WideString &Fragment) {
  if (Fragment.empty())
    return;
  if (!m_actions.empty()) {
    TEdtAction &top = m_actions.back();
    // Only deletions that touch join: one undo must give the text back exactly.
    if (top.ActionType == atDelete) {
      // With the top record at 8, deleting "ab" at 6 ends where that record begins (6 + 2 = 8), so
      // the text goes in front and the start moves to 6.
      if (int64_t{StartPos} + static_cast<int64_t>(Fragment.size()) == top.StartPosition) {
        top.DeletedFragment.insert(0, Fragment); // Backspace
        top.StartPosition = StartPos;
        return;
      }
      if (StartPos == top.StartPosition) {
        top.DeletedFragment += Fragment; // Delete
        return;
      }
    }
  }
  TEdtAction action;
  action.ActionType = atDelete;
  action.StartPosition = StartPos;
  action.DeletedFragment = Fragment;
  m_actions.push_back(std::move(action));
}

// Needs a live memo, which RollBackAction checks before each call. In a text of 10 characters an
// insertion at 7 of length 3 just fits; a deletion may start at 1 to 11, where 11 is the place
// after the last character.
bool TEdtActionStack::Fits(const TEdtAction &action) const {
  const int64_t length = static_cast<int64_t>(Target()->UndoText().size());
  if (action.ActionType == atInsert)
    return action.StartPosition >= 0 && action.Length >= 1 &&
           int64_t{action.StartPosition} + action.Length <= length;
  return action.StartPosition >= 1 && action.StartPosition <= length + 1 &&
         !action.DeletedFragment.empty();
}

bool TEdtActionStack::RollBackAction() {
  IkpUndoTarget *memo = Target();
  if (m_actions.empty() || !memo || m_rolling_back)
    return false;
  if (!Fits(m_actions.back())) {
    m_actions.clear();
    return false;
  }
  const TWeakRef<TObject> alive(this);
  m_rolling_back = true;
  bool paired = true;
  while (paired && !m_actions.empty()) {
    // Moved out and popped before the edit, because a change handler run by the edit may alter the
    // vector.
    const TEdtAction action = std::move(m_actions.back());
    m_actions.pop_back();
    if (!Fits(action)) {
      m_actions.clear();
      break;
    }
    if (action.ActionType == atDelete) {
      TInsertOptions options = ioMoveCaret;
      if (action.DeletedFragment != u"\r\n")
        options |= ioSelected;
      memo->InsertAfter(memo->TextPosToPos(action.StartPosition - 1), action.DeletedFragment,
                        options);
    } else {
      memo->DeleteFrom(memo->TextPosToPos(action.StartPosition), action.Length, doMoveCaret);
    }
    if (!alive.Get())
      return true; // a change handler freed the stack
    if (!(memo = Target()))
      break; // or the memo
    paired = action.PairedWithPriv;
  }
  m_rolling_back = false;
  return true;
}

TAMSEL_PUBLISH(TEdtActionStack, b) {}
