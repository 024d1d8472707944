/*
 * Pairs a list in order of use with an index of its nodes, so that finding, renewing and dropping
 * a picture need no search through the list. Every change to one is matched in the other and in
 * the byte count.
 */
#include "vector/graphics/kp_caption_cache.h"

#include <utility>

const TkpCaptionCache::Picture *TkpCaptionCache::Find(std::string_view key) {
  const auto found = m_index.find(key);
  if (found == m_index.end())
    return nullptr;
  // Splicing relinks the node without moving it, so the iterators in the index and the views of
  // its key stay valid.
  m_entries.splice(m_entries.begin(), m_entries, found->second);
  return &found->second->picture;
}

const TkpCaptionCache::Picture *TkpCaptionCache::Add(std::string key, Picture picture) {
  const size_t size = SizeOf(picture);
  if (size > m_max_bytes / 4)
    return nullptr;
  if (const auto found = m_index.find(key); found != m_index.end()) {
    const auto entry = found->second;
    m_bytes -= SizeOf(entry->picture);
    m_index.erase(found);
    m_entries.erase(entry);
  }
  while (!m_entries.empty() && m_bytes + size > m_max_bytes) {
    m_bytes -= SizeOf(m_entries.back().picture);
    // The index key is a view of the entry's own string, so it has to go before the entry does.
    m_index.erase(m_entries.back().key);
    m_entries.pop_back();
  }
  m_entries.push_front({std::move(key), std::move(picture)});
  // The key is read back from the stored entry, because the view must point at the string the list
  // owns; the argument has been moved from.
  m_index.emplace(m_entries.front().key, m_entries.begin());
  m_bytes += size;
  return &m_entries.front().picture;
}

void TkpCaptionCache::Clear() {
  m_index.clear();
  m_entries.clear();
  m_bytes = 0;
}
