#pragma once
// TkpObject: the node of the 2D scene tree. Every shape, control, animation, effect and named
// resource is one: it keeps its children in order, a parent, the scene interface of the host
// that shows the tree, free-form tag values, and the names by which styles (ResourceName) and
// data binding (BindingName) find it.
//
// Ownership and the tree are separate: the owner (TComponent) frees what it owns, the parent
// frees its children. Freeing an object first leaves the tree (and tells the scene), then frees
// its children, last first, in any order relative to owners: an object is never reachable from a
// parent, a scene or a free-notify list once it is gone.
//
// Steps that belong to the visual object (alignment, repaint, tab order, effects, focus) are
// protected virtual hooks here that do nothing; TkpVisualObject overrides them. Classes of higher
// layers (popups, combo list boxes) are recognised by the seams they implement (kp_scene_seams.h).

#include "rtl/component.h"
#include "rtl/event.h"
#include "rtl/variant.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_easing.h"
#include "vector/graphics/kp_registry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IplScene;
class TStream;

class TkpObject : public TComponent, public IkpLiveObject {
  TAMSEL_CLASS(TkpObject, TComponent)
public:
  explicit TkpObject(TComponent *owner);
  ~TkpObject() override;
  // Tells the scene, leaves the resource list, the parent (or the scene's roots) and the scene,
  // then frees the children, last first; then the component's own teardown.
  void BeforeDestruction() override;

  // --- the tree ----------------------------------------------------------------------------
  TkpObject *Parent() const { return m_parent; }
  // Leaves the current parent (or the scene's roots) and joins Value; nothing when Value is the
  // parent already.
  virtual void SetParent(TkpObject *value);
  int ChildrenCount() const { return m_children ? static_cast<int>(m_children->size()) : 0; }
  // The child at Index, null outside the list.
  TkpObject *Children(int index) const;
  // Appends Child, which first leaves its parent or the scene's roots (so adding a child again
  // moves it to the end). Null, this object and its ancestors are refused: a tree never holds a
  // cycle.
  virtual void AddObject(TkpObject *child);
  // Takes Child out of the list without freeing it; nothing for an object that is not a child.
  virtual void RemoveObject(TkpObject *child);
  // Swaps two children; nothing unless both are children.
  virtual void Exchange(TkpObject *child1, TkpObject *child2);
  // Frees every child, last first, and drops the list.
  virtual void DeleteChildren();
  // Frees every child, first first, without telling them they leave the scene; the empty list
  // stays.
  virtual void ClearChildren();
  // Moves the object to the end of its parent's list (drawn last, hit first) or to the start.
  void BringToFront();
  void SendToBack();
  // The position in the parent's list, -1 without a parent. Setting a position outside the list
  // changes nothing.
  int Index() const;
  void SetIndex(int value);
  // The position in the parent's list, 0 without a parent; setting it clamps to the list.
  int ZOrder() const;
  void SetZOrder(int value);
  // Sorts the children: Compare returns <0, 0 or >0.
  void SortChildren(const std::function<int(TkpObject *, TkpObject *)> &compare);
  // True when Object is this one or lies below it.
  bool Contains(const TkpObject *object) const;

  // --- the scene ---------------------------------------------------------------------------
  IplScene *Scene() const { return m_scene; }
  // Stores the scene and hands it to every child.
  virtual void SetNewScene(IplScene *scene);

  // --- names, tags, flags ------------------------------------------------------------------
  bool IsVisual() const { return m_is_visual; }
  // Whether streams write the object as a child of its parent; the setter applies to the
  // whole branch.
  bool Stored() const override { return m_stored; }
  void SetStored(bool value);
  const std::string &ResourceName() const override;
  void SetResourceName(const std::string &value);
  const std::string &BindingName() const;
  void SetBindingName(const std::string &value);

  // Free for the application. Object tags are weak: they read null once their object is freed.
  TObject *TagObject() const;
  void SetTagObject(TObject *value);
  TObject *TagAni() const;
  void SetTagAni(TObject *value);
  TObject *TagObject2() const;
  void SetTagObject2(TObject *value);
  TObject *TagObject3() const;
  void SetTagObject3(TObject *value);
  TObject *TagObject4() const;
  void SetTagObject4(TObject *value);
  TObject *TagNode() const;
  void SetTagNode(TObject *value);
  float TagFloat() const { return m_tag_float; }
  void SetTagFloat(float value) { m_tag_float = value; }
  const std::string &TagString() const;
  void SetTagString(const std::string &value);
  // Index 1 to 6; other indices read empty and store nothing.
  const WideString &TagWideString(int index) const;
  void SetTagWideString(int index, const WideString &value);
  bool TagBool() const { return m_tag_bool; }
  void SetTagBool(bool value) { m_tag_bool = value; }

  // --- queries -----------------------------------------------------------------------------
  // A descendant whose ResourceName is Name (ignoring case), children first in list order and
  // then their branches; nested controls answer for themselves and are not searched.
  virtual TkpObject *FindResource(std::string_view name);
  // This object or a descendant whose BindingName is Name (ignoring case), depth first.
  TkpObject *FindBinding(std::string_view name);
  // This object, then every descendant in pre-order.
  void AddObjectsToList(std::vector<TkpObject *> &list);
  // The controls among this object and its descendants, in pre-order.
  void AddControlsToList(std::vector<TkpObject *> &list);
  // Styles applied again down the tree (controls override it); nothing while loading or freeing.
  virtual void UpdateResource();

  // --- data binding ------------------------------------------------------------------------
  // The data of the object that FindBinding finds; empty when none.
  virtual Variant GetBinding(std::string_view name);
  virtual void SetBinding(std::string_view name, const Variant &value);
  // The object's own data: its Name here.
  virtual Variant GetData() const;
  virtual void SetData(const Variant &) {}
  // The class of the items a container makes for its data; empty here.
  virtual std::string ItemClass() const { return {}; }

  // --- lifetime ----------------------------------------------------------------------------
  // Objects told (components: Notification with opRemove) when this one is freed. Held
  // weakly, so an entry freed first is simply skipped.
  void AddFreeNotify(TObject *object);
  void RemoveFreeNotify(TObject *object);
  // Frees the object after Delay seconds from the event loop (a one-shot timer owned by the
  // application). A second Release while one is pending does nothing; an object freed in the
  // meantime is not freed again. Without an event loop the object is freed at once.
  void Release(float delay = 0.1f);

  // --- streams -----------------------------------------------------------------------------
  void SaveToBinStream(TStream &stream);
  // Reads the object as the root of a binary stream, skipping values that cannot be read.
  bool LoadFromBinStream(TStream &stream);
  // The text form.
  void SaveToStream(TStream &stream);
  bool LoadFromStream(TStream &stream);
  // A copy made through a stream, owned by Owner, with no parent, no scene and no names; null
  // when anything fails.
  TkpObject *Clone(TComponent *owner);
  // Replaces the children with those of an object read from a text-form stream: they become
  // style parts (locked, not stored). The loaded object itself is freed.
  void CloneChildFromStream(TStream &stream);

  bool HasParent() const override { return true; }
  TComponent *GetParentComponent() const override;
  void SetParentComponent(TComponent *value) override;
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  // --- animations --------------------------------------------------------------------------
  // The finish handler of animations made on the fly: frees Sender.
  virtual void DoAniFinished(TObject *sender);
  // Starts (stops) every animation child with that name (ignoring case).
  virtual void StartAnimation(std::string_view name);
  virtual void StopAnimation(std::string_view name);
  // Stops the trigger animations, then starts those whose trigger texts hold for Instance;
  // travels into style parts.
  virtual void StartTriggerAnimation(TkpObject *instance, std::string_view trigger);
  // The same, waiting for each started animation while the event loop runs (clock steps and
  // other handlers run inside). A wait ends when the animation ends or pauses, when a looping
  // one has run one pass, or when the animation or this object is freed.
  virtual void StartTriggerAnimationWait(TkpObject *instance, std::string_view trigger);
  virtual void StopTriggerAnimation(TkpObject *instance);
  virtual void ApplyTriggerEffect(TkpObject *instance, std::string_view trigger);

  // Animations made on the fly as children and started at once. AnimateFloat and AnimateColor
  // free their animation when it finishes; AnimateFloatDelay keeps it; AnimateFloatWait waits
  // for it (as StartTriggerAnimationWait) and then frees it. AnimateMove animates the
  // published point "Position".
  void AnimateFloat(const std::string &property_name, float new_value, float duration = 0.2f,
                    TkpAnimationType animation_type = plAnimationIn,
                    TkpInterpolationType interpolation = plInterpolationLinear, float delay = 0,
                    bool hide_on_finish = false);
  void AnimateFloatDelay(const std::string &property_name, float new_value, float duration = 0.2f,
                         float delay = 0, TkpAnimationType animation_type = plAnimationIn,
                         TkpInterpolationType interpolation = plInterpolationLinear);
  void AnimateFloatWait(const std::string &property_name, float new_value, float duration = 0.2f,
                        TkpAnimationType animation_type = plAnimationIn,
                        TkpInterpolationType interpolation = plInterpolationLinear);
  void AnimateColor(const std::string &property_name, const std::string &new_color,
                    float duration = 0.2f, TkpAnimationType animation_type = plAnimationIn,
                    TkpInterpolationType interpolation = plInterpolationLinear);
  void AnimateMove(float x, float y, float duration = 0.2f,
                   TkpAnimationType animation_type = plAnimationIn,
                   TkpInterpolationType interpolation = plInterpolationLinear, float delay = 0,
                   bool hide_on_finish = false);

  // --- what the visual object fills in -----------------------------------------------------
  // True for a visual object that is not Visible: its animations stop at the next step.
  virtual bool HidesAnimations() const { return false; }
  // A visual object that is Locked and not hit-tested: a part of a control's style copy, into
  // which trigger animations and effects travel.
  virtual bool IsStylePart() const { return false; }
  virtual void Repaint() {}
  virtual void Realign() {}
  // The keyboard focus arriving and leaving (the scene calls them).
  virtual void EnterFocus() {}
  virtual void KillFocus() {}

protected:
  // Visual objects say so at construction.
  TkpObject(TComponent *owner, bool visual);

  // Called after the parent changed.
  virtual void ChangeParent() {}
  // After Child joined the list (parent and scene set).
  virtual void ChildAdded(TkpObject *) {}
  // Before Child leaves the list, while it is still in the tree.
  virtual void ChildLeaving(TkpObject *) {}
  // After Child left the list.
  virtual void ChildRemoved(TkpObject *) {}
  // CloneChildFromStream: a moved-in child becomes a style part (visual objects lock it).
  virtual void MakeStylePart() {}
  // CloneChildFromStream: the loaded object's size becomes the laid-out size, then realign.
  virtual void TakeLayoutFrom(TkpObject *) {}
  // ApplyTriggerEffect reaching a child: effects apply the trigger.
  virtual void ApplyEffectTrigger(TkpObject *, std::string_view) {}

private:
  friend class TkpResourceIndex;
  struct Extra;
  Extra &MutableExtra();
  // The object tags: TagObject is ObjectTag(&Extra::tag_object), and so on.
  TObject *ObjectTag(TWeakRef<TObject> Extra::*tag) const;
  void SetObjectTag(TWeakRef<TObject> Extra::*tag, TObject *value);
  // Leaves the parent, or the scene's roots for a root, keeping the branch whole.
  void LeaveCurrentPlace();
  size_t PositionOf(const TkpObject *child) const;
  void ForgetIndexes(size_t from);
  // An object of an indexed style tree was added, removed, moved or renamed: the indexes are
  // stale.
  void TreeChanged() const;

protected:
  // Counts objects joining a tree and hit tests switched on: a branch's kept answer to whether
  // anything below it takes hits holds while the count stays (leaving only ever removes hits).
  static uint64_t HitTreeGeneration();
  static void HitTreeChanged();

private:
  void WaitForAnimation(class TkpAnimation *animation);

  // Parent and scene come last, beside the fields of derived classes that animation steps read.
  std::unique_ptr<Extra> m_extra;                                  // names and tags, when set
  std::unique_ptr<std::vector<TWeakRef<TObject>>> m_free_notifies; // on first use
  std::unique_ptr<std::vector<TkpObject *>> m_children;
  int32_t m_index_cache = -1;
  float m_tag_float = 0;
  bool m_stored = true;
  bool m_is_visual = false;
  bool m_tag_bool = false;
  bool m_release_pending = false;
  bool m_indexed = false; // the root of a tree a TkpResourceIndex answers for
  TkpObject *m_parent = nullptr;
  IplScene *m_scene = nullptr;
};

// What Root->FindResource(Name) gives, from a table by ResourceName (ignoring case) built on the
// first look-up instead of a walk over the tree each time: style trees are searched by every
// control that takes a template. Any change to an indexed tree drops the table.
class TkpResourceIndex {
public:
  // Root null: nothing is found.
  void SetRoot(TkpObject *root);
  TkpObject *Find(std::string_view name);

private:
  struct Hash {
    size_t operator()(std::string_view text) const;
  };
  struct Same {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  void Build(TkpObject *node);

  TWeakRef<TkpObject> m_root;
  bool m_built = false;
  uint64_t m_generation = 0;
  // Views of the objects' own ResourceName strings: renaming one drops the table first.
  std::unordered_map<std::string_view, TkpObject *, Hash, Same> m_table;
};
