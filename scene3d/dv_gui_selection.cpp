/*
 * Draws a rectangular frame with a square grip on each corner and lets the mouse move or resize
 * it. A left press records the press point and the grips under it, each move then passes through
 * Track, which changes size and position, and a release clears the drag. Hover and press flags are
 * kept per corner, and Paint reads both to pick the grip colour. Mouse coordinates count from the
 * frame's top left corner, while painting counts from its centre.
 */
#include "scene3d/dv_gui_selection.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_position.h"

TdvGUISelection::TdvGUISelection(TComponent *owner) : TdvCustomLayer(owner) {
  SetScreenPixel(true);
  SetAutoCapture(true);
  SetSizeNoChange(100, 100, 1);
}

void TdvGUISelection::SetGripSize(float value) {
  if (StoreChanged(m_grip_size, value))
    Repaint();
}

void TdvGUISelection::SetMinSize(int value) {
  if (!StoreChanged(m_min_size, value))
    return;
  // Only a frame below the new minimum is enlarged; a larger one keeps its size.
  const float min = static_cast<float>(value);
  if (Width() < min)
    SetWidth(min);
  if (Height() < min)
    SetHeight(min);
}

TdvPoint TdvGUISelection::HitSize() const {
  // The grips are centred on the corners and stick out by GripSize on each side: a width of 100
  // with grips of 3 gives 106.
  return {Width() + 2 * m_grip_size, Height() + 2 * m_grip_size, Depth()};
}

bool TdvGUISelection::InGrip(Corner corner, float x, float y) const {
  // The grip reaches g to each side of its corner, borders included: in a 100 x 100 frame with g =
  // 3 the bottom right one covers 97 to 103 on both axes.
  const float g = m_grip_size;
  const float cx = corner == TopRight || corner == BottomRight ? Width() : 0;
  const float cy = corner == BottomLeft || corner == BottomRight ? Height() : 0;
  return x >= cx - g && x <= cx + g && y >= cy - g && y <= cy + g;
}

void TdvGUISelection::MouseLeave() {
  // The weak reference shows whether this object still exists after the inherited call; no field
  // may be touched before that check. The other mouse methods do the same.
  const TWeakRef<TdvGUISelection> self(this);
  Super::MouseLeave();
  if (!self)
    return;
  // Only the hover flags go; the press flags stay, so a drag under way is not ended by leaving.
  for (bool &hot : m_hot)
    hot = false;
  Repaint();
}

void TdvGUISelection::LayerMouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TdvGUISelection> self(this);
  Super::LayerMouseDown(button, shift, x, y);
  if (!self || button != mbLeft)
    return;
  // In a frame small enough for grips to overlap, several flags can be set; Track then follows the
  // first in its own order of tests.
  for (int corner = TopLeft; corner <= BottomRight; ++corner)
    if (InGrip(static_cast<Corner>(corner), x, y))
      m_pressed[corner] = true;
  // Set for a grip press too, since this flag is what makes later moves call Track.
  m_moving = true;
  m_press_x = x;
  m_press_y = y;
}

void TdvGUISelection::LayerMouseMove(TShiftState shift, float x, float y) {
  const TWeakRef<TdvGUISelection> self(this);
  Super::LayerMouseMove(shift, x, y);
  if (!self)
    return;
  for (int corner = TopLeft; corner <= BottomRight; ++corner) {
    const bool hot = InGrip(static_cast<Corner>(corner), x, y);
    // Repaints only when a grip's hover state flips, not on every move.
    if (hot != m_hot[corner]) {
      m_hot[corner] = hot;
      Repaint();
    }
  }
  if (m_moving)
    Track(x, y);
}

void TdvGUISelection::Track(float x, float y) {
  // Position is the frame's centre, so a resize moves it by half the mouse's way to hold the
  // opposite side still. Dragging the top left grip by dx = 10 turns a width of 100 into 90 and
  // moves the centre by 5. A step that would go below MinSize is refused whole for that axis, not
  // cut to the minimum: 20 wide with a minimum of 15 and dx = 10 stays 20.
  const float dx = x - m_press_x, dy = y - m_press_y;
  const float w = Width(), h = Height(), min = static_cast<float>(m_min_size);
  TdvPosition &position = *Position();
  if (m_pressed[TopLeft]) {
    if (w - dx >= min) {
      SetWidth(w - dx);
      position.SetX(position.X() + dx / 2);
    }
    if (h - dy >= min) {
      SetHeight(h - dy);
      position.SetY(position.Y() + dy / 2);
    }
  } else if (m_pressed[TopRight]) {
    if (w + dx >= min) {
      position.SetX(position.X() + dx / 2);
      SetWidth(w + dx);
      // The origin stays put when the right side moves, so the press point must follow the mouse.
      // From 100 to 110 the width grows by 10; a next move to 112 then adds 2, where the old press
      // point would add 12. Dragging the left or top side moves the origin itself, so those
      // branches leave the press point alone.
      m_press_x = x;
    }
    if (h - dy >= min) {
      position.SetY(position.Y() + dy / 2);
      SetHeight(h - dy);
    }
  } else if (m_pressed[BottomLeft]) {
    if (w - dx >= min) {
      position.SetX(position.X() + dx / 2);
      SetWidth(w - dx);
    }
    if (h + dy >= min) {
      position.SetY(position.Y() + dy / 2);
      SetHeight(h + dy);
      m_press_y = y;
    }
  } else if (m_pressed[BottomRight]) {
    if (w + dx >= min) {
      position.SetX(position.X() + dx / 2);
      SetWidth(w + dx);
      m_press_x = x;
    }
    if (h + dy >= min) {
      position.SetY(position.Y() + dy / 2);
      SetHeight(h + dy);
      m_press_y = y;
    }
  } else {
    // The whole frame follows the mouse; the press point stays where it is in the frame.
    position.SetPoint({position.X() + dx, position.Y() + dy, position.Z()});
  }
}

void TdvGUISelection::LayerMouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TdvGUISelection> self(this);
  Super::LayerMouseUp(button, shift, x, y);
  if (!self)
    return;
  // Remembers whether a drag was under way before the flags are cleared, so a release without one
  // causes no repaint.
  bool any = m_moving;
  for (bool &pressed : m_pressed) {
    any = any || pressed;
    pressed = false;
  }
  m_moving = false;
  if (any)
    Repaint();
}

void TdvGUISelection::Paint() {
  TdvCanvas *canvas = Canvas();
  if (!canvas)
    return;
  TdvMaterial &material = *canvas->Material();
  {
    TNotifyOnce once(material);
    material.SetLighting(false);
    material.SetTexture(nullptr);
    material.SetBitmap({});
  }
  const float opacity = GetAbsoluteOpacity();
  const float w = Width(), h = Height(), g = m_grip_size;
  // Indexed by Corner, so the order here must follow that enumeration.
  const TdvPoint corners[4] = {
      {-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}, {w / 2, h / 2, 0}};
  for (int corner = TopLeft; corner <= BottomRight; ++corner) {
    // A pressed grip keeps the highlight even when the mouse is no longer over it, as when MinSize
    // stops the resize.
    material.SetDiffuseColor(m_hot[corner] || m_pressed[corner] ? 0xFFFF0000 : 0xFFFFFFFF);
    // A side of 2 * g covers the same square that InGrip tests.
    canvas->FillCube(corners[corner], {2 * g, 2 * g, 1}, opacity);
    // White for the outline, and after the last corner also for the frame lines below.
    material.SetDiffuseColor(0xFFFFFFFF);
    canvas->DrawCube(corners[corner], {2 * g, 2 * g, 1}, opacity);
  }
  canvas->DrawLine(corners[TopLeft], corners[TopRight], opacity);
  canvas->DrawLine(corners[TopRight], corners[BottomRight], opacity);
  canvas->DrawLine(corners[BottomRight], corners[BottomLeft], opacity);
  canvas->DrawLine(corners[BottomLeft], corners[TopLeft], opacity);
}

TAMSEL_PUBLISH(TdvGUISelection, b) {
  // The sizes 100, 100 and 1 repeat those set in the constructor and must change with them.
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(100.0f);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(100.0f);
  b.Float("Depth", &Self::Depth, &Self::SetDepth).Default(1.0f);
  b.Float("GripSize", &Self::GripSize, &Self::SetGripSize).Default(3.0f);
  b.Integer("MinSize", &Self::MinSize, &Self::SetMinSize).Default(15);
  b.Enum("LayerAlign", &Self::LayerAlign, &Self::SetLayerAlign).Default(dvLayerNone);
}
