#pragma once
// TdvObject: the node of the 3D object tree. It keeps its children in order (and frees them), a
// parent, the scene it belongs to (IdvScene, dv_scene.h; children take their parent's), a
// resource name and a per-frame tick. Ownership (TComponent) and the tree are separate: freeing
// an object first leaves its parent (or the scene's root list), then frees its children.
//
// The visual object (dv_visual_object.h) fills in the protected hooks: what a parent does when a
// child joins or leaves. The animation operations are virtuals that the animation objects give
// meaning to; here they do nothing.

#include "rtl/component.h"
#include "rtl/event.h"
#include "vector/graphics/kp_easing.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IdvScene;

using TdvProcessTickEvent = TDelegate<void(TObject *Sender, float Time, float DeltaTime)>;

class TdvObject : public TComponent {
  TAMSEL_CLASS(TdvObject, TComponent)
public:
  explicit TdvObject(TComponent *owner);
  ~TdvObject() override;
  // Leaves the parent (or the scene's root list), forgets the scene and frees the children; then
  // the component's teardown.
  void BeforeDestruction() override;

  // --- the tree ----------------------------------------------------------------------------
  TdvObject *Parent() const { return m_parent; }
  // Leaves the current parent (or the scene's root list) and joins Value. Null leaves the object
  // parentless with its scene reference. Nothing when Value is the parent already or would
  // become the object's own descendant.
  virtual void SetParent(TdvObject *value);
  int GetChildrenCount() const { return m_children ? static_cast<int>(m_children->size()) : 0; }
  // The child at Index, null outside the list.
  TdvObject *GetChild(int index) const;
  // Appends Object, which first leaves its parent or the scene's root list, and hands the added
  // branch this object's scene. Null, this object and its ancestors are refused.
  virtual void AddObject(TdvObject *object);
  // Takes Object out of the list; its parent and scene fields are left to the caller.
  virtual void RemoveObject(TdvObject *object);
  // Frees the children, first to last, each told first that it has no parent.
  virtual void DeleteChildren();
  // This object, then every descendant depth first.
  virtual void AddObjectsToList(std::vector<TdvObject *> &list);
  // Moves the object to the end of its parent's list (drawn last) or to the start.
  void BringToFront();
  void SendToBack();
  // True when Object is this one or lies below it.
  bool Contains(const TdvObject *object) const;

  // --- the scene ---------------------------------------------------------------------------
  IdvScene *Scene() const { return m_scene; }
  // The scene's own link, set on its roots (IdvScene::AddObject); the branch follows with
  // UpdateScene.
  void SetScene(IdvScene *scene) { m_scene = scene; }
  // Takes the parent's scene (when there is a parent), then the same for every descendant.
  void UpdateScene();

  // --- names and flags ---------------------------------------------------------------------
  bool IsVisual() const { return m_is_visual; }
  // Whether streams write the object as a child of its parent.
  bool Stored() const { return m_stored; }
  void SetStored(bool value) { m_stored = value; }
  const std::string &ResourceName() const { return m_resource_name; }
  virtual void SetResourceName(const std::string &value) { m_resource_name = value; }
  // Free for the application; weak: reads null once its object is freed.
  TObject *TagObject() const { return m_tag_object.Get(); }
  void SetTagObject(TObject *value) { m_tag_object = value; }
  // The component's loading state or the scene's.
  bool IsLoading() const;
  bool IsDesigning() const;

  // --- ticks and animations ----------------------------------------------------------------
  // The children's ticks, last child first, then OnTick.
  virtual void ProcessTick(float time, float delta_time);
  // Asks for a frame (visual objects); nothing here.
  virtual void Repaint() {}
  // The animation children (dv_animation.h) by component Name or ResourceName, ignoring case:
  // started in list order, stopped from the last (end value, OnFinish).
  virtual void StartAnimation(std::string_view name);
  virtual void StopAnimation(std::string_view name);
  // A trigger state of Instance changed: the trigger animations stop, then those whose Trigger
  // now holds start; children that are Locked and not HitTest pass it on to theirs.
  virtual void StartTriggerAnimation(TdvObject *instance, std::string_view trigger);
  virtual void StopTriggerAnimation(TdvObject *instance);
  // The float and colour animation children of Path (ignoring case) stop at their end values;
  // AtCurrent: the float, colour and position ones stop where they are, without OnFinish.
  void StopPropertyAnimation(std::string_view property_name);
  void StopPropertyAnimationAtCurrent(std::string_view property_name);
  // Animates the float property at Path from its current value to NewValue with a child that
  // frees itself when it finishes; the property's running animations stop first.
  void AnimateFloat(const std::string &property_name, float new_value, float duration,
                    TkpAnimationType animation_type, TkpInterpolationType interpolation);
  void AnimateFloatDelay(const std::string &property_name, float new_value, float duration,
                         float delay, TkpAnimationType animation_type,
                         TkpInterpolationType interpolation);
  // The same, returning when the animation finished (or it or this object was freed) while the
  // UI thread's loop goes on serving (WaitServingMessages, vector/core/kp_wait.h); then frees it.
  void AnimateFloatWait(const std::string &property_name, float new_value, float duration,
                        TkpAnimationType animation_type, TkpInterpolationType interpolation);
  // Frees Sender: the finish handler of the animations made by the calls above.
  void DoAniFinished(TObject *sender);

  TdvProcessTickEvent OnTick;

  // --- streams -----------------------------------------------------------------------------
  bool HasParent() const override { return true; }
  // The parent, else the scene (when it is a component).
  TComponent *GetParentComponent() const override;
  // Joins a TdvObject as its child or an IdvScene as a root.
  void SetParentComponent(TComponent *value) override;
  // The children whose Stored is true, in list order.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

protected:
  TdvObject(TComponent *owner, bool visual);
  // After Object joined the list with its parent and scene.
  virtual void ChildAdded(TdvObject *) {}
  // After Object left the list.
  virtual void ChildRemoved(TdvObject *) {}
  // Leaves the parent, or the scene's root list for a root.
  void LeaveCurrentPlace();
  // The children for walks over the whole branch; null before the first child.
  const std::vector<TdvObject *> *ChildList() const { return m_children.get(); }

private:
  std::string m_resource_name;
  TWeakRef<TObject> m_tag_object;
  // What walks over the tree read comes last, right before the visual object's matrices.
  std::unique_ptr<std::vector<TdvObject *>> m_children; // on the first child
  TdvObject *m_parent = nullptr;
  IdvScene *m_scene = nullptr;
  bool m_stored = true;
  bool m_is_visual = false;

protected:
  // The visual object's "own absolute matrix is stale" flag (its local matrix or its place in
  // the tree changed), next to the links a matrix check reads.
  bool m_absolute_dirty = true;
};
