// Frames come from other processes: any byte stream must decode to whole frames or a refusal,
// and every accepted frame must encode back to the bytes it came from.

#include "platform/ipc/frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view rest(reinterpret_cast<const char *>(data), size);
  while (!rest.empty()) {
    plat::ipc::Frame frame;
    size_t used = 0;
    const auto status = plat::ipc::decode_frame(rest, frame, used);
    if (status != plat::ipc::DecodeStatus::Ok)
      break;
    if (used == 0 || used > rest.size())
      std::abort();
    const std::string again =
        frame.kind == plat::ipc::FrameKind::Text
            ? plat::ipc::encode_text_frame(frame.text)
            : plat::ipc::encode_message_frame(frame.id, frame.wparam, frame.lparam);
    if (again != rest.substr(0, used))
      std::abort();
    rest.remove_prefix(used);
  }
  plat::ipc::Answer answer;
  plat::ipc::decode_answer(std::string_view(reinterpret_cast<const char *>(data), size), answer);
  return 0;
}
