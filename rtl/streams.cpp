/*
 * Builds whole-buffer reads and writes, copying and size on a stream's own Read, Write and Seek,
 * and provides a memory stream that keeps its bytes in one vector and its position in a separate
 * counter. That position may lie past the end: a read there gives 0, while a write first enlarges
 * the vector. The loaders fill a temporary and swap it in only on success. The byte and text
 * variants add only their initial filling and text access, and start out empty when that filling
 * cannot be allocated.
 */
#include "rtl/streams.h"

#include "rtl/class_builder.h"

#include "rtl/file_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Sizes beyond this are refused instead of attempted: vector sizes are size_t and the
// positions of the API are signed 64-bit.
constexpr int64_t kMaxMemorySize = std::numeric_limits<int64_t>::max() / 2;

// Bytes added by growth are zero, which is what fills the gap when Write starts past the end.
bool Resize(TBytes &data, int64_t size) {
  if (size < 0 || size > kMaxMemorySize)
    return false;
  try {
    data.resize(static_cast<size_t>(size));
  } catch (...) { // bad_alloc or length_error: keep the old contents
    return false;
  }
  return true;
}

} // namespace

// Measures by seeking to the end and back, so the position has to be fetched first. The result is
// 0 for an empty stream and also when the end cannot be reached by seeking.
int64_t TStream::Size() {
  const int64_t position = Seek(0, TSeekOrigin::soCurrent);
  const int64_t end = Seek(0, TSeekOrigin::soEnd);
  if (position >= 0)
    Seek(position, TSeekOrigin::soBeginning);
  return end < 0 ? 0 : end;
}

bool TStream::SetSize(int64_t) { return false; }

bool TStream::ReadBuffer(void *buffer, int64_t count) {
  if (count < 0)
    return false;
  if (count == 0)
    return true;
  const int64_t start = Position();
  int64_t done = 0;
  while (done < count) {
    // Read may deliver less than asked before the end is reached, so the loop asks for the rest
    // until a call brings nothing.
    const int64_t n = Read(static_cast<uint8_t *>(buffer) + done, count - done);
    if (n <= 0)
      break;
    done += n;
  }
  if (done == count)
    return true;
  // A negative start means the position was not available; the bytes already consumed then stay
  // consumed.
  if (start >= 0)
    Seek(start, TSeekOrigin::soBeginning);
  return false;
}

bool TStream::WriteBuffer(const void *buffer, int64_t count) {
  if (count < 0)
    return false;
  int64_t done = 0;
  while (done < count) {
    const int64_t n = Write(static_cast<const uint8_t *>(buffer) + done, count - done);
    // Without this exit a Write that makes no progress would keep the loop running forever.
    if (n <= 0)
      return false;
    done += n;
  }
  return true;
}

int64_t TStream::CopyFrom(TStream &source, int64_t count) {
  if (count < 0)
    return 0;
  if (count == 0) {
    if (!source.SetPosition(0))
      return 0;
    count = source.Size();
  }
  constexpr int64_t kChunk = 64 * 1024;
  // The buffer is no larger than the amount to copy. With full reads, 150000 bytes go over as
  // 65536, 65536 and 18928.
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min(count, kChunk)));
  int64_t copied = 0;
  while (copied < count) {
    const int64_t want = std::min(count - copied, kChunk);
    const int64_t got = source.Read(chunk.data(), want);
    if (got <= 0)
      break;
    // A chunk that fails is not counted, although part of it may have been written and the source
    // has already moved past it.
    if (!WriteBuffer(chunk.data(), got))
      break;
    copied += got;
  }
  return copied;
}

int64_t TMemoryStream::Read(void *buffer, int64_t count) {
  const int64_t size = Size();
  if (count <= 0 || m_position >= size)
    return 0;
  const int64_t n = std::min(count, size - m_position);
  std::memcpy(buffer, m_data.data() + m_position, static_cast<size_t>(n));
  m_position += n;
  return n;
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count) {
  // Testing with a subtraction keeps m_position + count from overflowing.
  if (count <= 0 || m_position > kMaxMemorySize - count)
    return 0;
  const int64_t end = m_position + count;
  if (end > Size()) {
    if (end > static_cast<int64_t>(m_data.capacity())) {
      // Grow geometrically so that many small writes stay linear in total.
      const int64_t grown = std::max<int64_t>(end, static_cast<int64_t>(m_data.capacity()) * 3 / 2);
      try {
        m_data.reserve(static_cast<size_t>(grown));
      } catch (...) {
        // When the generous block cannot be had, the exact size is tried before giving up.
        try {
          m_data.reserve(static_cast<size_t>(end));
        } catch (...) {
          return 0;
        }
      }
    }
    // With 4 bytes held and the position at 10, writing 2 bytes makes the size 12 and leaves bytes
    // 4 to 9 zero.
    if (!Resize(m_data, end))
      return 0;
  }
  std::memcpy(m_data.data() + m_position, buffer, static_cast<size_t>(count));
  m_position = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  switch (origin) {
  case TSeekOrigin::soBeginning:
    base = 0;
    break;
  case TSeekOrigin::soCurrent:
    base = m_position;
    break;
  case TSeekOrigin::soEnd:
    base = Size();
    break;
  }
  // base is not negative, so only a positive offset can overflow; that is tested first and the sum
  // is formed afterwards.
  if ((offset > 0 && base > kMaxMemorySize - offset) || base + offset < 0)
    return -1;
  m_position = base + offset;
  return m_position;
}

bool TMemoryStream::SetSize(int64_t size) {
  if (!Resize(m_data, size))
    return false;
  // A position beyond the new size is pulled back to it, so the next write leaves no gap.
  m_position = std::min(m_position, size);
  return true;
}

void TMemoryStream::Clear() {
  // Swapping with an empty vector also gives up the allocated block, which clear() would keep.
  TBytes().swap(m_data);
  m_position = 0;
}

bool TMemoryStream::LoadFromStream(TStream &stream) {
  if (!stream.SetPosition(0))
    return false;
  TBytes data;
  if (!Resize(data, stream.Size()))
    return false;
  if (!stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size())))
    return false;
  m_data.swap(data);
  m_position = 0;
  return true;
}

bool TMemoryStream::LoadFromFile(std::string_view path) {
  TBytes data;
  if (!ReadFileBytes(path, data))
    return false;
  m_data.swap(data);
  m_position = 0;
  return true;
}

bool TMemoryStream::SaveToStream(TStream &stream) const {
  return stream.WriteBuffer(m_data.data(), static_cast<int64_t>(m_data.size()));
}

bool TMemoryStream::SaveToFile(std::string_view path) const {
  return WriteFileAtomic(path, m_data);
}

TBytesStream::TBytesStream(std::span<const uint8_t> bytes) {
  try {
    m_data.assign(bytes.begin(), bytes.end());
  } catch (...) {
    m_data.clear();
  }
}

TStringStream::TStringStream(std::string_view text) {
  try {
    m_data.assign(text.begin(), text.end());
  } catch (...) {
    m_data.clear();
  }
}

// Returns the whole contents, wherever the position is, and does not move it.
std::string TStringStream::DataString() const {
  return std::string(reinterpret_cast<const char *>(m_data.data()), m_data.size());
}

std::string TStringStream::ReadString(int64_t count) {
  // The clamp gives 0 for a negative count and for a position past the end.
  const int64_t n = std::clamp<int64_t>(Size() - m_position, 0, std::max<int64_t>(count, 0));
  // With the position past the end, the min keeps the pointer within the block while n is 0.
  std::string out(reinterpret_cast<const char *>(m_data.data()) + std::min(m_position, Size()),
                  static_cast<size_t>(n));
  m_position += n;
  return out;
}

bool TStringStream::WriteString(std::string_view text) {
  return WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

TAMSEL_PUBLISH(TStream, b) {}
TAMSEL_PUBLISH(TMemoryStream, b) {}
TAMSEL_PUBLISH(TBytesStream, b) {}
TAMSEL_PUBLISH(TStringStream, b) {}
