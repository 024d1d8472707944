#pragma once
// TkePageIndicator: one check button per page in a row or a column, with exactly the current
// page's button checked. PageIndex is 1-based (0: none, and a value above PageCount checks
// none). The page buttons are children of the indicator, not stored, named "bt0", "bt1", ...
// with tags from 1; a streamed indicator makes them again from PageCount.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "widgets/kp_control_base.h"

#include <cstdint>
#include <vector>

class TkeCheckButton;

class TkePageIndicator : public TkpControlAdv {
  TAMSEL_CLASS(TkePageIndicator, TkpControlAdv)
public:
  explicit TkePageIndicator(TComponent *owner);
  ~TkePageIndicator() override;
  void BeforeDestruction() override;

  int32_t PageIndex() const { return m_page_index; }
  void SetPageIndex(int32_t value);
  // 0 .. 100, and at most MaxDisplayPageCount.
  int32_t PageCount() const { return m_page_count; }
  void SetPageCount(int32_t value);
  bool IsHorz() const { return m_is_horz; }
  void SetIsHorz(bool value);
  bool Center() const { return m_center; }
  void SetCenter(bool value) { StoreRealign(m_center, value); }
  int32_t Separation() const { return m_separation; }
  void SetSeparation(int32_t value);
  int32_t MaxDisplayPageCount() const { return m_max_display_page_count; }
  void SetMaxDisplayPageCount(int32_t value);
  const WideString &SrcChecked() const { return m_src_checked; }
  void SetSrcChecked(const WideString &value);
  const WideString &SrcUnChecked() const { return m_src_unchecked; }
  void SetSrcUnChecked(const WideString &value);
  const WideString &SrcComb() const { return m_src_comb; }
  void SetSrcComb(const WideString &value);
  // Handed to page buttons when they are made; existing ones keep theirs.
  int32_t MouseHotBrightness() const { return m_hot_brightness; }
  void SetMouseHotBrightness(int32_t value);
  int32_t MouseDownBrightness() const { return m_down_brightness; }
  void SetMouseDownBrightness(int32_t value);
  TNotifyEvent OnChange;

  int ButtonCount() const { return static_cast<int>(m_buttons.size()); }
  // The page button at 0-based Index; null outside the list or once freed.
  TkeCheckButton *Button(int index) const;

  void Realign() override;

private:
  void PageButtonChanged(TObject *sender);
  void NotifyChange();
  void FreeButtonsFrom(size_t count);
  void LayoutChanged() {
    if (AutoSize() || m_center)
      Realign();
  }

  int32_t m_page_index = 0;
  int32_t m_page_count = 0;
  bool m_is_horz = true;
  bool m_center = true;
  int32_t m_separation = 5;
  int32_t m_max_display_page_count = 20;
  WideString m_src_checked, m_src_unchecked, m_src_comb;
  int32_t m_hot_brightness = 10;
  int32_t m_down_brightness = -10;
  bool m_realigning = false;
  std::vector<TWeakRef<TkeCheckButton>> m_buttons;
};
