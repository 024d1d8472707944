#pragma once
// The picture well: a focusable control that shows its bitmap in its style's part "image",
// reduced to fit (never enlarged), opens a picture through the system's open-file dialog on a
// click, and takes dropped picture files and dragged image shapes. TkpImageCell is the grid's
// image cell, differing only by its style.

#include "vector/core/kp_control.h"

class TkpBitmap;
class TkpImage;

class TkpImageControl : public TkpControl {
  TAMSEL_CLASS(TkpImageControl, TkpControl)
public:
  explicit TkpImageControl(TComponent *owner);
  ~TkpImageControl() override;

  void ApplyStyle() override;
  void FreeStyle() override;
  // After the inherited click, with EnableOpenDialog, the chosen picture file is loaded; the
  // control goes on only while it still lives once the dialog returns.
  void Click() override;
  // Accepts files whose first one exists and has a picture extension (compared whole, ignoring
  // case), or a dragged image shape.
  void DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) override;
  void DragDrop(const TkpDragObject &data, const TkpPoint &point) override;
  // The bitmap as an object reference.
  Variant GetData() const override;
  // Null: a 1 x 1 bitmap; a live persistent object: copied in; an event: the change handler;
  // any other text: a file to load. Missing or unreadable files change nothing.
  void SetData(const Variant &value) override;

  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  bool EnableOpenDialog() const { return m_enable_open_dialog; }
  void SetEnableOpenDialog(bool value) { m_enable_open_dialog = value; }
  TNotifyEvent OnChange;

  // The picture file types the dialog and drops accept.
  static const char *FileTypes() { return "*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif;*.ico"; }
  // Whether the file name's extension is one of FileTypes, ignoring case.
  static bool IsPictureFile(WideStringView file_name);
  // Public: the script binding calls it by name after changing Bitmap's pixels.
  virtual void DoBitmapChanged();

private:
  void BitmapNotify(TObject *) { DoBitmapChanged(); }
  void LoadFile(WideStringView file_name);

  TOwned<TkpBitmap> m_bitmap;
  TWeakRef<TkpImage> m_image;
  bool m_enable_open_dialog = true;
};

class TkpImageCell : public TkpImageControl {
  TAMSEL_CLASS(TkpImageCell, TkpImageControl)
public:
  using TkpImageControl::TkpImageControl;
};
