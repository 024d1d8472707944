// TkpObject: component streams, clones and the streaming hooks.

#include "vector/core/kp_object.h"

#include "rtl/class_info.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "rtl/streams.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/graphics/kp_registry.h"

void TkpObject::SaveToBinStream(TStream &stream) {
  TWriter writer(stream);
  writer.WriteRootComponent(this);
}

bool TkpObject::LoadFromBinStream(TStream &stream) {
  TReader reader(stream);
  reader.OnError = [](TReader &, const std::string &, bool &handled) { handled = true; };
  return reader.ReadRootComponent(this) != nullptr;
}

void TkpObject::SaveToStream(TStream &stream) {
  TMemoryStream binary;
  SaveToBinStream(binary);
  binary.SetPosition(0);
  ObjectBinaryToText(binary, stream);
}

bool TkpObject::LoadFromStream(TStream &stream) {
  TMemoryStream binary;
  if (!ObjectTextToBinary(stream, binary))
    return false;
  binary.SetPosition(0);
  return LoadFromBinStream(binary);
}

TkpObject *TkpObject::Clone(TComponent *owner) {
  TMemoryStream stream;
  {
    // The copy carries no names: this object's is left out of the stream, and the reader
    // drops those of the children.
    const std::string name = Name();
    SetName({});
    TWriter writer(stream);
    const bool written = writer.WriteRootComponent(this);
    SetName(name);
    if (!written)
      return nullptr;
  }
  auto *copy = dynamic_cast<TkpObject *>(ClassInfo().Create(owner));
  if (!copy)
    return nullptr;
  stream.SetPosition(0);
  if (!LoadObjectFromBinStream(copy, stream)) {
    copy->Free();
    return nullptr;
  }
  return copy;
}

void TkpObject::CloneChildFromStream(TStream &stream) {
  auto *loaded = KeepObjectAs<TkpObject>(CreateObjectFromStream(this, stream));
  if (!loaded)
    return;
  if (loaded->ChildrenCount() > 0) {
    DeleteChildren();
    // The parts take their place here; everything the loaded object owns (the parts and their
    // own children) changes owner first, so that freeing the emptied object frees nothing else.
    while (loaded->ComponentCount() > 0)
      InsertComponent(loaded->Components(0));
    while (TkpObject *part = loaded->Children(0)) {
      part->MakeStylePart();
      part->SetStored(false);
      part->SetParent(this);
      if (part->Parent() != this)
        break; // refused (never expected): do not loop
    }
    if (loaded->IsVisual() && IsVisual())
      TakeLayoutFrom(loaded);
  }
  loaded->Free();
}

// --- streaming hooks -------------------------------------------------------------------------

TComponent *TkpObject::GetParentComponent() const {
  if (!m_parent)
    return m_scene ? m_scene->GetComponent() : nullptr;
  if (dynamic_cast<IkpPopup *>(m_parent) && dynamic_cast<IkpPopupItem *>(m_parent->m_parent))
    return m_parent->m_parent;
  if (dynamic_cast<TkpContent *>(m_parent) || dynamic_cast<IkpComboListBox *>(m_parent))
    return m_parent->m_parent;
  return m_parent;
}

void TkpObject::SetParentComponent(TComponent *value) {
  if (m_parent)
    m_parent->RemoveObject(this);
  if (auto *object = dynamic_cast<TkpObject *>(value))
    object->AddObject(this);
  else if (auto *scene = dynamic_cast<IplScene *>(value))
    scene->AddObject(this);
}

void TkpObject::GetChildren(const TGetChildProc &proc, TComponent *) {
  if (!m_children || dynamic_cast<TkpContent *>(this))
    return; // a content object's children are written as its parent's
  for (TkpObject *child : *m_children) {
    if (dynamic_cast<TkpContent *>(child) && child->m_children)
      for (TkpObject *grandchild : *child->m_children)
        if (grandchild->m_stored)
          proc(grandchild);
    if (child->m_stored)
      proc(child);
  }
}
