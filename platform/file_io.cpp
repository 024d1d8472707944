/*
 * Forwards whole-file reads and atomic writes to the rtl routines, translating the read status
 * into this layer's own enum and passing text on as a span of bytes.
 */
#include "platform/file_io.h"

#include "rtl/file_stream.h"

#include <span>

namespace plat {

ReadStatus read_whole_file(const std::string &path, std::string &out, size_t max_size) {
  switch (ReadWholeFile(path, out, max_size)) {
  case TFileReadStatus::Ok:
    return ReadStatus::Ok;
  case TFileReadStatus::Missing:
    return ReadStatus::Missing;
  case TFileReadStatus::Failed:
    break;
  }
  // Reached by Failed and by a value outside the three enumerators.
  return ReadStatus::Failed;
}

bool write_file_atomically(const std::string &path, std::string_view bytes) {
  return WriteFileAtomic(path,
                         std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
}

} // namespace plat
