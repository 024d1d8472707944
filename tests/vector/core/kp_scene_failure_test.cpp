// A failing handler on the scene's key path: the program goes on, and the failure reaches the
// one reporter, which fails a test that did not expect it.

#include "tests/vector/core/scene_window_fixture.h"

#include "tests/support/expected_failures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class SceneFailures : public core_testing::SceneWindowTest {
protected:
  // A focused box in a shown scene whose key handler fails on "Q" and logs the other keys.
  void SetUp() override {
    MakeForm(Bounds(0, 0, 200, 100), true);
    box = HostBox(10, 10, 20, 20);
    box->SetCanFocused(true);
    box->OnKeyDown =
        TkpKeyEvent::FromFunction([this](TObject *, uint16_t &key, char16_t &, TShiftState) {
          if (key == 'Q')
            throw std::runtime_error("key handler failed");
          keys.push_back(key);
        });
    Pump();
    Click(15, 15);
    box->SetFocus();
  }
  void Type(uint16_t key) {
    screen.key_down(key);
    screen.key_up(key);
    Pump();
  }

  TTestBox *box = nullptr;
  std::vector<uint16_t> keys;
};

TEST_F(SceneFailures, AFailingKeyHandlerIsReportedAndTheNextKeyArrives) {
  ASSERT_EQ(host->Focused(), box);
  testing_support::ExpectedFailures expected;
  Type('Q');
  Type('W');
  EXPECT_EQ(expected.Count(), 1);
  EXPECT_EQ(expected.LastMessage(), "key handler failed");
  EXPECT_EQ(keys, std::vector<uint16_t>{'W'});
}

TEST_F(SceneFailures, AnUnexpectedFailureInAKeyHandlerFailsTheRunningTest) {
  ASSERT_EQ(host->Focused(), box);
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter intercept(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    Type('Q');
  }
  ASSERT_EQ(results.size(), 1);
  EXPECT_TRUE(results.GetTestPartResult(0).nonfatally_failed());
  EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("key handler failed"),
            std::string::npos);
}

} // namespace
