#include "rtl/object.h"

#include "rtl/class_builder.h"

#include <mutex>
#include <vector>

namespace {

// Slot index + 1 in the low 32 bits, the slot's generation in the high 32 bits.
struct LiveTable {
  struct Slot {
    TObject *object = nullptr;
    uint32_t generation = 0;
  };
  std::mutex mutex;
  std::vector<Slot> slots;
  std::vector<uint32_t> free;
};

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
  table.slots[index].object = nullptr;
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
    index = static_cast<uint32_t>(table.slots.size());
    table.slots.emplace_back();
  }
  LiveTable::Slot &slot = table.slots[index];
  ++slot.generation;
  slot.object = const_cast<TObject *>(this);
  const TObjectId id = (static_cast<TObjectId>(slot.generation) << 32) | (index + 1);
  m_id.store(id, std::memory_order_release);
  return id;
}

TObject *TObject::FromId(TObjectId id) {
  if (id == 0)
    return nullptr;
  LiveTable &table = Table();
  std::lock_guard lock(table.mutex);
  const uint32_t index = static_cast<uint32_t>(id & 0xFFFFFFFFu) - 1;
  if (index >= table.slots.size())
    return nullptr;
  const LiveTable::Slot &slot = table.slots[index];
  return slot.generation == static_cast<uint32_t>(id >> 32) ? slot.object : nullptr;
}

const std::string &TObject::ClassName() const { return ClassInfo().Name(); }

bool TObject::InheritsFrom(const TClassInfo &cls) const { return ClassInfo().InheritsFrom(cls); }

const TClassInfo &TObject::StaticClassInfo() {
  static const TClassInfo info = ClassInfoBuilder<TObject>("TObject").Build();
  return info;
}
