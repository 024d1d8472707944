#pragma once
// Helpers shared by the window tests of both back ends.

#include "platform/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window_test {

// A drop target that records what it is told and answers by the point.
struct DropLog {
  struct Call {
    std::string what; // "enter", "over", "leave", "drop"
    plat::IntPoint at;
    plat::DropData data;
  };
  std::vector<Call> calls;
  // The effect answered at a point; Link everywhere by default.
  std::function<plat::DropEffect(plat::IntPoint)> answer = [](plat::IntPoint) {
    return plat::DropEffect::Link;
  };

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Call &c : calls)
      out.push_back(c.what);
    return out;
  }
};

class RecordingDropTarget final : public plat::DropTarget {
public:
  explicit RecordingDropTarget(std::shared_ptr<DropLog> log) : m_log(std::move(log)) {}
  plat::DropEffect drag_enter(const plat::DropData &data, plat::IntPoint at, uint32_t) override {
    m_log->calls.push_back({"enter", at, data});
    return m_log->answer(at);
  }
  plat::DropEffect drag_over(const plat::DropData &data, plat::IntPoint at, uint32_t) override {
    m_log->calls.push_back({"over", at, data});
    return m_log->answer(at);
  }
  void drag_leave() override { m_log->calls.push_back({"leave", {}, {}}); }
  void drop(const plat::DropData &data, plat::IntPoint at, uint32_t) override {
    m_log->calls.push_back({"drop", at, data});
  }

private:
  std::shared_ptr<DropLog> m_log;
};

// Messages a window received, in order.
struct MessageLog {
  std::vector<plat::Message> messages;
  plat::MessageHandler handler(std::vector<uint32_t> ids) {
    return [this, ids](const plat::Message &m) {
      for (uint32_t id : ids)
        if (m.id == id)
          messages.push_back(m);
      return int64_t{0};
    };
  }
  std::vector<uint32_t> ids() const {
    std::vector<uint32_t> out;
    for (const plat::Message &m : messages)
      out.push_back(m.id);
    return out;
  }
  const plat::Message *find(uint32_t id) const {
    for (const plat::Message &m : messages)
      if (m.id == id)
        return &m;
    return nullptr;
  }
  WideString chars() const {
    WideString out;
    for (const plat::Message &m : messages)
      if (m.id == plat::msg::Char)
        out.push_back(static_cast<WideChar>(m.wparam));
    return out;
  }
};

// A picture whose every pixel tells where it is: 0xFF, x, y, tag.
inline plat::PixelBuffer Gradient(int width, int height, uint8_t tag = 0) {
  plat::PixelBuffer p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.at(x, y) = 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 |
                   static_cast<uint32_t>(y & 0xFF) << 8 | tag;
  return p;
}

} // namespace window_test
