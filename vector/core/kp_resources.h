#pragma once
// TkpResources: a scene's style container. It holds a style tree (a TkpBackground whose
// children are the templates) read from a form (the binary property "ResourcesBin"), from its
// Resource lines (the text form of component streams) or from a style file ("*.kpstyle", the
// same text form). Every scene that uses it (its Style) is told to re-apply its styles whenever
// the tree is replaced.
//
// FileName: a relative name resolves against the program's folder, an absolute one is loaded
// as it is; the current directory is never searched, so where the program was started from
// cannot change the style it shows.

#include "rtl/component.h"
#include "vector/core/kp_object.h"

#include <string>
#include <vector>

class IplScene;
class TStream;
class TkpObject;
class TkpWideStrings;
class TkpWideStringList;

// The file FileName names: an absolute path as it is, a relative one inside the program's
// folder (util's ProgramFolder, else the executable's folder). Empty for an empty name or when
// no program folder is known.
std::string ProgramRelativePath(const std::string &file_name);

class TkpResources : public TComponent {
  TAMSEL_CLASS(TkpResources, TComponent)
public:
  explicit TkpResources(TComponent *owner);
  ~TkpResources() override;
  // Scenes still using the container drop it (they fall back to the built-in style), then the
  // tree is freed.
  void BeforeDestruction() override;
  // Then the file, when FileName is set.
  void Loaded() override;
  void DefineProperties(TFiler &filer) override;

  // The style tree; null when empty or unreadable.
  TkpObject *Root() const { return m_root.get(); }
  // What Root()->FindResource(Name) gives, from an index of the tree.
  TkpObject *FindTemplate(std::string_view name) { return m_index.Find(name); }
  // The tree in text form. Setting it (or changing the list) rebuilds the tree.
  TkpWideStringList *Resource() const { return m_resource.get(); }
  void SetResource(const TkpWideStrings *value);
  const std::string &FileName() const { return m_file_name; }
  void SetFileName(const std::string &value);
  // Loads the style file; false when there is none to load.
  bool LoadFile();
  // The Resource lines from the current tree, without rebuilding the tree.
  void FillStrings();
  // Every registered scene re-applies its styles, in list order.
  void UpdateScenes();
  // Called by a scene when its Style is set to this container, or changes away from it.
  void AddScene(IplScene *scene);
  void RemoveScene(IplScene *scene);
  int SceneCount() const { return static_cast<int>(m_scenes.size()); }

private:
  // Root := the tree read from the lines, then the scenes are told.
  void ResourceChanged(TObject *);
  // Root := the tree read from the binary form, then the scenes are told (not when it holds no
  // tree).
  void ReadResourcesBin(TStream &stream);
  // Frees the tree, then reads the new one from Stream (binary or text form); false when the
  // stream holds none.
  bool ReadRoot(TStream &stream, bool binary);

  TOwned<TkpWideStringList> m_resource;
  TOwned<TkpObject> m_root;
  TkpResourceIndex m_index;
  std::vector<IplScene *> m_scenes;
  std::string m_file_name;
};

// A scene's Style setter: moves Scene from the container in Slot to Value's scene list (so the
// container re-styles it when it changes and clears it when it goes) and stores Value. False when
// Value is already there.
bool SwitchSceneStyle(IplScene *scene, TkpResources *&slot, TkpResources *value);
// A scene's UpdateResource: every root re-applies its styles. Roots re-styled may free or add
// roots, so the walk holds weak copies.
void UpdateRootResources(const std::vector<TkpObject *> &roots);
