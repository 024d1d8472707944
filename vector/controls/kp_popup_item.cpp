/*
 * Opens an inner popup while the mouse is over an item, and runs a message panel modally over a
 * disabled scene. The item owns the placement settings and copies them to its popup whenever they
 * change, on realign and just before opening. Children added to the item are passed on to the
 * popup, so items can nest. When a popup closes, the items inside it are told that the mouse has
 * left, which closes the cascade downwards. The message panel works out its own horizontal offset
 * each time it is placed.
 */
#include "vector/controls/kp_popup_item.h"

#include "forms/application.h"
#include "forms/form.h"
#include "platform/window.h"
#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_effect.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_geometry.h"

#include <vector>

// --- popup item ----------------------------------------------------------------------------------

TkpPopupItem::TkpPopupItem(TComponent *owner) : TkpControl(owner) {
  auto *popup = new TkpPopup(this);
  // The popup itself stays out of streams. GetChildren and "PopupSize" write its content and size
  // as the item's own.
  popup->SetStored(false);
  popup->Lock();
  popup->SetDesignHide(true);
  popup->SetPlacementTarget(this);
  popup->SetStaysOpen(false);
  popup->OnClosePopup =
      TNotifyEvent::FromFunction([self = TWeakRef<TkpPopupItem>(this)](TObject *) {
        if (TkpPopupItem *item = self.Get())
          item->PopupClosed();
      });
  m_popup = TWeakRef<TkpPopup>(popup);
  // The inherited AddObject makes the popup a child of the item; this class's override sends
  // ordinary children into the popup.
  TkpControl::AddObject(popup);
}

void TkpPopupItem::SetPlacement(TkpPlacement value) {
  m_placement = value;
  CopyPlacement();
}

void TkpPopupItem::SetHorizontalOffset(float value) {
  m_horizontal_offset = value;
  CopyPlacement();
}

void TkpPopupItem::SetVerticalOffset(float value) {
  m_vertical_offset = value;
  CopyPlacement();
}

// The item's values win: a placement or offset set directly on the inner popup is overwritten at
// the next copy. Once the popup has been freed the item just keeps its values.
void TkpPopupItem::CopyPlacement() {
  if (TkpPopup *popup = m_popup.Get()) {
    popup->SetPlacement(m_placement);
    popup->SetHorizontalOffset(m_horizontal_offset);
    popup->SetVerticalOffset(m_vertical_offset);
  }
}

void TkpPopupItem::Realign() {
  TkpControl::Realign();
  CopyPlacement();
}

void TkpPopupItem::AddObject(TkpObject *child) {
  TkpPopup *popup = m_popup.Get();
  // Effects, animations and the style copy belong to the item's own look and must stay on it.
  // Without a popup, everything goes to the item.
  if (!popup || !child || child == popup || child == StyleObject() ||
      dynamic_cast<TkpEffect *>(child) || dynamic_cast<TkpAnimation *>(child)) {
    TkpControl::AddObject(child);
    return;
  }
  popup->AddObject(child);
}

void TkpPopupItem::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControl::GetChildren(proc, root);
  // The popup's stored children are handed out as if they were the item's. When they are added to
  // an item again, AddObject puts them back into its popup.
  if (TkpPopup *popup = m_popup.Get())
    for (int i = 0; i < popup->ChildrenCount(); ++i)
      if (TkpObject *child = popup->Children(i); child->Stored())
        proc(child);
}

void TkpPopupItem::DefineProperties(TFiler &filer) {
  TkpControl::DefineProperties(filer);
  filer.DefineTextProperty(
      "PopupSize",
      [this] {
        TkpPopup *popup = m_popup.Get();
        return plRectToString(popup ? popup->GetLocalRect() : TkpRect{});
      },
      [this](std::string_view text) {
        const TkpRect r = plStringToRect(text); // a zero rectangle when it does not parse
        if (TkpPopup *popup = m_popup.Get()) {
          // Only the size is taken: a rectangle with Left 10 and Right 110 gives a width of 100,
          // and its position is dropped.
          popup->SetWidth(r.Right - r.Left);
          popup->SetHeight(r.Bottom - r.Top);
        }
      },
      m_popup.Get() != nullptr);
}

void TkpPopupItem::MouseEnter() {
  // The inherited handler may free the item, so no member is touched until the weak reference has
  // been checked.
  const TWeakRef<TkpPopupItem> self(this);
  TkpControl::MouseEnter();
  TkpPopup *popup = self.Get() ? m_popup.Get() : nullptr;
  if (popup && !popup->IsOpen()) {
    CopyPlacement();
    popup->Popup();
  }
}

bool TkpPopupItem::MouseOverPopup() {
  TkpPopup *popup = m_popup.Get();
  if (!popup)
    return false;
  // In a window of its own the popup is tested in screen pixels, as the cursor may be outside the
  // item's scene. The right and bottom edges are excluded: with Left 0 and Right 100, x = 99 is
  // inside and 100 is not.
  if (TkpPopupForm *form = popup->PopupForm()) {
    plat::WindowSystem *system = Application ? Application->WindowSystem() : nullptr;
    if (!system)
      return false;
    const plat::IntPoint at = system->cursor_pos();
    const TRect b = form->BoundsRect();
    return at.x >= b.Left && at.x < b.Right && at.y >= b.Top && at.y < b.Bottom;
  }
  IplScene *scene = Scene();
  if (!scene)
    return false;
  const TkpPoint at = scene->GetMousePos();
  // Inside the scene the item counts too, so the popup stays open while the mouse is on either of
  // them.
  return popup->PointInObject(at.X, at.Y) || PointInObject(at.X, at.Y);
}

void TkpPopupItem::MouseLeave() {
  const TWeakRef<TkpPopupItem> self(this);
  TkpControl::MouseLeave();
  TkpPopup *popup = self.Get() ? m_popup.Get() : nullptr;
  if (popup && popup->IsOpen() && !MouseOverPopup())
    popup->ClosePopup();
}

// Walks the tree below the popup with a stack of its own and gathers nested items at every depth,
// then sends each a MouseLeave. Gathering comes first because those calls can close popups and
// free objects. The weak references let items freed on the way be skipped.
void TkpPopupItem::PopupClosed() {
  TkpPopup *popup = m_popup.Get();
  if (!popup)
    return;
  // The nested cascades close too: each item below hears the mouse leave.
  std::vector<TWeakRef<TkpPopupItem>> nested;
  std::vector<TkpObject *> walk{popup};
  while (!walk.empty()) {
    TkpObject *object = walk.back();
    walk.pop_back();
    for (int i = 0; i < object->ChildrenCount(); ++i) {
      TkpObject *child = object->Children(i);
      if (auto *item = dynamic_cast<TkpPopupItem *>(child))
        nested.emplace_back(item);
      walk.push_back(child);
    }
  }
  // MouseLeave still keeps a nested popup open if the mouse lies on it.
  for (const auto &ref : nested)
    if (TkpPopupItem *item = ref.Get())
      item->MouseLeave();
}

TAMSEL_PUBLISH(TkpPopupItem, b) {
  b.Enum("Placement", &Self::Placement, &Self::SetPlacement).Default(plPlacementBottom);
  b.Float("HorizontalOffset", &Self::HorizontalOffset, &Self::SetHorizontalOffset).Default(0.0f);
  b.Float("VerticalOffset", &Self::VerticalOffset, &Self::SetVerticalOffset).Default(0.0f);
}

// --- message popup -------------------------------------------------------------------------------

TkpMessagePopup::TkpMessagePopup(TComponent *owner) : TkpPopup(owner) {
  SetDragWithParent(true);
  SetStaysOpen(true);
}

void TkpMessagePopup::ApplyPlacement() {
  if (TkpVisualObject *target = PlacementTarget()) {
    // A target 400 wide and a panel 300 wide give 50. A panel wider than its target gets a
    // negative offset and sticks out equally on both sides. Any offset set by a caller is replaced
    // here.
    SetHorizontalOffset((target->Width() - Width()) / 2);
  } else if (auto *form = dynamic_cast<TCustomForm *>(Owner())) {
    const TPoint origin = form->ClientToScreen({0, 0});
    const float x = static_cast<float>(origin.X), y = static_cast<float>(origin.Y);
    // The rectangle is in screen pixels and has no height, so placing below it puts the panel's
    // top at the top of the client area.
    PlacementRectangle()->SetRect({x, y, x + Width(), y});
    // With a client width of 800 and a panel of 300 the offset is 250.
    SetHorizontalOffset((static_cast<float>(form->ClientWidth()) - Width()) / 2);
  }
  TkpPopup::ApplyPlacement();
}

int32_t TkpMessagePopup::PopupModal() {
  TkpVisualObject *target = PlacementTarget() ? PlacementTarget() : VisualParent();
  IplScene *scene = target && target->Scene() ? target->Scene() : Scene();
  auto *root =
      m_disable_scene && scene ? dynamic_cast<TkpVisualObject *>(scene->GetRoot()) : nullptr;
  // Held weakly: the root may be freed during the run.
  const TWeakRef<TkpVisualObject> disabled(root);
  // The old state is kept rather than assumed true: a root that was already disabled, as in a
  // message opened from another message, stays disabled afterwards.
  const bool was_enabled = root && root->Enabled();
  if (root)
    root->SetEnabled(false);
  const int32_t result = TkpPopup::PopupModal();
  // After the run only locals are used, because the panel itself may have been freed during it.
  if (TkpVisualObject *live = disabled.Get())
    live->SetEnabled(was_enabled);
  return result;
}

TAMSEL_PUBLISH(TkpMessagePopup, b) {
  b.Bool("DisableScene", &Self::DisableScene, &Self::SetDisableScene).Default(true);
  b.Bool("DragWithParent", &Self::DragWithParent, &Self::SetDragWithParent).Default(true);
  b.Bool("StaysOpen", &Self::StaysOpen, &Self::SetStaysOpen).Default(true);
}
