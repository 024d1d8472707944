#pragma once
// List boxes of pictures. Each item shows one picture in a TkpImage child (its TagObject), taken
// from a bitmap handed in (AddBitmap) or loaded from a file (AddFile, AddFolder) the first time
// the item is painted: the item then starts one TkpImageThread, and only items that get painted
// load at all. The file name (TagString) can show below the picture (ShowFileName).
//
// Loads run on a few shared workers of the scheduler's idle class, never a thread per item; a
// job decodes into a bitmap of its own and hands it to the UI thread, where it goes into the
// image only if the image still lives (the job holds it by id). Clearing the box or freeing an
// item while its load is pending is safe; a load that cannot start, a file that is no picture or
// one the codecs refuse leaves the item empty. TkpImageThread::Shutdown, run with the toolkit's
// end, takes no new loads, drops the queued ones and waits for the running ones.

#include "rtl/wide_string.h"
#include "vector/controls/kp_list_box.h"

#include <memory>

class TkpBitmap;
class TkpImage;
class TkpText;

// One picture load: made on the UI thread, run on a worker, handed back on the UI thread.
class TkpImageThread {
public:
  // A load of FileName for Image (held by id). With Thumbnail, the picture is reduced to fit the
  // image's size as it is now.
  TkpImageThread(TkpImage *image, bool thumbnail, WideString file_name);
  ~TkpImageThread();

  // Queues the load on the workers; false when it cannot start (the image stays empty).
  static bool Start(std::unique_ptr<TkpImageThread> job);
  // Worker side: decodes the file into the job's own bitmap; skipped when the image is gone.
  void Execute();
  // UI side: a copy of the loaded picture into the image, if it still lives; frees the bitmap.
  void HandBack();

  // --- the workers (UI thread) ---
  // Takes no new loads, drops the queued ones, waits for the running ones and frees the
  // pictures still waiting for the UI thread. Start may open the workers again afterwards.
  static void Shutdown();
  // Waits until no load is queued or running (their hand-backs then wait in the UI loop).
  static void WaitForWorkers();
  // How many workers the loads share, the most that ever ran loads at once, and the loads
  // started so far.
  static int WorkerCount();
  static int PeakBusyWorkers();
  static int StartedCount();
  // Whether new workers run in the idle class (the default); for measurements.
  static void SetIdlePriority(bool idle);

private:
  uint64_t m_target;
  WideString m_file_name;
  float m_fit_width = 0, m_fit_height = 0;
  bool m_thumbnail;
  TkpBitmap *m_bitmap = nullptr; // made by Execute, freed on the UI thread
};

class TkpImageListBoxItem : public TkpListBoxItem {
  TAMSEL_CLASS(TkpImageListBoxItem, TkpListBoxItem)
public:
  explicit TkpImageListBoxItem(TComponent *owner);

  // The style's "text" part (the file name without folder) and "textborder" part, else null.
  TkpText *TextPart() const;
  TkpVisualObject *TextBorder() const;

  // The caption part shows only with the box's ShowFileName.
  void ApplyStyle() override;
  // The first paint of an item waiting for its file (Tag 1) starts its one load.
  void ApplyResource() override;
};

class TkpImageListBox : public TkpListBox {
  TAMSEL_CLASS(TkpImageListBox, TkpListBox)
public:
  explicit TkpImageListBox(TComponent *owner);

  // Adds an item loaded when first painted, if the file's extension (whole, any case) is one
  // the codecs read; then selects the item when it is the only one.
  void AddFile(const WideString &file_name);
  // Every file of the folder ("/" appended when missing) through AddFile, in name order; then
  // selects the first item.
  void AddFolder(const WideString &folder);
  // An item showing a copy of Bitmap (with UseThumbnails reduced to fit a square of the box's
  // height, never enlarged); FileName is kept for the caption. Nothing for an empty bitmap.
  void AddBitmap(const WideString &file_name, const TkpBitmap *bitmap);
  // No load starts for the items any more; then they are freed.
  void Clear() override;

  // The item's picture; null out of range.
  TkpImage *Images(int index) const;
  TkpImage *SelectedImage() const { return Images(ItemIndex()); }
  // The selected item's file name; empty without one.
  WideString SelectedFileName() const;

  bool ShowFileName() const { return m_show_file_name; }
  void SetShowFileName(bool value) { m_show_file_name = value; }
  bool UseThumbnails() const { return m_use_thumbnails; }
  void SetUseThumbnails(bool value) { m_use_thumbnails = value; }
  // The height of new items; a change sets every item's height and lays the box out once.
  float ItemHeight() const { return m_image_item_height; }
  void SetItemHeight(float value);

  std::string ItemClass() const override { return "TkpImageListBoxItem"; }
  // With a picture selected: a drag of that picture, showing its bitmap.
  void BeginAutoDrag() override;

protected:
  // A new unstored item for File name, with its unstored image child.
  TkpImageListBoxItem *NewItem(const WideString &file_name);

private:
  float m_image_item_height;
  bool m_show_file_name = false;
  bool m_use_thumbnails = true;
};

class TkpHorzImageListBox : public TkpImageListBox {
  TAMSEL_CLASS(TkpHorzImageListBox, TkpImageListBox)
public:
  explicit TkpHorzImageListBox(TComponent *owner);
};

class TkpHudImageListBox : public TkpImageListBox {
  TAMSEL_CLASS(TkpHudImageListBox, TkpImageListBox)
public:
  explicit TkpHudImageListBox(TComponent *owner);
};

class TkpHudHorzImageListBox : public TkpHorzImageListBox {
  TAMSEL_CLASS(TkpHudHorzImageListBox, TkpHorzImageListBox)
public:
  explicit TkpHudHorzImageListBox(TComponent *owner);
};
