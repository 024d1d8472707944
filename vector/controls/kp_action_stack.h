#pragma once
// TEdtActionStack: the memo's undo stack. Each insertion and deletion the memo makes with its
// undo option becomes a record; typing at the end of the last insertion grows it, and deleting
// right next to the last deletion (Backspace just before it, Delete at its place) grows that. A
// record paired with the one below it is undone together with it (typing over a selection).
//
// Undoing goes through the memo's own edit primitives and records nothing. A record is checked
// against the text before it is applied: one that no longer fits (a script pushed nonsense)
// empties the stack and undoes nothing.

#include "rtl/enum_info.h"
#include "rtl/object.h"
#include "rtl/wide_string.h"
#include "vector/controls/kp_memo_lines.h"

#include <cstdint>
#include <vector>

TAMSEL_ENUM(TActionType, atDelete, atInsert);

// Options of the memo's InsertAfter and DeleteFrom, as bit sets.
enum TInsertOption : uint32_t {
  ioSelected = 1,
  ioMoveCaret = 2,
  ioCanUndo = 4,
  ioUnDoPairedWithPriv = 8,
};
using TInsertOptions = uint32_t;
enum TDeleteOption : uint32_t {
  doMoveCaret = 1,
  doCanUndo = 2,
};
using TDeleteOptions = uint32_t;

struct TEdtAction {
  TActionType ActionType = atInsert;
  bool PairedWithPriv = false; // undoing this record also undoes the one below it
  // atInsert: the 0-based index where the insertion began; atDelete: the 1-based index of the
  // first deleted character.
  int StartPosition = 0;
  WideString DeletedFragment; // atDelete
  int Length = 0;             // atInsert
};

// What the stack edits: the memo.
class IkpUndoTarget {
public:
  virtual const WideString &UndoText() const = 0;
  virtual TCaretPosition TextPosToPos(int index) = 0;
  virtual void InsertAfter(TCaretPosition position, const WideString &fragment,
                           TInsertOptions options) = 0;
  virtual void DeleteFrom(TCaretPosition position, int count, TDeleteOptions options) = 0;

protected:
  ~IkpUndoTarget() = default;
};

class TEdtActionStack : public TObject {
  TAMSEL_CLASS(TEdtActionStack, TObject)
public:
  // Memo: a live object that is an IkpUndoTarget (held weakly), or null.
  explicit TEdtActionStack(TObject *memo = nullptr);

  // Nothing for a Length below 1.
  void FragmentInserted(int StartPos, int Length, bool Paired);
  // Nothing for an empty fragment.
  void FragmentDeleted(int StartPos, const WideString &Fragment);
  void CaretMovedBy(int) {}
  // Undoes the top record (and those paired below it). False, changing nothing, on an empty
  // stack, without a memo, or when the record does not fit the text.
  bool RollBackAction();

  int Count() const { return static_cast<int>(m_actions.size()); }
  bool IsEmpty() const { return m_actions.empty(); }
  // The top record, null when empty.
  const TEdtAction *Top() const { return m_actions.empty() ? nullptr : &m_actions.back(); }
  void Clear() { m_actions.clear(); }
  // While RollBackAction edits the memo.
  bool RollingBack() const { return m_rolling_back; }

private:
  IkpUndoTarget *Target() const;
  bool Fits(const TEdtAction &action) const;

  TWeakRef<TObject> m_memo;
  std::vector<TEdtAction> m_actions;
  bool m_rolling_back = false;
};
