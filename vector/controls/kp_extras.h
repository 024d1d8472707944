#pragma once
// Small controls beside the standard ones: a bitmap button whose style background takes a
// brush of its own (TkpIPhoneButton), a dock bar that magnifies the children under the mouse
// (TkpDockBar), a drop area that accepts every drag (TkpDropTarget), a background grid of plot
// lines (TkpPlotGrid) and a zoomable, scrollable picture view (TkpImageViewer).

#include "vector/controls/kp_picture_buttons.h"
#include "vector/controls/kp_scroll_box.h"
#include "vector/controls/kp_text_control.h"

#include <string>

class TkpBitmap;
class TkpBrush;
class TkpImage;
class TkpRectangle;

class TkpIPhoneButton : public TkpBitmapButton {
  TAMSEL_CLASS(TkpIPhoneButton, TkpBitmapButton)
public:
  explicit TkpIPhoneButton(TComponent *owner);
  ~TkpIPhoneButton() override;

  // Solid #FF808080 when made; its every change reaches the style's "background". Assigning
  // copies the given brush.
  TkpBrush *Background() const { return m_background.get(); }
  void SetBackground(const TkpBrush *value);
  void ApplyStyle() override;

private:
  void ShowBackground(TObject * = nullptr);
  TOwned<TkpBrush> m_background;
};

// Lays its visible children out in a row along its bottom, MinSize square, and magnifies the
// ones near the mouse up to MaxSize.
class TkpDockBar : public TkpControl {
  TAMSEL_CLASS(TkpDockBar, TkpControl)
public:
  explicit TkpDockBar(TComponent *owner);

  float MinSize() const { return m_min_size; }
  void SetMinSize(float value) { m_min_size = value; }
  float MaxSize() const { return m_max_size; }
  void SetMaxSize(float value) { m_max_size = value; }
  // The last mouse position in local coordinates; X 0 means the mouse is away.
  TkpPoint MousePoint() const { return m_mouse; }

  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseLeave() override;
  void Realign() override;

private:
  float m_min_size = 32;
  float m_max_size = 64;
  TkpPoint m_mouse;
  bool m_laying_out = false;
};

using TkpDropEvent =
    TDelegate<void(TObject *Sender, const TkpDragObject &Data, const TkpPoint &Point)>;

class TkpDropTarget : public TkpTextControl {
  TAMSEL_CLASS(TkpDropTarget, TkpTextControl)
public:
  explicit TkpDropTarget(TComponent *owner);
  // Kept for streams and scripts; every drag is accepted whatever it says.
  const std::string &Filter() const { return m_filter; }
  void SetFilter(const std::string &value) { m_filter = value; }

  void DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) override;
  void DragDrop(const TkpDragObject &data, const TkpPoint &point) override;

  TkpDropEvent OnDroped;

private:
  std::string m_filter;
};

// Lines every Frequency units from the centre, the centre lines doubled, every Marks-th line
// in full colour and the others faint. Only lines the surface shows are drawn, and lines closer
// than a pixel on the surface are thinned out.
class TkpPlotGrid : public TkpVisualObject {
  TAMSEL_CLASS(TkpPlotGrid, TkpVisualObject)
public:
  explicit TkpPlotGrid(TComponent *owner);
  ~TkpPlotGrid() override;

  TkpBrush *LineFill() const { return m_line_fill.get(); }
  void SetLineFill(const TkpBrush *value);
  float Marks() const { return m_marks; }
  // 0 or less makes every line but the centre ones faint.
  void SetMarks(float value) { StoreRepaint(m_marks, value); }
  float Frequency() const { return m_frequency; }
  // Never below 0.001 (NaN gives 0.001).
  void SetFrequency(float value);
  // How many lines the last paint drew.
  int LinesPainted() const { return m_lines_painted; }

  void Paint() override;

private:
  void LineFillChanged(TObject *) { Repaint(); }
  TOwned<TkpBrush> m_line_fill;
  float m_marks = 25;
  float m_frequency = 5;
  int m_lines_painted = 0;
};

class TkpImageViewer : public TkpScrollBox {
  TAMSEL_CLASS(TkpImageViewer, TkpScrollBox)
public:
  explicit TkpImageViewer(TComponent *owner);

  TkpBitmap *Bitmap() const;
  // Copies the picture; the viewer is laid out again.
  void SetBitmap(const TkpBitmap *value);
  float BitmapScale() const { return m_bitmap_scale; }
  // Kept within 0.01..10; the content is laid out again and centred.
  void SetBitmapScale(float value);
  bool MouseScaling() const { return m_mouse_scaling; }
  void SetMouseScaling(bool value) { m_mouse_scaling = value; }
  TkpBrush *BackgroundFill() const;
  void SetBackgroundFill(const TkpBrush *value);
  bool ShowBackground() const { return m_show_background; }
  void SetShowBackground(bool value);
  TkpImage *Image() const;

  // The scale that shows the whole picture in the viewport (never above 1), taken again once
  // the scroll bars have adapted. Nothing without a picture or a viewport with area.
  void BestFit();
  // Laid out once with the loaded picture and scale.
  void Loaded() override;
  // The picture, its background, the content and the style copy are the viewer's own: never
  // written.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  Variant GetData() const override;
  // Null gives a 1 x 1 picture, an object copies into the picture, anything else is a file name.
  void SetData(const Variant &value) override;
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override;
  void GetContentBounds(TkpRect &bounds) override;

private:
  void BitmapChanged(TObject *sender);
  TWeakRef<TkpRectangle> m_background;
  TWeakRef<TkpImage> m_image;
  TNotifyEvent m_image_notify; // the image's own handler of its picture's changes
  float m_bitmap_scale = 1;
  bool m_mouse_scaling = true;
  bool m_show_background = false;
};
