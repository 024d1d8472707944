/*
 * Checks that BrowseForFolder passes its title and start folder to the active picker and gives the
 * answer back with one trailing slash. A recording picker with preset answers stands in for the
 * dialog.
 */
#include "util/folder_dialog.h"

#include "platform/dialogs/folder_picker.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(BrowseForFolder, GivesTheChosenFolderWithATrailingSlash) {
  plat::RecordingFolderPicker picker;
  plat::ScopedFolderPicker scoped(picker);
  WideString folder = u"stale";
  picker.answer = "/home/me/Music";
  EXPECT_TRUE(BrowseForFolder(0, u"Select Folder...", u"", "/home/me", folder));
  EXPECT_EQ(folder, u"/home/me/Music/");
  // The root already ends in a slash and must not get a second one.
  picker.answer = "/";
  EXPECT_TRUE(BrowseForFolder(0, u"Select Folder...", u"", "", folder));
  EXPECT_EQ(folder, u"/");
  // Cancelling empties the caller's string instead of keeping the last choice, and the request is
  // still recorded, which makes three.
  picker.answer.reset(); // cancelled
  EXPECT_FALSE(BrowseForFolder(0, u"Select Folder...", u"", "", folder));
  EXPECT_EQ(folder, u"");
  ASSERT_EQ(picker.requests().size(), 3u);
  EXPECT_EQ(picker.requests()[0].title, "Select Folder...");
  EXPECT_EQ(picker.requests()[0].initial_folder, "/home/me");
}

TEST(BrowseForFolder, WithoutASessionBusNothingIsChosen) {
  unsetenv("DBUS_SESSION_BUS_ADDRESS"); // and the sandbox's runtime folder has no bus
  WideString folder;
  EXPECT_FALSE(plat::make_portal_folder_picker()->pick({"Select", ""}).has_value());
  EXPECT_FALSE(BrowseForFolder(0, u"Select", u"", "", folder));
}

} // namespace
