/*
 * Implements two picture buttons that draw one shown bitmap, m_bitmap, into which the picture of
 * the current state is copied. Loading a file or cutting a strip fills the state bitmaps; their
 * change handlers choose the picture for the state, and the change handler of m_bitmap then adapts
 * the size under AutoSize, repaints and raises OnBitmapChange. The push button chooses among four
 * states and can cross-fade on hover, while the check button goes by m_checked alone. Hover and
 * press brightness is added at paint time, so the bitmaps stay unaltered. Mouse handlers run the
 * inherited one first and go on only if the widget still exists, since a handler may free it.
 */
#include "widgets/kp_picture_button.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_picture_helpers.h"
#include "widgets/kp_text.h"
#include "widgets/kp_widget_animations.h"

#include <algorithm>
#include <vector>

namespace {

// Limits a brightness setting to its range: 250 becomes 100 and -130 becomes -100.
int32_t Brightness(int32_t value) { return std::clamp<int32_t>(value, -100, 100); }

// Loads File into Picture, or makes it a 1 x 1 transparent picture when it does not load.
void LoadState(TkpBitmap &picture, const WideString &file) {
  // The tests run left to right, so an empty name never reaches the disk, and a file that loads
  // but yields no pixels counts as a failure too.
  if (!file.empty() && FileExistsWide(file) && picture.LoadFromFile(file) && !picture.IsEmpty())
    return;
  // Replacing the picture matters: otherwise the state would go on showing the file named before.
  // A 1 x 1 picture is not usable, which is how the callers recognise a state without a picture.
  TLocal<TkpBitmap> empty(1, 1);
  picture.Assign(&empty);
}

// Cuts the strip in File into Cells (1 x 1 cells when it does not load).
void CutStrip(const WideString &file, std::initializer_list<TkpBitmap *> cells) {
  // The order of the pointers is the order of the cells in the strip, and their number is the
  // number of cells cut. The bitmaps remain owned by the button.
  const std::vector<TkpBitmap *> targets(cells);
  // A canvas of its own: cutting resizes the cells, which would free a canvas over one of them.
  TLocal<TkpBitmap> scratch(1, 1);
  if (TkpCanvas *canvas = scratch.Canvas())
    canvas->LoadListPicFormFile(targets, static_cast<int32_t>(targets.size()), WideToUtf8(file));
}

// With AutoSize, Widget takes Picture's size; Realigning keeps the resize from re-entering.
void SizeToPicture(TkpControlAdv &widget, const TkpBitmap *picture, bool &realigning) {
  // Setting the width or height below leads back into Realign; the flag ends that inner call here.
  // The constructors hold the same flag to suppress sizing while they set up.
  if (realigning)
    return;
  realigning = true;
  Guarded(
      [&] {
        // An unusable picture leaves the size alone, so a button without pictures keeps its 28 x
        // 28 instead of shrinking to 1 x 1. A 64 x 32 picture makes the widget 64 wide and 32
        // high.
        if (widget.AutoSize() && IsBitmapUsable(picture)) {
          widget.SetWidth(static_cast<float>(picture->Width()));
          widget.SetHeight(static_cast<float>(picture->Height()));
        }
      },
      &widget);
  realigning = false;
}

// Draws Picture whole into Widget's local rectangle, brightened while hovered or pressed.
void PaintPicture(TkpControlBase &widget, TkpBitmap *picture, const TkpColorize &colorize,
                  int32_t hot, int32_t down) {
  TkpCanvas *canvas = widget.Canvas();
  if (!canvas || !picture || picture->IsEmpty())
    return;
  // Works on a copy of the settings, so the hover and press offsets never reach the stored
  // Colorize.
  TkpColorizeParams params = colorize.Params();
  // Pressed is tested before hovered, because a pressed button is normally under the pointer as
  // well. With a Colorize brightness of 5 and the default offsets, hovering gives 15 and pressing
  // gives -5.
  if (widget.IsPressed())
    params.Brightness = colorize.Brightness() + down;
  else if (widget.IsMouseOver())
    params.Brightness = colorize.Brightness() + hot;
  // Brightness settings switch the adjustment on; one that changes nothing is left off, which
  // draws the same pixels without the colour pass.
  if ((hot != 0 || down != 0) && params.Brightness != 0)
    params.Enabled = true;
  const TkpRect source{0, 0, static_cast<float>(picture->Width()),
                       static_cast<float>(picture->Height())};
  // The whole picture is stretched to the local rectangle, so without AutoSize it is scaled to the
  // widget.
  canvas->DrawBitmapEx(picture, source, widget.GetLocalRect(), widget.GetAbsoluteOpacity(),
                       ToColorAdjust(params), false);
}

} // namespace

// --- TkeButtonBase -----------------------------------------------------------------------------

TkeButtonBase::TkeButtonBase(TComponent *owner)
    : TkpControlAdv(owner), m_bitmap(MakeOwned<TkpBitmap>(1, 1)), m_up(MakeOwned<TkpBitmap>(1, 1)),
      m_hot(MakeOwned<TkpBitmap>(1, 1)), m_down(MakeOwned<TkpBitmap>(1, 1)),
      m_disabled(MakeOwned<TkpBitmap>(1, 1)), m_colorize(MakeOwned<TkpColorize>()) {
  m_realigning = true; // no layout while the parts are made
  SetAutoSize(true);
  SetAutoCapture(true);
  SetCanFocused(true);
  SetAllowDrag(false);
  SetClipChildren(true);
  SetWidth(28);
  SetHeight(28);

  // The caption is owned by the button as a component and held only through a weak reference, so
  // each use has to allow for it being gone.
  auto *text = new TkeText(this);
  text->SetName("TextControl");
  text->SetStored(false);
  text->SetLocked(true);
  // Without this the caption, which covers the whole client area, would take the mouse events
  // meant for the button.
  text->SetHitTest(false);
  text->SethAlign(plTextAlignCenter);
  text->SetvAlign(plTextAlignCenter);
  AddObject(text);
  text->SetAlign(vaClient);
  m_text = TWeakRef<TkeText>(text);

  auto *fade = new TkpBitmapAnimationEx(this);
  // The animation finds its target by this name, so it must match the Bitmap entry in the publish
  // block.
  fade->SetPropertyName("Bitmap");
  fade->SetDuration(0.25f);
  fade->SetStyle(xasFadeIn);
  fade->SetInterpolation(plInterpolationLinear);
  fade->SetBitmapStored(false);
  fade->SetStored(false);
  // When a fade ends, UpdateState runs, so the button settles on the picture of the state it is in
  // by then, which may have changed during the fade.
  fade->OnFinish = TNotifyEvent::Bind<&TkeButtonBase::FadeFinished>(this);
  AddObject(fade);
  m_fade = TWeakRef<TkpBitmapAnimationEx>(fade);

  // Changes flow one way: a state picture's handler writes m_bitmap, and the handler of m_bitmap
  // never writes a state picture. Breaking this would make the handlers call each other without
  // end.
  m_bitmap->OnChange = TNotifyEvent::Bind<&TkeButtonBase::ShownChanged>(this);
  for (TkpBitmap *state : {m_up.get(), m_hot.get(), m_down.get(), m_disabled.get()})
    state->OnChange = TNotifyEvent::Bind<&TkeButtonBase::StateChanged>(this);
  m_colorize->OnChange = TNotifyEvent::Bind<&TkeButtonBase::ColorizeChanged>(this);
  m_realigning = false;
}

TkeButtonBase::~TkeButtonBase() = default;

TkeText *TkeButtonBase::TextControl() const { return m_text.Get(); }
TkpBitmapAnimationEx *TkeButtonBase::HoverFade() const { return m_fade.Get(); }

WideString TkeButtonBase::Text() const {
  const TkeText *text = m_text.Get();
  return text ? text->Text() : WideString();
}

// Setting the same text again returns early and costs no layout.
void TkeButtonBase::SetText(const WideString &value) {
  TkeText *text = m_text.Get();
  if (!text || text->Text() == value)
    return;
  text->SetText(value);
  Realign();
}

bool TkeButtonBase::TextAntiAlias() const {
  const TkeText *text = m_text.Get();
  return text && text->Font()->AntiAlias();
}

void TkeButtonBase::SetTextAntiAlias(bool value) {
  TkeText *text = m_text.Get();
  if (!text || text->Font()->AntiAlias() == value)
    return;
  text->Font()->SetAntiAlias(value);
  Realign();
}

void TkeButtonBase::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value); // notifies: ShownChanged
}

// The size is taken before the repaint and the event, so an OnBitmapChange handler sees the button
// already fitted to the new picture.
void TkeButtonBase::ShownChanged(TObject *) {
  if (AutoSize())
    Realign();
  Repaint();
  FireHandler(OnBitmapChange, [] { return true; });
}

// The clamped value is what gets compared: setting 150 when 100 is stored changes nothing and
// causes no redraw.
void TkeButtonBase::StoreBrightness(int32_t &field, int32_t value) {
  if (StoreChanged(field, Brightness(value)))
    ContentChanged();
}

// Assigning notifies ShownChanged, so callers get the resize, repaint and event from here. An
// unusable picture leaves the shown one, which is why a press without a down picture changes only
// the brightness.
void TkeButtonBase::Show(const TkpBitmap *picture) {
  if (IsBitmapUsable(picture))
    m_bitmap->Assign(picture);
}

// --- pictures ----------------------------------------------------------------------------------

void TkeButtonBase::SetSrcUp(const WideString &value) {
  Guarded(
      [&] {
        // The stored name is resolved again for the comparison, so both sides have the same form.
        const WideString name = ResolvePath(value);
        // Compared exactly: a name in another letter case may be another file here.
        if (name == ResolvePath(m_src_up))
          return;
        m_src_up = name;
        LoadState(*m_up, name);
        if (AutoSize())
          Realign();
        // Assigned directly and not through Show, so an up picture that failed to load clears the
        // button instead of leaving the old image. The size still stays, because a 1 x 1 picture
        // is never used for sizing.
        m_bitmap->Assign(m_up.get());
      },
      this);
}

// Field and picture must belong to the same state. The new picture reaches the screen through
// StateChanged, which shows it only when the button is in that state.
void TkeButtonBase::SetStateSrc(WideString &field, TkpBitmap &picture, const WideString &value) {
  Guarded(
      [&] {
        const WideString name = Trim(WideStringView(value));
        if (name == field)
          return;
        // Stored before loading, so a name whose file failed to load is remembered, and setting it
        // again does not retry.
        field = name;
        LoadState(picture, name);
        if (AutoSize())
          Realign();
        Repaint();
      },
      this);
}

// Strip names and single file names do not clear each other; whichever is set last fills the
// pictures. The cells must be listed in strip order.
void TkeButtonBase::SetComb(WideString &field, const WideString &value,
                            std::initializer_list<TkpBitmap *> cells) {
  Guarded(
      [&] {
        const WideString name = Trim(WideStringView(value));
        if (name == field)
          return;
        field = name;
        CutStrip(name, cells);
        // The up picture is shown after cutting whatever the state is; the next state change picks
        // the right one again.
        m_bitmap->Assign(m_up.get());
        if (AutoSize())
          Realign();
        Repaint();
      },
      this);
}

// Three cells leave the disabled picture as it was, so one set through SrcDisabled survives.
void TkeButtonBase::SetSrcComb3(const WideString &value) {
  SetComb(m_src_comb3, value, {m_up.get(), m_hot.get(), m_down.get()});
}

void TkeButtonBase::SetSrcComb32(const WideString &value) {
  SetComb(m_src_comb32, value, {m_up.get(), m_down.get(), m_hot.get()});
}

void TkeButtonBase::SetSrcComb4(const WideString &value) {
  SetComb(m_src_comb4, value, {m_up.get(), m_hot.get(), m_down.get(), m_disabled.get()});
}

// --- states ------------------------------------------------------------------------------------

void TkeButtonBase::UpdateState() {
  Guarded(
      [&] {
        // The order is the priority: disabled wins over pressed, and pressed over hovered. A
        // button disabled while held down therefore shows its disabled picture.
        if (!GetAbsoluteEnabled())
          Show(m_disabled.get());
        else if (IsPressed())
          Show(m_down.get());
        else if (IsMouseOver())
          Show(m_hot.get());
        else
          Show(m_up.get());
        if (AutoSize())
          Realign();
      },
      this);
}

void TkeButtonBase::EnabledChange() {
  TkpControlAdv::EnabledChange();
  UpdateState();
}

// Start and stop are always up and hot; only Inverse sets the direction. They are handed over on
// each run, so pictures loaded since the last fade are used.
void TkeButtonBase::RunFade(bool inverse) {
  TkpBitmapAnimationEx *fade = m_fade.Get();
  if (!fade)
    return;
  fade->PauseAni();
  fade->SetStartValue(m_up.get());
  fade->SetStopValue(m_hot.get());
  fade->SetInverse(inverse);
  fade->Start();
}

void TkeButtonBase::MouseEnter() {
  // The weak reference becomes empty if a handler run by the inherited call frees the button;
  // touching a member after that would be a use of freed memory.
  const TWeakRef<TkeButtonBase> self(this);
  TkpControlAdv::MouseEnter();
  if (!self.Get())
    return;
  Repaint();
  // Without a usable hot picture there is nothing to fade to, and the repaint above already shows
  // the hover brightness.
  if (!IsBitmapUsable(m_hot.get()))
    return;
  if (m_enabled_fade_in)
    Guarded([&] { RunFade(false); }, this);
  else
    UpdateState();
}

void TkeButtonBase::MouseLeave() {
  const TWeakRef<TkeButtonBase> self(this);
  TkpControlAdv::MouseLeave();
  if (!self.Get())
    return;
  // MouseUp has already put the up picture back after a release outside. Fading now would start
  // from the hot picture and make it flash, so this one leave is skipped and the flag cleared for
  // the next.
  if (m_released_outside) {
    m_released_outside = false;
    return;
  }
  Repaint();
  if (!IsBitmapUsable(m_hot.get()))
    return;
  if (m_enabled_fade_in)
    Guarded([&] { RunFade(true); }, this);
  else
    UpdateState();
}

void TkeButtonBase::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkeButtonBase> self(this);
  TkpControlAdv::MouseDown(button, shift, x, y);
  if (!self.Get())
    return;
  // Shown for any mouse button and without asking IsPressed.
  Show(m_down.get());
  Repaint();
}

void TkeButtonBase::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkeButtonBase> self(this);
  TkpControlAdv::MouseUp(button, shift, x, y);
  if (!self.Get())
    return;
  const TkpRect r = GetLocalRect();
  // Tested after the inherited call, because a handler run there may have disabled the button.
  if (!GetAbsoluteEnabled()) {
    if (IsBitmapUsable(m_disabled.get()))
      Show(m_disabled.get());
    else
      Show(m_up.get());
  } else if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) {
    // The edges count as inside: with a local rectangle from 0 to 28, a release at x = 28 still
    // shows the hot picture.
    Show(m_hot.get());
  } else {
    // Capture lets a release outside the button arrive here; the flag tells the following
    // MouseLeave that the look is already restored.
    m_released_outside = true;
    Show(m_up.get());
  }
  Repaint();
}

void TkeButtonBase::Click() {
  const TWeakRef<TkeButtonBase> self(this);
  TkpControlAdv::Click();
  if (!self.Get())
    return;
  // Opening the link comes after the inherited click and may itself end the button's life, hence
  // the second check below.
  OpenWidgetLink(*this, m_link, m_link_param);
  // The qualified call runs this class's leave look even if a derived class overrides MouseLeave.
  // With the fade on, the button runs back from hot to up after a click.
  if (self.Get())
    TkeButtonBase::MouseLeave();
}

// The constructor makes the caption and the fade, so a caller that walks the children to write or
// copy them must not meet them; they would otherwise appear twice.
void TkeButtonBase::GetChildren(const TGetChildProc &proc, TComponent *root) {
  const TComponent *text = m_text.Get();
  const TComponent *fade = m_fade.Get();
  TkpControlAdv::GetChildren(
      [&](TComponent *child) {
        if (child != text && child != fade)
          proc(child);
      },
      root);
}

void TkeButtonBase::Loaded() {
  TkpControlAdv::Loaded();
  UpdateState();
}

float TkeButtonBase::GetAbsoluteOpacity() {
  // The control base dims any disabled widget to 0.6; a button without a disabled picture shows
  // its disabled state at 0.8 of its opacity instead.
  float opacity = Opacity();
  if (TkpVisualObject *parent = VisualParent())
    opacity *= parent->GetAbsoluteOpacity();
  // An opacity of 0.5 in a parent at 0.8 gives 0.4, and 0.32 when disabled without a usable
  // disabled picture. With such a picture nothing is dimmed, since the picture itself shows the
  // state.
  if (!GetAbsoluteEnabled() && !IsBitmapUsable(m_disabled.get()) && Scene())
    opacity *= 0.8f;
  return opacity;
}

// The size follows the shown picture, not the up picture, so state pictures of different sizes
// resize the button as the state changes. The inner Realign caused by the resize still runs the
// inherited layout, which fits the caption to the new size.
void TkeButtonBase::Realign() {
  TkpControlAdv::Realign();
  SizeToPicture(*this, m_bitmap.get(), m_realigning);
}

void TkeButtonBase::PaintControl() {
  PaintPicture(*this, m_bitmap.get(), *m_colorize, m_hot_brightness, m_down_brightness);
}

// The defaults repeat what the constructor and the field initialisers set, such as AutoSize true
// and brightness 10 and -10. Change both places together.
TAMSEL_PUBLISH(TkeButtonBase, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(false);
  b.Bool("ClipChildren", &Self::ClipChildren, &Self::SetClipChildren).Default(true);
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(false);
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  // The state pictures are stored only when BitmapStored is on; otherwise the file names are what
  // brings them back.
  b.Object("BitmapUp", &Self::BitmapUp, &Self::SetStatePicture).Stored(&Self::BitmapStored);
  b.Object("BitmapHot", &Self::BitmapHot, &Self::SetStatePicture).Stored(&Self::BitmapStored);
  b.Object("BitmapDown", &Self::BitmapDown, &Self::SetStatePicture).Stored(&Self::BitmapStored);
  b.Object("BitmapDisabled", &Self::BitmapDisabled, &Self::SetStatePicture)
      .Stored(&Self::BitmapStored);
  b.WideText("Src", &Self::Src, &Self::SetSrc).Stored(false);
  b.WideText("SrcUp", &Self::SrcUp, &Self::SetSrcUp);
  b.WideText("SrcHot", &Self::SrcHot, &Self::SetSrcHot);
  b.WideText("SrcDown", &Self::SrcDown, &Self::SetSrcDown);
  b.WideText("SrcDisabled", &Self::SrcDisabled, &Self::SetSrcDisabled);
  b.WideText("SrcComb3", &Self::SrcComb3, &Self::SetSrcComb3);
  b.WideText("SrcComb32", &Self::SrcComb32, &Self::SetSrcComb32);
  b.WideText("SrcComb4", &Self::SrcComb4, &Self::SetSrcComb4);
  b.Object("Colorize", &Self::Colorize, &Self::SetColorize).Stored([](const Self &o) {
    return o.Colorize()->Enabled();
  });
  b.Integer("MouseHotBrightness", &Self::MouseHotBrightness, &Self::SetMouseHotBrightness)
      .Default(10);
  b.Integer("MouseDownBrightness", &Self::MouseDownBrightness, &Self::SetMouseDownBrightness)
      .Default(-10);
  b.Event("OnBitmapChange", &Self::OnBitmapChange);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Object("TextControl", &Self::TextControl).Stored(false);
  b.Bool("TextAntiAlias", &Self::TextAntiAlias, &Self::SetTextAntiAlias).Stored(false);
  b.WideText("Link", &Self::Link, &Self::SetLink);
  b.WideText("LinkParam", &Self::LinkParam, &Self::SetLinkParam);
  b.Bool("EnabledFadeIn", &Self::EnabledFadeIn, &Self::SetEnabledFadeIn).Default(true);
}

TAMSEL_PUBLISH(TkeButton, b) {}

// --- TkeCheckButton ----------------------------------------------------------------------------

TkeCheckButton::TkeCheckButton(TComponent *owner)
    : TkpControlAdv(owner), m_bitmap(MakeOwned<TkpBitmap>(1, 1)),
      m_checked_picture(MakeOwned<TkpBitmap>(1, 1)),
      m_unchecked_picture(MakeOwned<TkpBitmap>(1, 1)), m_colorize(MakeOwned<TkpColorize>()) {
  // Keeps SizeToPicture idle until the handlers are bound, as in the push button.
  m_realigning = true;
  SetCursor(crHandPoint);
  SetAutoSize(true);
  SetAutoCapture(true);
  SetCanFocused(true);
  SetAllowDrag(false);
  SetWidth(28);
  SetHeight(28);
  m_bitmap->OnChange = TNotifyEvent::Bind<&TkeCheckButton::ShownChanged>(this);
  m_checked_picture->OnChange = TNotifyEvent::Bind<&TkeCheckButton::StateChanged>(this);
  m_unchecked_picture->OnChange = TNotifyEvent::Bind<&TkeCheckButton::StateChanged>(this);
  m_colorize->OnChange = TNotifyEvent::Bind<&TkeCheckButton::ColorizeChanged>(this);
  m_realigning = false;
}

TkeCheckButton::~TkeCheckButton() = default;

void TkeCheckButton::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void TkeCheckButton::ShownChanged(TObject *) {
  if (AutoSize())
    Realign();
  Repaint();
  FireHandler(OnBitmapChange, [] { return true; });
}

// Needed after SetCheckedQuietly, which changes only the flag. If a 40 x 20 checked picture gives
// way to a missing unchecked one, the widget keeps 40 x 20 and draws a transparent pixel over it.
void TkeCheckButton::UpdatePicture() {
  Guarded(
      [&] {
        // The picture of the state the button is in, also an empty one: showing the other
        // state's picture would show the wrong state.
        m_bitmap->Assign(m_checked ? m_checked_picture.get() : m_unchecked_picture.get());
        if (AutoSize())
          Realign();
      },
      this);
}

void TkeCheckButton::SetSrcChecked(const WideString &value) {
  const WideString name = Trim(WideStringView(value));
  if (name == m_src_checked)
    return;
  // Stored before the load, so repeating a name that failed does not try the file again.
  m_src_checked = name;
  Guarded([&] { LoadState(*m_checked_picture, name); }, this);
  UpdatePicture();
  Repaint();
}

void TkeCheckButton::SetSrcUnChecked(const WideString &value) {
  const WideString name = Trim(WideStringView(value));
  if (name == m_src_unchecked)
    return;
  m_src_unchecked = name;
  Guarded([&] { LoadState(*m_unchecked_picture, name); }, this);
  UpdatePicture();
  Repaint();
}

void TkeCheckButton::SetSrcComb(const WideString &value) {
  const WideString name = Trim(WideStringView(value));
  if (name == m_src_comb)
    return;
  m_src_comb = name;
  // The unchecked cell comes first in the strip; swapping the two would invert the look of the
  // button.
  Guarded([&] { CutStrip(name, {m_unchecked_picture.get(), m_checked_picture.get()}); }, this);
  UpdatePicture();
  Repaint();
}

void TkeCheckButton::SetMouseHotBrightness(int32_t value) {
  if (StoreChanged(m_hot_brightness, Brightness(value)))
    ContentChanged();
}

void TkeCheckButton::SetMouseDownBrightness(int32_t value) {
  if (StoreChanged(m_down_brightness, Brightness(value)))
    ContentChanged();
}

// Returning on an equal value keeps a change handler that sets Checked to what it already is from
// notifying again. The notification is the last step, so a handler that frees the button leaves
// nothing here to touch it.
void TkeCheckButton::SetChecked(bool value) {
  if (!StoreChanged(m_checked, value))
    return;
  UpdatePicture();
  NotifyChange();
}

// Reading a stored Checked value goes through SetChecked, so the check for loading keeps it from
// being announced as a change by the user.
void TkeCheckButton::NotifyChange() {
  if (HasState(csLoading))
    return;
  FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkeCheckButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkeCheckButton> self(this);
  TkpControlAdv::MouseDown(button, shift, x, y);
  // The weak reference is tested first. Other mouse buttons get the inherited handling but do not
  // toggle.
  if (!self.Get() || button != mbLeft)
    return;
  // The toggle happens on the press, not the release, so moving off the button before letting go
  // does not undo it.
  m_checked = !m_checked;
  UpdatePicture();
  NotifyChange();
  // The change handler may have freed the button, so it is checked once more before the repaint.
  if (self.Get())
    Repaint();
}

// A release changes only the brightness, never the picture, so a repaint is enough; the same goes
// for entering and leaving.
void TkeCheckButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkeCheckButton> self(this);
  TkpControlAdv::MouseUp(button, shift, x, y);
  if (self.Get())
    Repaint();
}

void TkeCheckButton::MouseEnter() {
  const TWeakRef<TkeCheckButton> self(this);
  TkpControlAdv::MouseEnter();
  if (self.Get())
    Repaint();
}

void TkeCheckButton::MouseLeave() {
  const TWeakRef<TkeCheckButton> self(this);
  TkpControlAdv::MouseLeave();
  if (self.Get())
    Repaint();
}

// Checked and the pictures may be read in either order, so the shown picture is settled once more
// at the end.
void TkeCheckButton::Loaded() {
  TkpControlAdv::Loaded();
  UpdatePicture();
}

void TkeCheckButton::Realign() {
  TkpControlAdv::Realign();
  SizeToPicture(*this, m_bitmap.get(), m_realigning);
}

void TkeCheckButton::PaintControl() {
  PaintPicture(*this, m_bitmap.get(), *m_colorize, m_hot_brightness, m_down_brightness);
}

// These defaults mirror the constructor too, the hand cursor included, and must change along with
// it.
TAMSEL_PUBLISH(TkeCheckButton, b) {
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(crHandPoint);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(false);
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(false);
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  b.Object("BitmapChecked", &Self::BitmapChecked, &Self::SetStatePicture)
      .Stored(&Self::BitmapStored);
  b.Object("BitmapUnChecked", &Self::BitmapUnChecked, &Self::SetStatePicture)
      .Stored(&Self::BitmapStored);
  b.WideText("SrcChecked", &Self::SrcChecked, &Self::SetSrcChecked);
  b.WideText("SrcUnChecked", &Self::SrcUnChecked, &Self::SetSrcUnChecked);
  b.WideText("SrcComb", &Self::SrcComb, &Self::SetSrcComb);
  b.Object("Colorize", &Self::Colorize, &Self::SetColorize).Stored([](const Self &o) {
    return o.Colorize()->Enabled();
  });
  b.Integer("MouseHotBrightness", &Self::MouseHotBrightness, &Self::SetMouseHotBrightness)
      .Default(10);
  b.Integer("MouseDownBrightness", &Self::MouseDownBrightness, &Self::SetMouseDownBrightness)
      .Default(-10);
  b.Event("OnBitmapChange", &Self::OnBitmapChange);
  b.Bool("Checked", &Self::Checked, &Self::SetChecked).Default(false);
  b.Event("OnChange", &Self::OnChange);
}
