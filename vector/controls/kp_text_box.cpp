/*
 * Edits one line of text and draws it into a part of the applied style. Key presses and pasted
 * text go through InsertText or a direct erase to SetText, which stores the text and tells
 * OnChangeTracking; SetCaretPosition then scrolls and places the drawn caret. m_text_serial ties
 * the measuring together: a new text, font or style raises it, and kept widths and scroll results
 * count only while their serial matches. Caret indices count the characters before the caret,
 * while m_first_visible is 1-based. Handlers may free the box, so methods hold a weak reference
 * across such calls and stop when it reads null.
 */
#include "vector/controls/kp_text_box.h"

#include "forms/application.h"
#include "forms/menus.h"
#include "platform/locale.h"
#include "platform/window.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "vector/core/kp_resource_objects.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_font_brush.h"
#include "vector/graphics/kp_object_refs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t kBackKey = 8, kEnterKey = 13, kEndKey = 35, kHomeKey = 36, kLeftKey = 37,
                   kRightKey = 39, kInsertKey = 45, kDeleteKey = 46;
// Measuring lays the text out in a box this wide, so nothing wraps.
constexpr float kMeasureWidth = 10000;
// The beginning of the text measured first when asking whether the whole text fits.
constexpr size_t kFitProbe = 64;

// Without an Application object the active window system serves instead. The result can still be
// null, so callers test it before use.
plat::WindowSystem *ClipboardSystem() {
  return Application ? Application->WindowSystem() : plat::active_window_system();
}

// Ctrl together with Alt does not count, so a character typed with both is not taken for a command
// and goes on to be inserted.
bool ExactlyCtrl(TShiftState shift) {
  return shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt);
}
bool ExactlyShift(TShiftState shift) {
  return shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
}

// Lengths are signed here so that caret arithmetic such as caret - 1 at position 0 gives -1, which
// can be clamped, rather than wrapping round.
int32_t Length(const WideString &text) { return static_cast<int32_t>(text.size()); }

} // namespace

// --- state ---------------------------------------------------------------------------------------

TkpCustomTextBox::TkpCustomTextBox(TComponent *owner)
    : TkpControl(owner), m_font(MakeOwned<TkpFont>()),
      m_font_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFF000000u)),
      m_selection_fill(MakeOwned<TkpBrush>(plBrushSolid, 0x802A8ADFu)) {
  m_font_fill->SetDefaultColor(0xFF000000u);
  m_selection_fill->SetDefaultColor(0x802A8ADFu);
  // The font reports its own changes, so code that alters the object returned by Font() also
  // reaches FontChanged.
  m_font->OnChange = TNotifyEvent::Bind<&TkpCustomTextBox::FontNotify>(this);
  SetCanFocused(true);
  SetAutoCapture(true);
  SetCursor(crIBeam);
  SetSizeWithoutChange(100, 22);
  m_menu = new TPopupMenu(this);
  const auto add = [this](const char *caption, TNotifyEvent click) {
    auto *item = new TMenuItem(m_menu);
    item->SetCaption(W(caption));
    item->OnClick = click;
    m_menu->Items()->Add(item);
  };
  // ContextMenu enables these entries by position, 0 for Cut up to 4 for Select All, so a new or
  // moved entry has to be matched there.
  add("Cut", TNotifyEvent::Bind<&TkpCustomTextBox::MenuCut>(this));
  add("Copy", TNotifyEvent::Bind<&TkpCustomTextBox::MenuCopy>(this));
  add("Paste", TNotifyEvent::Bind<&TkpCustomTextBox::MenuPaste>(this));
  add("Delete", TNotifyEvent::Bind<&TkpCustomTextBox::MenuDelete>(this));
  add("Select All", TNotifyEvent::Bind<&TkpCustomTextBox::MenuSelectAll>(this));
}

// Defined here because the header only forward-declares the font and brush types that the box
// owns.
TkpCustomTextBox::~TkpCustomTextBox() = default;

void TkpCustomTextBox::SetFont(const TkpFont *value) {
  if (value)
    m_font->Assign(value);
}

// The brush's settings are copied into the box's own brush; null leaves them as they are.
void TkpCustomTextBox::SetFontFill(const TkpBrush *value) {
  if (value)
    m_font_fill->Assign(value);
  Repaint();
}

void TkpCustomTextBox::SetSelectionFill(const TkpBrush *value) {
  if (value)
    m_selection_fill->Assign(value);
  Repaint();
}

void TkpCustomTextBox::SetText(const WideString &value) {
  if (value == m_text)
    return;
  m_text = value;
  // The serial has to rise before the caret moves: SetCaretPosition would otherwise take a scroll
  // result or width kept for the old text.
  TextChanged();
  if (m_caret.CaretPosition > Length(m_text))
    SetCaretPosition(Length(m_text));
  const TWeakRef<TkpCustomTextBox> self(this);
  DoChangeTracking();
  if (!self.Get())
    return;
  // Marked only after OnChangeTracking has run, so Modified() read inside that handler still gives
  // the state before this change.
  m_modified = true;
  Repaint();
}

void TkpCustomTextBox::StoreTextQuietly(const WideString &value) {
  if (value == m_text)
    return;
  m_text = value;
  TextChanged();
  if (m_caret.CaretPosition > Length(m_text))
    SetCaretPosition(Length(m_text));
  Repaint();
}

void TkpCustomTextBox::DoChangeTracking() {
  if (HasState(csLoading))
    return;
  Guarded([&] { FireHandler(OnChangeTracking, [] { return true; }); }, this);
}

// The modified mark stays set here and is cleared by EnterFocus, so Enter and the later loss of
// focus each confirm the edit.
void TkpCustomTextBox::Change() {
  if (!m_modified)
    return;
  const TWeakRef<TkpCustomTextBox> self(this);
  UpdateBoundControls();
  if (!self.Get())
    return;
  if (OnChange && !FireHandler(OnChange, [] { return true; }))
    return;
  RunChangeRoutine();
}

bool TkpCustomTextBox::RunChangeRoutine() {
  return RunHandler(TkpHandler::OnChange_, {ObjectToVariant(this)}, true);
}

bool TkpCustomTextBox::Typed() {
  if (!FireHandler(OnTyping, [] { return true; }))
    return false;
  return RunChangeRoutine();
}

void TkpCustomTextBox::FontChanged() {
  // Widths depend on the font as much as on the text, so the serial rises even when the change
  // comes from ApplyStyle and the rest is skipped.
  TextChanged();
  if (m_styling_font)
    return;
  // Applying the style again settles the text colour anew: with m_keep_font_color set, this is how
  // a new colour of the font's fill reaches m_font_fill, the brush that paints the text.
  if (StyleObject())
    ApplyStyle();
  Repaint();
}

Variant TkpCustomTextBox::GetData() const { return Variant(m_text); }

void TkpCustomTextBox::SetData(const Variant &value) {
  // The date and event cases have to stand before the last branch, which would turn them into
  // plain text.
  if (value.IsNull() || value.IsEmpty())
    SetText(WideString());
  else if (value.IsDate())
    SetText(Utf8ToWide(plat::CurrentLocale().date_time_text(value.ToDouble())));
  else if (VarIsEvent(value))
    OnChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else
    SetText(value.ToWideString());
}

// --- caret and selection -------------------------------------------------------------------------

TextRange TkpCustomTextBox::Selection() const {
  return ClampTextRange(m_caret.SelStart(), m_caret.SelLength(), Length(m_text));
}

WideString TkpCustomTextBox::SelText() const {
  const TextRange r = Selection();
  // substr throws when the start lies beyond the end; the range from Selection() is already
  // clamped, so stale values of SelStart cannot cause that.
  return m_text.substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.Length));
}

void TkpCustomTextBox::SetCaretPosition(int32_t value) {
  const int32_t length = Length(m_text);
  const int32_t caret = std::clamp(value, 0, length);
  m_caret.CaretPosition = caret;
  const float view = ContentRect().Right - ContentRect().Left;
  // The key holds everything the scroll depends on, including the first visible character before
  // the move. When it equals the last key, the earlier result is taken and nothing is measured. A
  // changed width or password mode gives a different key without a new serial.
  const Scrolled key{m_text_serial, caret, m_first_visible, 0, view, m_password};
  if (key.serial == m_scrolled.serial && key.caret == m_scrolled.caret &&
      key.first_before == m_scrolled.first_before && key.view == m_scrolled.view &&
      key.password == m_scrolled.password) {
    m_first_visible = m_scrolled.first_after; // the same move again: nothing to measure
  } else if (m_password) {
    const float step = PasswordCharWidth();
    // Tells whether the dots from first up to the caret are too wide for the view. With a step of
    // 6, a view of 60 and the caret at 12, first = 1 needs 72 and is too wide, while first = 3
    // needs exactly 60 and fits.
    m_first_visible = ScrollFirstVisible(m_first_visible, caret, length, [&](int first) {
      return step * static_cast<float>(caret - first + 1) > view;
    });
  } else {
    m_first_visible = ScrollFirstVisible(m_first_visible, caret, length, [&](int first) {
      return TextRunWiderThan(first, caret - first + 1, view, [&](int from, int count) {
        // The callback receives a start and a count, while WidthFrom takes the last character
        // inclusively, hence the - 1.
        return WidthFrom(from, from + count - 1);
      });
    });
  }
  m_scrolled = key;
  m_scrolled.first_after = m_first_visible;
  Repaint();
  // SelCaretEnd follows the caret only while nothing is selected; with a selection it stays, as
  // the fixed end. It takes the unclamped value, which Selection() clamps before an edit uses it.
  if (m_caret.SelLength() == 0)
    m_caret.SelCaretEnd = value;
  PlaceCaret();
}

void TkpCustomTextBox::SetSelStart(int32_t value) {
  if (value == m_caret.SelCaretEnd)
    return;
  // A new start drops the selection, so a range is set by giving the start first and the length
  // second.
  m_caret.SelDelta = 0;
  m_caret.SelCaretEnd = value;
  SetCaretPosition(value);
  Repaint();
}

void TkpCustomTextBox::SetSelLength(int32_t value) {
  m_caret.SelDelta = value;
  Repaint();
}

void TkpCustomTextBox::SelectAll() {
  SetSelStart(0);
  SetSelLength(Length(m_text));
  // The caret goes last, when the length is already set, so SelCaretEnd stays at 0. For "abcd"
  // this leaves SelCaretEnd 0, length 4 and caret 4.
  SetCaretPosition(Length(m_text));
  Repaint();
}

void TkpCustomTextBox::PlaceCaret() {
  if (!IsFocused() || !m_show_caret)
    return;
  const float height = 1.25f * FontSize();
  const TkpRect content = ContentRect();
  SetCaretSize({2, height});
  // The caret is 2 wide, so moving it 1 to the left centres it on the gap between characters.
  // Vertically it is centred in the content: size 12 gives a height of 15, and content from 0 to
  // 22 puts its top at 3.5.
  SetCaretPos({GetCharX(m_caret.CaretPosition) - 1, (content.Top + content.Bottom - height) / 2});
  SetCaretColor(m_font_fill->SolidColor());
}

TkpPoint TkpCustomTextBox::GetImeCaretPoint() {
  return {GetCharX(m_caret.CaretPosition), ContentRect().Top};
}

// --- measuring -----------------------------------------------------------------------------------

float TkpCustomTextBox::FontSize() const {
  const float size = m_font->Size();
  // A negative, infinite or NaN size counts as 0, which keeps the caret height and the password
  // step finite.
  return std::isfinite(size) ? std::max(size, 0.0f) : 0.0f;
}

float TkpCustomTextBox::PasswordCharWidth() const {
  // IndexAtX divides by this width, so it must not reach 0. A size of 12 gives 6 per dot.
  return std::max(FontSize() / 2, 1.0f); // a size of 0 still steps
}

TkpRect TkpCustomTextBox::ContentRect() {
  auto *content = dynamic_cast<TkpVisualObject *>(FindResource("content"));
  if (!content || content == this)
    return GetLocalRect();
  const TkpRect local = content->GetLocalRect();
  // Opposite corners are mapped through absolute coordinates and then sorted, because a transform
  // between the box and the part may swap left with right or top with bottom.
  const TkpPoint a = AbsoluteToLocal(content->LocalToAbsolute({local.Left, local.Top}));
  const TkpPoint b = AbsoluteToLocal(content->LocalToAbsolute({local.Right, local.Bottom}));
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

float TkpCustomTextBox::MeasureWidth(WideStringView text) {
  TkpCanvas *canvas = Canvas();
  if (!canvas || text.empty())
    return 0;
  // The canvas font may be left over from other drawing, so it is set before each measurement.
  canvas->Font()->Assign(m_font.get());
  const TkpRect content = ContentRect();
  const TkpRect box{content.Left, content.Top, content.Left + kMeasureWidth, content.Bottom};
  TkpRect r = box;
  // Near alignment holds the text at content.Left, so the distance from there to the right edge is
  // its width. The box's own alignment is added later by AlignShift and must not enter here.
  canvas->CalcTextRect(r, box, WideString(text), false, plTextAlignNear, plTextAlignCenter);
  return std::max(r.Right - content.Left, 0.0f);
}

float TkpCustomTextBox::WidthFrom(int32_t first, int32_t a) {
  const int32_t length = Length(m_text);
  // The upper bound is at least 1 because std::clamp needs ordered bounds even for an empty text.
  // In that case a is 0, below first, and the result is 0 before any substring is taken.
  first = std::clamp(first, 1, std::max(length, 1));
  a = std::min(a, length);
  if (a < first)
    return 0;
  if (m_measured.serial == m_text_serial && m_measured.first == first && m_measured.last == a)
    return m_measured.width;
  // Both ends are 1-based and inclusive: for "hello" with first 2 and a 4 this takes three
  // characters from offset 1, "ell".
  const float width = MeasureWidth(WideStringView(m_text).substr(
      static_cast<size_t>(first - 1), static_cast<size_t>(a - first + 1)));
  m_measured = {m_text_serial, first, a, width};
  return width;
}

float TkpCustomTextBox::FitWidth() {
  const TkpRect content = ContentRect();
  const float view = content.Right - content.Left;
  if (m_password)
    return PasswordCharWidth() * static_cast<float>(m_text.size());
  // The content width belongs to the key because it decides where probing stops. A width kept for
  // a narrow view may cover only the beginning of a text that fits a wider one.
  if (m_fit_serial == m_text_serial && m_fit_content_width == view)
    return m_fit_width;
  // Widening probes of the text's beginning: a long text is known not to fit from its first
  // characters, so a key in a long text never lays out all of it.
  size_t probe = std::min(kFitProbe, m_text.size());
  float width = 0;
  for (;;) {
    width = MeasureWidth(WideStringView(m_text).substr(0, probe));
    // A text of 1000 characters is measured at 64, 256 and then 1000 characters, stopping at the
    // first width beyond the view. A result within the view is therefore the width of the whole
    // text, which AlignShift relies on.
    if (width > view || probe == m_text.size())
      break;
    probe = std::min(probe * 4, m_text.size());
  }
  m_fit_serial = m_text_serial;
  m_fit_content_width = view;
  m_fit_width = width;
  return width;
}

float TkpCustomTextBox::AlignShift() {
  if (m_text_align == plTextAlignNear)
    return 0;
  const TkpRect content = ContentRect();
  const float view = content.Right - content.Left;
  // An empty text is measured as one letter, so in a centred or far-aligned box the caret waits
  // about where a first character would appear rather than on the edge.
  float whole = m_text.empty() ? MeasureWidth(u"a") : FitWidth();
  // A text that fills or exceeds the view is not shifted, since it then scrolls from the left
  // edge. With a view of 100 and a text of 40, centring shifts by 30 and far alignment by 60.
  if (!(whole < view))
    return 0;
  return m_text_align == plTextAlignCenter ? (view - whole) / 2 : view - whole;
}

float TkpCustomTextBox::GetCharX(int32_t index) {
  const TkpRect content = ContentRect();
  const int32_t length = Length(m_text);
  float x = content.Left;
  if (m_password) {
    const int32_t i = std::min(index, length);
    // Characters before m_first_visible are scrolled off to the left and take no room. With a step
    // of 6 and first visible character 3, caret index 5 lies 18 from the content's left edge.
    if (i > 0)
      x = content.Left + PasswordCharWidth() * static_cast<float>(i - m_first_visible + 1);
  } else if (index > 0 && index <= length) {
    x = content.Left + WidthFrom(m_first_visible, index);
  }
  return x + AlignShift();
}

int32_t TkpCustomTextBox::IndexAtX(float x) {
  const int32_t length = Length(m_text);
  const int32_t first = std::clamp(m_first_visible, 1, std::max(length, 1));
  if (length == 0)
    return first - 1;
  // Takes off the same shift that GetCharX adds, so the two stay inverse; a change to one has to
  // be made in the other.
  x -= AlignShift() + ContentRect().Left;
  if (m_password) {
    const float steps = std::trunc(x / PasswordCharWidth());
    // The index is clamped as a float before the cast, since converting a non-finite or
    // out-of-range float to an integer is undefined. With a step of 6, first character 3 and x =
    // 20, three whole steps give index 5.
    const float index = static_cast<float>(first - 1) + (std::isfinite(steps) ? steps : 0);
    return static_cast<int32_t>(std::clamp(index, 0.0f, static_cast<float>(length)));
  }
  return CaretIndexAtX(x, first, length, [&](int a) { return WidthFrom(first, a); });
}

// --- editing -------------------------------------------------------------------------------------

bool TkpCustomTextBox::InsertText(const WideString &text) {
  if (m_read_only)
    return false;
  const TextRange r = Selection();
  const WideString changed = ReplaceTextRange(m_text, r, text);
  // The limit applies to the text after the replacement, and a result over it is refused whole
  // instead of cut short. With MaxLength 5, pasting "xyz" over the "cd" in "abcde" would give 6
  // characters, so the text stays.
  if (m_max_length > 0 && Length(changed) > m_max_length) {
    SetSelLength(0);
    return false;
  }
  const TWeakRef<TkpCustomTextBox> self(this);
  SetText(changed);
  if (!self.Get())
    return false;
  // Worked out from the range taken before SetText, which may itself have moved the caret. If a
  // handler has shortened the text meanwhile, the position is clamped.
  SetCaretPosition(r.Start + Length(text));
  SetSelLength(0);
  return true;
}

void TkpCustomTextBox::ClearSelection() {
  if (m_read_only)
    return;
  // Range and result are taken before the caret moves, because that move can change SelCaretEnd.
  // With nothing selected the result equals the present text and SetText does nothing.
  const TextRange r = Selection();
  const WideString changed = ReplaceTextRange(m_text, r, WideString());
  SetCaretPosition(r.Start);
  const TWeakRef<TkpCustomTextBox> self(this);
  SetText(changed);
  if (self.Get())
    SetSelLength(0);
}

void TkpCustomTextBox::CopyToClipboard() {
  const WideString selected = SelText();
  // An empty selection leaves the clipboard's present content alone.
  if (selected.empty())
    return;
  if (plat::WindowSystem *system = ClipboardSystem())
    system->set_clipboard_text(m_password ? WideString(u"Do not peek") : selected);
}

// In a read-only box this only copies, because ClearSelection returns at once. In password mode
// the selection is removed although only the replacement text reaches the clipboard.
void TkpCustomTextBox::CutToClipboard() {
  CopyToClipboard();
  ClearSelection();
}

void TkpCustomTextBox::PasteFromClipboard() {
  if (m_read_only)
    return;
  plat::WindowSystem *system = ClipboardSystem();
  if (!system)
    return;
  // The callback holds a weak reference because the answer may come after the box is gone. The
  // text replaces whatever is selected on arrival, not at the request, and InsertText checks
  // read-only again.
  system->request_clipboard_text(
      [self = TWeakRef<TkpCustomTextBox>(this)](std::optional<WideString> text) {
        TkpCustomTextBox *box = self.Get();
        if (!box || !text)
          return;
        Guarded(
            [&] {
              // Our own clipboard text is served as it was set; a NUL ends it as the clipboard's
              // text blocks always did.
              WideString clean = std::move(*text);
              if (const size_t nul = clean.find(u'\0'); nul != WideString::npos)
                clean.resize(nul);
              if (box->InsertText(clean))
                box->Typed();
            },
            box);
      });
}

// --- style and painting --------------------------------------------------------------------------

void TkpCustomTextBox::ApplyStyle() {
  const TWeakRef<TkpCustomTextBox> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *content = dynamic_cast<TkpVisualObject *>(FindResource("content"));
      content && content != this) {
    // The content part calls the box to draw the text. The weak reference lets FreeStyle take the
    // handler off again, even if the part has been freed by then.
    content->OnPaint = TOnPaintEvent::Bind<&TkpCustomTextBox::PaintText>(this);
    m_content = TWeakRef<TkpVisualObject>(content);
  }
  if (auto *selection = dynamic_cast<TkpBrushObject *>(FindResource("selection")))
    m_selection_fill->Assign(selection->Brush());
  if (auto *foreground = dynamic_cast<TkpBrushObject *>(FindResource("foreground"))) {
    m_font_fill->Assign(foreground->Brush());
    if (m_keep_font_color) {
      m_font_fill->SetSolidColor(m_font->Fill()->Color());
    } else {
      m_styling_font = true; // the font's change must not apply the style again from inside
      m_font->Fill()->SetColor(m_font_fill->SolidColor());
      m_styling_font = false;
    }
  }
  // Another style can bring a content part of another size or place, so kept widths and scroll
  // results are dropped.
  TextChanged();
  Repaint();
}

void TkpCustomTextBox::FreeStyle() {
  // Unhooked so that a content part which outlives this call no longer draws through the box.
  if (TkpVisualObject *content = m_content.Get())
    content->OnPaint = TOnPaintEvent();
  m_content = TWeakRef<TkpVisualObject>();
}

void TkpCustomTextBox::PaintText(TObject *, TkpCanvas *canvas, const TkpRect &rect) {
  if (m_text.empty() || !canvas)
    return;
  const uint32_t state = canvas->SaveCanvas();
  Guarded(
      [&] {
        canvas->IntersectClipRect(rect);
        canvas->Font()->Assign(m_font.get());
        canvas->Fill()->Assign(m_font_fill.get());
        const float opacity = GetAbsoluteOpacity();
        const int32_t length = Length(m_text);
        const int32_t first = std::clamp(m_first_visible, 1, std::max(length, 1));
        if (m_password) {
          const float step = PasswordCharWidth();
          // Each dot is one unit narrower than its step, which leaves a gap: a step of 6 gives
          // dots of 5. The loop ends at the right edge, so a long password costs no more than the
          // dots in view.
          const float side = std::max(step - 1, 1.0f);
          const float top = (rect.Top + rect.Bottom) / 2 - side / 2;
          float x = rect.Left;
          for (int32_t i = first; i <= length && x < rect.Right; ++i, x += step)
            canvas->FillEllipse({x, top, x + side, top + side}, opacity);
        } else {
          TkpRect r = rect;
          // Only the layout rectangle grows; the clip set above still ends at the right edge of
          // rect.
          if (m_text_align == plTextAlignNear)
            r.Right += FontSize() / 2;
          canvas->FillText(r, r, m_text.substr(static_cast<size_t>(first - 1)), false, opacity,
                           m_text_align, plTextAlignCenter);
        }
        const TextRange sel = Selection();
        if (IsFocused() && sel.Length > 0) {
          // GetCharX answers in the box's coordinates, while this canvas draws in those of rect.
          // With the content's left edge at 4 in the box and rect.Left at 0, the shift is -4 and a
          // character at 14 is marked at 10. The fill lies over the text, so an opaque brush would
          // hide the letters.
          const float shift = rect.Left - ContentRect().Left;
          canvas->Fill()->Assign(m_selection_fill.get());
          canvas->FillRect({GetCharX(sel.Start) + shift, rect.Top,
                            GetCharX(sel.Start + sel.Length) + 1 + shift, rect.Bottom},
                           0, 0, AllCorners, opacity);
        }
      },
      this);
  canvas->RestoreCanvas(state);
}

// --- input ---------------------------------------------------------------------------------------

void TkpCustomTextBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  // Read before the base call, which can bring the focus. The press that focuses the box thus
  // keeps the selection EnterFocus made, and only a press in a box already focused places the
  // caret.
  const bool was_focused = IsFocused();
  const TWeakRef<TkpCustomTextBox> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  m_pressing = true;
  if (was_focused && !shift.Contains(ssDouble)) {
    SetCaretPosition(IndexAtX(x));
    SetSelLength(0);
  }
}

void TkpCustomTextBox::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpCustomTextBox> self(this);
  TkpControl::MouseMove(shift, x, y, dx, dy);
  if (!self.Get() || !m_pressing)
    return;
  const int32_t old = m_caret.CaretPosition;
  // Beyond the right edge the caret goes one character further than the one under the pointer, so
  // dragging there scrolls the text on; SetCaretPosition stops it at the end.
  SetCaretPosition(IndexAtX(x) + (x > ContentRect().Right ? 1 : 0));
  m_caret.FollowCaret(old, m_caret.CaretPosition, true);
  Repaint();
}

void TkpCustomTextBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpCustomTextBox> self(this);
  TkpControl::MouseUp(button, shift, x, y);
  if (self.Get())
    m_pressing = false;
}

void TkpCustomTextBox::DblClick() {
  const TWeakRef<TkpCustomTextBox> self(this);
  TkpControl::DblClick();
  if (self.Get())
    SelectAll();
}

void TkpCustomTextBox::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  // Taken before the base handler and the key's own action, because word jumps, erasing and
  // FollowCaret all start from the caret as it was.
  const int32_t old = m_caret.CaretPosition;
  const TWeakRef<TkpCustomTextBox> self(this);
  TkpControl::KeyDown(key, key_char, shift);
  if (!self.Get())
    return;
  const auto alive = [&] { return self.Get() != nullptr; };
  bool caret_key = false;
  switch (key) {
  case kBackKey:
  case kDeleteKey:
    if (m_read_only)
      break;
    if (Selection().Length > 0) {
      if (ExactlyShift(shift))
        CutToClipboard();
      else
        ClearSelection();
      // Removing a selection runs only the "OnChange_" routine, while erasing a single character
      // goes through Typed and so fires OnTyping first.
      if (alive())
        RunChangeRoutine();
    } else {
      WideString changed = m_text;
      const int32_t caret = std::clamp(old, 0, Length(m_text));
      // With "abc" and the caret at 2, Delete gives "ab" and Backspace gives "ac". At the
      // respective end of the text nothing is erased and SetText does nothing, but Typed still
      // runs.
      if (key == kDeleteKey && caret < Length(changed))
        changed.erase(static_cast<size_t>(caret), 1);
      else if (key == kBackKey && caret > 0)
        changed.erase(static_cast<size_t>(caret - 1), 1);
      SetText(changed);
      if (alive() && key == kBackKey)
        SetCaretPosition(caret - 1);
      if (alive())
        Typed();
    }
    break;
  case kEnterKey:
    Change();
    break;
  case kEndKey:
    SetCaretPosition(Length(m_text));
    caret_key = true;
    break;
  case kHomeKey:
    SetCaretPosition(0);
    caret_key = true;
    break;
  case kLeftKey:
    SetCaretPosition(shift.Contains(ssCtrl) ? TextWordLeft(m_text, old) : old - 1);
    caret_key = true;
    break;
  case kRightKey:
    SetCaretPosition(shift.Contains(ssCtrl) ? TextWordRight(m_text, old) : old + 1);
    caret_key = true;
    break;
  case kInsertKey:
    if (ExactlyCtrl(shift))
      CopyToClipboard();
    else if (ExactlyShift(shift))
      PasteFromClipboard(); // OnTyping follows when the text arrives
    break;
  default:
    break;
  }
  if (!alive())
    return;
  // A refused character becomes 0 here, so neither the commands nor the insertion below see it.
  if (key_char != 0 && !m_filter_char.empty() && m_filter_char.find(key_char) == WideString::npos)
    key_char = 0;
  if (key_char != 0 && ExactlyCtrl(shift)) {
    switch (key_char) {
    case u'a':
    case u'A':
      SelectAll();
      break;
    case u'c':
    case u'C':
      CopyToClipboard();
      break;
    case u'v':
    case u'V':
      PasteFromClipboard();
      break;
    case u'x':
    case u'X':
      CutToClipboard();
      if (alive())
        RunChangeRoutine();
      break;
    case u'z':
    case u'Z':
      RunChangeRoutine();
      break;
    default:
      break;
    }
    if (!alive())
      return;
    // Characters still in key_char are inserted below, so the letters used as commands are cleared
    // once they have been carried out.
    if (key_char == u'a' || key_char == u'A' || key_char == u'c' || key_char == u'C' ||
        key_char == u'v' || key_char == u'V' || key_char == u'x' || key_char == u'X' ||
        key_char == u'z' || key_char == u'Z')
      key_char = 0;
  }
  if (caret_key) {
    // With Shift the selection stretches from the old caret position to the new one; without it
    // the move leaves no selection.
    m_caret.FollowCaret(old, m_caret.CaretPosition, shift.Contains(ssShift));
    Repaint();
  }
  // Codes below 32 are control characters, such as the 8 of Backspace or the 13 of Enter, and are
  // not text.
  if (key_char >= 32 && !m_read_only) {
    if (InsertText(WideString(1, key_char)) && alive())
      Typed();
    if (!alive())
      return;
  }
  if (TkpVisualObject *style = StyleObject())
    style->UpdateEffects();
  // Setting the caret to its own place also brings SelCaretEnd along, now that an insert has
  // emptied the selection. Typing x over a fully selected "abcd" leaves the caret at 1 but
  // SelCaretEnd at 0; without this step the next character would go in before the x.
  SetCaretPosition(m_caret.CaretPosition);
}

void TkpCustomTextBox::ContextMenu(const TkpPoint &screen_point) {
  if (PopupMenu() || Popup()) {
    TkpControl::ContextMenu(screen_point);
    return;
  }
  const bool has_selection = !SelText().empty();
  plat::WindowSystem *system = ClipboardSystem();
  const bool clipboard_text = system && system->clipboard_has_text();
  TMenuItem *items = m_menu->Items();
  items->Items(0)->SetEnabled(has_selection && !m_read_only);
  items->Items(1)->SetEnabled(has_selection);
  items->Items(2)->SetEnabled(clipboard_text && !m_read_only);
  items->Items(3)->SetEnabled(has_selection && !m_read_only);
  // Disabled when everything is selected already, which includes an empty text.
  items->Items(4)->SetEnabled(SelText() != m_text);
  m_menu->SetPopupComponent(this);
  const TWeakRef<TkpCustomTextBox> self(this);
  m_menu->Popup(static_cast<int>(Round(screen_point.X)), static_cast<int>(Round(screen_point.Y)));
  if (self.Get())
    if (IplScene *scene = Scene())
      scene->EndWidgetDrag();
}

void TkpCustomTextBox::EnterFocus() {
  const TWeakRef<TkpCustomTextBox> self(this);
  TkpControl::EnterFocus();
  if (!self.Get())
    return;
  // Starts a new round of editing: Change reports only what is modified from here on.
  m_modified = false;
  if (m_show_caret)
    ShowCaretProc();
  IplScene *scene = Scene();
  // The scene's answer picks the starting state: true puts the caret at the end with nothing
  // selected, false selects the whole text.
  if (scene && scene->TextInputFocused(this)) {
    SetSelLength(0);
    SetCaretPosition(Length(m_text));
  } else if (self.Get()) {
    SelectAll();
  }
  if (self.Get())
    PlaceCaret();
}

void TkpCustomTextBox::KillFocus() {
  IplScene *scene = Scene();
  if (!scene) {
    TkpControl::KillFocus();
    return;
  }
  const TWeakRef<TkpCustomTextBox> self(this);
  scene->TextInputUnfocused(this);
  if (!self.Get())
    return;
  if (m_show_caret)
    HideCaret();
  TkpControl::KillFocus();
  // Comes last because its handlers may free the box, and nothing here touches it afterwards.
  if (self.Get())
    Change();
}

TAMSEL_PUBLISH(TkpCustomTextBox, b) {
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(crIBeam);
  b.Bool("DisableFocusEffect", &Self::DisableFocusEffect, &Self::SetDisableFocusEffect)
      .Default(false);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Object("FontFill", &Self::FontFill, &Self::SetFontFill);
  b.Object("SelectionFill", &Self::SelectionFill, &Self::SetSelectionFill);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignNear);
  b.Bool("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false);
  b.Integer("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0);
  b.Bool("Password", &Self::Password, &Self::SetPassword).Default(false);
  b.WideText("FilterChar", &Self::FilterChar, &Self::SetFilterChar);
  b.Bool("ShowCaret", &Self::ShowCaret, &Self::SetShowCaret).Default(true);
  // The setter clamps to the text present at that moment, so a stream has to supply Text before
  // CaretPosition; otherwise the position falls back to 0 in an empty box.
  b.Integer("CaretPosition", &Self::CaretPosition, &Self::SetCaretPosition).Default(0);
  b.Integer("SelStart", &Self::SelStart, &Self::SetSelStart).Stored(false);
  b.Integer("SelLength", &Self::SelLength, &Self::SetSelLength).Stored(false);
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnChangeTracking", &Self::OnChangeTracking);
  b.Event("OnTyping", &Self::OnTyping);
}

TAMSEL_PUBLISH(TkpTextBox, b) {}
TAMSEL_PUBLISH(TkpRoundTextBox, b) {}
TAMSEL_PUBLISH(TkpTextCell, b) {}
TAMSEL_PUBLISH(TkpHudTextBox, b) {}
TAMSEL_PUBLISH(TkpHudRoundTextBox, b) {}

// --- clear button --------------------------------------------------------------------------------

void TkpTextBoxClearBtn::ApplyStyle() {
  const TWeakRef<TkpTextBoxClearBtn> self(this);
  TkpCustomTextBox::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *button = dynamic_cast<TkpVisualObject *>(FindResource("clearbutton"));
      button && button != this) {
    // The button belongs to the style, so the handler is bound again whenever a style is applied.
    // A style without this part leaves the box working as a plain one.
    button->OnMouseDown = TkpMouseEvent::Bind<&TkpTextBoxClearBtn::ClearPressed>(this);
    m_clear_button = TWeakRef<TkpVisualObject>(button);
  }
}

void TkpTextBoxClearBtn::FreeStyle() {
  if (TkpVisualObject *button = m_clear_button.Get())
    button->OnMouseDown = TkpMouseEvent();
  m_clear_button = TWeakRef<TkpVisualObject>();
  TkpCustomTextBox::FreeStyle();
}

void TkpTextBoxClearBtn::ClearPressed(TObject *, TMouseButton, TShiftState, float, float) {
  const TWeakRef<TkpTextBoxClearBtn> self(this);
  // The focus has to come first: EnterFocus clears the modified mark, and only a text emptied
  // after that is still marked when Change looks. In the other order Change would find nothing to
  // confirm.
  SetFocus();
  if (!self.Get())
    return;
  SetText(WideString());
  if (self.Get())
    Change();
}

TAMSEL_PUBLISH(TkpTextBoxClearBtn, b) {}
