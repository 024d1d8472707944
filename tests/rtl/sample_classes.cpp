#include "tests/rtl/sample_classes.h"

const TEnumInfo &SampleStyleInfo() {
  static const TEnumInfo info("TSampleStyle", {"ssNone", "ssSolid", "ssGradient"});
  return info;
}

const TEnumInfo &SampleCornerInfo() {
  static const TEnumInfo info("TSampleCorner",
                              {"scTopLeft", "scTopRight", "scBottomLeft", "scBottomRight"});
  return info;
}

void TSampleBrush::SetColor(uint32_t value) {
  if (value == m_color)
    return;
  m_color = value;
  Changed();
}

void TSampleBrush::SetStyle(TSampleStyle value) {
  if (value == m_style)
    return;
  m_style = value;
  Changed();
}

void TSampleBrush::Changed() {
  ++changes;
  OnChange(this);
}

bool TSampleBrush::Assign(const TPersistent *source) {
  const auto *brush = dynamic_cast<const TSampleBrush *>(source);
  if (!brush)
    return TPersistent::Assign(source);
  m_color = brush->m_color;
  m_style = brush->m_style;
  Changed();
  return true;
}

const TClassInfo &TSampleBrush::StaticClassInfo() {
  static const TClassInfo info = [] {
    ClassInfoBuilder<TSampleBrush> b("TSampleBrush");
    b.Integer("Color", &Self::Color, &Self::SetColor).Default(0xFF000000u);
    b.Enum("Style", &Self::Style, &Self::SetStyle, SampleStyleInfo()).Default(ssSolid);
    return b.Build();
  }();
  return info;
}

TSampleShape::TSampleShape(TComponent *owner) : TComponent(owner), m_fill(new TSampleBrush) {}

TSampleShape::~TSampleShape() { m_fill->Free(); }

void TSampleShape::SetBuddy(TSampleShape *value) {
  if (value == m_buddy)
    return;
  if (m_buddy)
    m_buddy->RemoveFreeNotification(this);
  m_buddy = value;
  if (m_buddy)
    m_buddy->FreeNotification(this);
}

void TSampleShape::Notification(TComponent *component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == m_buddy)
    m_buddy = nullptr;
}

const TClassInfo &TSampleShape::StaticClassInfo() {
  static const TClassInfo info = [] {
    ClassInfoBuilder<TSampleShape> b("TSampleShape");
    b.Object("Fill", &Self::Fill, &Self::SetFill);
    b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
    b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(true);
    b.Set("Corners", &Self::Corners, &Self::SetCorners, SampleCornerInfo()).Default(0xF);
    b.WideText("Caption", &Self::Caption, &Self::SetCaption);
    b.Int64("Big", &Self::Big, &Self::SetBig).Default(0);
    b.Object("Buddy", &Self::Buddy, &Self::SetBuddy);
    b.Float("xRadius", &Self::xRadius, &Self::xRadius).AlwaysStored();
    b.VariantValue("Data", &Self::Data, &Self::Data);
    b.Event("OnClick", &Self::OnClick);
    return b.Build();
  }();
  return info;
}

const TClassInfo &TSampleFaintShape::StaticClassInfo() {
  static const TClassInfo info = [] {
    ClassInfoBuilder<TSampleFaintShape> b("TSampleFaintShape");
    b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(0.5f);
    return b.Build();
  }();
  return info;
}

const TClassInfo &TSampleForm::StaticClassInfo() {
  static const TClassInfo info = [] {
    ClassInfoBuilder<TSampleForm> b("TSampleForm");
    b.Method<&Self::Button1Click>("Button1Click");
    b.Method<&Self::OtherClick>("OtherClick");
    return b.Build();
  }();
  return info;
}
