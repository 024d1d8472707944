#pragma once
// TCustomImageList: the base of image lists, pictures of one nominal size that action lists,
// menus and tool bars name by index. The base keeps the size and the change notice only; the
// pictures, and how they stream, belong to the descendants (the 2D toolkit's TkpImageList).

#include "rtl/component.h"
#include "rtl/event.h"

#include <cstdint>

class TCustomImageList : public TComponent {
  TAMSEL_CLASS(TCustomImageList, TComponent)
public:
  explicit TCustomImageList(TComponent *owner);

  // The size of the pictures added; values below 1 are refused (unchanged).
  int32_t Width() const { return m_width; }
  void SetWidth(int32_t value);
  int32_t Height() const { return m_height; }
  void SetHeight(int32_t value);
  // The number of pictures; none in the base.
  virtual int Count() const { return 0; }
  // Removes every picture, then reports the change.
  virtual void Clear() { Change(); }

  // After the pictures or the size changed.
  TNotifyEvent OnChange;

protected:
  virtual void Change();

private:
  int32_t m_width = 16, m_height = 16;
};
