/*
 * Adapts stock toolkit controls for the widget library and adds a few simple painted ones. Several
 * classes choose a style resource and then adjust the style's parts each time the inherited
 * ApplyStyle has run; a change to an edit's or memo's brush or pen applies the style again.
 * TkeStringListBox makes row controls from a list of strings: a change marks the rows as pending,
 * and they are rebuilt at once or when an update or loading ends. Inherited calls and handlers may
 * free a control, so the methods keep a weak reference and test it before touching members again.
 */
#include "widgets/kp_wrappers.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_wide_string_list.h"

namespace {

// The style part "background" of Control, when it is a rectangle shape.
TkpRectangle *BackgroundRectangle(TkpControl &control) {
  // A missing part and a part of another class both give null, and the callers then leave the
  // style as it is.
  return dynamic_cast<TkpRectangle *>(control.FindResource("background"));
}

// An edit's or memo's background rectangle shows Background and Frame.
void PaintBackgroundPart(TkpControl &control, const TkpBrush &background, const TkpPen &frame) {
  TkpRectangle *rectangle = BackgroundRectangle(control);
  if (!rectangle)
    return;
  rectangle->SetFill(&background);
  // The pen serves as the stroke's brush here; its cap, dash, join and size are separate settings
  // of the shape and follow one by one.
  rectangle->SetStroke(&frame);
  rectangle->SetStrokeCap(frame.Cap());
  rectangle->SetStrokeDash(frame.Dash());
  rectangle->SetStrokeJoin(frame.Join());
  rectangle->SetStrokeThickness(static_cast<float>(frame.Size()));
}

// The canvas's stroke takes the pen: brush, cap, join and dash, at Thickness.
void StrokeWithPen(TkpCanvas &canvas, const TkpPen &pen, float thickness) {
  // Assigning the pen covers its brush side only, so the line settings are set separately. The
  // thickness is a parameter because TkeLine draws some lines wider than the pen.
  canvas.Stroke()->Assign(&pen);
  canvas.SetStrokeThickness(thickness);
  canvas.SetStrokeCap(pen.Cap());
  canvas.SetStrokeJoin(pen.Join());
  canvas.SetStrokeDash(pen.Dash());
}

} // namespace

// --- hot spot ----------------------------------------------------------------------------------

TkeHotSpot::TkeHotSpot(TComponent *owner) : TkpVisualObject(owner) {}

// Outside preview nothing is painted, so the control is then an invisible area.
void TkeHotSpot::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!m_is_preview || !canvas)
    return;
  canvas->Fill()->SetStyle(plBrushSolid);
  canvas->Fill()->SetSolidColor(m_preview_color);
  // The opacity is a fixed 1, so how far the preview shows through depends on its colour alone.
  canvas->FillRect(GetLocalRect(), 0, 0, AllCorners, 1);
}

TAMSEL_PUBLISH(TkeHotSpot, b) {
  b.Integer("previewColor", &Self::previewColor, &Self::SetpreviewColor).Default(0x78FF0000u);
  b.Bool("IsPreview", &Self::IsPreview, &Self::SetIsPreview).Default(false);
}

// --- size grip ---------------------------------------------------------------------------------

TkeSizeGrip::TkeSizeGrip(TComponent *owner) : TkpSizeGrip(owner) { StoreResource("sizegripstyle"); }

void TkeSizeGrip::SetImageAlign(TkpAlign value) {
  if (StoreChanged(m_image_align, value))
    AlignImage();
}

// The inherited call puts the style's parts in place, so the alignment is applied again after each
// style change.
void TkeSizeGrip::ApplyStyle() {
  const TWeakRef<TkeSizeGrip> self(this);
  TkpSizeGrip::ApplyStyle();
  if (self.Get())
    AlignImage();
}

// Takes the style's first child for the image. Before a style is applied there is no child and
// nothing happens; ApplyStyle calls again later, so an alignment set early is not lost. The
// IsVisual test has to precede the static_cast.
void TkeSizeGrip::AlignImage() {
  if (ChildrenCount() == 0 || !Children(0)->IsVisual())
    return;
  auto *image = static_cast<TkpVisualObject *>(Children(0));
  image->SetAlign(m_image_align);
  image->SetBounds(0, 0, 11, 11);
}

TAMSEL_PUBLISH(TkeSizeGrip, b) {
  b.Enum("ImageAlign", &Self::ImageAlign, &Self::SetImageAlign).Default(vaCenter);
  b.String("Resource", &Self::Resource, &Self::SetResource).Default("sizegripstyle");
}

// --- window frame ------------------------------------------------------------------------------

TkeXWindowControl::TkeXWindowControl(TComponent *owner) : TkpHudWindow(owner) {
  // The values set here and the defaults published below have to stay equal, or a stream could
  // leave out a value that a new control does not start with.
  StoreResource("hudwindowstyle");
  SetAlign(vaClient);
  SetHitTest(true);
  SetAllowDrag(true);
}

TAMSEL_PUBLISH(TkeXWindowControl, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource).Default("hudwindowstyle");
  b.Enum("Align", &Self::Align, &Self::SetAlign).Default(vaClient);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(true);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(true);
}

// --- list boxes --------------------------------------------------------------------------------

TkeListBox::TkeListBox(TComponent *owner) : TkpListBox(owner) { StoreResource("listboxstyle"); }

void TkeListBox::ApplyStyle() {
  const TWeakRef<TkeListBox> self(this);
  TkpListBox::ApplyStyle();
  if (!self.Get())
    return;
  if (TkpRectangle *rectangle = BackgroundRectangle(*this))
    rectangle->Fill()->SetStyle(plBrushNone);
}

TAMSEL_PUBLISH(TkeListBox, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource).Default("listboxstyle");
}

TkeStringListBox::TkeStringListBox(TComponent *owner)
    : TkeListBox(owner), m_items(new TkpWideStringList()), m_item_font(MakeOwned<TkpFont>()),
      m_item_hot_font(MakeOwned<TkpFont>()) {
  // The colours are set before the OnChange handlers are bound, so building the list does not ask
  // for a rebuild.
  m_item_font->Fill()->SetColor(0x80FFFFFFu);
  m_item_hot_font->Fill()->SetColor(0xFFFFFFFFu);
  SetItemHeight(19);
  m_items->OnChange = TNotifyEvent::Bind<&TkeStringListBox::ItemsChanged>(this);
  m_item_font->OnChange = TNotifyEvent::Bind<&TkeStringListBox::ItemsChanged>(this);
  m_item_hot_font->OnChange = TNotifyEvent::Bind<&TkeStringListBox::ItemsChanged>(this);
}

// m_items is a plain pointer and has to be freed by hand; the fonts are held by TOwned.
TkeStringListBox::~TkeStringListBox() { TObject::Free(m_items); }

TkpWideStrings *TkeStringListBox::Items() const { return m_items; }

// The strings are assigned into the list's own object, which never changes hands; its OnChange
// then asks for the rebuild. Null and the list's own object are ignored.
void TkeStringListBox::SetItems(const TkpWideStrings *value) {
  if (value && value != m_items)
    m_items->Assign(value);
}

void TkeStringListBox::SetItemFont(const TkpFont *value) {
  if (value && value != m_item_font.get())
    m_item_font->Assign(value);
}

void TkeStringListBox::SetItemHotFont(const TkpFont *value) {
  if (value && value != m_item_hot_font.get())
    m_item_hot_font->Assign(value);
}

void TkeStringListBox::SetTextAlign(TkpTextAlign value) {
  // During loading the value is only stored, since Loaded asks for a rebuild anyway.
  if (StoreChanged(m_text_align, value) && !HasState(csLoading))
    AskRebuild();
}

void TkeStringListBox::ItemsChanged(TObject *) { AskRebuild(); }

// The flag is set before the attempt, so a rebuild that RebuildItems turns down is remembered
// until EndUpdate or Loaded.
void TkeStringListBox::AskRebuild() {
  m_rebuild_pending = true;
  RebuildItems();
}

// The rows are made anew after each style change, once the inherited list has its new parts.
void TkeStringListBox::ApplyStyle() {
  const TWeakRef<TkeStringListBox> self(this);
  TkeListBox::ApplyStyle();
  if (self.Get())
    AskRebuild();
}

void TkeStringListBox::EndUpdate() {
  // Read before the inherited call lowers the count: 1 means this call closes the outermost
  // update. Inner calls leave the pending rebuild to it.
  const bool last = UpdateCount() == 1;
  const TWeakRef<TkeStringListBox> self(this);
  TkeListBox::EndUpdate();
  if (self.Get() && last && m_rebuild_pending && !m_rebuilding)
    RebuildItems();
}

void TkeStringListBox::Loaded() {
  const TWeakRef<TkeStringListBox> self(this);
  TkeListBox::Loaded();
  if (self.Get())
    AskRebuild();
}

// Replaces all rows by new ones made from Items, keeping the current index and both scroll places.
// The scene's and the list's updates are held open around the work, so they are closed once at the
// end and not for each row.
void TkeStringListBox::RebuildItems() {
  if (m_rebuilding || UpdateCount() > 0 || IsFreeing() || HasState(csDestroying) ||
      HasState(csLoading))
    return; // still pending: the update's end or Loaded makes the rows
  // Cleared before the work, so a change arriving during it sets the flag again and leads to
  // another rebuild.
  m_rebuild_pending = false;
  m_rebuilding = true;
  ++m_rebuild_count;
  const TWeakRef<TkeStringListBox> self(this);
  IplScene *scene = Scene();
  if (scene)
    scene->BeginUpdate();
  BeginUpdate();
  Guarded(
      [&] {
        // Index and scroll places are read before Clear, while the old rows still exist.
        const int current = TkpListBox::ItemIndex();
        const float h = HScrollValue(), v = VScrollValue();
        SetItemIndex(-1);
        Clear();
        // Dropping the selection and clearing the rows can run handlers; if one of them freed the
        // list, m_items is gone too.
        if (!self.Get())
          return;
        for (int i = 0; i < m_items->GetCount(); ++i) {
          // Parented, not owned: the list's children free them, and thousands of owned rows
          // would each hear of every later one made.
          auto *item = new TkpListBoxItem(nullptr);
          item->SetHeight(ItemHeight());
          item->SetStored(false);
          item->SetLocked(true);
          // The text is owned by its row and so goes with it.
          auto *text = new TkeText(item);
          text->SetFont(m_item_font.get());
          text->SetText(m_items->Get(i));
          text->SetAllowDrag(false);
          // The text covers the whole row and therefore receives the row's mouse presses, which is
          // why it needs its own handler below.
          text->SetAlign(vaContents);
          text->SethAlign(m_text_align);
          text->SetLocked(true);
          text->SetStored(false);
          text->SetWordWrap(false);
          text->SetEnabledHoverFont(true);
          text->SetHoverFont(m_item_hot_font.get());
          // Links the text back to its row; RowTextMouseDown finds the row to select through this.
          text->SetTagObject(item);
          text->OnMouseDown = TkpMouseEvent::Bind<&TkeStringListBox::RowTextMouseDown>(this);
          item->AddObject(text);
          AddObject(item);
        }
        SetItemIndex(current);
        // The rows keep their place: the current one is not scrolled to before a layout.
        if (TkpScrollBar *bar = self.Get() ? HScrollBar() : nullptr)
          bar->SetValue(h);
        // Tested again for each bar, because setting the one before may have run a handler that
        // freed the list.
        if (TkpScrollBar *bar = self.Get() ? VScrollBar() : nullptr)
          bar->SetValue(v);
      },
      this);
  if (!self.Get())
    return; // the scene's update stays open only when the list was freed under it
  // Has to be reset before EndUpdate: if a change came in during the work, that call finds the
  // flag pending and rebuilds again, which it would not do while this is still set.
  m_rebuilding = false;
  EndUpdate();
  if (scene && self.Get())
    scene->EndUpdate();
  // Lays the new rows out after both updates are closed.
  if (self.Get())
    Realign();
}

// Goes from the text through its TagObject to the row and from there to the index. A sender that
// is no row text, or a row no longer in the list, ends with -1 and changes nothing.
void TkeStringListBox::RowTextMouseDown(TObject *sender, TMouseButton, TShiftState, float, float) {
  auto *text = dynamic_cast<TkpObject *>(sender);
  auto *item = text ? dynamic_cast<TkpListBoxItem *>(text->TagObject()) : nullptr;
  const int index = item ? IndexOfItem(item) : -1;
  if (index < 0)
    return;
  const TWeakRef<TkeStringListBox> self(this);
  SetItemIndex(index);
  // Selecting may run a handler that frees the list, hence the test before the next member call.
  if (self.Get())
    SetMouseSelecting(true); // moving with the button held keeps selecting, as a press on the list
}

TAMSEL_PUBLISH(TkeStringListBox, b) {
  b.Object("ItemFont", &Self::ItemFont, &Self::SetItemFont);
  b.Object("ItemHotFont", &Self::ItemHotFont, &Self::SetItemHotFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignNear);
  b.Object("Items", &Self::Items, &Self::SetItems);
  b.Integer("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1);
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(19.0f);
}

// --- edit and memo -----------------------------------------------------------------------------

TkeEdit::TkeEdit(TComponent *owner)
    : TkpCustomTextBox(owner), m_background(MakeOwned<TkpBrush>(plBrushSolid, 0xFFFFFFFFu)),
      m_frame(MakeOwned<TkpPen>(plBrushSolid, 0xFFC1C1C1u)) {
  StoreResource("TextBoxStyle");
  SetKeepFontColor(true);
  // The handlers are bound after brush and pen have their starting colours, so only later changes
  // reach LookChanged.
  m_background->OnChange = TNotifyEvent::Bind<&TkeEdit::LookChanged>(this);
  m_frame->OnChange = TNotifyEvent::Bind<&TkeEdit::LookChanged>(this);
}

TkeEdit::~TkeEdit() = default;

// Copies into the edit's own brush, whose OnChange then leads through LookChanged to ApplyStyle.
// Null and the brush itself are ignored.
void TkeEdit::SetBackground(const TkpBrush *value) {
  if (value && value != m_background.get())
    m_background->Assign(value);
}

void TkeEdit::SetFrame(const TkpPen *value) {
  if (value && value != m_frame.get())
    m_frame->Assign(value);
}

void TkeEdit::LookChanged(TObject *) {
  // Without a style there is no background part to colour; when one is applied later, ApplyStyle
  // reads the current brush and pen.
  if (StyleObject())
    ApplyStyle();
}

// The colours go on after the inherited call, which would otherwise cover them with the style's
// own.
void TkeEdit::ApplyStyle() {
  const TWeakRef<TkeEdit> self(this);
  TkpCustomTextBox::ApplyStyle();
  if (self.Get())
    PaintBackgroundPart(*this, *m_background, *m_frame);
}

// One of two moments at which OnAutoSave is fired: here after a tracked change, in KillFocus when
// the edit loses the focus. The inherited work comes first in both, and the event is skipped if
// that freed the edit.
void TkeEdit::DoChangeTracking() {
  const TWeakRef<TkeEdit> self(this);
  TkpCustomTextBox::DoChangeTracking();
  if (self.Get())
    Guarded([&] { FireHandler(OnAutoSave, [] { return true; }); }, this);
}

void TkeEdit::KillFocus() {
  const TWeakRef<TkeEdit> self(this);
  TkpCustomTextBox::KillFocus();
  if (self.Get())
    Guarded([&] { FireHandler(OnAutoSave, [] { return true; }); }, this);
}

TAMSEL_PUBLISH(TkeEdit, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource).Default("TextBoxStyle");
  b.Object("Background", &Self::Background, &Self::SetBackground);
  b.Object("Frame", &Self::Frame, &Self::SetFrame);
  b.Bool("AutoSave", &Self::AutoSave, &Self::SetAutoSave).Default(false);
  b.Event("OnAutoSave", &Self::OnAutoSave);
}

TkeMemo::TkeMemo(TComponent *owner)
    : TkpMemo(owner), m_background(MakeOwned<TkpBrush>(plBrushSolid, 0xFFFFFFFFu)),
      m_frame(MakeOwned<TkpPen>(plBrushSolid, 0xFFC1C1C1u)) {
  StoreResource("MemoStyle");
  // These three are set here and not left to the base class; the last two are published with a
  // default of true, which has to match.
  SetUseFontColor(true);
  SetDisableFocusEffect(true);
  SetUseSmallScrollBars(true);
  m_background->OnChange = TNotifyEvent::Bind<&TkeMemo::LookChanged>(this);
  m_frame->OnChange = TNotifyEvent::Bind<&TkeMemo::LookChanged>(this);
}

TkeMemo::~TkeMemo() = default;

void TkeMemo::SetBackground(const TkpBrush *value) {
  if (value && value != m_background.get())
    m_background->Assign(value);
}

void TkeMemo::SetFrame(const TkpPen *value) {
  if (value && value != m_frame.get())
    m_frame->Assign(value);
}

// As in the edit, a change before the first style only waits in the brush and pen until ApplyStyle
// reads them.
void TkeMemo::LookChanged(TObject *) {
  if (StyleObject())
    ApplyStyle();
}

void TkeMemo::ApplyStyle() {
  const TWeakRef<TkeMemo> self(this);
  TkpMemo::ApplyStyle();
  if (self.Get())
    PaintBackgroundPart(*this, *m_background, *m_frame);
}

// OnSaveMemo follows the same two moments as the edit's event: a tracked change here and the loss
// of focus in KillFocus.
void TkeMemo::DoChangeTracking() {
  const TWeakRef<TkeMemo> self(this);
  TkpMemo::DoChangeTracking();
  if (self.Get())
    Guarded([&] { FireHandler(OnSaveMemo, [] { return true; }); }, this);
}

void TkeMemo::KillFocus() {
  const TWeakRef<TkeMemo> self(this);
  TkpMemo::KillFocus();
  if (self.Get())
    Guarded([&] { FireHandler(OnSaveMemo, [] { return true; }); }, this);
}

TAMSEL_PUBLISH(TkeMemo, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource).Default("MemoStyle");
  b.Bool("DisableFocusEffect", &Self::DisableFocusEffect, &Self::SetDisableFocusEffect)
      .Default(true);
  b.Bool("UseSmallScrollBars", &Self::UseSmallScrollBars, &Self::SetUseSmallScrollBars)
      .Default(true);
  b.Object("Background", &Self::Background, &Self::SetBackground);
  b.Object("Frame", &Self::Frame, &Self::SetFrame);
  b.Bool("AutoSaveMemo", &Self::AutoSaveMemo, &Self::SetAutoSaveMemo).Default(false);
  b.Event("OnSaveMemo", &Self::OnSaveMemo);
}

// --- picture and shapes ------------------------------------------------------------------------

TkeCloseBox::TkeCloseBox(TComponent *owner) : TkeImage(owner) { SetAutoSize(true); }

TAMSEL_PUBLISH(TkeCloseBox, b) {
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true);
}

void TkeLine::PaintControl() {
  TkeShape::PaintControl();
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  const bool edge = m_line_type == plLineHorz || m_line_type == plLineVert;
  const float size = static_cast<float>(Pen()->Size());
  // Horizontal and vertical lines run along the rectangle's edge, where the clip below cuts off
  // the outer half. With a pen of 3 the stroke is 6 wide and 3 remain visible. Diagonals run
  // through the inside and keep the pen's size.
  StrokeWithPen(*canvas, *Pen(), edge ? size * 2 : size);
  TkpRect r;
  GetPaintRect(r);
  // The clip is meant for this line only; the state saved here is restored after the switch.
  const uint32_t state = canvas->SaveCanvas();
  canvas->IntersectClipRect(r);
  const float opacity = GetAbsoluteOpacity();
  switch (m_line_type) {
  case plLineLT2RB:
    canvas->DrawLine({r.Left, r.Top}, {r.Right, r.Bottom}, opacity);
    break;
  case plLineLB2RT:
    canvas->DrawLine({r.Left, r.Bottom}, {r.Right, r.Top}, opacity);
    break;
  // Not centred: a horizontal line lies on the top edge, a vertical one on the left edge.
  case plLineHorz:
    canvas->DrawLine({r.Left, r.Top}, {r.Right, r.Top}, opacity);
    break;
  case plLineVert:
    canvas->DrawLine({r.Left, r.Top}, {r.Left, r.Bottom}, opacity);
    break;
  }
  canvas->RestoreCanvas(state);
}

TAMSEL_PUBLISH(TkeLine, b) {
  b.Object("Pen", &Self::Pen, &Self::SetPen);
  b.Enum("LineType", &Self::LineType, &Self::SetLineType).Default(plLineLT2RB);
}

void TkeCircle::PaintControl() {
  TkeShape::PaintControl();
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  canvas->Fill()->Assign(Fill());
  StrokeWithPen(*canvas, *Pen(), static_cast<float>(Pen()->Size()));
  TkpRect r;
  GetPaintRect(r);
  const float opacity = GetAbsoluteOpacity();
  // Filled first and outlined second, so the outline lies over the fill's edge.
  canvas->FillEllipse(r, opacity);
  canvas->DrawEllipse(r, opacity);
}

TAMSEL_PUBLISH(TkeCircle, b) {
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Object("Pen", &Self::Pen, &Self::SetPen);
}

// --- HTML panel --------------------------------------------------------------------------------

TkeHTMLPanel::TkeHTMLPanel(TComponent *owner) : TkeText(owner) {
  Font()->Fill()->SetColor(0xFF000000u);
  Font()->SetDefaultSize(10);
  // This text, like both alignments, is repeated as a default in the published properties below;
  // change them together.
  SetText(u"HTML Panel");
  SethAlign(plTextAlignCenter);
  SetvAlign(plTextAlignCenter);
  // Switched on by default, so streams keep it when switched off.
  Background()->SolidColor()->SetDefaultEnabled(true);
  Background()->SolidColor()->SetColor(0xFFFFFFFFu);
  Background()->SolidColor()->SetEnabled(true);
}

TAMSEL_PUBLISH(TkeHTMLPanel, b) {
  b.WideText("Html", &Self::Html, &Self::SetHtml);
  b.WideText("Text", &Self::Text, &Self::SetText).Default(u"HTML Panel");
  b.Enum("hAlign", &Self::hAlign, &Self::SethAlign).Default(plTextAlignCenter);
  b.Enum("vAlign", &Self::vAlign, &Self::SetvAlign).Default(plTextAlignCenter);
}
