#pragma once
// Small classes shaped like the toolkit's, for the runtime's tests.

#include "rtl/collection.h"
#include "rtl/component.h"
#include "rtl/enum_info.h"
#include "rtl/event.h"
#include "rtl/filer.h"
#include "rtl/value_object.h"
#include "rtl/variant.h"

TAMSEL_ENUM(TSampleStyle, ssNone, ssSolid, ssGradient);
TAMSEL_ENUM(TSampleCorner, scTopLeft, scTopRight, scBottomLeft, scBottomRight);

// A value object: setters store only a changed value and notify.
class TSampleBrush : public TValueObject {
  TAMSEL_CLASS(TSampleBrush, TValueObject)
public:
  uint32_t Color() const { return m_color; }
  void SetColor(uint32_t value);
  TSampleStyle Style() const { return m_style; }
  void SetStyle(TSampleStyle value);
  bool Assign(const TPersistent *source) override;

  int changes = 0;

protected:
  void DoChange() override;

private:
  uint32_t m_color = 0xFF000000u;
  TSampleStyle m_style = ssSolid;
};

// A collection item, like a gradient stop.
class TSampleStop : public TCollectionItem {
  TAMSEL_CLASS(TSampleStop, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  double Offset = 0;
  uint32_t Color = 0;
  bool Assign(const TPersistent *source) override;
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

  TCollection *Stops() const { return m_stops.get(); }
  void SetStops(TCollection *value) { m_stops->Assign(value); }
  // Streamed through DefineProperties: "Point" as text when not (0,0), "Blob" as binary data.
  void DefineProperties(TFiler &filer) override;

  TNotifyEvent OnClick;
  double xRadius = 0;
  Variant Data;
  std::string Hint;
  int point_x = 0, point_y = 0;
  std::vector<uint8_t> blob;

private:
  TSampleBrush *m_fill;
  TOwned<TCollection> m_stops = TCollection::Of<TSampleStop>();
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

// A tree node: children stream inside their parent's record, like the toolkit's objects.
class TSampleNode : public TSampleShape {
  TAMSEL_CLASS(TSampleNode, TSampleShape)
public:
  using TSampleShape::TSampleShape;
  ~TSampleNode() override;
  bool HasParent() const override { return true; }
  TComponent *GetParentComponent() const override { return m_parent; }
  void SetParentComponent(TComponent *parent) override;
  void GetChildren(const TGetChildProc &proc, TComponent *) override;
  void Loaded() override;
  const std::vector<TSampleNode *> &Nodes() const { return m_nodes; }
  int loaded_calls = 0;
  bool loading_seen_in_loaded = false;

private:
  TSampleNode *m_parent = nullptr;
  std::vector<TSampleNode *> m_nodes;
};

// A node made with two parts that stream inline as its own settings: Left, which it owns, and
// Right, a part with no owner below it among its children (written by neither as a child).
class TSamplePair : public TSampleNode {
  TAMSEL_CLASS(TSamplePair, TSampleNode)
public:
  explicit TSamplePair(TComponent *owner);
  TSampleShape *Left() const { return m_left; }
  TSampleNode *Right() const { return m_right.get(); }
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

private:
  TSampleShape *m_left; // owned through the component tree
  TOwned<TSampleNode> m_right;
};

// A form-like root with published handlers.
class TSampleForm : public TComponent {
  TAMSEL_CLASS(TSampleForm, TComponent)
public:
  using TComponent::TComponent;
  void Button1Click(TObject *sender) { clicks.push_back(sender); }
  void OtherClick(TObject *) { ++others; }
  // A form writes the components it owns.
  void GetChildren(const TGetChildProc &proc, TComponent *) override {
    for (int i = 0; i < ComponentCount(); ++i)
      proc(Components(i));
  }
  std::vector<TObject *> clicks;
  int others = 0;
};
