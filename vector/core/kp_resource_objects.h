#pragma once
// Named resources: objects that hold one value under a ResourceName, found by name by the
// toolkit's brushes, bitmaps and paths (a brush of style resource, a bitmap or path linked to a
// resource) through the list of live objects. Naming one gives it that ResourceName when it has
// none yet.

#include "vector/core/kp_object.h"

class TkpBitmap;
class TkpBrush;
class TkpPathData;

class TkpBrushObject : public TkpObject {
  TAMSEL_CLASS(TkpBrushObject, TkpObject)
public:
  explicit TkpBrushObject(TComponent *owner);
  ~TkpBrushObject() override;
  bool SetName(const std::string &name) override;
  // A solid white brush after construction.
  TkpBrush *Brush() const { return m_brush.get(); }
  void SetBrush(const TkpBrush *value);
  TkpBrush *ResourceBrush() override { return m_brush.get(); }

private:
  TOwned<TkpBrush> m_brush;
};

class TkpPathObject : public TkpObject {
  TAMSEL_CLASS(TkpPathObject, TkpObject)
public:
  explicit TkpPathObject(TComponent *owner);
  ~TkpPathObject() override;
  bool SetName(const std::string &name) override;
  // Empty after construction.
  TkpPathData *Path() const { return m_path.get(); }
  void SetPath(const TkpPathData *value);
  TkpPathData *ResourcePath() override { return m_path.get(); }

private:
  TOwned<TkpPathData> m_path;
};

class TkpBitmapObject : public TkpObject {
  TAMSEL_CLASS(TkpBitmapObject, TkpObject)
public:
  explicit TkpBitmapObject(TComponent *owner);
  ~TkpBitmapObject() override;
  bool SetName(const std::string &name) override;
  // 1 x 1 after construction.
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  TkpBitmap *ResourceBitmap() override { return m_bitmap.get(); }

private:
  TOwned<TkpBitmap> m_bitmap;
};
