// Icon theme indexes as any installed theme (the user's own included) may write them.

#include "platform/gfx/icon_theme_index.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace plat::gfx;

TEST(IconThemeIndex, ReadsFoldersAndKeepsTheirSizesWithinIconSizes) {
  // The list of parents ends in a comma and has a space after one: the blank is trimmed and the
  // empty last entry dropped.
  const IconThemeIndex index = parse_icon_theme_index(
      "# comment\n[Icon Theme]\nName=Test\nInherits=Parent, hicolor,\n"
      "Directories=48x48/apps,scalable/apps,huge,none\nScaledDirectories=48x48@2/apps\n"
      "[48x48/apps]\nSize=48\nType=Fixed\n"
      "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n"
      "[huge]\nSize=2147483647\nThreshold=2147483647\nScale=2147483647\n"
      "[none]\nSize=-4\n[48x48@2/apps]\nSize=48\nScale=2\n");
  EXPECT_EQ(index.parents, (std::vector<std::string>{"Parent", "hicolor"}));
  // Folders keep the order of the lists, those of ScaledDirectories last, so the one for scale 2
  // is at index 3.
  ASSERT_EQ(index.dirs.size(), 4u); // "none" has no size
  EXPECT_EQ(index.dirs[0].type, IconThemeDir::Type::Fixed);
  EXPECT_TRUE(icon_dir_matches(index.dirs[0], 48));
  EXPECT_EQ(icon_dir_distance(index.dirs[0], 32), 16);
  EXPECT_TRUE(icon_dir_matches(index.dirs[1], 256));
  // Distance counts from the nearest end of the range: 600 is 88 above the maximum of 512.
  EXPECT_EQ(icon_dir_distance(index.dirs[1], 600), 88);
  const IconThemeDir &huge = index.dirs[2];
  EXPECT_EQ(huge.size, kMaxIconSize);
  EXPECT_EQ(huge.scale, kMaxIconScale);
  // Unlimited sizes and thresholds could overflow in the arithmetic with such requests and turn a
  // distance negative.
  for (const int asked : {INT_MIN, -1, 0, 48, INT_MAX}) {
    EXPECT_GE(icon_dir_distance(huge, asked), 0);
    EXPECT_GE(icon_dir_distance(index.dirs[1], asked), 0);
  }
  EXPECT_FALSE(icon_dir_matches(index.dirs[3], 48)); // made for scale 2
  EXPECT_EQ(key_file_value("[Settings]\ngtk-icon-theme-name = Papirus\n", "Settings",
                           "gtk-icon-theme-name"),
            "Papirus");
  // Without an [Icon Theme] section the folder list is not read, even though the folder's own
  // section is there.
  EXPECT_TRUE(parse_icon_theme_index("Directories=a\n[a]\nSize=4\n").dirs.empty()); // no head
}

} // namespace
