#pragma once
// The wire format of texts and window messages between processes. A request is a 12-byte
// header (magic, kind, three zero bytes, payload length; little-endian) and its payload: the
// text's bytes, or for a message its id, four zero bytes, wParam and lParam. The answer is 16
// bytes: magic, status and the receiver's result. Anything else is refused.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::ipc {

inline constexpr uint32_t kRequestMagic = 0x314D5354; // "TSM1"
inline constexpr uint32_t kAnswerMagic = 0x31415354;  // "TSA1"
inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kMessagePayloadSize = 24;
inline constexpr size_t kAnswerSize = 16;
// Texts are commands and paths; a longer one is refused before it is read.
inline constexpr size_t kMaxTextBytes = 64 * 1024;

enum class FrameKind : uint8_t { Text = 1, Message = 2 };

struct Frame {
  FrameKind kind = FrameKind::Text;
  std::string text;
  uint32_t id = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
};

// Busy: the receiver had no room for another connection.
enum class AnswerStatus : uint32_t { Delivered = 0, NoTarget = 1, Refused = 2, Busy = 3 };

struct Answer {
  AnswerStatus status = AnswerStatus::Delivered;
  int64_t result = 0;
};

// Empty when the text is longer than kMaxTextBytes.
std::string encode_text_frame(std::string_view text);
std::string encode_message_frame(uint32_t id, uint64_t wparam, int64_t lparam);

enum class DecodeStatus { NeedMore, Ok, Bad };
// Decodes the frame at the start of Buffer; Consumed is its size when Ok. Bad as soon as the
// header is wrong, so a hostile length is refused before its payload arrives.
DecodeStatus decode_frame(std::string_view buffer, Frame &out, size_t &consumed);

std::string encode_answer(const Answer &answer);
// False unless Bytes is exactly one well-formed answer.
bool decode_answer(std::string_view bytes, Answer &out);

} // namespace plat::ipc
