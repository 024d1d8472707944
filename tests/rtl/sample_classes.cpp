/*
 * Implements small streamable classes whose published properties cover the kinds of value the
 * runtime has to handle. Each publish block ties a property name to its accessors and, where
 * given, a default. Shapes own their fill and stops but only refer to a buddy, nodes keep a parent
 * and child list in step from both ends, and a pair adds two built-in parts to a node.
 */
#include "tests/rtl/sample_classes.h"

#include "rtl/class_builder.h"

#include <cstdio>

void TSampleBrush::SetColor(uint32_t value) { Store(m_color, value); }
void TSampleBrush::SetStyle(TSampleStyle value) { Store(m_style, value); }

void TSampleBrush::DoChange() {
  ++changes;
  Super::DoChange();
}

// A null source or one of another class fails the cast and goes to the base method. The notifier
// is created before the setters and lives until the return, so it spans both changes.
bool TSampleBrush::Assign(const TPersistent *source) {
  const auto *brush = dynamic_cast<const TSampleBrush *>(source);
  if (!brush)
    return TPersistent::Assign(source);
  TNotifyOnce once(*this);
  SetColor(brush->m_color);
  SetStyle(brush->m_style);
  return true;
}

// The defaults repeat the initial values of the members; change them together.
TAMSEL_PUBLISH(TSampleBrush, b) {
  b.Integer("Color", &Self::Color, &Self::SetColor).Default(0xFF000000u);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(ssSolid);
}

TSampleShape::TSampleShape(TComponent *owner) : TComponent(owner), m_fill(new TSampleBrush) {}

TSampleShape::~TSampleShape() { m_fill->Free(); }

// Registers with the new buddy so that Notification can clear the pointer when that component goes
// away. Without this the pointer would dangle. Setting the same buddy again returns early and
// leaves the registration alone.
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

TAMSEL_PUBLISH(TSampleShape, b) {
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(true);
  b.Set<TSampleCorner>("Corners", &Self::Corners, &Self::SetCorners).Default(0xF);
  b.WideText("Caption", &Self::Caption, &Self::SetCaption);
  b.Int64("Big", &Self::Big, &Self::SetBig).Default(0);
  b.Object("Buddy", &Self::Buddy, &Self::SetBuddy);
  b.Float("xRadius", &Self::xRadius, &Self::xRadius).AlwaysStored();
  b.VariantValue("Data", &Self::Data, &Self::Data);
  b.Event("OnClick", &Self::OnClick);
  b.String("Hint", &Self::Hint, &Self::Hint);
  b.Object("Stops", &Self::Stops, &Self::SetStops);
}

TAMSEL_PUBLISH(TSampleFaintShape, b) {
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(0.5f);
}

TAMSEL_PUBLISH(TSampleForm, b) {
  b.Method<&Self::Button1Click>("Button1Click");
  b.Method<&Self::OtherClick>("OtherClick");
}

void TSampleShape::DefineProperties(TFiler &filer) {
  // The text looks like (3,4). The writer comes first here, while the binary property below takes
  // its reader first.
  filer.DefineTextProperty(
      "Point",
      [this] { return "(" + std::to_string(point_x) + "," + std::to_string(point_y) + ")"; },
      [this](std::string_view text) {
        // The copy supplies the terminating zero that sscanf needs and a string_view does not
        // promise.
        std::sscanf(std::string(text).c_str(), "(%d,%d)", &point_x, &point_y);
      },
      point_x != 0 || point_y != 0);
  filer.DefineBinaryProperty(
      "Blob",
      [this](TStream &stream) {
        blob.resize(static_cast<size_t>(stream.Size()));
        stream.ReadBuffer(blob.data(), stream.Size());
      },
      [this](TStream &stream) {
        stream.WriteBuffer(blob.data(), static_cast<int64_t>(blob.size()));
      },
      !blob.empty());
}

bool TSampleStop::Assign(const TPersistent *source) {
  const auto *stop = dynamic_cast<const TSampleStop *>(source);
  if (!stop)
    return TCollectionItem::Assign(source);
  Offset = stop->Offset;
  Color = stop->Color;
  return true;
}

TAMSEL_PUBLISH(TSampleStop, b) {
  b.Float("Offset", &Self::Offset, &Self::Offset);
  b.Integer("Color", &Self::Color, &Self::Color).Default(0);
}

// Unlinks both ways: the parent forgets this node and the children lose their parent, but they are
// not deleted.
TSampleNode::~TSampleNode() {
  if (m_parent)
    std::erase(m_parent->m_nodes, this);
  for (TSampleNode *n : m_nodes)
    n->m_parent = nullptr;
}

// A null parent, or one that is not a TSampleNode, leaves the node detached. Setting the same
// parent again moves it to the end of the list.
void TSampleNode::SetParentComponent(TComponent *parent) {
  if (m_parent)
    std::erase(m_parent->m_nodes, this);
  m_parent = dynamic_cast<TSampleNode *>(parent);
  if (m_parent)
    m_parent->m_nodes.push_back(this);
}

void TSampleNode::GetChildren(const TGetChildProc &proc, TComponent *) {
  for (TSampleNode *n : m_nodes)
    proc(n);
}

void TSampleNode::Loaded() {
  // Read before the base call, which may change the state.
  loading_seen_in_loaded = HasState(csLoading);
  TSampleShape::Loaded();
  ++loaded_calls;
}

TAMSEL_PUBLISH(TSampleNode, b) {}

// Left is owned by the pair as a component; Right has no owner and is held by m_right. That member
// is destroyed before the TSampleNode base, so Right can still remove itself from m_nodes.
TSamplePair::TSamplePair(TComponent *owner)
    : TSampleNode(owner), m_left(new TSampleShape(this)), m_right(MakeOwned<TSampleNode>(nullptr)) {
  m_left->SetName("Left");
  m_left->SetSubComponent(true);
  m_right->SetName("Right");
  m_right->SetSubComponent(true);
  m_right->SetParentComponent(this);
}

void TSamplePair::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TSampleNode::GetChildren(
      [&proc, this](TComponent *child) {
        // Right is in m_nodes but is published as a property, so passing it on would stream it
        // twice. Left is not a node and is not in that list.
        if (child != m_right.get())
          proc(child);
      },
      root);
}

TAMSEL_PUBLISH(TSamplePair, b) {
  b.Object("Left", &Self::Left);
  b.Object("Right", &Self::Right);
}
