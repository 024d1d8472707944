// Root-window properties other X clients set, decoded from their items: any value gives a
// checked result.

#include "platform/x11/x11_desktop_properties.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using plat::IntRect;
using namespace plat::x11;

// Both areas below fit inside it exactly (30 + 994 = 1024 and 100 + 1180 = 1280), so cutting them
// to the monitor changes nothing and the test can expect equality.
const IntRect kMonitor = IntRect::FromSize(0, 0, 1280, 1024);
// Two desktops: the first with a panel at the top, the second with one at the left.
const std::vector<uint32_t> kAreas = {0, 30, 1280, 994, 100, 0, 1180, 1024};

// The current desktop, and how many items of _NET_WORKAREA are present.
class WorkArea : public testing::TestWithParam<std::tuple<uint32_t, size_t>> {};
TEST_P(WorkArea, NamesADesktopInTheListOrNone) {
  const auto [desktop, length] = GetParam();
  // Cut to the first length items, so a read past the end would be outside this vector and not
  // land on the rest of kAreas.
  const std::vector<uint32_t> areas(kAreas.begin(), kAreas.begin() + length);
  const std::vector<uint32_t> current{desktop};
  const auto work = current_work_area(areas, current);
  const IntRect monitor_part = monitor_work_area(kMonitor, work);
  EXPECT_TRUE(kMonitor.contains(monitor_part));
  // The division drops an incomplete rectangle: with 3 items even desktop 0 has no area, and with
  // 4 items desktop 1 has none.
  if (desktop < length / 4) {
    ASSERT_TRUE(work);
    EXPECT_EQ(*work, IntRect::FromSize(kAreas[desktop * 4], kAreas[desktop * 4 + 1],
                                       kAreas[desktop * 4 + 2], kAreas[desktop * 4 + 3]));
    EXPECT_EQ(monitor_part, *work);
  } else {
    // Without a usable area the caller gets the whole monitor, never an empty rectangle.
    EXPECT_FALSE(work);
    EXPECT_EQ(monitor_part, kMonitor);
  }
}
INSTANTIATE_TEST_SUITE_P(
    Table, WorkArea,
    testing::Combine(testing::Values(uint32_t{0}, uint32_t{1}, uint32_t{0x7FFFFFFF},
                                     uint32_t{0xFFFFFFFF}),
                     testing::Values(size_t{0}, size_t{3}, size_t{4}, size_t{8})),
    [](const auto &case_info) {
      // The list length is part of the name because each desktop appears with four lengths, and
      // names have to be unique.
      return "desktop" + std::to_string(std::get<0>(case_info.param)) + "_items" +
             std::to_string(std::get<1>(case_info.param));
    });

// An empty current desktop counts as desktop 0, so the single rectangle is the one examined. In
// the first, 0x7FFFFFF0 + 100 passes the largest int, though each item fits alone; the next two
// hold an item too large for an int, and the last two have no width or no height.
TEST(WorkArea, RectanglesBeyondTheCoordinateRangeAreIgnored) {
  const std::vector<uint32_t> none;
  for (const std::vector<uint32_t> &area : {std::vector<uint32_t>{0x7FFFFFF0u, 0, 100, 100},
                                            {0, 0xFFFFFFFFu, 10, 10},
                                            {0, 0, 0x80000000u, 10},
                                            {0, 0, 0, 10},
                                            {5, 5, 10, 0}})
    EXPECT_FALSE(current_work_area(area, none));
  // The largest right edge that still fits, 0 + 0x7FFFFFFF, is accepted, which pins the limit from
  // the other side.
  EXPECT_EQ(current_work_area(std::vector<uint32_t>{0, 0, 0x7FFFFFFFu, 1}, none),
            IntRect::FromSize(0, 0, 0x7FFFFFFF, 1));
  // A work area that misses the monitor leaves the monitor whole.
  EXPECT_EQ(monitor_work_area(kMonitor, IntRect::FromSize(5000, 0, 100, 100)), kMonitor);
}

TEST(FirstItem, IsAnIdOrNone) {
  // An item with the top bit set comes back unchanged, and later items are ignored; an empty
  // property gives 0.
  EXPECT_EQ(first_item(std::vector<uint32_t>{0xFFFFFFFFu, 1}), 0xFFFFFFFFu);
  EXPECT_EQ(first_item({}), 0u);
}

struct DpiCase {
  std::string resources;
  std::optional<int> dpi;
};
class ResourceDpi : public testing::TestWithParam<DpiCase> {};
TEST_P(ResourceDpi, ReadsTheFontResolutionOrNothing) {
  EXPECT_EQ(resource_dpi(GetParam().resources), GetParam().dpi);
}
// The name must match in full, so neither a wildcard nor a longer name counts. Spaces around name
// and value are allowed and 96.5 gives 96, but trailing letters, nan, and numbers as small as 12
// or as large as 9600 give nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ResourceDpi,
    testing::Values(DpiCase{"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
                    DpiCase{"Xft.dpi: 96.5", 96}, DpiCase{"  Xft.dpi :\t144  \n", 144},
                    DpiCase{"Xft.dpi:\t96\nXft.dpi:\t192\n", 192}, // the last one holds
                    DpiCase{"Xft.dpi:\t96\r\n", 96},               // a CRLF line
                    DpiCase{"*dpi:\t120\nXft.dpix:\t120", std::nullopt},
                    DpiCase{"Xft.dpi:\t12", std::nullopt}, DpiCase{"Xft.dpi:\t9600", std::nullopt},
                    DpiCase{"Xft.dpi:\tnan", std::nullopt},
                    DpiCase{"Xft.dpi:\t96dpi", std::nullopt}, DpiCase{"Xft.dpi:", std::nullopt},
                    DpiCase{"", std::nullopt}));

} // namespace
