#pragma once
// Files as streams, and whole-file helpers. Paths are UTF-8 (wide paths convert first).

#include "rtl/streams.h"
#include "rtl/wide_string.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// Open modes of TFileStream. fmCreate creates the file or truncates it, for reading and
// writing; the others open an existing file. Share modes do not exist here.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmCreate = 0xFF00;

class TFileStream : public TStream {
  TAMSEL_CLASS(TFileStream, TStream)
public:
  // Check IsOpen() afterwards: a file that cannot be opened gives a closed stream whose
  // reads and writes do nothing.
  TFileStream(std::string_view path, uint16_t mode);
  TFileStream(WideStringView path, uint16_t mode);
  ~TFileStream() override;

  // The stream, or nullptr when the file cannot be opened in that mode.
  static TOwned<TFileStream> Open(std::string_view path, uint16_t mode);
  static TOwned<TFileStream> Open(WideStringView path, uint16_t mode);

  bool IsOpen() const { return m_fd >= 0; }
  const std::string &FileName() const { return m_path; }

  int64_t Read(void *buffer, int64_t count) override;
  int64_t Write(const void *buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  bool SetSize(int64_t size) override;
  // Pushes written data to the disk.
  bool Flush();

private:
  std::string m_path;
  int m_fd = -1;
};

enum class TFileReadStatus { Ok, Missing, Failed };
// The whole of a regular file. Missing: no such file; Failed: it is not a regular file (a
// folder, a pipe or a device, which are never waited on), cannot be read, or is larger than
// MaxSize. Out is empty unless the result is Ok.
TFileReadStatus ReadWholeFile(std::string_view path, std::string &out,
                              size_t max_size = size_t{256} << 20);
TFileReadStatus ReadWholeFile(std::string_view path, TBytes &out,
                              size_t max_size = size_t{256} << 20);
// The whole file, or false when it cannot be read.
bool ReadFileBytes(std::string_view path, TBytes &bytes);
// Writes Bytes as the file's new contents atomically (temporary file beside the target,
// flushed, then renamed over it). A symbolic link is followed to the file it names; an
// existing file keeps its permission bits, which the temporary file has before its first byte.
// Temporary files that earlier saves of the same file left behind (their process is gone) are
// removed.
bool WriteFileAtomic(std::string_view path, std::span<const uint8_t> bytes);

// The same for bytes held in a text.
inline bool WriteFileAtomic(std::string_view path, std::string_view bytes) {
  return WriteFileAtomic(path, {reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
}
