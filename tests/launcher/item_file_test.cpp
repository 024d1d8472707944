// The item file read into the item model and written back (headless: no tiles), the first run
// from the user's shortcuts, and the files that must not be lost.

#include "launcher/item_discovery.h"
#include "launcher/item_model.h"
#include "launcher/launcher_settings.h"
#include "launcher/program_exit.h"
#include "launcher/stock_icons.h"
#include "platform/gfx/icon_theme.h"
#include "platform/gfx/image_codec.h"
#include "tests/support/temp_dir.h"
#include "util/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The search restarts one character after each hit, so overlapping matches count as well: "aa" is
// found twice in "aaa".
size_t Count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Gives each test a model of its own that reads and writes one items.xml in a temporary folder.
// The settings are shared by the whole process, so SetUp puts them back to their defaults. No page
// strip is set here, which is why the model works without tiles.
class ItemFile : public testing::Test {
protected:
  TempDir dir;
  // Built from dir, so it must stay declared after it.
  fs::path file = dir / "items.xml";
  TscItemModel model;

  // With the default settings a page holds 7 columns by 5 rows, 35 items in all. The page numbers
  // expected further down rest on that, so a test that changes the grid has to work out its own.
  void SetUp() override {
    SettingsFile = Utf8ToWide((dir / "Settings.ini").string());
    SettingsIni.reset();
    Launcher() = LauncherSettings();
    model.FileName = Utf8ToWide(file.string());
    model.RootWidth = 1920;
    model.RootHeight = 1080;
  }
  // Drops the settings object that belongs to this test's folder, so that the next test opens its
  // own.
  void TearDown() override { SettingsIni.reset(); }
  // Replaces the file and loads it. Loading can itself save the file, so OnDisk() after this call
  // shows what the loader left, not necessarily the text passed in.
  void Load(const std::string &items) {
    WriteFile(file,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<shortcuts>" + items + "</shortcuts>\n");
    model.LoadItems();
  }
  TscItemData *Item(int i) { return model.Items().Items(i); }
  // Searches the top level only and returns the first match, or null if there is none. Items
  // inside a folder have to be looked up through its Children.
  TscItemData *ByText(std::u16string_view text) {
    for (const TscItemEntry &e : model.Items().Entries())
      if (e.Item->Text == text)
        return e.Item;
    return nullptr;
  }
  // Reads the file anew on each call, so a text kept from an earlier call can be compared with a
  // later one.
  std::string OnDisk() { return ReadFile(file); }
};

// DocumentText() shows the document in memory and OnDisk() the file. The test needs both, because
// attributes that hold a default are taken out of the document without marking it as modified.
TEST_F(ItemFile, FieldsReadTrimmedExceptTheHotkeyAndDefaultsLeaveWithoutAChange) {
  const std::string items = "<item text=\" Editor \" path=\" /opt/ed.desktop \" arguments=\"\" "
                            "description=\" notes \" hotkey=\" Ctrl+E \" icon=\"ed.desktop.png\" "
                            "page=\"0\" index=\"0\" showCmd=\"1\" isFolder=\"FALSE\"/>";
  Load(items);
  const std::string before = OnDisk();
  ASSERT_EQ(model.Items().Count(), 1);
  const TscItemData *item = Item(0);
  EXPECT_EQ(item->Text, u"Editor");
  EXPECT_EQ(item->Path, u"/opt/ed.desktop");
  EXPECT_EQ(item->Description, u"notes");
  // The hotkey is the one text that keeps its outer spaces, and the attribute is expected back
  // with them below.
  EXPECT_EQ(item->Hotkey, u" Ctrl+E ");
  // The field keeps its value even though the icon attribute itself leaves the element.
  EXPECT_EQ(item->Icon, u"ed.desktop.png");
  EXPECT_EQ(item->FileBase, u"ed");
  EXPECT_EQ(item->ShowCmd, 1);
  // A key is the page and the index joined by a comma.
  EXPECT_EQ(model.Items().Keys(0), "0,0");
  // The defaults left the element, which is no change: the file stays as it was.
  EXPECT_FALSE(model.Document().Modified());
  EXPECT_EQ(OnDisk(), before);
  const std::string text = model.DocumentText();
  for (const char *gone : {"arguments=", "icon=", "page=", "index=", "showCmd=", "isFolder="})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone;
  EXPECT_NE(text.find("hotkey=\" Ctrl+E \""), std::string::npos);
  EXPECT_NE(text.find("encoding=\"utf-8\""), std::string::npos);
}

// Any whole number other than zero counts as true, so "-7" does. A word other than "true", such as
// "yes", and an empty value read as false.
TEST_F(ItemFile, BooleansReadInAnyCaseOrAsNumbers) {
  const struct {
    const char *text;
    bool value;
  } cases[] = {{"true", true},   {"TRUE", true},   {"True", true}, {"1", true},    {"-7", true},
               {"false", false}, {"FaLsE", false}, {"0", false},   {"yes", false}, {"", false}};
  std::string items;
  // Each case gets an index of its own, so the ten items do not compete for a slot, and its number
  // as text, so ByText finds it wherever the layout puts it.
  for (size_t i = 0; i < std::size(cases); ++i)
    items += "<item text=\"" + std::to_string(i) + "\" index=\"" + std::to_string(i) +
             "\" isFolder=\"" + cases[i].text + "\"/>";
  Load(items);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TscItemData *item = ByText(Utf8ToWide(std::to_string(i)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->IsFolder, cases[i].value) << cases[i].text;
  }
}

// The new GUID is a change that has to be saved, and the dropped showCmd="1" goes out with the
// same save. The second load must find that GUID in the file and write nothing. A fresh one at
// each start would give the folder a new identity every time.
TEST_F(ItemFile, ShowCmdOneIsDroppedAndAFolderWithoutGuidGetsOneSavedOnce) {
  Load("<item text=\"a\" showCmd=\"1\"/><item text=\"b\" index=\"1\" showCmd=\"3\"/>"
       "<item text=\"F\" index=\"2\" isFolder=\"true\"/>");
  const std::string saved = OnDisk();
  EXPECT_EQ(saved.find("showCmd=\"1\""), std::string::npos);
  EXPECT_NE(saved.find("showCmd=\"3\""), std::string::npos);
  // Kept as a copy, because the second LoadItems rebuilds the items.
  const std::string guid = ByText(u"F")->FolderGUID;
  EXPECT_TRUE(IsGUIDText(guid)) << guid;
  EXPECT_NE(saved.find(guid), std::string::npos);
  EXPECT_FALSE(model.Document().Modified());
  model.LoadItems();
  EXPECT_EQ(ByText(u"F")->FolderGUID, guid);
  EXPECT_EQ(ByText(u"b")->ShowCmd, 3);
  EXPECT_EQ(OnDisk(), saved);
}

// Text that does not have the form of a GUID is treated like a missing one. The replacement is
// saved during the load, so the old text is gone from memory and from disk.
TEST_F(ItemFile, AGuidThatIsNoGuidIsReplaced) {
  Load("<item text=\"F\" isFolder=\"true\" folderGUID=\"../x\"/>");
  const std::string guid = ByText(u"F")->FolderGUID;
  EXPECT_TRUE(IsGUIDText(guid)) << guid;
  EXPECT_EQ(OnDisk().find("../x"), std::string::npos);
  EXPECT_NE(OnDisk().find(guid), std::string::npos);
}

// Folders nest one level deep in the model. The inner folder becomes a plain shortcut there, while
// its element keeps its own children, and the unknown note element stays beside it.
TEST_F(ItemFile, AFolderInAFolderReadsAsAShortcutAndKeepsItsChildrenInTheFile) {
  Load("<item text=\"F\" isFolder=\"true\" folderGUID=\"{9DCD9A26-6890-4009-B368-B7047E35856D}\">"
       "<item text=\"inner\" isFolder=\"true\" index=\"5\" page=\"3\"><item text=\"deep\"/></item>"
       "<note keep=\"1\"/><item text=\"b\" index=\"2\"/></item>");
  TscItemData *folder = ByText(u"F");
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->Children.Count(), 2);
  // Numbered 0, 1 in index order.
  EXPECT_EQ(folder->Children.Items(0)->Text, u"b");
  // "b" had index 2 and "inner" index 5, so they become 0 and 1. The page="3" of "inner" does not
  // count inside a folder, which has page 0 only.
  EXPECT_EQ(folder->Children.Items(1)->Text, u"inner");
  EXPECT_EQ(folder->Children.Keys(1), "0,1");
  const TscItemData *inner = folder->Children.Items(1);
  EXPECT_FALSE(inner->IsFolder);
  EXPECT_EQ(inner->Page, 0);
  EXPECT_EQ(inner->Children.Count(), 0);
  EXPECT_EQ(inner->Parent, folder);
  const std::string saved = OnDisk();
  EXPECT_NE(saved.find("deep"), std::string::npos);
  EXPECT_NE(saved.find("<note keep=\"1\""), std::string::npos);
  // On disk the element still says isFolder="true", though the item reads as a shortcut: only the
  // model flattens it. The index went from 5 to 1, and the page attribute no longer follows it.
  EXPECT_NE(saved.find("text=\"inner\" isFolder=\"true\" index=\"1\""), std::string::npos) << saved;
}

// Nine pages of 35 give 315 items. The other elements get no item, but they still count in
// ItemCount and must survive the save. The last one, 99999, lies on page 99999 / 35 = 2857 with
// index 99999 % 35 + 1 = 5, and it keeps both numbers because the layout never reaches it.
TEST_F(ItemFile, ElementsBeyondNinePagesStayInTheFileWithoutItems) {
  std::string items;
  for (int i = 0; i < 100000; ++i)
    items += "<item text=\"t" + std::to_string(i) + "\" page=\"" + std::to_string(i / 35) +
             "\" index=\"" + std::to_string(i % 35 + 1) + "\"/>";
  Load(items + "<other/>");
  EXPECT_EQ(model.Metrics().PageCount, 9);
  EXPECT_EQ(model.Metrics().Capacity, 315);
  EXPECT_EQ(model.Items().Count(), 315);
  EXPECT_EQ(model.Metrics().ItemCount, 100000);
  const std::string saved = OnDisk(); // the layout's new indexes were saved
  // The element began as page="0" index="1". The default page was dropped, and the index became 0
  // because slots count from zero.
  EXPECT_NE(saved.find("text=\"t0\" index=\"0\""), std::string::npos);
  EXPECT_EQ(Count(saved, "<item "), 100000u);
  EXPECT_NE(saved.find("text=\"t99999\" page=\"2857\" index=\"5\""), std::string::npos);
  EXPECT_NE(saved.find("<other"), std::string::npos);
}

// Puts together very deep nesting, a text of a million characters, bytes that are not UTF-8, three
// items that want the same slot, and numbers that are negative, too large or not whole. Loading
// has to finish, give every item a slot of its own and drop no element.
TEST_F(ItemFile, HostileFilesLoadWithinThePagesAndKeepWhatTheyHold) {
  std::string deep;
  for (int i = 0; i < 100000; ++i)
    deep += "<item>";
  for (int i = 0; i < 100000; ++i)
    deep += "</item>";
  const std::string huge(1 << 20, 'x');
  Load("<item text=\"F\" isFolder=\"1\" index=\"2\">" + deep + "</item>" + "<item text=\"" + huge +
       "\" index=\"2\"/><item text=\"bad\xff\xfe\" index=\"2\"/>" +
       "<item text=\"neg\" page=\"-99999999999\" index=\"-1\"/><item index=\"1e3\"/>");
  ASSERT_EQ(model.Items().Count(), 5);
  // Of the 100000 nested elements only the outermost becomes a child. The rest exist in the file
  // alone.
  EXPECT_EQ(ByText(u"F")->Children.Count(), 1);
  // Each undecodable byte reads as one U+FFFD in the model, while the file keeps the original
  // bytes, as checked below.
  EXPECT_EQ(ByText(u"bad\uFFFD\uFFFD")->Page, 0);
  std::set<std::string> keys;
  // The insertion fails for a key already in the set, so this shows that no two items share a
  // slot.
  for (const TscItemEntry &e : model.Items().Entries())
    EXPECT_TRUE(keys.insert(e.Key).second) << e.Key;
  const std::string saved = OnDisk();
  EXPECT_NE(saved.find("bad\xff\xfe"), std::string::npos);
  EXPECT_NE(saved.find(huge), std::string::npos);
  // Five top-level elements and 100000 nested ones. The search text has no trailing space, because
  // the nested elements carry no attributes of their own. Closing tags do not match, since they
  // begin with "</".
  EXPECT_EQ(Count(saved, "<item"), 100005u);
}

// An empty file counts as broken too. In each case the old bytes must survive under a new name
// before an empty item file takes their place.
TEST_F(ItemFile, AFileThatIsNoXmlIsMovedAsideAndANewOneStarted) {
  for (const std::string bad : {"<shortcuts><item text=\"a\"", "", "\xff\xfe\x00<"}) {
    WriteFile(file, bad);
    model.LoadItems();
    ASSERT_FALSE(model.MovedAsideFile().empty()) << bad;
    const fs::path aside = WideToUtf8(model.MovedAsideFile());
    EXPECT_EQ(ReadFile(aside), bad);
    EXPECT_NE(aside.filename().string().find("items.xml.bad-"), std::string::npos);
    EXPECT_EQ(model.Items().Count(), 0);
    EXPECT_NE(OnDisk().find("<shortcuts"), std::string::npos);
    // The same model runs all the rounds, so each one starts without the copy left by the round
    // before.
    fs::remove(aside);
  }
}

TEST_F(ItemFile, AFileThatCannotBeReadIsNeverWritten) {
  // Permission bits do not stop root, so the load would succeed and there would be nothing to
  // test.
  if (geteuid() == 0)
    GTEST_SKIP() << "root reads any file";
  Load("<item text=\"a\" index=\"4\"/>");
  chmod(file.c_str(), 0);
  model.LoadItems();
  EXPECT_TRUE(model.SavingBlocked());
  // Gives the document something to save, so that the refusal below comes from the block and not
  // from an unchanged document.
  WriteXmlAttrStr(model.Document().document_element(), u"x", u"1", u"");
  EXPECT_FALSE(model.SaveItemsIfModified());
  // The rights have to come back before the test itself can read the file.
  chmod(file.c_str(), 0644);
  EXPECT_NE(OnDisk().find("text=\"a\""), std::string::npos);
}

// --- the first run ---

TXShortcutList Programs(int n) {
  // Entry i is named "p" and its number, with a path under /bin to match, so a test can find it by
  // number. Zero gives an empty list.
  TXShortcutList list;
  for (int i = 0; i < n; ++i) {
    TXShortcut s;
    s.Name = u"p" + Utf8ToWide(std::to_string(i));
    s.Path = u"/bin/p" + Utf8ToWide(std::to_string(i));
    list.push_back(s);
  }
  return list;
}

// The generated file numbers the programs from 1 straight through all pages, with page k / 35.
// Loading then turns those numbers into slots that start at 0 on each page, so the table holds
// both the stored values and the ones shown.
TEST_F(ItemFile, FirstRunNumbersOverAllPagesAndPutsTheAccessoriesLast) {
  const struct {
    int programs;
    const char *folder_page, *folder_index;
    int shown_page, shown_slot;
  } cases[] = {
      {40, "1", "6", 1, 0}, {35, "1", "36", 1, 0}, {3, "0", "4", 0, 3}, {0, "0", "1", 0, 0}};
  for (const auto &c : cases) {
    // Each case has to start without a file, or it would not be a first run.
    fs::remove(file);
    pugi::xml_document doc;
    ASSERT_TRUE(
        GenerateItemFile(doc, Utf8ToWide(file.string()), Programs(c.programs), Programs(2)));
    pugi::xml_node root = doc.document_element();
    int k = 0;
    for (pugi::xml_node node : root.children("item")) {
      // The Accessories folder is the last element and falls outside this check.
      if (k < c.programs) {
        EXPECT_EQ(node.attribute("page").as_int(-1), k / 35);
        EXPECT_EQ(node.attribute("index").as_int(-1), k + 1);
        EXPECT_FALSE(node.attribute("isFolder"));
      }
      ++k;
    }
    pugi::xml_node folder = root.last_child();
    EXPECT_STREQ(folder.attribute("folderGUID").value(), kAccessoriesGUID);
    EXPECT_STREQ(folder.attribute("isFolder").value(), "true");
    EXPECT_STREQ(folder.attribute("text").value(), "Accessories");
    EXPECT_STREQ(folder.attribute("page").value(), c.folder_page) << c.programs;
    EXPECT_STREQ(folder.attribute("index").value(), c.folder_index) << c.programs;
    EXPECT_STREQ(folder.last_child().attribute("index").value(), "2");

    // The model reads the file from disk, not doc, so this also shows that GenerateItemFile has
    // written it.
    model.LoadItems();
    const TscItemData *shown = ByText(u"Accessories");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Page, c.shown_page) << c.programs;
    // With 3 programs the indexes 1 to 4 become slots 0 to 3, and the folder takes slot 3. With 35
    // it is alone on page 1 and takes slot 0.
    EXPECT_EQ(shown->Index, c.shown_slot) << c.programs;
    EXPECT_EQ(shown->Children.Count(), 2);
    // Page 1 holds the programs with indexes 36 to 40 and the folder with index 6. The folder
    // sorts first and takes slot 0, so program 35 follows in slot 1 and program 39 in slot 5.
    if (c.programs == 40)
      for (int i = 35; i < 40; ++i) {
        const TscItemData *p = ByText(u"p" + Utf8ToWide(std::to_string(i)));
        EXPECT_EQ(p->Page, 1);
        EXPECT_EQ(p->Index, i - 34);
      }
  }
}

// XML cannot hold control characters or half a surrogate pair. In a name they become U+FFFD, which
// costs only a character of the label. In a path or an argument a replaced character would mean
// something else, so the whole entry is left out. Only the first of the three remains, and the
// empty second list adds no folder.
TEST_F(ItemFile, FirstRunStoresTextsItCanAndRefusesPathsItCannot) {
  TXShortcutList list = Programs(3);
  list[0].Name = u"bad\x01name\xD800";
  list[1].Path = u"/bin/lost\uFFFD";
  list[2].Arguments = u"--x\x02y";
  pugi::xml_document doc;
  ASSERT_TRUE(GenerateItemFile(doc, Utf8ToWide(file.string()), list, {}));
  model.LoadItems();
  ASSERT_EQ(model.Items().Count(), 1) << ReadFile(file);
  EXPECT_EQ(Item(0)->Text, u"bad\uFFFDname\uFFFD");
  EXPECT_EQ(Item(0)->Path, u"/bin/p0");
}

// There is no items.xml yet, so LoadItems builds one from the desktop entries. An item points to
// the .desktop file and not to the program behind it, which is why the "--new %U" of the Exec line
// does not turn up in Arguments. The Utility category sends Calc to the Accessories folder.
TEST_F(ItemFile, FirstRunFromTheDesktopStoresAnEntryAsItsFile) {
  const fs::path bin = dir / "bin";
  WriteFile(bin / "editor", "#!/bin/sh\n");
  chmod((bin / "editor").c_str(), 0755);
  WriteFile(bin / "calc", "#!/bin/sh\n");
  chmod((bin / "calc").c_str(), 0755);
  // The run needs XDG_DATA_HOME in its environment, as getenv gives null for a name that is not
  // set.
  const fs::path apps = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
  WriteFile(apps / "editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=" +
                                         (bin / "editor").string() + " --new %U\nIcon=ed\n");
  WriteFile(apps / "calc.desktop", "[Desktop Entry]\nType=Application\nName=Calc\nExec=" +
                                       (bin / "calc").string() + "\nCategories=Utility;\n");
  model.LoadItems();
  const TscItemData *editor = ByText(u"Editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Path, Utf8ToWide((apps / "editor.desktop").string()));
  EXPECT_EQ(editor->Arguments, u"");
  const TscItemData *folder = ByText(u"Accessories");
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->Children.Count(), 1);
  EXPECT_EQ(folder->Children.Items(0)->Path, Utf8ToWide((apps / "calc.desktop").string()));
}

TEST_F(ItemFile, TheExitSavesTheItemsThroughItsSeam) {
  Load("<item text=\"a\"/>");
  model.InstallExitSeam();
  // Changes the element directly, so only the exit step can bring the new text to disk.
  WriteXmlAttrStr(Item(0)->Node, u"text", u"b", u"");
  ASSERT_TRUE(LauncherExitSteps().SaveItemsIfModified);
  LauncherExitSteps().SaveItemsIfModified();
  EXPECT_NE(OnDisk().find("text=\"b\""), std::string::npos);
  // The step works on this test's model, which ends with the test, so the global must not keep it.
  LauncherExitSteps().SaveItemsIfModified = nullptr;
}

// The theme holds just a computer and a trash icon. Each is stored under an English and a Chinese
// file name, which makes four files.
TEST(StockIcons, MissingOnesComeFromTheDesktopsThemeByStandardNames) {
  TempDir dir;
  const fs::path icons = fs::path(std::getenv("XDG_DATA_HOME")) / "icons";
  WriteFile(icons / "Stock/index.theme", "[Icon Theme]\nName=Stock\nDirectories=48x48/places\n\n"
                                         "[48x48/places]\nSize=48\nType=Fixed\n");
  std::vector<uint8_t> png;
  ASSERT_TRUE(plat::gfx::encode_image(plat::PixelBuffer(48, 48, 0xFF0000FFu).view(),
                                      plat::gfx::ImageFormat::Png, png));
  for (const char *name : {"computer", "user-trash"})
    WriteFile(icons / "Stock/48x48/places" / (std::string(name) + ".png"),
              std::string(png.begin(), png.end()));
  plat::gfx::set_icon_theme("Stock");
  const fs::path folder = dir / "Icons/Default";
  // A file the user already has must stay as it is, so this content is looked for again after the
  // call.
  WriteFile(folder / "Computer.png", "mine");
  EXPECT_EQ(WriteStockIcons(Utf8ToWide(folder.string())), 4);
  for (const char *name : {"My Computer.png", "我的电脑.png", "RecycleBin.png", "回收站.png"})
    EXPECT_EQ(ReadFile(folder / name), std::string(png.begin(), png.end())) << name;
  EXPECT_EQ(ReadFile(folder / "Computer.png"), "mine");
  // The theme has no picture for a disk, so no file appears for it.
  EXPECT_FALSE(fs::exists(folder / "Disk.png"));
  // All the names that can be filled now exist, so a second call writes nothing.
  EXPECT_EQ(WriteStockIcons(Utf8ToWide(folder.string())), 0);
  // The icon theme is global, so it is put back for the tests that follow.
  plat::gfx::set_icon_theme("");
}

} // namespace
