// The page layout of the item model (headless): metrics, slots, positions and arranging by usage.

#include "launcher/item_model.h"
#include "launcher/launcher_settings.h"
#include "tests/support/temp_dir.h"
#include "util/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Gives a test its own folder, item file and model. Laying out happens while the items load, so
// the tests change Launcher() first and call Load afterwards.
class PageLayout : public testing::Test {
protected:
  TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in declaration
  // order.
  fs::path file = dir / "items.xml";
  TscItemModel model;

  // SettingsFile and Launcher() outlive a single test. Pointing one into the new folder and
  // putting the other back to its defaults keeps values set by one test out of the next.
  void SetUp() override {
    SettingsFile = Utf8ToWide((dir / "Settings.ini").string());
    SettingsIni.reset();
    Launcher() = LauncherSettings();
    // With ranking off, slots follow from the page and index attributes alone. The test of ranking
    // turns it on again.
    Launcher().AutoArrangeIconsByUsage = false;
    model.FileName = Utf8ToWide(file.string());
    // The pixel values expected below are worked out from this 1920 x 1080 root.
    model.RootWidth = 1920;
    model.RootHeight = 1080;
  }
  // Runs before the members are destroyed, so the settings object is let go while its folder still
  // exists.
  void TearDown() override { SettingsIni.reset(); }
  // Goes through a real file, so reading, placing and saving are tested together. A test may call
  // it repeatedly on the same model.
  void Load(const std::string &items) {
    WriteFile(file, "<shortcuts>" + items + "</shortcuts>");
    model.LoadItems();
  }
  // The text goes in unescaped, so it must already be valid inside an XML attribute. Page comes
  // before index here, while the model saves index before page.
  static std::string It(const std::string &text, int page, int index,
                        const std::string &extra = "") {
    return "<item text=\"" + text + "\" page=\"" + std::to_string(page) + "\" index=\"" +
           std::to_string(index) + "\" " + extra + "/>";
  }
  // Gives the first entry with this text, or null when the model holds none.
  const TscItemData *ByText(std::u16string_view text) {
    for (const TscItemEntry &e : model.Items().Entries())
      if (e.Item->Text == text)
        return e.Item;
    return nullptr;
  }
  // A missing item gives {-1, -1}, so a comparison fails with a plain mismatch instead of reading
  // through null.
  std::pair<int, int> Slot(std::u16string_view text) {
    const TscItemData *item = ByText(text);
    return item ? std::pair{item->Page, item->Index} : std::pair{-1, -1};
  }
  // Every key in the list is its item's, and no two items share one.
  void ExpectOwnSlots() {
    std::set<std::string> keys;
    for (const TscItemEntry &e : model.Items().Entries()) {
      EXPECT_EQ(e.Key, ItemKey(e.Item->Page, e.Item->Index));
      // The second value of insert is false when the key was already there, which means two items
      // sit in one slot.
      EXPECT_TRUE(keys.insert(e.Key).second) << e.Key;
      EXPECT_GE(e.Item->Page, 0);
      EXPECT_LT(e.Item->Page, model.Metrics().PageCount);
      EXPECT_LT(e.Item->Index, model.Metrics().ItemsPerPage);
    }
  }
};

TEST_F(PageLayout, MetricsOfTheDefaultGridInFullHd) {
  Load(It("a", 0, 0));
  const TscPageMetrics &m = model.Metrics();
  EXPECT_EQ(m.SceneWidth, 1920);
  EXPECT_EQ(m.UsableHeight, 1050);
  EXPECT_EQ(m.CellWidth, 90);
  // Two lines of "a" in the pinned caption font, 14 pixels each, and 2.
  EXPECT_EQ(m.CaptionHeight, 30);
  EXPECT_EQ(m.CellHeight, 93); // 60 + 3 + 30
  EXPECT_EQ(m.TileWidth, 120);
  EXPECT_EQ(m.TileHeight, 128); // round(max(90 + 30 + 8, 120))
  EXPECT_EQ(m.UsableWidth, 1720);
  EXPECT_EQ(m.ColumnSpacing, 187); // round((1720 - 630 + 30) / 6) = round(186.67)
  // 7 columns by 5 rows. The 630 in the spacing above is 7 x 90, and the 6 is the number of gaps
  // between 7 columns.
  EXPECT_EQ(m.ItemsPerPage, 35);
  EXPECT_EQ(m.PageCount, 1);
  EXPECT_EQ(m.Capacity, 35);
}

TEST_F(PageLayout, HomePositionsOfTheDefaultGridInFullHd) {
  // Automatic arranging would pack these items into slots 0, 1 and 2, and the indexes 8 and 34
  // would be lost.
  Launcher().AutoArrangeIcons = false;
  // With 7 columns, index 8 is row 1, column 1 (8 = 1 x 7 + 1), and index 34 is row 4, column 6,
  // the last slot of the page.
  Load(It("first", 0, 0) + It("second-row", 0, 8) + It("last", 0, 34));
  // X = (120 - 1920) / 2 - 30 + 100 + column x (90 + 187)
  // Y = (128 - 1050) / 2 - 32 + 110 + row x (93 + 35)
  const struct {
    const char16_t *text;
    float x, y;
  } cases[] = {{u"first", -830, -383},
               {u"second-row", -830 + 277, -383 + 128},
               {u"last", -830 + 6 * 277, -383 + 4 * 128}};
  for (const auto &c : cases) {
    const TscItemData *item = ByText(c.text);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->HomeX, c.x) << WideToUtf8(c.text);
    EXPECT_FLOAT_EQ(item->HomeY, c.y) << WideToUtf8(c.text);
  }
}

TEST_F(PageLayout, AutoArrangePacksAPageFromItsFirstSlotAndRewritesTheIndexes) {
  Load(It("a", 0, 3) + It("b", 0, 7) + It("c", 0, 9));
  EXPECT_EQ(Slot(u"a"), std::pair(0, 0));
  EXPECT_EQ(Slot(u"b"), std::pair(0, 1));
  EXPECT_EQ(Slot(u"c"), std::pair(0, 2));
  const std::string saved = ReadFile(file);
  // The loaded text has page between text and index, so this match can only come from a file the
  // model has written again.
  EXPECT_NE(saved.find("text=\"a\" index=\"0\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("text=\"b\" index=\"1\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("text=\"c\" index=\"2\""), std::string::npos) << saved;
}

TEST_F(PageLayout, WithoutAutoArrangeSlotsAreSearchedFromTheIndex) {
  Launcher().AutoArrangeIcons = false;
  const struct {
    const char *name;
    std::string items;
    std::vector<std::pair<std::u16string, std::pair<int, int>>> expected;
    // Empty pages in front count too: one item on page 8 makes nine pages.
    int pages;
  } cases[] = {
      {"duplicates take the next slot",
       It("a", 0, 4) + It("b", 0, 4) + It("c", 0, 5),
       {{u"a", {0, 4}}, {u"b", {0, 5}}, {u"c", {0, 6}}},
       1},
      {"an index of a whole page moves to the next page",
       It("a", 0, 35) + It("b", 1, 2),
       {{u"a", {1, 0}}, {u"b", {1, 2}}},
       2},
      {"the last page's overflow adds a page", It("a", 0, 35), {{u"a", {1, 0}}}, 2},
      {"a page beyond nine takes a free slot of the last",
       It("a", 15, 0) + It("b", 8, 0),
       {{u"b", {8, 0}}, {u"a", {8, 1}}},
       9},
      {"negative pages and indexes count 0",
       It("a", -2, -5) + It("b", 0, 0),
       {{u"a", {0, 0}}, {u"b", {0, 1}}},
       1},
      {"non-numbers read as 0",
       "<item text=\"a\" page=\"x\" index=\"y\"/>" + It("b", 0, 0),
       {{u"a", {0, 0}}, {u"b", {0, 1}}},
       1},
  };
  // The same model is loaded again for each case, so the expected page counts also need a load to
  // replace the earlier items: the nine-page case is followed by one with a single page.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.items);
    for (const auto &[text, slot] : c.expected)
      EXPECT_EQ(Slot(text), slot) << WideToUtf8(text);
    EXPECT_EQ(model.Metrics().PageCount, c.pages);
    ExpectOwnSlots();
  }
  // The moved item's page is in the file.
  Load(It("a", 0, 35) + It("b", 1, 2));
  EXPECT_NE(ReadFile(file).find("text=\"a\" index=\"0\" page=\"1\""), std::string::npos)
      << ReadFile(file);
}

TEST_F(PageLayout, AFullNinthPageAndOneMore) {
  std::string items;
  // Pages 0 to 8 get 35 items each with indexes 1 to 35, which packing turns into 0 to 34. Item
  // 315 would be on page 9, is held to page 8 and asks for index 1, as t280 does. The 9 x 35 = 315
  // slots are then full, so it is left out.
  for (int i = 0; i < 316; ++i)
    items += It("t" + std::to_string(i), std::min(i / 35, 8), i % 35 + 1);
  Load(items);
  EXPECT_EQ(model.Items().Count(), 315);
  EXPECT_EQ(Slot(u"t314"), std::pair(8, 34));
  EXPECT_EQ(ByText(u"t315"), nullptr);
  ExpectOwnSlots();
}

TEST_F(PageLayout, OneColumnHasNoSpacing) {
  Launcher().itemCountEveryRow = 1;
  Launcher().rowCountEveryPage = 3;
  Load(It("a", 0, 0) + It("b", 0, 1) + It("c", 0, 2) + It("d", 1, 0));
  // The spacing is shared among the gaps, one fewer than the columns. A single column has no gap,
  // and the result must be 0 rather than a division by zero.
  EXPECT_EQ(model.Metrics().ColumnSpacing, 0);
  EXPECT_EQ(Slot(u"d"), std::pair(1, 0));
  EXPECT_FLOAT_EQ(ByText(u"a")->HomeX, ByText(u"c")->HomeX);
  EXPECT_GT(ByText(u"c")->HomeY, ByText(u"b")->HomeY);
}

TEST_F(PageLayout, ArrangingByUsagePutsTheLeadersFirstInRankOrder) {
  Launcher().AutoArrangeIconsByUsage = true;
  // Ranked paths match whatever their case and outer spaces, and a path without an item is passed
  // over. D is not ranked and follows the leaders; the folder stays behind it although it has A's
  // path.
  model.Hooks.UsageRanking = [] {
    return std::vector<WideString>{u"/p/A", u" /P/b ", u"/p/c", u"/p/missing"};
  };
  Load("<item text=\"D\" path=\"/p/d\"/><item text=\"C\" path=\"/p/c\" index=\"1\"/>"
       "<item text=\"A\" path=\"/p/a\" index=\"2\"/><item text=\"B\" path=\"/p/b\" index=\"3\"/>"
       "<item text=\"folder\" path=\"/p/a\" index=\"4\" isFolder=\"true\"/>");
  std::u16string order;
  for (const TscItemEntry &e : model.Items().Entries())
    order += e.Item->Text.substr(0, 1);
  EXPECT_EQ(order, u"ABCDf");
  EXPECT_EQ(Slot(u"A"), std::pair(0, 0));
  EXPECT_EQ(Slot(u"D"), std::pair(0, 3));
  // B is second in the ranking, so positions count from 0. Null gives 0 as well.
  EXPECT_EQ(model.UsagePosition(ByText(u"B")), 1);
  EXPECT_EQ(model.UsagePosition(nullptr), 0);
}

TEST_F(PageLayout, TheDefaultPageIsKeptWithinThePages) {
  Launcher().DefPageIndex = 4;
  Load(It("a", 0, 0) + It("b", 1, 0));
  EXPECT_EQ(model.Metrics().PageCount, 2);
  // Page 4 does not exist with two pages, so the last one, 1, is shown.
  EXPECT_EQ(model.CurrentPage(), 1);
  model.SetCurrentPage(0);
  model.SetAsDefaultPage();
  EXPECT_EQ(Launcher().DefPageIndex, 0);
}

TEST_F(PageLayout, TheViewMenuSizesLayThePagesOutAgain) {
  // Choice 3 takes this custom size; the other choices have fixed sizes.
  Launcher().CustomIconSize = 48;
  Load(It("a", 0, 0));
  const struct {
    int choice, size, cell_width;
  } cases[] = {{0, 100, 150}, {1, 72, 108}, {2, 60, 90}, {3, 48, 72}};
  for (const auto &c : cases) {
    // No new Load is needed, the metrics change at once. A cell is one and a half icons wide and a
    // tile two: 72 gives 108 and 144.
    model.SetViewIconSize(c.choice);
    EXPECT_EQ(Launcher().IconSize, c.size);
    EXPECT_EQ(model.Metrics().CellWidth, c.cell_width);
    EXPECT_EQ(model.Metrics().TileWidth, 2 * c.size);
  }
}

TEST(ItemKeys, CompareByPageThenIndexWithNonNumbersAsZero) {
  const struct {
    const char *a, *b;
    // The index comparison ignores the page, so "1,0" against "0,9" gives 1 by key but -1 by
    // index. Numbers are compared by value, which puts 10 after 9, and a missing index reads as 0.
    int keys, index;
  } cases[] = {{"0,1", "0,2", -1, -1}, {"1,0", "0,9", 1, -1}, {"2,3", "2,3", 0, 0},
               {"x,1", "0,1", 0, 0},   {"0,y", "0,0", 0, 0},  {"1", "1,0", 0, 0},
               {"0,10", "0,9", 1, 1},  {"-1,5", "0,0", -1, 1}};
  for (const auto &c : cases) {
    EXPECT_EQ(CompareItemKeys(c.a, c.b), c.keys) << c.a << " " << c.b;
    EXPECT_EQ(CompareItemIndex(c.a, c.b), c.index) << c.a << " " << c.b;
  }
}

TEST(ItemTexts, StorableTextsAndGuids) {
  // The control character, U+FFFE and the lone surrogate each become U+FFFD, while the tab and the
  // proper surrogate pair stay.
  EXPECT_EQ(StorableText(u"a\tb\x01\xFFFE\xDC00\xD83D\xDE00"),
            u"a\tb\uFFFD\uFFFD\uFFFD\xD83D\xDE00");
  EXPECT_TRUE(IsStorableText(u"/usr/bin/x y"));
  // U+FFFD itself is refused here, although StorableText writes it as its replacement.
  EXPECT_FALSE(IsStorableText(u"/usr/bin/\uFFFD"));
  EXPECT_FALSE(IsStorableText(u"/usr/\x1b"));
  EXPECT_TRUE(IsGUIDText("{9DCD9A26-6890-4009-B368-b7047e35856d}"));
  // In turn: a relative path, a digit too few, a slash for a hyphen, no braces, a letter that is
  // not hexadecimal, and nothing at all.
  for (const char *bad :
       {"../x", "{9DCD9A26-6890-4009-B368-B7047E35856}", "{9DCD9A26-6890-4009-B368/B7047E35856D}",
        "9DCD9A26-6890-4009-B368-B7047E35856D", "{9DCD9A26-6890-4009-B368-B7047E35856G}", ""})
    EXPECT_FALSE(IsGUIDText(bad)) << bad;
}

} // namespace
