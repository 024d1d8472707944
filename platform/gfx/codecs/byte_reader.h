#pragma once
// Internal: little-endian reads from a byte span that never step outside it.

#include <cstdint>
#include <span>

namespace plat::gfx::codec {

class ByteReader {
public:
  explicit ByteReader(std::span<const uint8_t> data) : m_data(data) {}

  size_t size() const { return m_data.size(); }
  bool has(size_t offset, size_t count) const {
    return offset <= m_data.size() && count <= m_data.size() - offset;
  }
  // 0 for bytes outside the data; callers check has() for what they rely on.
  uint8_t u8(size_t offset) const { return offset < m_data.size() ? m_data[offset] : 0; }
  uint16_t u16(size_t offset) const {
    return static_cast<uint16_t>(u8(offset) | u8(offset + 1) << 8);
  }
  uint32_t u32(size_t offset) const {
    return u16(offset) | static_cast<uint32_t>(u16(offset + 2)) << 16;
  }
  int32_t i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }
  std::span<const uint8_t> slice(size_t offset, size_t count) const {
    return has(offset, count) ? m_data.subspan(offset, count) : std::span<const uint8_t>();
  }
  std::span<const uint8_t> rest(size_t offset) const {
    return offset <= m_data.size() ? m_data.subspan(offset) : std::span<const uint8_t>();
  }

private:
  std::span<const uint8_t> m_data;
};

} // namespace plat::gfx::codec
