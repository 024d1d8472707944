#include "rtl/object.h"

#include "rtl/class_builder.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Slot index + 1 in the low 32 bits, the slot's generation in the high 32 bits. Slots live in
// segments that never move or go away, so FromId reads without the lock (it runs on every
// delegate call and weak reference); entering and leaving take the lock.
struct LiveTable {
  struct Slot {
    // The live object's id, or 0 while the slot is free. Leaving clears the id before the
    // object, entering sets the object before the id: a reader that sees the same id before
    // and after reading the object has read that id's object.
    std::atomic<TObjectId> id{0};
    std::atomic<TObject *> object{nullptr};
    uint32_t generation = 0; // under the lock
  };
  static constexpr uint32_t kSegmentBits = 12, kSegmentSize = 1u << kSegmentBits;
  static constexpr uint32_t kSegments = 1u << 16; // 268 million slots
  std::mutex mutex;
  uint32_t size = 0; // slots handed out so far, under the lock
  std::vector<uint32_t> free;

  static Slot *Find(uint32_t index);
};

// Zero-initialised static storage: pages that no segment ever uses are never touched.
constinit std::atomic<LiveTable::Slot *> g_segments[LiveTable::kSegments] = {};

LiveTable::Slot *LiveTable::Find(uint32_t index) {
  if ((index >> kSegmentBits) >= kSegments)
    return nullptr;
  Slot *segment = g_segments[index >> kSegmentBits].load(std::memory_order_acquire);
  return segment ? segment + (index & (kSegmentSize - 1)) : nullptr;
}

LiveTable &Table() {
  static LiveTable *table = new LiveTable; // never destroyed: objects may outlive statics
  return *table;
}

} // namespace

TObject::~TObject() { LeaveLiveTable(); }

void TObject::LeaveLiveTable() {
  if (m_unlisted)
    return;
  m_unlisted = true; // from here on Id() enters nothing
  const TObjectId id = m_id.load(std::memory_order_acquire);
  if (id == 0)
    return; // never listed: most objects never are
  LiveTable &table = Table();
  std::lock_guard lock(table.mutex);
  const uint32_t index = static_cast<uint32_t>(id & 0xFFFFFFFFu) - 1;
  LiveTable::Slot *slot = table.Find(index);
  slot->id.store(0);
  slot->object.store(nullptr);
  table.free.push_back(index);
}

void TObject::RunTeardown() {
  if (m_freeing)
    return;
  m_freeing = true;
  BeginDestruction();
  BeforeDestruction();
  LeaveLiveTable();
}

void TObject::Free() {
  if (m_freeing)
    return; // a second Free from inside teardown
  RunTeardown();
  delete this;
}

TObjectId TObject::EnterLiveTable() const {
  LiveTable &table = Table();
  std::lock_guard lock(table.mutex);
  const TObjectId raced = m_id.load(std::memory_order_relaxed);
  if (raced != 0 || m_unlisted)
    return raced; // another thread assigned it first, or the object is past its teardown
  uint32_t index;
  if (!table.free.empty()) {
    index = table.free.back();
    table.free.pop_back();
  } else {
    if (table.size == LiveTable::kSegments * LiveTable::kSegmentSize)
      throw std::bad_alloc();
    index = table.size;
    auto &segment = g_segments[index >> LiveTable::kSegmentBits];
    if (!segment.load(std::memory_order_relaxed))
      segment.store(new LiveTable::Slot[LiveTable::kSegmentSize], std::memory_order_release);
    ++table.size;
  }
  LiveTable::Slot &slot = *table.Find(index);
  ++slot.generation;
  const TObjectId id = (static_cast<TObjectId>(slot.generation) << 32) | (index + 1);
  slot.object.store(const_cast<TObject *>(this));
  slot.id.store(id);
  m_id.store(id, std::memory_order_release);
  return id;
}

TObject *TObject::FromId(TObjectId id) {
  if (id == 0)
    return nullptr;
  const LiveTable::Slot *slot = Table().Find(static_cast<uint32_t>(id & 0xFFFFFFFFu) - 1);
  if (!slot || slot->id.load() != id)
    return nullptr;
  TObject *object = slot->object.load();
  return slot->id.load() == id ? object : nullptr;
}

const std::string &TObject::ClassName() const { return ClassInfo().Name(); }

bool TObject::InheritsFrom(const TClassInfo &cls) const { return ClassInfo().InheritsFrom(cls); }

const TClassInfo &TObject::StaticClassInfo() {
  static const TClassInfo info = ClassInfoBuilder<TObject>("TObject").Build();
  return info;
}
