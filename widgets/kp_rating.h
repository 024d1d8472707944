#pragma once
// TkeRating: a star rating. BitmapBack holds RatingMax empty items in a row (or, when it is
// higher than wide, a column counted from the bottom); BitmapFill holds the filled items in the
// same places. The widget shows RatingValue items of the fill picture, previews the item under
// the mouse at 0.6 of its opacity, and takes a click or drag as the new value unless ReadOnly.
// While the button is held, values written from outside are ignored.
//
// Bad input: a missing picture leaves 1 x 1 (nothing to hit, nothing filled); RatingMax 0 hits
// nothing and fills nothing.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_types.h"
#include "widgets/kp_control_base.h"

#include <cstdint>

class TkpBitmap;

class TkeRating : public TkpControlAdv {
  TAMSEL_CLASS(TkeRating, TkpControlAdv)
public:
  explicit TkeRating(TComponent *owner);
  ~TkeRating() override;

  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }
  // Streams fill the pictures in place; assigning one in code changes nothing.
  TkpBitmap *BitmapBack() const { return m_back.get(); }
  void SetBitmapBack(const TkpBitmap *) {}
  TkpBitmap *BitmapFill() const { return m_fill.get(); }
  void SetBitmapFill(const TkpBitmap *) {}
  // Picture files, taken as given (not joined to RootPath).
  const WideString &SrcBack() const { return m_src_back; }
  void SetSrcBack(const WideString &value);
  const WideString &SrcFill() const { return m_src_fill; }
  void SetSrcFill(const WideString &value);
  // Negative values become 0; RatingValue is not limited again.
  int32_t RatingMax() const { return m_rating_max; }
  void SetRatingMax(int32_t value);
  int32_t RatingValue() const { return m_rating_value; }
  // Limited to 0 .. RatingMax; shown as a content change with EnabledAnimateChange unless the
  // mouse hovers. Ignored while the button is held on the widget.
  void SetRatingValue(int32_t value);
  bool ClipedBack() const { return m_cliped_back; }
  void SetClipedBack(bool value) { StoreReshape(m_cliped_back, value); }
  bool ReadOnly() const { return m_read_only; }
  void SetReadOnly(bool value) { m_read_only = value; }
  bool EnabledAnimateChange() const { return m_enabled_animate_change; }
  void SetEnabledAnimateChange(bool value) { m_enabled_animate_change = value; }
  bool Vertical() const { return m_vertical; }
  bool Hovering() const { return m_hover; }

  // The item under a point of the widget: 1 .. RatingMax, 0 beyond the items.
  int32_t RatingAt(float x, float y) const;
  // The part of the pictures Value items fill.
  TkpRect FillRect(float value) const;

  TNotifyEvent OnRatingChange;

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseLeave() override;
  void Realign() override;

protected:
  void PaintControl() override;

private:
  void PictureChanged(TObject *);
  void Changed();
  void StoreValue(int32_t value);
  void AnimatedChange(int32_t value);
  void Load(TkpBitmap &bitmap, WideString &src, const WideString &value);

  bool m_bitmap_stored = false;
  TOwned<TkpBitmap> m_back;
  TOwned<TkpBitmap> m_fill;
  WideString m_src_back, m_src_fill;
  int32_t m_rating_max = 5;
  int32_t m_rating_value = 0;
  bool m_cliped_back = false;
  bool m_read_only = false;
  bool m_enabled_animate_change = false;
  bool m_vertical = false;
  bool m_hover = false;
  TkpPoint m_hover_point{};
  bool m_pressed_drag = false;
  bool m_realigning = false;
};
