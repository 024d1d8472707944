#pragma once
// TActionList: a component that keeps actions together and gives them one image list. The list
// frees its actions with itself (last first); an action freed earlier leaves the list. The image
// list is held weakly, so freeing it leaves the list without one. Actions stream as the list's
// children.

#include "rtl/component.h"
#include "rtl/event.h"

#include <vector>

class TCustomAction;
class TCustomImageList;

class TActionList : public TComponent {
  TAMSEL_CLASS(TActionList, TComponent)
public:
  explicit TActionList(TComponent *owner);
  void BeforeDestruction() override;

  int ActionCount() const { return static_cast<int>(m_actions.size()); }
  // Null outside 0 .. ActionCount - 1.
  TCustomAction *Actions(int index) const;
  // The pictures of the actions' ImageIndex; each linked control hears of a new one.
  TCustomImageList *Images() const;
  void SetImages(TCustomImageList *value);

  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  // After an action joined or left, or the image list changed.
  TNotifyEvent OnChange;

private:
  friend class TCustomAction;
  void AddAction(TCustomAction *action);
  void RemoveAction(TCustomAction *action);
  void Change();

  std::vector<TCustomAction *> m_actions;
  TWeakRef<TCustomImageList> m_images;
};
