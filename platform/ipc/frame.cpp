/*
 * Turns requests and answers into little-endian bytes and back, with Put and Get as the two
 * primitives the rest is built on. The encoders append fields in wire order, and the decoders read
 * them at the matching fixed offsets. decode_frame works on a growing buffer and judges the header
 * before it waits for the payload, while decode_answer takes exactly one complete answer.
 */
#include "platform/ipc/frame.h"

#include <algorithm>

namespace plat::ipc {
namespace {

// Lowest byte first: kRequestMagic goes out as 54 53 4D 31, which reads TSM1.
void Put(std::string &out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller checks that at + bytes lies within the input. The unsigned char cast keeps a byte
// such as 0xFF from sign-extending over the higher ones.
uint64_t Get(std::string_view in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

std::string Header(FrameKind kind, size_t length) {
  std::string out;
  out.reserve(kHeaderSize + length);
  Put(out, kRequestMagic, 4);
  Put(out, static_cast<uint8_t>(kind), 1);
  Put(out, 0, 3);
  Put(out, length, 4);
  return out;
}

} // namespace

std::string encode_text_frame(std::string_view text) {
  if (text.size() > kMaxTextBytes)
    return {};
  std::string out = Header(FrameKind::Text, text.size());
  out.append(text);
  return out;
}

std::string encode_message_frame(uint32_t id, uint64_t wparam, int64_t lparam) {
  std::string out = Header(FrameKind::Message, kMessagePayloadSize);
  Put(out, id, 4);
  Put(out, 0, 4);
  Put(out, wparam, 8);
  Put(out, static_cast<uint64_t>(lparam), 8);
  return out;
}

DecodeStatus decode_frame(std::string_view buffer, Frame &out, size_t &consumed) {
  consumed = 0;
  // Check what has arrived of the header at once: a stream that starts wrong is refused.
  std::string magic;
  Put(magic, kRequestMagic, 4);
  // An empty buffer matches the empty prefix and so asks for more, while a wrong first byte is
  // already Bad.
  if (buffer.substr(0, 4) != std::string_view(magic).substr(0, std::min<size_t>(4, buffer.size())))
    return DecodeStatus::Bad;
  if (buffer.size() < kHeaderSize)
    return DecodeStatus::NeedMore;
  const auto kind = static_cast<FrameKind>(Get(buffer, 4, 1));
  const uint64_t reserved = Get(buffer, 5, 3);
  const uint64_t length = Get(buffer, 8, 4);
  if (reserved != 0)
    return DecodeStatus::Bad;
  if (kind == FrameKind::Text) {
    if (length > kMaxTextBytes)
      return DecodeStatus::Bad;
  } else if (kind == FrameKind::Message) {
    if (length != kMessagePayloadSize)
      return DecodeStatus::Bad;
  } else {
    return DecodeStatus::Bad;
  }
  // Cannot wrap, since the buffer holds at least kHeaderSize bytes here.
  if (buffer.size() - kHeaderSize < length)
    return DecodeStatus::NeedMore;
  const std::string_view payload = buffer.substr(kHeaderSize, length);
  out = Frame{};
  out.kind = kind;
  if (kind == FrameKind::Text) {
    out.text.assign(payload);
  } else {
    if (Get(payload, 4, 4) != 0)
      return DecodeStatus::Bad;
    out.id = static_cast<uint32_t>(Get(payload, 0, 4));
    out.wparam = Get(payload, 8, 8);
    out.lparam = static_cast<int64_t>(Get(payload, 16, 8));
  }
  consumed = kHeaderSize + length;
  return DecodeStatus::Ok;
}

std::string encode_answer(const Answer &answer) {
  std::string out;
  out.reserve(kAnswerSize);
  Put(out, kAnswerMagic, 4);
  Put(out, static_cast<uint32_t>(answer.status), 4);
  Put(out, static_cast<uint64_t>(answer.result), 8);
  return out;
}

bool decode_answer(std::string_view bytes, Answer &out) {
  if (bytes.size() != kAnswerSize || Get(bytes, 0, 4) != kAnswerMagic)
    return false;
  const uint64_t status = Get(bytes, 4, 4);
  // Checked before the cast, so no number above 3 becomes an AnswerStatus.
  if (status > static_cast<uint32_t>(AnswerStatus::Busy))
    return false;
  out.status = static_cast<AnswerStatus>(status);
  out.result = static_cast<int64_t>(Get(bytes, 8, 8));
  return true;
}

} // namespace plat::ipc
