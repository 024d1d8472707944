/*
 * Keeps a tree of objects in which a parent frees its children, a scene pointer is passed down
 * each branch, and objects are found by resource or binding name. Changes of parent run through
 * AddObject and RemoveObject, which keep the child list, the parent pointer and the scene in step.
 * Each child caches its place in m_index_cache, so code that reorders a list must clear or rewrite
 * those caches. Such changes also reach TreeChanged, whose global count tells TkpResourceIndex
 * that its table is out of date.
 */
#include "vector/core/kp_object.h"

#include "rtl/class_builder.h"

#include "forms/application.h"
#include "platform/event_loop.h"
#include "rtl/text.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_timer.h"

#include <algorithm>
#include <cmath>

// Made by MutableExtra on the first write, so an object without names or tags carries only an
// empty pointer. The object tags are weak references and do not keep their objects alive.
struct TkpObject::Extra {
  std::string resource_name, binding_name, tag_string;
  TWeakRef<TObject> tag_object, tag_ani, tag_object2, tag_object3, tag_object4, tag_node;
  WideString tag_wide[6];
};

namespace {
// The text getters return references, so an object without an Extra block needs a text that
// outlives the call.
const std::string kNoText;
const WideString kNoWideText;
} // namespace

TkpObject::TkpObject(TComponent *owner) : TkpObject(owner, false) {}

TkpObject::TkpObject(TComponent *owner, bool visual) : TComponent(owner), m_is_visual(visual) {
  AddResource(this);
}

TkpObject::~TkpObject() {
  // Free() tore the object down already; this covers an object ended another way.
  RemoveResource(this);
}

// The scene and the listeners are told while the object still has its place and its children. Only
// then does it leave its parent or scene and free its branch.
void TkpObject::BeforeDestruction() {
  if (m_scene)
    m_scene->Notification(this, TOperation::opRemove);
  if (m_free_notifies) {
    // Last first; an entry may remove others (or itself) while it hears about this object.
    auto notifies = std::move(m_free_notifies);
    // The list was moved out, so a RemoveFreeNotify called from a Notification finds no list and
    // returns, and the positions in this loop stay valid.
    for (size_t i = notifies->size(); i-- > 0;)
      if (auto *component = dynamic_cast<TComponent *>((*notifies)[i].Get()))
        component->Notification(this, TOperation::opRemove);
  }
  RemoveResource(this);
  // Has to run before m_scene is cleared: a root has no parent and can leave only through m_scene.
  LeaveCurrentPlace();
  m_scene = nullptr;
  DeleteChildren();
  Super::BeforeDestruction();
}

// --- the tree ------------------------------------------------------------------------------

TkpObject *TkpObject::Children(int index) const {
  if (!m_children || index < 0 || index >= static_cast<int>(m_children->size()))
    return nullptr;
  return (*m_children)[static_cast<size_t>(index)];
}

// An object contains itself, and null is contained nowhere. AddObject uses this to refuse a child
// that is the new parent or one of its ancestors.
bool TkpObject::Contains(const TkpObject *object) const {
  for (const TkpObject *o = object; o; o = o->m_parent)
    if (o == this)
      return true;
  return false;
}

void TkpObject::LeaveCurrentPlace() {
  if (m_parent)
    m_parent->RemoveObject(this);
  else if (m_scene)
    m_scene->RemoveObject(this); // a root of its scene
}

void TkpObject::SetParent(TkpObject *value) {
  if (value == m_parent)
    return;
  if (value) {
    value->AddObject(this); // leaves the current place itself, and refuses cycles
    return;
  }
  // Without a new parent the object also loses its scene, as RemoveObject hands null down the
  // branch.
  LeaveCurrentPlace();
  m_parent = nullptr;
}

// The cached place is only a hint here: it is used when the list really holds the child there, and
// otherwise the list is searched.
size_t TkpObject::PositionOf(const TkpObject *child) const {
  if (!m_children)
    return SIZE_MAX;
  const auto &list = *m_children;
  const int32_t cached = child->m_index_cache;
  if (cached >= 0 && static_cast<size_t>(cached) < list.size() &&
      list[static_cast<size_t>(cached)] == child)
    return static_cast<size_t>(cached);
  const auto it = std::find(list.rbegin(), list.rend(), child); // mostly the last one
  // The search runs from the end. In a list of four with the child at 2, the iterator is one step
  // in, the distance to rend is 3, and 3 - 1 = 2. SIZE_MAX stands for not found.
  return it == list.rend() ? SIZE_MAX : static_cast<size_t>(std::distance(it, list.rend()) - 1);
}

namespace {
// Bumped by every change to an indexed style tree; an index built at another count rebuilds.
uint64_t g_indexed_tree_generation = 1;
// Raised by AddObject and HitTreeChanged. It starts at 1, so a kept count of 0 matches no state.
uint64_t g_hit_tree_generation = 1;
} // namespace

uint64_t TkpObject::HitTreeGeneration() { return g_hit_tree_generation; }
void TkpObject::HitTreeChanged() { ++g_hit_tree_generation; }

void TkpObject::TreeChanged() const {
  const TkpObject *top = this;
  while (top->m_parent)
    top = top->m_parent;
  // The flag is set by TkpResourceIndex::Find on the root it indexes. Trees whose top was never
  // indexed leave the count alone, so changing them does not make other indexes rebuild.
  if (top->m_indexed)
    ++g_indexed_tree_generation;
}

// Clears the cached places from the given position on; children before it have not moved and keep
// theirs. Index trusts a cached place without checking it, so a reordering that skipped this would
// give wrong answers.
void TkpObject::ForgetIndexes(size_t from) {
  TreeChanged();
  if (!m_children)
    return;
  for (size_t i = from; i < m_children->size(); ++i)
    (*m_children)[i]->m_index_cache = -1;
}

void TkpObject::AddObject(TkpObject *child) {
  if (!child || child->Contains(this))
    return; // null, this object or one of its ancestors
  // Leaving first keeps the object in one list at a time. The parent is tested again afterwards
  // because this call can run other code.
  if (child->m_parent || child->m_scene)
    child->LeaveCurrentPlace();
  if (child->m_parent)
    return; // a handler put it somewhere else meanwhile
  if (!m_children) {
    m_children = std::make_unique<std::vector<TkpObject *>>();
    m_children->reserve(10);
  }
  TreeChanged();
  // The size before the push is the new child's place, so its cache is right from the start.
  child->m_index_cache = static_cast<int32_t>(m_children->size());
  m_children->push_back(child);
  child->m_parent = this;
  ++g_hit_tree_generation;
  // List and parent pointer are already set, so what runs from here on sees the child in its new
  // place. ChildAdded comes last, when the whole branch has its scene.
  child->SetNewScene(m_scene);
  child->ChangeParent();
  ChildAdded(child);
}

// Takes the child out without freeing it; the caller then holds an object with neither parent nor
// scene. A child of another parent is ignored.
void TkpObject::RemoveObject(TkpObject *child) {
  if (!child || child->m_parent != this)
    return;
  // Runs while the child still has its parent and scene; ChildRemoved below runs after it has left
  // the list.
  ChildLeaving(child);
  child->m_parent = nullptr;
  child->SetNewScene(nullptr);
  // Looked up only now, so that changes the calls above made to the list are taken into account.
  const size_t position = PositionOf(child);
  if (position != SIZE_MAX) {
    // Comes before the erase so that the leaving child's own cache is cleared as well as those of
    // the children that move down.
    ForgetIndexes(position);
    m_children->erase(m_children->begin() + static_cast<ptrdiff_t>(position));
  }
  ChildRemoved(child);
}

void TkpObject::Exchange(TkpObject *child1, TkpObject *child2) {
  if (!child1 || !child2 || child1->m_parent != this || child2->m_parent != this)
    return;
  const size_t a = PositionOf(child1), b = PositionOf(child2);
  if (a == SIZE_MAX || b == SIZE_MAX)
    return;
  TreeChanged();
  std::swap((*m_children)[a], (*m_children)[b]);
  // Only these two places change, so both caches are written directly and the others stay valid.
  child1->m_index_cache = static_cast<int32_t>(b);
  child2->m_index_cache = static_cast<int32_t>(a);
  if (m_is_visual && !HasState(csLoading))
    Realign();
}

void TkpObject::DeleteChildren() {
  if (m_children && !m_children->empty())
    TreeChanged();
  // Taken off the list before each is freed, so a child's teardown sees a consistent list.
  while (m_children && !m_children->empty()) {
    // The list is read afresh on each round, since freeing a child can change it. With its parent
    // and scene cleared, the child's own LeaveCurrentPlace has nothing to do.
    TkpObject *child = m_children->back();
    m_children->pop_back();
    child->m_parent = nullptr;
    child->m_index_cache = -1;
    child->SetNewScene(nullptr);
    child->Free();
  }
  m_children.reset();
}

// Frees from the first child on, where DeleteChildren starts with the last, and keeps the empty
// list for later use.
void TkpObject::ClearChildren() {
  while (m_children && !m_children->empty()) {
    TkpObject *child = m_children->front();
    m_children->erase(m_children->begin());
    child->m_parent = nullptr;
    child->m_scene = nullptr;
    child->Free();
  }
  ForgetIndexes(0);
}

// The front is the end of the child list. An object without a parent stays as it is.
void TkpObject::BringToFront() {
  if (!m_parent || !m_parent->m_children)
    return;
  auto &list = *m_parent->m_children;
  const size_t position = m_parent->PositionOf(this);
  if (position == SIZE_MAX)
    return;
  list.erase(list.begin() + static_cast<ptrdiff_t>(position));
  list.push_back(this);
  m_parent->ForgetIndexes(0);
  if (m_is_visual)
    Repaint();
}

// The back is the start of the list, so all earlier siblings move up by one and every cache is
// cleared.
void TkpObject::SendToBack() {
  if (!m_parent || !m_parent->m_children)
    return;
  auto &list = *m_parent->m_children;
  const size_t position = m_parent->PositionOf(this);
  if (position == SIZE_MAX)
    return;
  list.erase(list.begin() + static_cast<ptrdiff_t>(position));
  list.insert(list.begin(), this);
  m_parent->ForgetIndexes(0);
  if (m_parent->m_is_visual)
    m_parent->Realign();
}

int TkpObject::Index() const {
  // A cached place is returned unchecked; -1 means that there is no parent or that the place is
  // not known yet. In the second case it is looked up and kept.
  if (m_index_cache >= 0 || !m_parent)
    return m_parent ? m_index_cache : -1;
  const size_t position = m_parent->PositionOf(this);
  if (position == SIZE_MAX)
    return -1;
  const_cast<TkpObject *>(this)->m_index_cache = static_cast<int32_t>(position);
  return m_index_cache;
}

// A value outside the list is ignored, whereas SetZOrder clamps it.
void TkpObject::SetIndex(int value) {
  if (!m_parent || !m_parent->m_children)
    return;
  auto &list = *m_parent->m_children;
  const size_t position = m_parent->PositionOf(this);
  if (position == SIZE_MAX || value < 0 || value >= static_cast<int>(list.size()))
    return;
  list.erase(list.begin() + static_cast<ptrdiff_t>(position));
  // The list is one shorter here, so the highest allowed value inserts at its end: with four
  // children, 3 is the end of the remaining three.
  list.insert(list.begin() + value, this);
  m_parent->ForgetIndexes(0);
  if (m_is_visual && !HasState(csLoading) && m_parent->m_is_visual)
    m_parent->Realign();
}

// Gives 0 where Index gives -1, so 0 means either the first child or an object without a parent.
int TkpObject::ZOrder() const {
  const int index = m_parent ? Index() : -1;
  return index < 0 ? 0 : index;
}

void TkpObject::SetZOrder(int value) {
  if (!m_parent || !m_parent->m_children)
    return;
  auto &list = *m_parent->m_children;
  const size_t position = m_parent->PositionOf(this);
  if (position == SIZE_MAX || static_cast<int>(position) == value)
    return;
  list.erase(list.begin() + static_cast<ptrdiff_t>(position));
  const int count = static_cast<int>(list.size());
  // Clamped against the list without this object: among four children, 99 becomes 3, the last
  // place, and -5 becomes 0.
  list.insert(list.begin() + std::clamp(value, 0, count), this);
  m_parent->ForgetIndexes(0);
  if (m_parent->m_is_visual)
    m_parent->Realign();
}

// Compare returns a negative number when its first argument belongs before its second. Children
// that compare equal keep their order. No realign or repaint is asked for here.
void TkpObject::SortChildren(const std::function<int(TkpObject *, TkpObject *)> &compare) {
  if (!m_children || !compare)
    return;
  std::stable_sort(m_children->begin(), m_children->end(),
                   [&](TkpObject *a, TkpObject *b) { return compare(a, b) < 0; });
  ForgetIndexes(0);
}

// Sets the pointer through the whole branch, so every descendant has the same scene as the object
// that was moved.
void TkpObject::SetNewScene(IplScene *scene) {
  m_scene = scene;
  if (m_children)
    for (TkpObject *child : *m_children)
      child->SetNewScene(scene);
}

// --- names, tags, flags ----------------------------------------------------------------------

TkpObject::Extra &TkpObject::MutableExtra() {
  if (!m_extra)
    m_extra = std::make_unique<Extra>();
  return *m_extra;
}

// An unchanged value returns early without visiting the children, so a child whose flag was set
// differently keeps it in that case.
void TkpObject::SetStored(bool value) {
  if (value == m_stored)
    return;
  m_stored = value;
  if (m_children)
    for (TkpObject *child : *m_children)
      child->SetStored(value);
}

const std::string &TkpObject::ResourceName() const {
  return m_extra ? m_extra->resource_name : kNoText;
}

void TkpObject::SetResourceName(const std::string &value) {
  if (value == ResourceName())
    return;
  // The name is a key in the resource index, so changing it makes a table built on this tree stale
  // just as moving an object does.
  TreeChanged();
  MutableExtra().resource_name = value;
}

const std::string &TkpObject::BindingName() const {
  return m_extra ? m_extra->binding_name : kNoText;
}

void TkpObject::SetBindingName(const std::string &value) {
  if (value != BindingName())
    MutableExtra().binding_name = value;
}

// The pointer to member picks one of the six object tags, so a single getter and setter serve them
// all.
TObject *TkpObject::ObjectTag(TWeakRef<TObject> Extra::*tag) const {
  return m_extra ? ((*m_extra).*tag).Get() : nullptr;
}

void TkpObject::SetObjectTag(TWeakRef<TObject> Extra::*tag, TObject *value) {
  if (value || m_extra) // clearing a tag never made makes no block
    MutableExtra().*tag = TWeakRef<TObject>(value);
}

TObject *TkpObject::TagObject() const { return ObjectTag(&Extra::tag_object); }
void TkpObject::SetTagObject(TObject *value) { SetObjectTag(&Extra::tag_object, value); }
TObject *TkpObject::TagAni() const { return ObjectTag(&Extra::tag_ani); }
void TkpObject::SetTagAni(TObject *value) { SetObjectTag(&Extra::tag_ani, value); }
TObject *TkpObject::TagObject2() const { return ObjectTag(&Extra::tag_object2); }
void TkpObject::SetTagObject2(TObject *value) { SetObjectTag(&Extra::tag_object2, value); }
TObject *TkpObject::TagObject3() const { return ObjectTag(&Extra::tag_object3); }
void TkpObject::SetTagObject3(TObject *value) { SetObjectTag(&Extra::tag_object3, value); }
TObject *TkpObject::TagObject4() const { return ObjectTag(&Extra::tag_object4); }
void TkpObject::SetTagObject4(TObject *value) { SetObjectTag(&Extra::tag_object4, value); }
TObject *TkpObject::TagNode() const { return ObjectTag(&Extra::tag_node); }
void TkpObject::SetTagNode(TObject *value) { SetObjectTag(&Extra::tag_node, value); }

const std::string &TkpObject::TagString() const { return m_extra ? m_extra->tag_string : kNoText; }

void TkpObject::SetTagString(const std::string &value) {
  // Compared through the getter, so writing an empty text to an object without an Extra block does
  // not make one.
  if (value != TagString())
    MutableExtra().tag_string = value;
}

const WideString &TkpObject::TagWideString(int index) const {
  // The index runs from 1 to 6 and maps to places 0 to 5. Outside it the getter gives an empty
  // text and the setter does nothing.
  if (!m_extra || index < 1 || index > 6)
    return kNoWideText;
  return m_extra->tag_wide[index - 1];
}

void TkpObject::SetTagWideString(int index, const WideString &value) {
  if (index < 1 || index > 6 || value == TagWideString(index))
    return;
  MutableExtra().tag_wide[index - 1] = value;
}

// --- queries -------------------------------------------------------------------------------

TkpObject *TkpObject::FindResource(std::string_view name) {
  if (name.empty() || !m_children)
    return nullptr;
  // Walks depth first and takes the first match. A control can itself be found by name, but its
  // children are not searched; TkpResourceIndex::Build must keep the same order and the same
  // limit.
  for (TkpObject *child : *m_children) {
    if (SameText(child->ResourceName(), name))
      return child;
    if (!dynamic_cast<TkpControl *>(child))
      if (TkpObject *found = child->FindResource(name))
        return found;
  }
  return nullptr;
}

size_t TkpResourceIndex::Hash::operator()(std::string_view text) const {
  // Names that Same treats as equal must give the same hash, hence the lower-casing: "Text" and
  // "TEXT" land in the same bucket.
  uint64_t hash = 14695981039346656037ull; // FNV-1a over the lower-cased ASCII letters
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

bool TkpResourceIndex::Same::operator()(std::string_view a, std::string_view b) const {
  return SameText(a, b);
}

// Only notes the root; the table is built by the next Find that needs it.
void TkpResourceIndex::SetRoot(TkpObject *root) {
  m_root = TWeakRef<TkpObject>(root);
  m_table.clear();
  m_built = false;
}

void TkpResourceIndex::Build(TkpObject *node) {
  // The order FindResource walks: each child, then its branch unless it is a control.
  if (!node->m_children)
    return;
  for (TkpObject *child : *node->m_children) {
    if (const std::string &name = child->ResourceName(); !name.empty())
      m_table.try_emplace(name, child); // the first one in walk order wins
    if (!dynamic_cast<TkpControl *>(child))
      Build(child);
  }
}

// Gives null once the root is gone, because it is held weakly. The table holds plain pointers, so
// it may be used only while its generation equals the global count.
TkpObject *TkpResourceIndex::Find(std::string_view name) {
  TkpObject *root = m_root.Get();
  if (!root || name.empty())
    return nullptr;
  // A control answers from its own style first (style trees are rooted in one), then from the
  // walk the table stands for.
  if (auto *control = dynamic_cast<TkpControl *>(root))
    if (TkpVisualObject *style = control->StyleObject())
      if (TkpObject *found = style->FindResource(name))
        return found;
  if (!m_built || m_generation != g_indexed_tree_generation) {
    m_table.clear();
    // Set before the count is stored, so that later changes to this tree raise the count and force
    // a rebuild.
    root->m_indexed = true;
    Build(root);
    m_built = true;
    m_generation = g_indexed_tree_generation;
  }
  const auto it = m_table.find(name);
  return it == m_table.end() ? nullptr : it->second;
}

// Unlike FindResource, this tests the object itself first and also searches inside controls.
TkpObject *TkpObject::FindBinding(std::string_view name) {
  if (SameText(BindingName(), name))
    return this;
  if (m_children)
    for (TkpObject *child : *m_children)
      if (TkpObject *found = child->FindBinding(name))
        return found;
  return nullptr;
}

// Appends the object before its children and does not clear the list, so several branches can be
// gathered into one.
void TkpObject::AddObjectsToList(std::vector<TkpObject *> &list) {
  list.push_back(this);
  if (m_children)
    for (TkpObject *child : *m_children)
      child->AddObjectsToList(list);
}

void TkpObject::AddControlsToList(std::vector<TkpObject *> &list) {
  if (dynamic_cast<TkpControl *>(this))
    list.push_back(this);
  if (m_children)
    for (TkpObject *child : *m_children)
      child->AddControlsToList(list);
}

void TkpObject::UpdateResource() {
  if (HasState(csLoading) || HasState(csDestroying) || !m_children)
    return;
  // A copy: re-applying a style may replace children.
  const std::vector<TWeakRef<TkpObject>> children(m_children->begin(), m_children->end());
  // The weak references skip a child that was freed while an earlier one was updated.
  for (const auto &child : children)
    if (TkpObject *live = child.Get())
      live->UpdateResource();
}

// --- data binding ----------------------------------------------------------------------------

Variant TkpObject::GetBinding(std::string_view name) {
  TkpObject *found = FindBinding(name);
  // An unknown name gives an empty string value, and SetBinding ignores one, so callers need not
  // test for the binding first.
  return found ? found->GetData() : Variant(std::string());
}

void TkpObject::SetBinding(std::string_view name, const Variant &value) {
  if (TkpObject *found = FindBinding(name))
    found->SetData(value);
}

// The plain object offers its name as its data; a class with content of its own overrides this, as
// TkpImage does with its bitmap.
Variant TkpObject::GetData() const { return Variant(Name()); }

// --- lifetime ------------------------------------------------------------------------------

void TkpObject::AddFreeNotify(TObject *object) {
  if (!object || object == this)
    return;
  if (!m_free_notifies)
    m_free_notifies = std::make_unique<std::vector<TWeakRef<TObject>>>();
  // Entries are not checked for duplicates: an object added twice is told twice, while one
  // RemoveFreeNotify drops both entries.
  m_free_notifies->emplace_back(object);
}

void TkpObject::RemoveFreeNotify(TObject *object) {
  if (!m_free_notifies || !object)
    return;
  const TWeakRef<TObject> ref(object);
  std::erase(*m_free_notifies, ref);
}

// Frees the object later, after a delay in seconds. A second call while one is pending is ignored,
// so the first delay stands.
void TkpObject::Release(float delay) {
  if (m_release_pending || IsFreeing())
    return;
  plat::EventLoop *loop = plat::EventLoop::main();
  // Without a main loop, or on another thread, the object is freed before this call returns, so
  // the caller must not use it afterwards.
  if (!loop || !loop->is_loop_thread()) {
    Free(); // nothing would ever run later
    return;
  }
  m_release_pending = true;
  // A delay of 0.25 gives 250 ms and takes the timer; 0.0004 rounds to 0 and is posted as a task,
  // as are negative delays.
  const double ms = std::nearbyint(static_cast<double>(delay) * 1000.0);
  if (!(ms >= 1)) { // no time to wait (or no number): after the current message
    loop->post_task([target = TWeakRef<TkpObject>(this)] { TObject::Free(target.Get()); });
    return;
  }
  auto *timer = new TkpTimer(Application);
  timer->SetEnabled(false);
  // The cap of 4.0e9 ms fits an unsigned 32-bit interval, so a huge or infinite delay converts
  // without overflow.
  timer->SetInterval(static_cast<uint32_t>(std::min(ms, 4.0e9)));
  // Frees the object once, on the first tick; the timer itself goes after that tick.
  timer->OnTimer = TNotifyEvent::FromFunction(
      [target = TWeakRef<TkpObject>(this), self = TWeakRef<TkpTimer>(timer)](TObject *) {
        // Both captures are weak: the object or the timer may be gone before the tick. A timer
        // already disabled has done its work, so another tick returns here.
        TkpTimer *live = self.Get();
        if (!live || !live->Enabled())
          return;
        // Disabled before the object is freed, so a tick arriving during its teardown does
        // nothing.
        live->SetEnabled(false);
        TObject::Free(target.Get());
        // The timer is still running its own handler, so it is handed over to be freed later
        // instead of being freed here.
        if (Application)
          Application->FreeLater(live);
        else if (plat::EventLoop *main = plat::EventLoop::main())
          main->post_task([self] { TObject::Free(self.Get()); });
      });
  timer->SetEnabled(true);
}

TAMSEL_PUBLISH(TkpObject, b) {
  b.Integer("Index", &Self::Index, &Self::SetIndex).Stored(false);
  b.Object("Parent", &Self::Parent, &Self::SetParent).Stored(false);
  b.String("BindingName", &Self::BindingName, &Self::SetBindingName);
  b.String("ResourceName", &Self::ResourceName, &Self::SetResourceName);
  b.Integer("ZOrder", &Self::ZOrder, &Self::SetZOrder).Stored(false);
  // Object tags stream as references to components of the stream's root.
  auto tag = [&b](const char *name, TObject *(Self::*get)() const, void (Self::*set)(TObject *)) {
    // The getter gives null for a tag that is not a component, though TagObject itself still
    // returns it.
    b.Object(
        name, [get](const Self &o) { return dynamic_cast<TComponent *>((o.*get)()); },
        [set](Self &o, TComponent *v) { (o.*set)(v); });
  };
  tag("TagObject", &Self::TagObject, &Self::SetTagObject);
  b.Float("TagFloat", &Self::TagFloat, &Self::SetTagFloat);
  b.String("TagString", &Self::TagString, &Self::SetTagString);
  tag("TagAni", &Self::TagAni, &Self::SetTagAni);
  tag("TagObject2", &Self::TagObject2, &Self::SetTagObject2);
  tag("TagObject3", &Self::TagObject3, &Self::SetTagObject3);
  tag("TagObject4", &Self::TagObject4, &Self::SetTagObject4);
  tag("TagNode", &Self::TagNode, &Self::SetTagNode);
  static constexpr const char *kWideTags[] = {"TagWideString1", "TagWideString2", "TagWideString3",
                                              "TagWideString4", "TagWideString5", "TagWideString6"};
  // The accessors capture i by value, so each keeps its own number, which is the 1-based index
  // TagWideString expects.
  for (int i = 1; i <= 6; ++i)
    b.WideText(
        kWideTags[i - 1], [i](const Self &o) { return o.TagWideString(i); },
        [i](Self &o, const WideString &v) { o.SetTagWideString(i, v); });
  b.Bool("TagBool", &Self::TagBool, &Self::SetTagBool).Default(false);
  // For scripts; not streamed.
  b.Bool("IsVisual", &Self::IsVisual).Stored(false);
  b.Bool("Stored", &Self::Stored, &Self::SetStored).Stored(false);
  b.Integer("ChildrenCount", &Self::ChildrenCount).Stored(false);
  b.VariantValue("Data", &Self::GetData, &Self::SetData).Stored(false);
}
