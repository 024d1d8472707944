/*
 * The container turns style text or binary data into one object tree, indexes it by name and tells
 * the registered scenes when it changes. Text from a file or a setter goes into the line list
 * first, and the list's change event then rebuilds the tree; binary data goes straight to the tree
 * and leaves the lines alone until FillStrings writes them. Scenes are held as plain pointers, so
 * each must be removed before it goes.
 */
#include "vector/core/kp_resources.h"

#include "rtl/class_builder.h"

#include "platform/process.h"
#include "rtl/filer.h"
#include "rtl/streams.h"
#include "util/data_folders.h"
#include "util/file_utils.h"
#include "vector/core/kp_object.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <algorithm>

std::string ProgramRelativePath(const std::string &file_name) {
  if (file_name.empty())
    return {};
  if (file_name.front() == '/')
    return file_name;
  // Both folders end in "/".
  const WideString folder =
      ProgramFolder.empty() ? ExtractFilePath(Utf8ToWide(plat::executable_path())) : ProgramFolder;
  // With the folder "/opt/app/", "styles/a.kpstyle" becomes "/opt/app/styles/a.kpstyle". An
  // unknown folder gives an empty path, which LoadFile answers with false.
  return folder.empty() ? std::string() : WideToUtf8(folder) + file_name;
}

TkpResources::TkpResources(TComponent *owner)
    : TComponent(owner), m_resource(MakeOwned<TkpWideStringList>()) {
  m_resource->OnChange = TNotifyEvent::Bind<&TkpResources::ResourceChanged>(this);
}

TkpResources::~TkpResources() = default;

void TkpResources::BeforeDestruction() {
  // A scene must not keep a container that is gone.
  const std::vector<IplScene *> scenes = std::move(m_scenes);
  // The list was moved out first because SetStyle(nullptr) can come back through RemoveScene,
  // which would otherwise erase from the vector being walked.
  for (IplScene *scene : scenes)
    if (scene->GetStyle() == this)
      scene->SetStyle(nullptr);
  m_root.reset();
  Super::BeforeDestruction();
}

void TkpResources::Loaded() {
  Super::Loaded();
  LoadFile();
}

void TkpResources::SetFileName(const std::string &value) {
  if (value == m_file_name)
    return;
  m_file_name = value;
  // While the component is still being read only the name is stored; Loaded then loads the file.
  if (!HasState(csLoading))
    LoadFile();
}

bool TkpResources::LoadFile() {
  const std::string path = ProgramRelativePath(m_file_name);
  return !path.empty() && m_resource->LoadFromFile(Utf8ToWide(path));
}

void TkpResources::SetResource(const TkpWideStrings *value) {
  if (value)
    m_resource->Assign(value);
}

bool TkpResources::ReadRoot(TStream &stream, bool binary) {
  m_root.reset();
  TkpObject *root = KeepObjectAs<TkpObject>(binary ? CreateObjectFromBinStream(nullptr, stream)
                                                   : CreateObjectFromStream(nullptr, stream));
  m_root.reset(root);
  // This runs for a null root too, so the index does not go on pointing into the tree just freed.
  m_index.SetRoot(root);
  if (TkpVisualObject *visual = AsVisual(root))
    visual->SetDesignHideAll(false);
  return root != nullptr;
}

void TkpResources::ResourceChanged(TObject *) {
  TStringStream stream(WideToUtf8(m_resource->GetTextStr()));
  ReadRoot(stream, false);
  UpdateScenes(); // also when the lines hold no tree: the scenes lose the old one
}

void TkpResources::ReadResourcesBin(TStream &stream) {
  stream.SetPosition(0);
  if (ReadRoot(stream, true))
    UpdateScenes();
}

void TkpResources::DefineProperties(TFiler &filer) {
  Super::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "ResourcesBin", [this](TStream &stream) { ReadResourcesBin(stream); },
      [this](TStream &stream) {
        if (m_root)
          m_root->SaveToBinStream(stream);
      },
      m_root != nullptr);
}

void TkpResources::FillStrings() {
  if (!m_root)
    return;
  TMemoryStream stream;
  m_root->SaveToStream(stream);
  const std::span<const uint8_t> bytes = stream.Bytes();
  // The handler is taken off while the text is set. Otherwise ResourceChanged would parse the
  // lines and replace the very tree they were written from.
  TNotifyEvent handler = std::move(m_resource->OnChange);
  m_resource->OnChange = {};
  m_resource->SetTextStr(
      Utf8ToWide(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())));
  m_resource->OnChange = std::move(handler);
}

void TkpResources::UpdateScenes() {
  // A copy: a scene may leave while it re-applies.
  const std::vector<IplScene *> scenes = m_scenes;
  // The scene is looked up in the live list before each call, since one that left during the walk
  // may already be freed.
  for (IplScene *scene : scenes)
    if (std::find(m_scenes.begin(), m_scenes.end(), scene) != m_scenes.end())
      scene->UpdateResource();
}

void TkpResources::AddScene(IplScene *scene) {
  if (scene)
    m_scenes.push_back(scene);
}

void TkpResources::RemoveScene(IplScene *scene) {
  const auto it = std::find(m_scenes.begin(), m_scenes.end(), scene);
  if (it != m_scenes.end())
    m_scenes.erase(it);
}

bool SwitchSceneStyle(IplScene *scene, TkpResources *&slot, TkpResources *value) {
  // AddScene does not check for duplicates, so this early return is what keeps a scene from being
  // listed twice when the same style is set again.
  if (value == slot)
    return false;
  if (slot)
    slot->RemoveScene(scene);
  slot = value;
  if (slot)
    slot->AddScene(scene);
  return true;
}

void UpdateRootResources(const std::vector<TkpObject *> &roots) {
  const std::vector<TWeakRef<TkpObject>> held(roots.begin(), roots.end());
  for (const auto &root : held)
    if (TkpObject *live = root.Get())
      live->UpdateResource();
}

TAMSEL_PUBLISH(TkpResources, b) { b.String("FileName", &Self::FileName, &Self::SetFileName); }
