#pragma once
// Internal to vector/core: what the files of TkpVisualObject share.

#include "forms/menus.h"
#include "rtl/failure.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_visual_object.h"

#include <array>
#include <cmath>
#include <utility>

// The values most objects never set, made on first use.
struct TkpVisualObject::More {
  WideString hint, hint_format, find_tag, core_format, click_sound;
  WideString overlay_mode = u"None";
  std::array<std::string, kpHandlerCount> handlers;
  TWeakRef<TComponent> core, scripter;
  TWeakRef<TPopupMenu> popup_menu;
  TWeakRef<TkpVisualObject> popup, tooltip_panel;
  float tooltip_offset_x = 0, tooltip_offset_y = 0;
  float tooltip_fade_in = 0.2f, tooltip_fade_out = 0.2f;
  bool tooltip_auto_just_position = false;
  bool tooltip_auto_set_core = true;
  bool tooltip_auto_set_children_core = true;
  TWeakRef<TkpCaret> caret;
  TWeakRef<TkpAnimation> fade; // AnimateOpacity's animation of this object
  // While a brush paints the object: the canvas's transform, under the object's own.
  TkpMatrix paint_base;
  bool has_paint_base = false;
};

template <class T> const T &TkpVisualObject::MoreValue(T More::*field) const {
  static const More defaults;
  return m_more ? (*m_more).*field : defaults.*field;
}

template <class T, class V> void TkpVisualObject::SetMoreValue(T More::*field, V &&value) {
  if (value != MoreValue(field))
    MutableMore().*field = std::forward<V>(value);
}

namespace kp_visual_detail {

// The point of a position, changed without its change notification.
void SetPointQuietly(TkpPosition &position, const TkpPoint &point);

// A finite value, or Fallback.
inline float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace kp_visual_detail
