#pragma once
// Small classes shaped like the toolkit's, for the runtime's tests.

#include "rtl/class_info.h"
#include "rtl/component.h"
#include "rtl/event.h"

enum TSampleStyle { ssNone, ssSolid, ssGradient };
enum TSampleCorner { scTopLeft, scTopRight, scBottomLeft, scBottomRight };
const TEnumInfo &SampleStyleInfo();
const TEnumInfo &SampleCornerInfo();

// A value object: setters store only a changed value and notify.
class TSampleBrush : public TPersistent {
  TAMSEL_CLASS(TSampleBrush, TPersistent)
public:
  uint32_t Color() const { return m_color; }
  void SetColor(uint32_t value);
  TSampleStyle Style() const { return m_style; }
  void SetStyle(TSampleStyle value);
  bool Assign(const TPersistent *source) override;

  TNotifyEvent OnChange;
  int changes = 0;

private:
  void Changed();
  uint32_t m_color = 0xFF000000u;
  TSampleStyle m_style = ssSolid;
};

class TSampleShape : public TComponent {
  TAMSEL_CLASS(TSampleShape, TComponent)
public:
  explicit TSampleShape(TComponent *owner);
  ~TSampleShape() override;

  TSampleBrush *Fill() const { return m_fill; }
  void SetFill(TSampleBrush *value) { m_fill->Assign(value); }
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value) { m_opacity = value; }
  bool Visible() const { return m_visible; }
  void SetVisible(bool value) { m_visible = value; }
  uint32_t Corners() const { return m_corners; }
  void SetCorners(uint32_t value) { m_corners = value; }
  const WideString &Caption() const { return m_caption; }
  void SetCaption(const WideString &value) { m_caption = value; }
  int64_t Big() const { return m_big; }
  void SetBig(int64_t value) { m_big = value; }
  TSampleShape *Buddy() const { return m_buddy; }
  void SetBuddy(TSampleShape *value);
  void Notification(TComponent *component, TOperation operation) override;

  TNotifyEvent OnClick;
  double xRadius = 0;
  Variant Data;

private:
  TSampleBrush *m_fill;
  float m_opacity = 1.0f;
  bool m_visible = true;
  uint32_t m_corners = 0xF;
  WideString m_caption;
  int64_t m_big = 0;
  TSampleShape *m_buddy = nullptr;
};

// Re-declares Opacity with another default.
class TSampleFaintShape : public TSampleShape {
  TAMSEL_CLASS(TSampleFaintShape, TSampleShape)
public:
  explicit TSampleFaintShape(TComponent *owner) : TSampleShape(owner) { SetOpacity(0.5f); }
};

// A form-like root with published handlers.
class TSampleForm : public TComponent {
  TAMSEL_CLASS(TSampleForm, TComponent)
public:
  using TComponent::TComponent;
  void Button1Click(TObject *sender) { clicks.push_back(sender); }
  void OtherClick(TObject *) { ++others; }
  std::vector<TObject *> clicks;
  int others = 0;
};
