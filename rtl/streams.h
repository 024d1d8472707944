#pragma once
// Byte streams of the class library: the abstract TStream and the in-memory streams.
// Nothing here throws: short reads and failed writes show up in the returned counts and
// Booleans, and an allocation that cannot be made leaves the stream as it was.

#include "rtl/object.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using TBytes = std::vector<uint8_t>;

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  TAMSEL_CLASS(TStream, TObject)
public:
  TStream() = default;

  // Up to Count bytes from the position; returns how many were read (0 at the end, or for a
  // negative Count) and advances by that much.
  virtual int64_t Read(void *buffer, int64_t count) = 0;
  // Up to Count bytes at the position; returns how many were written.
  virtual int64_t Write(const void *buffer, int64_t count) = 0;
  // Returns the new position, or -1 (position unchanged) when the target is before the start
  // or the stream cannot seek.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  virtual int64_t Size();
  // False when the stream cannot take that size (negative, no memory, read-only file).
  virtual bool SetSize(int64_t size);

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  bool SetPosition(int64_t position) {
    return Seek(position, TSeekOrigin::soBeginning) == position;
  }

  // All Count bytes or nothing: on a short read the position goes back to where it was and
  // the result is false (the buffer may hold the partial bytes).
  bool ReadBuffer(void *buffer, int64_t count);
  // All Count bytes, else false (a partial write is not undone).
  bool WriteBuffer(const void *buffer, int64_t count);
  // Copies Count bytes from Source's position; Count 0 copies the whole of Source from its
  // start. Returns the number of bytes copied, fewer when Source ends or a write fails.
  int64_t CopyFrom(TStream &source, int64_t count);
};

// A stream over one growable block of memory. Seeking past the end is allowed; a write there
// fills the gap with zeros.
class TMemoryStream : public TStream {
  TAMSEL_CLASS(TMemoryStream, TStream)
public:
  TMemoryStream() = default;

  int64_t Read(void *buffer, int64_t count) override;
  int64_t Write(const void *buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(m_data.size()); }
  bool SetSize(int64_t size) override;

  // The bytes, valid until the next change of size.
  uint8_t *Memory() { return m_data.data(); }
  const uint8_t *Memory() const { return m_data.data(); }
  std::span<const uint8_t> Bytes() const { return m_data; }
  void Clear();

  // The whole of Stream, from its start, replaces the contents; the position becomes 0.
  // False (contents unchanged) when Stream cannot be read completely.
  bool LoadFromStream(TStream &stream);
  bool LoadFromFile(std::string_view path);
  // The contents are written at Stream's position.
  bool SaveToStream(TStream &stream) const;
  // Atomic: a temporary file beside the target is written, flushed and renamed over it, so
  // an existing file is either replaced completely or left as it was.
  bool SaveToFile(std::string_view path) const;

protected:
  TBytes m_data;
  int64_t m_position = 0;
};

// A memory stream that starts out holding the given bytes, at position 0.
class TBytesStream : public TMemoryStream {
  TAMSEL_CLASS(TBytesStream, TMemoryStream)
public:
  TBytesStream() = default;
  explicit TBytesStream(std::span<const uint8_t> bytes);
};

// A memory stream over 8-bit (UTF-8) text.
class TStringStream : public TMemoryStream {
  TAMSEL_CLASS(TStringStream, TMemoryStream)
public:
  TStringStream() = default;
  explicit TStringStream(std::string_view text);
  std::string DataString() const;
  // Reads up to Count bytes from the position as text.
  std::string ReadString(int64_t count);
  // Writes the text at the position.
  bool WriteString(std::string_view text);
};
