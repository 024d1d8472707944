/*
 * Stores the nominal picture size and tells listeners when it changes; a size below 1, or one that
 * StoreChanged finds unchanged, raises no OnChange.
 */
#include "forms/image_list.h"

#include "rtl/class_builder.h"

TCustomImageList::TCustomImageList(TComponent *owner) : TComponent(owner) {}

void TCustomImageList::SetWidth(int32_t value) {
  if (value >= 1 && StoreChanged(m_width, value))
    Change();
}

void TCustomImageList::SetHeight(int32_t value) {
  if (value >= 1 && StoreChanged(m_height, value))
    Change();
}

void TCustomImageList::Change() { OnChange(this); }

TAMSEL_PUBLISH(TCustomImageList, b) {
  // The defaults here repeat the 16 that both size fields start with; the two places must agree.
  b.Integer("Width", &Self::Width, &Self::SetWidth).Default(16);
  b.Integer("Height", &Self::Height, &Self::SetHeight).Default(16);
  b.Event("OnChange", &Self::OnChange);
}
