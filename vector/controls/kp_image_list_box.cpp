/*
 * Fills a list box with pictures and loads those that come from files in the background. NewItem
 * ties an item to its image child through TagObject and to its file through TagString, and AddFile
 * marks it with Tag 1 as waiting. ApplyResource clears that mark and passes a TkpImageThread to
 * Start; a worker runs Execute, puts the job into the loader's pending set and posts HandBack to
 * the UI thread. Whoever takes a job out of pending, the posted call or Shutdown, decides what
 * becomes of its bitmap.
 */
#include "vector/controls/kp_image_list_box.h"

#include "platform/event_loop.h"
#include "platform/gfx/resample.h"
#include "platform/idle_workers.h"
#include "rtl/class_builder.h"
#include "rtl/numbers.h"
#include "util/file_utils.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_filter.h"
#include "vector/graphics/kp_geometry.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// --- the loader's workers ------------------------------------------------------------------------

namespace {

// State shared by all loads. Every other field is read and written under mutex, which is held only
// for short steps and never while waiting for the workers.
struct Loader {
  std::mutex mutex;
  std::shared_ptr<plat::IdleWorkers> workers; // made on the first load, dropped by Shutdown
  // Decoded loads whose hand-back has not run yet; only the UI thread takes them out.
  std::set<std::shared_ptr<TkpImageThread>> pending;
  // Counts the loads the workers accepted, not those that finished.
  int started = 0;
  int past_peak = 0; // of the workers before the last Shutdown
  bool idle_priority = true;
};

// Never destroyed: the program's end runs Shutdown (with the toolkit), and a static destructor
// must not race a worker.
Loader &TheLoader() {
  static Loader *loader = new Loader;
  return *loader;
}

// Half the cores, between 1 and 4: 6 cores give 3 workers and 16 give 4. hardware_concurrency may
// answer 0 when the count is unknown, which the lower bound turns into 1.
int WorkersFor() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores / 2, 1, 4);
}

} // namespace

TkpImageThread::TkpImageThread(TkpImage *image, bool thumbnail, WideString file_name)
    : m_target(image ? image->Id() : 0), m_file_name(std::move(file_name)), m_thumbnail(thumbnail) {
  // The size is copied now, on the UI thread, so that the worker need not read it from an image
  // that may be changing or gone.
  if (image && thumbnail) {
    m_fit_width = image->Width();
    m_fit_height = image->Height();
  }
}

// The bitmap is already null here after a hand-back or a Shutdown, so a worker that drops the last
// reference to such a job frees no picture.
TkpImageThread::~TkpImageThread() { TObject::Free(m_bitmap); }

void TkpImageThread::Execute() {
  if (!TObject::FromId(m_target))
    return; // the image went while the load waited: nothing to decode for
  auto *bitmap = new TkpBitmap(0, 0);
  if (m_thumbnail)
    bitmap->LoadThumbnailFromFile(m_file_name, m_fit_width, m_fit_height, true);
  else
    bitmap->LoadFromFile(m_file_name);
  // Set only after decoding has ended. A job skipped above keeps a null bitmap, which tells the
  // worker's closure in Start that there is nothing to hand back.
  m_bitmap = bitmap;
}

void TkpImageThread::HandBack() {
  // Ownership moves into the local first, so the bitmap is freed on every path, also when the
  // image is gone. The image must therefore take a copy.
  TOwned<TkpBitmap> loaded(std::exchange(m_bitmap, nullptr));
  if (auto *image = dynamic_cast<TkpImage *>(TObject::FromId(m_target)); image && loaded)
    image->SetBitmap(loaded.get());
}

bool TkpImageThread::Start(std::unique_ptr<TkpImageThread> job) {
  if (!job)
    return false;
  Loader &loader = TheLoader();
  // This own reference keeps the pool alive through submit even if Shutdown drops the loader's one
  // in between.
  std::shared_ptr<plat::IdleWorkers> workers;
  {
    std::lock_guard lock(loader.mutex);
    if (!loader.workers)
      loader.workers = std::make_shared<plat::IdleWorkers>(
          WorkersFor(),
          loader.idle_priority ? plat::WorkerPriority::Idle : plat::WorkerPriority::Normal);
    workers = loader.workers;
  }
  // Shared from here on, because the worker's closure, the pending set and the UI closure each
  // hold the job.
  std::shared_ptr<TkpImageThread> shared(std::move(job));
  // Submitted with the mutex released, since the job locks the same non-recursive mutex when its
  // picture is ready.
  const bool queued = workers->submit([shared] {
    shared->Execute();
    if (!shared->m_bitmap)
      return;
    Loader &l = TheLoader();
    {
      // The job must be in pending before the hand-back is posted. The other way round, the UI
      // thread could run first, find no entry and drop the picture as abandoned.
      std::lock_guard lock(l.mutex);
      l.pending.insert(shared);
    }
    // Without a UI loop the load stays pending until Shutdown frees it.
    plat::run_on_ui_thread([shared] {
      Loader &ui = TheLoader();
      {
        std::lock_guard lock(ui.mutex);
        if (ui.pending.erase(shared) == 0)
          return; // abandoned by Shutdown
      }
      shared->HandBack();
    });
  });
  // A refused job is not counted; it is freed when the last shared reference goes.
  if (queued) {
    std::lock_guard lock(loader.mutex);
    ++loader.started;
  }
  return queued;
}

void TkpImageThread::Shutdown() {
  Loader &loader = TheLoader();
  std::shared_ptr<plat::IdleWorkers> workers;
  {
    std::lock_guard lock(loader.mutex);
    // Moving the pointer out leaves the loader without a pool, so a later Start makes a new one.
    workers = std::move(loader.workers);
  }
  if (workers) {
    // Called without the mutex: a running job needs it to enter pending, and waiting for that job
    // while holding it would deadlock.
    workers->shutdown();
    std::lock_guard lock(loader.mutex);
    loader.past_peak = std::max(loader.past_peak, workers->peak_busy());
  }
  // Emptied only after the workers have ended, so no job of that pool can be added behind the
  // swap. Erasing a job here is what makes its posted hand-back return early.
  std::set<std::shared_ptr<TkpImageThread>> abandoned;
  {
    std::lock_guard lock(loader.mutex);
    abandoned.swap(loader.pending);
  }
  for (const auto &job : abandoned)
    FreeAndNil(job->m_bitmap); // here, on the UI thread; its queued hand-back finds nothing
}

// Waits on a copy of the pointer with the mutex released, since the jobs it waits for lock that
// mutex themselves.
void TkpImageThread::WaitForWorkers() {
  std::shared_ptr<plat::IdleWorkers> workers;
  {
    std::lock_guard lock(TheLoader().mutex);
    workers = TheLoader().workers;
  }
  if (workers)
    workers->wait_idle();
}

int TkpImageThread::WorkerCount() { return WorkersFor(); }

// The highest peak over all pools: with 3 before a Shutdown and 2 in the present pool the answer
// is 3.
int TkpImageThread::PeakBusyWorkers() {
  Loader &loader = TheLoader();
  std::lock_guard lock(loader.mutex);
  return std::max(loader.past_peak, loader.workers ? loader.workers->peak_busy() : 0);
}

int TkpImageThread::StartedCount() {
  std::lock_guard lock(TheLoader().mutex);
  return TheLoader().started;
}

// Read only when Start makes a pool, so workers that already exist keep their priority until a
// Shutdown and a new load.
void TkpImageThread::SetIdlePriority(bool idle) {
  std::lock_guard lock(TheLoader().mutex);
  TheLoader().idle_priority = idle;
}

// --- items ---------------------------------------------------------------------------------------

namespace {

// The extensions the codecs read, from the file-type list ("*.png;*.jpg"), lower case with dot.
std::vector<std::string> PictureExtensions() {
  std::vector<std::string> out;
  TOwned<TkpFilter> filter = NewDefaultFilter();
  const std::string types = filter ? filter->GetFileTypes() : std::string();
  size_t start = 0;
  // The last pattern has no semicolon, so end becomes the length and start then passes it, which
  // ends the loop. An empty list gives one empty pattern, dropped by the size check.
  while (start <= types.size()) {
    size_t end = types.find(';', start);
    if (end == std::string::npos)
      end = types.size();
    std::string pattern = types.substr(start, end - start);
    if (pattern.starts_with("*."))
      pattern.erase(0, 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can have as plain char.
    std::transform(pattern.begin(), pattern.end(), pattern.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (pattern.size() > 1 && pattern[0] == '.')
      out.push_back(pattern);
    start = end + 1;
  }
  return out;
}

bool IsPictureFile(const WideString &file_name) {
  std::string ext = WideToUtf8(ExtractFileExt(file_name));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // No extension, or a dot alone, is never a picture.
  if (ext.size() < 2)
    return false;
  const std::vector<std::string> known = PictureExtensions();
  return std::find(known.begin(), known.end(), ext) != known.end();
}

} // namespace

TkpImageListBoxItem::TkpImageListBoxItem(TComponent *owner) : TkpListBoxItem(owner) {}

TkpText *TkpImageListBoxItem::TextPart() const {
  return dynamic_cast<TkpText *>(const_cast<TkpImageListBoxItem *>(this)->FindResource("text"));
}

TkpVisualObject *TkpImageListBoxItem::TextBorder() const {
  return dynamic_cast<TkpVisualObject *>(
      const_cast<TkpImageListBoxItem *>(this)->FindResource("textborder"));
}

void TkpImageListBoxItem::ApplyStyle() {
  // The weak reference tells whether the item was freed during the inherited call; after that no
  // member may be touched.
  const TWeakRef<TkpImageListBoxItem> self(this);
  TkpListBoxItem::ApplyStyle();
  if (!self.Get())
    return;
  auto *box = dynamic_cast<TkpImageListBox *>(ListBox());
  // An item outside a TkpImageListBox hides its caption too.
  const bool show = box && box->ShowFileName();
  if (TkpVisualObject *border = TextBorder())
    border->SetVisible(show);
  if (TkpText *text = TextPart())
    text->SetVisible(show);
}

void TkpImageListBoxItem::ApplyResource() {
  const TWeakRef<TkpImageListBoxItem> self(this);
  TkpListBoxItem::ApplyResource();
  if (!self.Get() || Tag() != 1 || TagString().empty())
    return;
  // Cleared before Realign and Start, so that another ApplyResource on the way finds nothing left
  // to load.
  SetTag(0); // each item loads once
  auto *image = dynamic_cast<TkpImage *>(TagObject());
  if (!image)
    return;
  auto *box = dynamic_cast<TkpImageListBox *>(ListBox());
  const bool thumbnail = !box || box->UseThumbnails();
  if (image->Width() < 1 || image->Height() < 1)
    Realign(); // the image not laid out yet: the thumbnail needs its size
  TkpImageThread::Start(
      std::make_unique<TkpImageThread>(image, thumbnail, Utf8ToWide(TagString())));
}

// --- the box -------------------------------------------------------------------------------------

TkpImageListBox::TkpImageListBox(TComponent *owner)
    : TkpListBox(owner), m_image_item_height(static_cast<float>(Trunc(Width()))) {
  SetResource("listboxstyle");
}

TkpImageListBoxItem *TkpImageListBox::NewItem(const WideString &file_name) {
  auto *item = new TkpImageListBoxItem(this);
  AddObject(item);
  item->SetHeight(m_image_item_height);
  item->SetStored(false);
  auto *image = new TkpImage(item);
  // The 20 at the bottom leaves room for the caption. It is chosen when the item is made, so a
  // later change of ShowFileName does not alter the padding of existing items.
  image->Padding()->SetRect({4, 4, 4, m_show_file_name ? 20.0f : 4.0f});
  image->SetAlign(vaClient);
  image->SetStored(false);
  image->Lock();
  // With hit testing off, the mouse finds the item and not the picture lying over it.
  image->SetHitTest(false);
  item->AddObject(image);
  item->SetTagString(WideToUtf8(file_name));
  item->SetTagObject(image);
  item->SetText(ExtractFileName(file_name));
  return item;
}

void TkpImageListBox::AddFile(const WideString &file_name) {
  // The mark comes last, when text, file name and image are in place for the load to use.
  if (IsPictureFile(file_name))
    NewItem(file_name)->SetTag(1);
  if (Count() == 1)
    SetItemIndex(0);
}

void TkpImageListBox::AddFolder(const WideString &folder) {
  if (folder.empty())
    return; // no folder named: nothing to list
  const WideString dir = IncludeTrailingSlash(folder);
  std::vector<std::string> names;
  // The error_code forms end the loop at a folder that cannot be read instead of throwing.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(WideToUtf8(dir), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code kind;
    // An entry whose kind cannot be determined counts as no directory and stays in the list.
    if (!it->is_directory(kind))
      names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted, by bytes: "B.png" comes before
  // "a.png".
  std::sort(names.begin(), names.end());
  const TWeakRef<TkpImageListBox> self(this);
  BeginUpdate();
  for (const std::string &name : names)
    AddFile(dir + Utf8ToWide(name));
  EndUpdate();
  // Looks at the weak reference first, in case the box was freed while the update ended.
  if (self.Get() && Count() > 0)
    SetItemIndex(0);
}

void TkpImageListBox::AddBitmap(const WideString &file_name, const TkpBitmap *bitmap) {
  if (!bitmap || bitmap->IsEmpty())
    return;
  TkpImageListBoxItem *item = NewItem(file_name);
  // The picture is here already, so the item must not wait for a file, even when file_name names
  // one.
  item->SetTag(0);
  auto *image = static_cast<TkpImage *>(item->TagObject());
  if (!m_use_thumbnails) {
    image->SetBitmap(bitmap);
  } else {
    const float side = Height();
    TkpRect r{0, 0, static_cast<float>(bitmap->Width()), static_cast<float>(bitmap->Height())};
    plFitRect(r, {0, 0, side, side});
    // With a box height of 100, a 400x200 bitmap becomes 100x50. The scales below use these
    // rounded sizes, so the drawing fills the thumbnail exactly.
    const int w = Round(r.Right - r.Left), h = Round(r.Bottom - r.Top);
    TLocal<TkpBitmap> thumb(w, h);
    if (!thumb.IsEmpty()) {
      plat::gfx::draw_pixels(thumb.MutableView(), bitmap->View(),
                             plat::gfx::Affine::scaling(static_cast<double>(w) / bitmap->Width(),
                                                        static_cast<double>(h) / bitmap->Height()),
                             plat::gfx::Filter::Good, 1.0f, plat::gfx::Edge::Pad);
      image->SetBitmap(&thumb);
    }
  }
  Realign();
  if (Count() == 1)
    SetItemIndex(0);
}

void TkpImageListBox::Clear() {
  // The marks go first, so an item painted while the inherited Clear is at work cannot start a
  // load.
  for (int i = 0; i < Count(); ++i)
    if (TkpListBoxItem *item = ItemByIndex(i))
      item->SetTag(0);
  TkpListBox::Clear();
}

TkpImage *TkpImageListBox::Images(int index) const {
  TkpListBoxItem *item = ItemByIndex(index);
  return item ? dynamic_cast<TkpImage *>(item->TagObject()) : nullptr;
}

WideString TkpImageListBox::SelectedFileName() const {
  TkpListBoxItem *item = Selected();
  return item ? Utf8ToWide(item->TagString()) : WideString();
}

void TkpImageListBox::SetItemHeight(float value) {
  if (!StoreChanged(m_image_item_height, value))
    return;
  const TWeakRef<TkpImageListBox> self(this);
  BeginUpdate();
  for (int i = 0; i < Count() && self.Get(); ++i)
    if (TkpListBoxItem *item = ItemByIndex(i))
      item->SetHeight(value);
  if (self.Get())
    EndUpdate();
}

void TkpImageListBox::BeginAutoDrag() {
  TkpImage *image = SelectedImage();
  if (IplScene *scene = Scene(); image && scene)
    scene->BeginObjectDrag(image, image->Bitmap());
}

TkpHorzImageListBox::TkpHorzImageListBox(TComponent *owner) : TkpImageListBox(owner) {
  SetItemHeight(0);
  // A height of 100 gives 110, the default published below; the two belong together.
  SetItemWidth(static_cast<float>(Trunc(Height() + 10)));
  SetListStyle(plListHorizontal);
  SetResource("listboxstyle");
}

TkpHudImageListBox::TkpHudImageListBox(TComponent *owner) : TkpImageListBox(owner) {
  SetResource("hudlistboxstyle");
}

TkpHudHorzImageListBox::TkpHudHorzImageListBox(TComponent *owner) : TkpHorzImageListBox(owner) {
  SetResource("hudlistboxstyle");
}

TAMSEL_PUBLISH(TkpImageListBoxItem, b) {}

// The two Bool defaults repeat the member initialisers in the class, so a change to one side needs
// the other.
TAMSEL_PUBLISH(TkpImageListBox, b) {
  b.Bool("ShowFileName", &Self::ShowFileName, &Self::SetShowFileName).Default(false);
  b.Bool("UseThumbnails", &Self::UseThumbnails, &Self::SetUseThumbnails).Default(true);
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(100.0f);
}

TAMSEL_PUBLISH(TkpHorzImageListBox, b) {
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(0.0f);
  b.Float("ItemWidth", &Self::ItemWidth, &Self::SetItemWidth).Default(110.0f);
  b.Enum("ListStyle", &Self::ListStyle, &Self::SetListStyle).Default(plListHorizontal);
}

TAMSEL_PUBLISH(TkpHudImageListBox, b) {}
TAMSEL_PUBLISH(TkpHudHorzImageListBox, b) {}
