// TkpVisualObject: construction and teardown, the tree steps, the tab-order list, plain
// properties and the class table.

#include "vector/core/kp_visual_object.h"

#include "rtl/class_builder.h"

#include "forms/screen.h"
#include "vector/core/kp_caret.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_effect.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_visual_object_internal.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_size_constraints.h"

#include <algorithm>

using namespace kp_visual_detail;

bool GlobalDisableFocusEffect = false;

namespace {
// HandlerName returns a reference, so when it has no handler text to refer to it needs a string
// that outlives the call.
const std::string kNoText;
} // namespace

// Moves the point without running the change handler: the handler is taken out, the point set,
// then the handler put back. A caller that needs the matrix recomputed must see to that itself. A
// handler assigned while the point is being set would be overwritten by the one put back.
void kp_visual_detail::SetPointQuietly(TkpPosition &position, const TkpPoint &point) {
  TNotifyEvent notify = std::move(position.OnChange);
  // Cleared explicitly, because a moved-from handler is not promised to be empty and SetPoint must
  // find none.
  position.OnChange = {};
  position.SetPoint(point);
  position.OnChange = std::move(notify);
}

// Only Position is made along with the object. Scale, rotate centre, constraints, margins and
// padding wait for their Made... methods, so an object that leaves them alone does not carry them.
TkpVisualObject::TkpVisualObject(TComponent *owner)
    : TkpObject(owner, true), m_position(MakeOwned<TkpPosition>()) {
  m_position->OnChange = TNotifyEvent::Bind<&TkpVisualObject::PositionChanged>(this);
}

namespace {

// Part, made with Args and connected to Method of Object when first asked for.
template <auto Method, class T, class... Args>
T &MadePart(TOwned<T> &part, const TkpVisualObject *object, Args... args) {
  // A part exists only once somebody has asked for it. The getters are const, hence the const_cast
  // to bind a handler that changes the object. The handler is connected after construction, so the
  // starting values do not count as a change.
  if (!part) {
    part = MakeOwned<T>(args...);
    part->OnChange = TNotifyEvent::Bind<Method>(const_cast<TkpVisualObject *>(object));
  }
  return *part;
}

} // namespace

// The starting point 1, 1 must match the one ScalePoint reports while the part is missing. If they
// differed, merely asking for the part would change the object's scale.
TkpPosition &TkpVisualObject::MadeScale() const {
  return MadePart<&TkpVisualObject::ScaleChanged>(m_scale, this, TkpPoint{1, 1});
}
// Shares PositionChanged with Position, since moving either one calls for the same matrix update.
// The 0.5, 0.5 here has to agree with RotateCenterPoint.
TkpPosition &TkpVisualObject::MadeRotateCenter() const {
  return MadePart<&TkpVisualObject::PositionChanged>(m_rotate_center, this, TkpPoint{0.5f, 0.5f});
}
TkpSizeConstraints &TkpVisualObject::MadeConstraints() const {
  return MadePart<&TkpVisualObject::ConstraintsNotify>(m_constraints, this);
}
TkpBounds &TkpVisualObject::MadeMargins() const {
  return MadePart<&TkpVisualObject::MarginsNotify>(m_margins, this);
}
TkpBounds &TkpVisualObject::MadePadding() const {
  return MadePart<&TkpVisualObject::PaddingNotify>(m_padding, this);
}
// Reads the scale without making the part: with no part yet the answer is 1, 1. Code that only
// needs the numbers can use this and keep the object small.
TkpPoint TkpVisualObject::ScalePoint() const { return m_scale ? m_scale->Point() : TkpPoint{1, 1}; }
TkpPoint TkpVisualObject::RotateCenterPoint() const {
  return m_rotate_center ? m_rotate_center->Point() : TkpPoint{0.5f, 0.5f};
}

// Defaulted here rather than in the class, at a place where the types of the owned parts are
// complete and can be deleted.
TkpVisualObject::~TkpVisualObject() = default;

// Letting go of other objects happens here and not in the destructor, because virtual calls still
// reach the derived class at this point. Core is cleared first, then the tooltip panel and
// scripter references, and the base class goes last.
void TkpVisualObject::BeforeDestruction() {
  Guarded([&] { SetCore(nullptr); }, this);
  if (m_more) {
    m_more->tooltip_panel.Reset();
    m_more->scripter.Reset();
  }
  Super::BeforeDestruction();
}

// Makes the block of seldom used properties on the first write. Readers test m_more or go through
// MoreValue instead, so calling this merely to read would cost an allocation.
TkpVisualObject::More &TkpVisualObject::MutableMore() {
  if (!m_more)
    m_more = std::make_unique<More>();
  return *m_more;
}

// The sender is ignored in these five handlers. PositionChanged serves both Position and the
// rotate centre, and either way the whole matrix is marked as changed.
void TkpVisualObject::PositionChanged(TObject *) { MatrixChanged(); }
void TkpVisualObject::ScaleChanged(TObject *) { MatrixChanged(); }
void TkpVisualObject::ConstraintsNotify(TObject *) { ConstraintsChanged(); }
void TkpVisualObject::MarginsNotify(TObject *) { MarginsChanged(); }
void TkpVisualObject::PaddingNotify(TObject *) { PaddingChanged(); }

void TkpVisualObject::Loaded() {
  Super::Loaded();
  // The loaded size is recorded as the last size before Realign runs, so the realign does not
  // start from a size held before loading.
  m_last_width = m_width;
  m_last_height = m_height;
  MatrixChanged();
  if (ChildrenCount() > 0)
    Realign();
  // Waits until loading is done, because a tab order value is only usable when it is below the
  // number of children in the list.
  OrderTabListByTabOrder();
}

// --- the tree ------------------------------------------------------------------------------------

TkpVisualObject *TkpVisualObject::VisualParent() const {
  // With the override on, the paint parent is returned even when it is null, so the object then
  // has no visual parent whatever Parent() says.
  if (m_parent_override)
    return m_paint_parent;
  return AsVisual(Parent());
}

void TkpVisualObject::SetParent(TkpObject *value) {
  Super::SetParent(value);
  MatrixChanged(); // what Position's change notification does, now under the new parent
}

void TkpVisualObject::SetNewScene(IplScene *scene) {
  // Applies only when the object goes from a scene to none. It comes before the base call because
  // Scene() must still give the old scene, both here and in the focus handlers.
  if (IplScene *old = Scene(); !scene && old) {
    // Leaving: the host forgets this object's capture and focus (the focus handlers run).
    if (old->GetCaptured() == this)
      old->SetCaptured(nullptr);
    if (old->GetFocused() == this)
      old->SetFocused(nullptr);
  }
  // Covers a focus flag that is still set after the step above, for instance when there was no old
  // scene or when the scene names another object as focused.
  if (!scene && m_is_focused)
    KillFocus();
  // What the update rectangle and the opacity are depends on the scene.
  m_update_rect_stale = true;
  m_opacity_stale = true;
  Super::SetNewScene(scene);
}

void TkpVisualObject::DeleteChildren() {
  // The list goes first, so nothing run while the children are freed meets a freed entry.
  m_tab_list.reset();
  Super::DeleteChildren();
}

void TkpVisualObject::ClearChildren() {
  // The children are freed without leaving the list one by one: the tab-order list goes first.
  m_tab_list.reset();
  Super::ClearChildren();
  // ChildAdded only ever raises these two flags, so they have to be worked out again or they would
  // stay true with no child behind them.
  RecalcHasAligned();
  RecalcHasEffect();
}

// Brings a new child into line with this parent: flags first, then the inherited state, then
// layout or repaint, and last its place in the tab order. Effects are handled before the early
// return, because an effect need not be a visual object.
void TkpVisualObject::ChildAdded(TkpObject *child) {
  TkpVisualObject *visual = AsVisual(child);
  if (visual && visual->m_align != vaNone)
    m_has_aligned = true;
  // A disabled effect leaves m_has_effect as it was, so it costs no effect update on joining.
  if (auto *effect = dynamic_cast<TkpEffect *>(child); effect && effect->Enabled()) {
    m_has_effect = true;
    UpdateEffects();
  }
  if (!visual)
    return;
  // The child draws on the parent's temporary canvas while it belongs here; ChildRemoved takes it
  // away again.
  if (m_temp_canvas)
    visual->SetTempCanvas(m_temp_canvas);
  // A child that joins in the middle of an update takes over the parent's depth: with a count of 2
  // here it starts at 2, so the ends still to come match. ChildLeaving sets it back to 0.
  visual->m_update_count = m_update_count;
  visual->RecalcOpacity();
  visual->RecalcAbsolute();
  visual->MarkEnabledStale(); // its enabled state follows its new parent's
  visual->RecalcUpdateRect();
  // The child is now part of what the effect is applied to, so the effect is updated even though
  // the effect itself did not change.
  if (m_has_effect) {
    UpdateEffects();
    Repaint();
  }
  // An aligned child moves its siblings, so everything is laid out again. A child joining as a
  // part is only repainted, and its flag is cleared just below so that it counts for this one
  // join.
  if (visual->m_align != vaNone && !visual->m_joining_as_part)
    Realign();
  else
    Repaint();
  visual->m_joining_as_part = false;
  if (!m_tab_list)
    m_tab_list = std::make_unique<std::vector<TkpVisualObject *>>();
  // New children go to the end, so the tab order is the order of joining until MoveTabOrder
  // changes it. Nothing here looks for duplicates; ChildLeaving has to have taken the child out
  // before it joins again.
  m_tab_list->push_back(visual);
}

void TkpVisualObject::ChildLeaving(TkpObject *child) {
  if (!child->IsVisual())
    return;
  auto *visual = static_cast<TkpVisualObject *>(child);
  if (m_tab_list) {
    // The count was copied from this parent in ChildAdded, and a child that left with it would
    // wait for ends that never reach it.
    visual->m_update_count = 0;
    std::erase(*m_tab_list, visual);
  }
  visual->Repaint(); // its area, while it is still in the tree
}

void TkpVisualObject::ChildRemoved(TkpObject *child) {
  // Done before the visual test, since the removed child may be an effect that is not a visual
  // object.
  RecalcHasEffect();
  if (!child->IsVisual())
    return;
  RecalcHasAligned();
  auto *visual = static_cast<TkpVisualObject *>(child);
  // The canvas came from this parent, so a child that has left must not go on drawing on it.
  if (visual->m_temp_canvas)
    visual->SetTempCanvas(nullptr);
}

// Takes the size of the loaded object as the last size, then realigns at this object's own size.
// If the loaded one is 100 wide and this one 200, Realign finds 100 as the last width. A null or
// non-visual argument changes nothing.
void TkpVisualObject::TakeLayoutFrom(TkpObject *loaded) {
  auto *visual = dynamic_cast<TkpVisualObject *>(loaded);
  if (!visual)
    return;
  m_last_width = visual->m_width;
  m_last_height = visual->m_height;
  Realign();
}

// Locks this object and the visual objects below it as they are now. ChildAdded does not pass the
// lock on, so children that join later are not locked by it.
void TkpVisualObject::Lock() {
  m_locked = true;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->Lock();
}

void TkpVisualObject::SetDesignHideAll(bool value) {
  // Writes the field directly and asks for no repaint, unlike SetDesignHide, which spares one
  // request per object on the way down.
  m_design_hide = value;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      static_cast<TkpVisualObject *>(child)->SetDesignHideAll(value);
}

// --- tab order -------------------------------------------------------------------------------

void TkpVisualObject::GetTabOrderList(std::vector<TkpVisualObject *> &list, bool recursive) const {
  // Appends to the caller's list without clearing it, each entry ahead of its own children. With
  // entries A and B, where A holds A1, the recursive result is A, A1, B. The pointers are
  // borrowed.
  if (!m_tab_list)
    return;
  for (TkpVisualObject *entry : *m_tab_list) {
    list.push_back(entry);
    if (recursive)
      entry->GetTabOrderList(list, true);
  }
}

// Index is the final position, counted after the child has been taken out. Moving A to 2 in A, B,
// C, D leaves B, C, D and then gives B, C, A, D. An index of 9 is clamped to 3, the end, and -1 to
// 0. A child not in the list changes nothing.
void TkpVisualObject::MoveTabOrder(TkpVisualObject *child, int index) {
  if (!m_tab_list || !child)
    return;
  auto &list = *m_tab_list;
  const auto it = std::find(list.begin(), list.end(), child);
  if (it == list.end())
    return;
  list.erase(it);
  const int count = static_cast<int>(list.size());
  list.insert(list.begin() + std::clamp(index, 0, count), child);
}

// Sorts the list by the children's tab order values. For A=2, B=0, C=1 the slots become B, C, A;
// moving B to 0 gives B, A, C, and moving C to 1 gives B, C, A, where A already stands at 2.
void TkpVisualObject::OrderTabListByTabOrder() {
  if (!m_tab_list || m_tab_list->empty())
    return;
  const auto count = static_cast<int>(m_tab_list->size());
  // Later entries win a shared index; values outside the list take no part.
  std::vector<TkpVisualObject *> ordered(static_cast<size_t>(count), nullptr);
  // The wanted order is collected into a separate vector first, because MoveTabOrder erases from
  // and inserts into the list and would upset a loop running over it.
  for (TkpVisualObject *entry : *m_tab_list)
    if (entry->m_tab_order >= 0 && entry->m_tab_order < count)
      ordered[static_cast<size_t>(entry->m_tab_order)] = entry;
  // Goes upwards so that, when the slots are all filled by controls, the places below i are
  // settled and stay put. The cast gives null for an empty slot as well as for an entry that is
  // not a TkpControl, and both are passed over.
  for (int i = 0; i < count; ++i)
    if (TkpVisualObject *entry = ordered[static_cast<size_t>(i)]; dynamic_cast<TkpControl *>(entry))
      MoveTabOrder(entry, i);
}

// --- plain properties ----------------------------------------------------------------------

void TkpVisualObject::SetClipChildren(bool value) {
  if (value == m_clip_children)
    return;
  Repaint(); // the area children stuck out to, before they are cut
  m_clip_children = value;
  // The update rectangle depends on whether children may stick out, so it is recomputed between
  // the two repaints: the first covers the old area, the second the new one.
  RecalcUpdateRect();
  Repaint();
}

void TkpVisualObject::SetEnabledGuiderLine(bool value) {
  // An unchanged value ends here without a repaint. Otherwise the parent is repainted rather than
  // this object.
  if (!StoreChanged(m_enabled_guider_line, value))
    return;
  if (TkpVisualObject *parent = VisualParent())
    parent->Repaint();
}

void TkpVisualObject::SetDesignHide(bool value) {
  if (!StoreChanged(m_design_hide, value))
    return;
  // The value is kept in any case, but a repaint is asked for only in a scene at design time.
  if (Scene() && Scene()->GetDesignTime())
    if (TkpVisualObject *parent = VisualParent())
      parent->Repaint();
}

void TkpVisualObject::SetCursor(TCursor value) {
  // The swap needs a running scene and the Screen object. At design time, or before the object is
  // in a scene, crHandPoint itself is kept; otherwise m_cursor ends up as 2.
  if (value == crHandPoint && Scene() && !Scene()->GetDesignTime() && Screen) {
    // The hand as a program cursor in slot 2, as the system's own hand cursor was installed.
    Screen->SetCursors(2, TCursorShape::HandPoint);
    value = 2;
  }
  m_cursor = value;
}

const WideString &TkpVisualObject::Hint() const { return MoreValue(&More::hint); }
void TkpVisualObject::SetHint(const WideString &value) { SetMoreValue(&More::hint, value); }

const WideString &TkpVisualObject::ClickSound() const { return MoreValue(&More::click_sound); }
void TkpVisualObject::SetClickSound(const WideString &value) {
  SetMoreValue(&More::click_sound, value);
}

const WideString &TkpVisualObject::OverlayMode() const { return MoreValue(&More::overlay_mode); }
void TkpVisualObject::SetOverlayMode(const WideString &value) {
  // Does not use SetMoreValue, because a change must also mark the effects stale, and do so before
  // the repaint that draws with them. An unchanged value returns early and creates no More block.
  if (value == OverlayMode())
    return;
  MutableMore().overlay_mode = value;
  MarkEffectsStale();
  Repaint();
}

TPopupMenu *TkpVisualObject::PopupMenu() const {
  // The menu is held by a weak reference, so this object does not keep it alive.
  return m_more ? m_more->popup_menu.Get() : nullptr;
}
void TkpVisualObject::SetPopupMenu(TPopupMenu *value) {
  // Without a More block the menu already reads as null, so storing null would only allocate one.
  // With a block, null has to be written to clear the old reference. SetPopup and SetTooltipPanel
  // follow the same rule.
  if (value || m_more)
    MutableMore().popup_menu = TWeakRef<TPopupMenu>(value);
}

TkpVisualObject *TkpVisualObject::Popup() const { return m_more ? m_more->popup.Get() : nullptr; }
void TkpVisualObject::SetPopup(TkpVisualObject *value) {
  if (value || m_more)
    MutableMore().popup = TWeakRef<TkpVisualObject>(value);
}

TkpVisualObject *TkpVisualObject::TooltipPanel() const {
  return m_more ? m_more->tooltip_panel.Get() : nullptr;
}
void TkpVisualObject::SetTooltipPanel(TkpVisualObject *value) {
  if (value || m_more)
    MutableMore().tooltip_panel = TWeakRef<TkpVisualObject>(value);
}

bool TkpVisualObject::TooltipPanelAutoJustPosition() const {
  return MoreValue(&More::tooltip_auto_just_position);
}
void TkpVisualObject::SetTooltipPanelAutoJustPosition(bool value) {
  SetMoreValue(&More::tooltip_auto_just_position, value);
}
float TkpVisualObject::TooltipPanelOffsetX() const { return MoreValue(&More::tooltip_offset_x); }
void TkpVisualObject::SetTooltipPanelOffsetX(float value) {
  SetMoreValue(&More::tooltip_offset_x, value);
}
float TkpVisualObject::TooltipPanelOffsetY() const { return MoreValue(&More::tooltip_offset_y); }
void TkpVisualObject::SetTooltipPanelOffsetY(float value) {
  SetMoreValue(&More::tooltip_offset_y, value);
}
bool TkpVisualObject::TooltipPanelAutoSetCore() const {
  return MoreValue(&More::tooltip_auto_set_core);
}
void TkpVisualObject::SetTooltipPanelAutoSetCore(bool value) {
  SetMoreValue(&More::tooltip_auto_set_core, value);
}
bool TkpVisualObject::TooltipPanelAutoSetChildrenCore() const {
  return MoreValue(&More::tooltip_auto_set_children_core);
}
void TkpVisualObject::SetTooltipPanelAutoSetChildrenCore(bool value) {
  SetMoreValue(&More::tooltip_auto_set_children_core, value);
}
float TkpVisualObject::TooltipPanelFadeInDuration() const {
  return MoreValue(&More::tooltip_fade_in);
}
void TkpVisualObject::SetTooltipPanelFadeInDuration(float value) {
  SetMoreValue(&More::tooltip_fade_in, value);
}
float TkpVisualObject::TooltipPanelFadeOutDuration() const {
  return MoreValue(&More::tooltip_fade_out);
}
void TkpVisualObject::SetTooltipPanelFadeOutDuration(float value) {
  SetMoreValue(&More::tooltip_fade_out, value);
}

const std::string &TkpVisualObject::HandlerName(TkpHandler which) const {
  // As an unsigned value a negative enumerator becomes very large, so the single upper bound test
  // rejects it too.
  const auto index = static_cast<size_t>(which);
  return m_more && index < kpHandlerCount ? m_more->handlers[index] : kNoText;
}

void TkpVisualObject::SetHandlerName(TkpHandler which, const std::string &value) {
  const auto index = static_cast<size_t>(which);
  // Comparing with what HandlerName reports keeps an unchanged name from creating the More block.
  // An index out of range is ignored.
  if (index < kpHandlerCount && value != HandlerName(which))
    MutableMore().handlers[index] = value;
}

// --- the class table -------------------------------------------------------------------------

TAMSEL_PUBLISH(TkpVisualObject, b) {
  // A property equal to its Default can be left out when the object is written, so each default
  // has to agree with what a new object holds. If Opacity started at anything but 1.0, a stored
  // 1.0 would be lost on reading back.
  b.Enum("Align", &Self::Align, &Self::SetAlign).Default(vaNone);
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(0);
  b.Enum("DragMode", &Self::DragMode, &Self::SetDragMode).Default(plDragManual);
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true);
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(true);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(true);
  b.Bool("CanClipped", &Self::CanClipped, &Self::SetCanClipped).Default(true);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(false);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(false);
  b.Bool("AcceptFileDragDrop", &Self::AcceptFileDragDrop, &Self::SetAcceptFileDragDrop)
      .Default(false);
  b.Bool("LockPosition", &Self::LockPosition, &Self::SetLockPosition).Default(false);
  b.Bool("DragDisableHighlight", &Self::DragDisableHighlight, &Self::SetDragDisableHighlight)
      .Default(false);
  b.Bool("Locked", &Self::Locked, &Self::SetLocked).Default(false);
  b.Bool("ClipChildren", &Self::ClipChildren, &Self::SetClipChildren).Default(false);
  b.Bool("ClipParent", &Self::ClipParent, &Self::SetClipParent).Default(false);
  b.Bool("ShowHint", &Self::ShowHint, &Self::SetShowHint).Default(false);
  b.Bool("DesignHide", &Self::DesignHide, &Self::SetDesignHide).Default(false);
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
  b.Object("Position", &Self::Position, &Self::SetPosition);
  b.Object("Scale", &Self::Scale, &Self::SetScale);
  b.Object("RotateCenter", &Self::RotateCenter, &Self::SetRotateCenter);
  b.Object("Margins", &Self::Margins, &Self::SetMargins);
  b.Object("Padding", &Self::Padding, &Self::SetPadding);
  b.Object("Constraints", &Self::Constraints, &Self::SetConstraints);
  // Written whatever the value is, so a reader does not depend on the starting value of a new
  // object.
  b.Float("RotateAngle", &Self::RotateAngle, &Self::SetRotateAngle).AlwaysStored();
  b.Float("Width", &Self::Width, &Self::SetWidth).AlwaysStored();
  b.Float("Height", &Self::Height, &Self::SetHeight).AlwaysStored();
  b.Bool("EnabledAeroBlur", &Self::EnabledAeroBlur, &Self::SetEnabledAeroBlur).AlwaysStored();
  b.WideText("Hint", &Self::Hint, &Self::SetHint);
  b.WideText("HintFormat", &Self::HintFormat, &Self::SetHintFormat);
  b.WideText("FindTag", &Self::FindTag, &Self::SetFindTag);
  b.WideText("CoreFormat", &Self::CoreFormat, &Self::SetCoreFormat);
  b.WideText("ClickSound", &Self::ClickSound, &Self::SetClickSound);
  b.WideText("OverlayMode", &Self::OverlayMode, &Self::SetOverlayMode).Default(u"None");
  // The 23 handler names, in their order.
  for (int i = 0; i < kpHandlerCount; ++i) {
    // Captured by value in both lambdas, because they are called long after this loop variable is
    // gone. The property name comes from the enumeration, so renaming an enumerator also renames
    // the property in written data.
    const auto which = static_cast<TkpHandler>(i);
    b.String(
        TamselEnumInfo(which).Name(i), [which](const Self &o) { return o.HandlerName(which); },
        [which](Self &o, const std::string &v) { o.SetHandlerName(which, v); });
  }
  b.Object("Core", &Self::Core, &Self::SetCore);
  b.Object("Scripter", &Self::Scripter, &Self::SetScripter);
  b.Object("TooltipPanel", &Self::TooltipPanel, &Self::SetTooltipPanel);
  b.Bool("TooltipPanelAutoJustPosition", &Self::TooltipPanelAutoJustPosition,
         &Self::SetTooltipPanelAutoJustPosition)
      .Default(false);
  b.Float("TooltipPanelOffsetX", &Self::TooltipPanelOffsetX, &Self::SetTooltipPanelOffsetX)
      .AlwaysStored();
  b.Float("TooltipPanelOffsetY", &Self::TooltipPanelOffsetY, &Self::SetTooltipPanelOffsetY)
      .AlwaysStored();
  // Both automatic core settings default to true, unlike TooltipPanelAutoJustPosition, and the
  // starting values in More have to match.
  b.Bool("TooltipPanelAutoSetCore", &Self::TooltipPanelAutoSetCore,
         &Self::SetTooltipPanelAutoSetCore)
      .Default(true);
  b.Bool("TooltipPanelAutoSetChildrenCore", &Self::TooltipPanelAutoSetChildrenCore,
         &Self::SetTooltipPanelAutoSetChildrenCore)
      .Default(true);
  b.Float("TooltipPanelFadeInDuration", &Self::TooltipPanelFadeInDuration,
          &Self::SetTooltipPanelFadeInDuration)
      .AlwaysStored();
  b.Float("TooltipPanelFadeOutDuration", &Self::TooltipPanelFadeOutDuration,
          &Self::SetTooltipPanelFadeOutDuration)
      .AlwaysStored();
  b.Object("PopupMenu", &Self::PopupMenu, &Self::SetPopupMenu);
  b.Object("Popup", &Self::Popup, &Self::SetPopup);
  b.Event("OnClick", &Self::OnClick);
  b.Event("OnDblClick", &Self::OnDblClick);
  b.Event("OnMouseDown", &Self::OnMouseDown);
  b.Event("OnMouseMove", &Self::OnMouseMove);
  b.Event("OnMouseUp", &Self::OnMouseUp);
  b.Event("OnMouseWheel", &Self::OnMouseWheel);
  b.Event("OnMouseEnter", &Self::OnMouseEnter);
  b.Event("OnMouseLeave", &Self::OnMouseLeave);
  b.Event("OnKeyDown", &Self::OnKeyDown);
  b.Event("OnKeyUp", &Self::OnKeyUp);
  b.Event("OnDragEnter", &Self::OnDragEnter);
  b.Event("OnDragOver", &Self::OnDragOver);
  b.Event("OnDragDrop", &Self::OnDragDrop);
  b.Event("OnDragLeave", &Self::OnDragLeave);
  b.Event("OnDragEnd", &Self::OnDragEnd);
  b.Event("OnCanFocused", &Self::OnCanFocused);
  b.Event("OnEnterFocus", &Self::OnEnterFocus);
  b.Event("OnKillFocus", &Self::OnKillFocus);
  b.Event("OnBeforePaint", &Self::OnBeforePaint);
  b.Event("OnPaint", &Self::OnPaint);
  b.Event("OnApplyResource", &Self::OnApplyResource);
  b.Event("OnDesignTimeChange", &Self::OnDesignTimeChange);
  b.Event("OnClickSound", &Self::OnClickSound);
  // Readable and settable, never written.
  b.Float("Left", &Self::Left, &Self::SetLeft).Stored(false);
  b.Float("Top", &Self::Top, &Self::SetTop).Stored(false);
  b.Bool("EnabledDesignerFrame", &Self::EnabledDesignerFrame, &Self::SetEnabledDesignerFrame)
      .Stored(false);
  b.Bool("EnabledGuiderLine", &Self::EnabledGuiderLine, &Self::SetEnabledGuiderLine).Stored(false);
  // State that trigger texts test; never written.
  b.Bool("IsMouseOver", &Self::IsMouseOver).Stored(false);
  b.Bool("IsDragOver", &Self::IsDragOver).Stored(false);
  b.Bool("IsFocused", &Self::IsFocused).Stored(false);
  b.Bool("IsVisible", &Self::IsVisible).Stored(false);
  // For scripts.
  b.Float("AbsoluteOpacity", [](const Self &o) {
     return const_cast<Self &>(o).GetAbsoluteOpacity();
   }).Stored(false);
  b.Float("AbsoluteWidth", [](const Self &o) {
     return const_cast<Self &>(o).AbsoluteWidth();
   }).Stored(false);
  b.Float("AbsoluteHeight", [](const Self &o) {
     return const_cast<Self &>(o).AbsoluteHeight();
   }).Stored(false);
  b.Bool("AbsoluteEnabled", [](const Self &o) {
     return const_cast<Self &>(o).GetAbsoluteEnabled();
   }).Stored(false);
  // These can be set while the program runs, but the setting is not carried along when the object
  // is written.
  b.Bool("AutoCapture", &Self::AutoCapture, &Self::SetAutoCapture).Stored(false);
  b.Bool("DisableFocusEffect", &Self::DisableFocusEffect, &Self::SetDisableFocusEffect)
      .Stored(false);
  b.Bool("DisableDefaultAlign", &Self::DisableDefaultAlign, &Self::SetDisableDefaultAlign)
      .Stored(false);
  b.Integer("TextContrast", &Self::TextContrast, &Self::SetTextContrast).Stored(false);
  b.Object("Canvas", &Self::Canvas).Stored(false);
}
