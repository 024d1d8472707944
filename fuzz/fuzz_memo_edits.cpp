// The memo's edit primitives, its lines view and its undo stack driven with any arguments, as
// scripts may call them: nothing crashes, and after every step the line starts are those of
// breaking the whole text afresh, the caret lies inside the text and undo never lets the text
// grow out of what the steps put in.

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "vector/controls/kp_memo.h"
#include "vector/graphics/kp_font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class Input {
public:
  Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_at >= m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  int32_t Int() {
    int32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value = static_cast<int32_t>(static_cast<uint32_t>(value) << 8 | Byte());
    return value;
  }
  // A small number most of the time, any number sometimes.
  int32_t Arg() {
    const uint8_t kind = Byte();
    return kind < 200 ? static_cast<int32_t>(kind % 24) - 4 : Int();
  }
  WideString Text() {
    static const char16_t kLetters[] = u"ab W\r\n\r\n\0\xD83D\xDE00";
    WideString text;
    for (int n = Byte() % 8; n > 0; --n)
      text += kLetters[Byte() % (std::size(kLetters) - 1)];
    return text;
  }

private:
  const uint8_t *m_data;
  size_t m_size;
  size_t m_at = 0;
};

void Check(TkpMemo &memo) {
  const TkpMemoLineModel &model = memo.LineModel();
  TkpMemoLineModel fresh;
  fresh.SetWidthFunction([&](WideStringView s) { return memo.TextWidth(s); });
  fresh.SetWordWrap(model.WordWrap());
  fresh.SetWrapWidth(model.WrapWidth());
  fresh.SetText(memo.Text());
  if (fresh.LineStarts() != model.LineStarts())
    std::abort();
  const TCaretPosition caret = memo.CaretPosition();
  if (caret.Line < 0 || caret.Pos < 0 || caret.Pos > model.LineLength(caret.Line) ||
      (memo.GetLineCount() > 0 && caret.Line >= memo.GetLineCount()))
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static plat::ManualClock clock;
  static plat::ScopedClock scoped(clock);
  static plat::EventLoop loop;
  Input in(data, size);
  TLocal<TkpMemo> memo(nullptr);
  memo.Font()->SetSize(8);
  memo.SetWidth(40 + in.Byte() % 60);
  memo.SetWordWrap(in.Byte() & 1);
  memo.SetMaxLength(in.Byte() % 4 == 0 ? in.Arg() : 0);
  size_t total = 0; // characters the steps put in
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    switch (in.Byte() % 12) {
    case 0: {
      const WideString text = in.Text();
      total += text.size();
      memo.SetText(text);
      break;
    }
    case 1: {
      const TCaretPosition at{in.Arg(), in.Arg()};
      const WideString text = in.Text();
      total += text.size();
      memo.InsertAfter(at, text, in.Byte() & 15);
      break;
    }
    case 2: {
      const TCaretPosition at{in.Arg(), in.Arg()};
      memo.DeleteFrom(at, in.Arg(), in.Byte() & 3);
      break;
    }
    case 3:
      memo.UnDo();
      break;
    case 4:
      memo.ActionStack()->FragmentInserted(in.Arg(), in.Arg(), in.Byte() & 1);
      break;
    case 5: {
      const int at = in.Arg();
      memo.ActionStack()->FragmentDeleted(at, in.Text());
      break;
    }
    case 6:
      memo.SetCaretPosition({in.Arg(), in.Arg()});
      memo.SetSelStart(in.Arg());
      memo.SetSelLength(in.Arg());
      break;
    case 7: {
      const int index = in.Arg();
      const WideString text = in.Text();
      total += text.size() + 2;
      memo.Lines()->Insert(index, text);
      break;
    }
    case 8:
      memo.Lines()->Delete(in.Arg());
      break;
    case 9:
      memo.SetWordWrap(!memo.WordWrap());
      break;
    case 10: {
      uint16_t key = in.Byte() % 48;
      char16_t key_char = in.Byte() % 2 ? static_cast<char16_t>(in.Byte()) : 0;
      total += 2;
      memo.KeyDown(key, key_char, TShiftState::FromBits(in.Byte() & 7));
      break;
    }
    default:
      memo.TextPosToPos(in.Arg());
      memo.MovePosition(memo.CaretPosition(), in.Arg());
      memo.NextWordPosition({in.Arg(), in.Arg()});
      memo.WordStartPosition({in.Arg(), in.Arg()});
      break;
    }
    Check(memo);
    // Undo puts back only what was there: a record that does not fit undoes nothing.
    if (memo.Text().size() > total + 8)
      std::abort();
  }
  return 0;
}
