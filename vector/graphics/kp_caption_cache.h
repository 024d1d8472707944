#pragma once
// TkpCaptionCache: pictures of finished captions (halo, shadow and outline drawn), each kept
// under a key that holds everything its pixels depend on, so that a caption drawn again
// unchanged is one copy of pixels. The pictures together stay within a byte budget; the least
// recently drawn go first.

#include "platform/pixels.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

class TkpCaptionCache {
public:
  // A caption's pixels and where they lie, in surface pixels from the whole-pixel origin of the
  // caption's box.
  struct Picture {
    plat::PixelBuffer pixels;
    int left = 0, top = 0;
  };

  explicit TkpCaptionCache(size_t max_bytes = size_t{8} << 20) : m_max_bytes(max_bytes) {}

  // The picture kept under Key, now the most recently drawn; null when there is none.
  const Picture *Find(std::string_view key);
  // Keeps Picture under Key, dropping the least recently drawn ones to make room. Null (nothing
  // kept) for a picture larger than a quarter of the budget.
  const Picture *Add(std::string key, Picture picture);
  void Clear();
  // The picture drawn last; null when none is kept.
  const Picture *Newest() const { return m_entries.empty() ? nullptr : &m_entries.front().picture; }
  size_t Bytes() const { return m_bytes; }
  size_t Count() const { return m_entries.size(); }

private:
  struct Entry {
    std::string key;
    Picture picture;
  };
  static size_t SizeOf(const Picture &picture) { return picture.pixels.pixels.size() * 4; }

  std::list<Entry> m_entries; // the most recently drawn first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index; // keys of the list
  size_t m_bytes = 0;
  size_t m_max_bytes;
};
