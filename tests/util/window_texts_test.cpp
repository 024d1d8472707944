/*
 * Sends texts to a window found by class name or given by handle, and records what its message
 * handler receives. The fixture's target copies each CopyData message into a list that the tests
 * inspect.
 */
#include "util/window_texts.h"

#include "platform/ipc/window_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Received {
  std::string text;
  uint32_t size;
};

class WindowTexts : public testing::Test {
protected:
  // Must be declared before window, whose initializer creates the target on this loop.
  plat::EventLoop loop;
  std::vector<Received> received;
  plat::Handle window = loop.create_target(
      [this](const plat::Message &m) -> int64_t {
        if (m.id == plat::msg::CopyData) {
          const auto *data = reinterpret_cast<const plat::CopyData *>(m.lparam);
          // The copied text stops at the NUL, so only size shows that it was counted: 10 + 1 = 11.
          received.push_back({std::string(data->bytes), data->size});
        }
        return 0;
      },
      "TfrmTamsel");
};

TEST_F(WindowTexts, TheLengthCountsTheTerminatingNul) {
  SendTextToWindowClass("TfrmTamsel", "0123456789");
  SendTextToWindowClass("TfrmTamsel", "");
  SendTextToWindow(window, "Show");
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].text, "0123456789");
  EXPECT_EQ(received[0].size, 11u);
  EXPECT_EQ(received[1].size, 1u);
  EXPECT_EQ(received[2].text, "Show");
}

TEST_F(WindowTexts, BlankClassesAndMissingWindowsSendNothing) {
  SendTextToWindowClass("   ", "x");
  SendTextToWindowClass("NoSuchWindow", "x");
  SendTextToWindow(0, "x");
  loop.destroy_target(window);
  SendTextToWindow(window, "x");
  EXPECT_TRUE(received.empty());
}

} // namespace
