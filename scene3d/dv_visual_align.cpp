// The layout of a visual object's children: the layer pass docks screen-pixel layers in pixels
// (by LayerAlign), the 3D pass places children by Align inside the parent's box, spending room
// from its sides as it goes, each child's Padding as its outer spacing.

#include "scene3d/dv_bounds.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene.h"
#include "scene3d/dv_visual_object.h"

#include <array>
#include <vector>

// The passes, with access to the fields the layout writes without notification.
class TdvVisualAlign {
public:
  // Holds nothing but the parent and the free box. Each pass sets the box edges before it places
  // anything, and Realign builds a separate object for each pass, so no edge carries over from
  // layers to 3D children.
  explicit TdvVisualAlign(TdvVisualObject &parent) : m_parent(parent) {}
  // Unless the parent is itself a layer, its scene is dereferenced for the window size, so the
  // caller must have checked that Scene() is not null.
  void LayerPass();
  void Pass3D();

private:
  std::vector<TdvVisualObject *> CollectAligned(TdvAlign align) const;
  std::vector<TdvVisualObject *> CollectLayers(TdvLayerAlign align) const;
  void Place(TdvVisualObject &child, TdvAlign align);
  void PlaceLayer(TdvVisualObject &layer, TdvLayerAlign align);

  TdvVisualObject &m_parent;
  // In the parent's units for the 3D pass, in pixels for the layer pass, which leaves N and F
  // unused. Opposite edges may cross once docked children ask for more room than there is; the
  // placing methods test for that.
  float L = 0, T = 0, N = 0, R = 0, B = 0, F = 0; // the free box
  float m_start_l = 0, m_start_t = 0, m_start_r = 0, m_start_b = 0;
};

namespace {

// Inserts the child ahead of the first entry for which before() is true, or at the end if there is
// none. The predicate thus also settles ties: a strict comparison keeps equal children in child
// order, a negated one puts the later child first.
template <class Before>
void InsertOrdered(std::vector<TdvVisualObject *> &list, TdvVisualObject *child, Before before) {
  auto it = list.begin();
  while (it != list.end() && !before(*it))
    ++it;
  list.insert(it, child);
}

} // namespace

void TdvVisualObject::Realign() {
  // m_realigning stops a nested call on this same object while its children are being placed. Each
  // child has its own flag, so Place can still realign the child's own children.
  if (IsFreeing() || HasState(csDestroying) || m_realigning)
    return;
  // A box thinner than 0.2 in width or height is not laid out. The return comes before
  // m_saved_size is touched, so dvScale and the corner alignments later measure from the last size
  // recorded.
  if ((m_width > -0.2f && m_width < 0.2f) || (m_height > -0.2f && m_height < 0.2f))
    return;
  if (IsLoading()) {
    // While loading, nothing is moved; the size is only recorded, so the first real pass scales
    // and shifts children relative to the loaded size.
    m_saved_size = {m_width, m_height, m_depth};
    return;
  }
  if (GetChildrenCount() == 0)
    return;
  m_realigning = true;
  // Clears the flag on every way out of the method, an exception included; a flag left set would
  // block all later layouts of this object.
  struct Clear {
    bool &flag;
    ~Clear() { flag = false; }
  } clear{m_realigning};
  bool need_3d = false, need_layers = false;
  for (int i = 0; i < GetChildrenCount(); ++i) {
    TdvObject *object = GetChild(i);
    if (!object->IsVisual())
      continue;
    auto *child = static_cast<TdvVisualObject *>(object);
    need_3d = need_3d || child->m_align != dvNone;
    need_layers = need_layers || (child->IsLayer() && child->LayerAlign() != dvLayerNone);
  }
  if (need_layers && Scene())
    TdvVisualAlign(*this).LayerPass();
  if (need_3d) {
    TdvVisualAlign(*this).Pass3D();
    // Must follow the pass: dvScale and the corner alignments compare the parent's current size
    // with this older one. Storing it earlier would make their change zero.
    m_saved_size = {m_width, m_height, m_depth};
    Repaint();
  }
}

// --- the 3D pass ---------------------------------------------------------------------------

std::vector<TdvVisualObject *> TdvVisualAlign::CollectAligned(TdvAlign align) const {
  std::vector<TdvVisualObject *> list;
  for (int i = 0; i < m_parent.GetChildrenCount(); ++i) {
    TdvObject *object = m_parent.GetChild(i);
    if (!object->IsVisual())
      continue;
    auto *child = static_cast<TdvVisualObject *>(object);
    if (!child->m_visible || child->m_align != align)
      continue;
    // The keys are read from the current positions, so moving a child past a sibling with the same
    // alignment changes their docking order at the next layout.
    const float x = child->m_position->X(), y = child->m_position->Y();
    switch (align) {
    case dvTop:
      InsertOrdered(list, child, [&](TdvVisualObject *o) { return o->m_position->Y() > y; });
      break;
    case dvLeft:
    case dvMostLeft:
      InsertOrdered(list, child, [&](TdvVisualObject *o) { return o->m_position->X() > x; });
      break;
    case dvRight:
    case dvMostRight:
      // Descending by X plus width, so the rightmost child docks first and ends up outermost. With
      // keys 3, 5 and 5 the list becomes second 5, first 5, 3.
      InsertOrdered(list, child, [&](TdvVisualObject *o) {
        return !(o->m_position->X() + o->m_width > x + child->m_width);
      });
      break;
    case dvBottom:
      InsertOrdered(list, child, [&](TdvVisualObject *o) {
        return !(o->m_position->Y() + o->m_height > y + child->m_height);
      });
      break;
    default:
      list.push_back(child);
    }
  }
  return list;
}

void TdvVisualAlign::Pass3D() {
  // The parent's origin is its centre, so a width of 10 gives L = -5 and R = 5. T is the smaller
  // Y: top children raise T and bottom children lower B.
  L = -m_parent.m_width / 2, T = -m_parent.m_height / 2, N = -m_parent.m_depth / 2;
  R = m_parent.m_width / 2, B = m_parent.m_height / 2, F = m_parent.m_depth / 2;
  // The order is the docking priority: each group takes its room from what earlier groups left.
  // Moving dvClient ahead of the side alignments would give it space they have yet to claim.
  static constexpr std::array kOrder{
      dvScale,  dvContents, dvMostLeft, dvMostRight,  dvTop,        dvBottom,
      dvLeft,   dvRight,    dvClient,   dvHorizontal, dvVertical,   dvContents,
      dvCenter, dvTopLeft,  dvTopRight, dvBottomLeft, dvBottomRight};
  // The sorted list for an alignment is complete before its first child is placed, so the moves
  // made here cannot reorder that group.
  for (TdvAlign align : kOrder)
    for (TdvVisualObject *child : CollectAligned(align))
      Place(*child, align);
}

void TdvVisualAlign::Place(TdvVisualObject &child, TdvAlign align) {
  TdvVisualObject &parent = m_parent;
  // No padding block: no padding.
  const TdvBounds *pad = child.m_padding.get();
  const float pl = pad ? pad->Left() : 0, pt = pad ? pad->Top() : 0, pr = pad ? pad->Right() : 0,
              pb = pad ? pad->Bottom() : 0, pn = pad ? pad->ZNear() : 0, pf = pad ? pad->ZFar() : 0;
  const bool corner =
      align == dvTopLeft || align == dvTopRight || align == dvBottomLeft || align == dvBottomRight;
  float ex = R - L, ey = B - T, ez = F - N;
  // ex, ey and ez are the slot including padding. A docked axis uses the child's own size, and so
  // does an axis whose free box has crossed over: two sides of 6 in a width of 10 leave L = 1 and
  // R = -1, and stretching to -2 would give a negative size.
  if (corner || align == dvLeft || align == dvRight || align == dvMostLeft ||
      align == dvMostRight || align == dvVertical || R - L < 0)
    ex = child.m_width + pl + pr;
  if (corner || align == dvTop || align == dvBottom || align == dvHorizontal || B - T < 0)
    ey = child.m_height + pt + pb;
  if (F - N < 0)
    ez = child.m_depth + pn + pf;
  float cx = L + child.m_width / 2, cy = T + child.m_height / 2, cz = N + child.m_depth / 2;
  // The kept axis of these two stays where it is: its padding is already part of the place.
  if (align == dvVertical)
    cx = child.m_position->X() - pl;
  if (align == dvHorizontal)
    cy = child.m_position->Y() - pt;

  switch (align) {
  case dvContents:
    // Fills the parent's whole box, not the free one, and spends no room. Uneven padding shifts
    // the centre by half the difference: width 10 with 2 on the left gives width 8 at X = 1,
    // covering -3 to 5.
    child.m_position->SetPointNoChange({(pl - pr) / 2, (pt - pb) / 2, (pn - pf) / 2, 1});
    child.SetSizeNoChange(parent.m_width - pl - pr, parent.m_height - pt - pb,
                          parent.m_depth - pn - pf);
    child.MatrixChanged();
    child.Realign();
    return;
  case dvTopLeft:
  case dvTopRight:
  case dvBottomLeft:
  case dvBottomRight: {
    // Corner children keep their size and their distance to the corner. The origin is central, so
    // each edge moves by half the growth: from width 10 to 14, a right-hand child moves by +2 and
    // a left-hand one by -2.
    const float dw = parent.m_width - parent.m_saved_size.X;
    const float dh = parent.m_height - parent.m_saved_size.Y;
    const bool left = align == dvTopLeft || align == dvBottomLeft;
    const bool top = align == dvTopLeft || align == dvTopRight;
    child.m_position->SetX(child.m_position->X() + (left ? -dw / 2 : dw / 2));
    child.m_position->SetY(child.m_position->Y() + (top ? -dh / 2 : dh / 2));
    return;
  }
  case dvScale: {
    const TdvPoint saved = parent.m_saved_size;
    // A zero saved size would divide by zero, and a zero current size would shrink the child to
    // nothing, from which no later factor could bring it back.
    if (saved.X > 0 && saved.Y > 0 && saved.Z > 0 && parent.m_width > 0 && parent.m_height > 0 &&
        parent.m_depth > 0) {
      const float fx = parent.m_width / saved.X, fy = parent.m_height / saved.Y,
                  fz = parent.m_depth / saved.Z;
      child.m_position->SetPointNoChange(
          {child.m_position->X() * fx, child.m_position->Y() * fy, child.m_position->Z() * fz, 1});
      child.SetSizeNoChange(child.m_width * fx, child.m_height * fy, child.m_depth * fz);
      child.MatrixChanged();
      child.Realign();
    }
    return;
  }
  case dvTop:
    T += ey;
    break;
  case dvBottom:
    B -= ey;
    cy = B + child.m_height / 2;
    break;
  case dvLeft:
  case dvMostLeft:
    L += ex;
    break;
  case dvRight:
  case dvMostRight:
    R -= ex;
    cx = R + child.m_width / 2;
    break;
  case dvCenter:
    // The child's centre at the centre of the free box (paddings taken off its sides).
    ex = child.m_width + pl + pr;
    ey = child.m_height + pt + pb;
    ez = child.m_depth + pn + pf;
    cx = (L + R) / 2 - (pl + pr) / 2;
    cy = (T + B) / 2 - (pt + pb) / 2;
    cz = (N + F) / 2 - (pn + pf) / 2;
    break;
  default: // dvClient, dvHorizontal, dvVertical: the free box stays
    break;
  }

  // cx, cy and cz leave out the leading padding, which is added here once for all the alignments
  // that reach this point. For dvTop with T = -5, height 2 and top padding 1, the centre is -5 + 1
  // + 1 = -3 and T has already moved to -2.
  child.m_position->SetPointNoChange({cx + pl, cy + pt, cz + pn, 1});
  const float w = ex - pl - pr, h = ey - pt - pb, d = ez - pn - pf;
  if (w != child.m_width || h != child.m_height || d != child.m_depth) {
    child.SetSizeNoChange(w, h, d);
    child.Realign();
  }
  // Needed even when the size is unchanged, because the position was written without notification.
  child.MatrixChanged();

  // The slot was spent before the child was resized and realigned. If its final size differs from
  // the one assumed, this difference corrects the edge: a left slot of 4 of which the child
  // occupies 3 moves L back by 1.
  const float dx = ex - (child.m_width + pl + pr), dy = ey - (child.m_height + pt + pb),
              dz = ez - (child.m_depth + pn + pf);
  switch (align) {
  case dvTop:
    T -= dy;
    break;
  case dvBottom:
    B += dy;
    break;
  case dvLeft:
    L -= dx;
    break;
  case dvRight:
    R += dx;
    break;
  case dvClient:
    R += dx, B += dy, F += dz;
    break;
  default:
    break;
  }
}

// --- the layer pass ------------------------------------------------------------------------

std::vector<TdvVisualObject *> TdvVisualAlign::CollectLayers(TdvLayerAlign align) const {
  std::vector<TdvVisualObject *> list;
  for (int i = 0; i < m_parent.GetChildrenCount(); ++i) {
    TdvObject *object = m_parent.GetChild(i);
    if (!object->IsVisual())
      continue;
    auto *layer = static_cast<TdvVisualObject *>(object);
    if (!layer->IsLayer() || layer->LayerAlign() != align || !layer->m_visible ||
        !layer->m_screen_pixel)
      continue;
    const float x = layer->m_position->X(), y = layer->m_position->Y();
    // Positions are centres, so the sort keys here are the real edges: centre minus or plus half
    // the size.
    const float w = layer->m_width, h = layer->m_height;
    switch (align) {
    case dvLayerTop:
    case dvLayerMostTop:
      InsertOrdered(list, layer, [&](TdvVisualObject *o) {
        return o->m_position->Y() - o->m_height / 2 > y - h / 2;
      });
      break;
    case dvLayerLeft:
    case dvLayerMostLeft:
      InsertOrdered(list, layer, [&](TdvVisualObject *o) {
        return o->m_position->X() - o->m_width / 2 > x - w / 2;
      });
      break;
    case dvLayerRight:
    case dvLayerMostRight:
      InsertOrdered(list, layer, [&](TdvVisualObject *o) {
        return !(o->m_position->X() + o->m_width / 2 > x + w / 2);
      });
      break;
    case dvLayerBottom:
    case dvLayerMostBottom:
      InsertOrdered(list, layer, [&](TdvVisualObject *o) {
        return !(o->m_position->Y() + o->m_height / 2 > y + h / 2);
      });
      break;
    default:
      list.push_back(layer);
    }
  }
  return list;
}

void TdvVisualAlign::LayerPass() {
  if (m_parent.IsLayer()) {
    // A layer parent uses a box around its own centre; otherwise the origin is the window's corner
    // and coordinates run from 0.
    L = -m_parent.m_width / 2, T = -m_parent.m_height / 2;
    R = m_parent.m_width / 2, B = m_parent.m_height / 2;
  } else {
    // Any parent that is no layer docks in the scene window's rectangle.
    IdvScene *scene = m_parent.Scene();
    L = 0, T = 0;
    R = static_cast<float>(scene->SceneWidth()), B = static_cast<float>(scene->SceneHeight());
  }
  // Kept before any docking shrinks the free box, since dvLayerContents is placed last and still
  // needs the full rectangle.
  m_start_l = L, m_start_t = T, m_start_r = R, m_start_b = B;
  static constexpr std::array kOrder{dvLayerMostTop,   dvLayerMostBottom, dvLayerMostLeft,
                                     dvLayerMostRight, dvLayerTop,        dvLayerBottom,
                                     dvLayerLeft,      dvLayerRight,      dvLayerClient,
                                     dvLayerCenter,    dvLayerContents};
  for (TdvLayerAlign align : kOrder)
    for (TdvVisualObject *layer : CollectLayers(align))
      PlaceLayer(*layer, align);
}

void TdvVisualAlign::PlaceLayer(TdvVisualObject &layer, TdvLayerAlign align) {
  const bool keeps_width = align == dvLayerLeft || align == dvLayerRight ||
                           align == dvLayerMostLeft || align == dvLayerMostRight;
  const bool keeps_height = align == dvLayerTop || align == dvLayerBottom ||
                            align == dvLayerMostTop || align == dvLayerMostBottom;
  // The side-docked layers keep their thickness and stretch along the other axis. In an 800 x 600
  // window a top layer of height 50 becomes 800 x 50 and T moves to 50. A crossed free box falls
  // back to the layer's own size.
  float w = keeps_width || R - L < 0 ? layer.m_width : R - L;
  float h = keeps_height || B - T < 0 ? layer.m_height : B - T;
  float x0 = L, y0 = T;
  switch (align) {
  case dvLayerTop:
  case dvLayerMostTop:
    T += h;
    break;
  case dvLayerBottom:
  case dvLayerMostBottom:
    B -= h;
    y0 = B;
    break;
  case dvLayerLeft:
  case dvLayerMostLeft:
    L += w;
    break;
  case dvLayerRight:
  case dvLayerMostRight:
    R -= w;
    x0 = R;
    break;
  case dvLayerCenter:
    w = layer.m_width, h = layer.m_height;
    // Half the leftover room goes on each side: a layer 200 wide in 800 free pixels starts at 300.
    // A layer larger than the room overhangs both sides equally.
    x0 = L + ((R - L) - w) / 2;
    y0 = T + ((B - T) - h) / 2;
    break;
  case dvLayerContents:
    // The whole starting rectangle: the window's for a root, the parent layer's own box.
    w = m_start_r - m_start_l, h = m_start_b - m_start_t;
    x0 = m_start_l, y0 = m_start_t;
    break;
  default:
    break;
  }
  // SetWidth and SetHeight, unlike the NoChange writes, may run code that destroys the layer, so
  // the reference is tested after each. If the layer is gone, the method returns and the room it
  // took stays spent.
  TWeakRef<TdvVisualObject> alive(&layer);
  if (w != layer.m_width || h != layer.m_height) {
    layer.SetWidth(w);
    if (alive)
      layer.SetHeight(h);
  }
  if (!alive)
    return;
  // x0 and y0 are the corner, while a position is the centre, hence the half sizes. Z is kept, as
  // docking works only in the plane.
  layer.m_position->SetPointNoChange({x0 + w / 2, y0 + h / 2, layer.m_position->Z(), 1});
  layer.MatrixChanged();
  // Corrects the free box if the setters settled on another size: a top layer placed for 50 pixels
  // that ends up 60 high gives dh = -10, and T goes from 50 to 60.
  const float dw = w - layer.m_width, dh = h - layer.m_height;
  switch (align) {
  case dvLayerTop:
  case dvLayerMostTop:
    T -= dh;
    break;
  case dvLayerBottom:
  case dvLayerMostBottom:
    B += dh;
    break;
  case dvLayerLeft:
  case dvLayerMostLeft:
    L -= dw;
    break;
  case dvLayerRight:
  case dvLayerMostRight:
    R += dw;
    break;
  case dvLayerClient:
    R += dw, B += dh;
    break;
  default:
    break;
  }
}
