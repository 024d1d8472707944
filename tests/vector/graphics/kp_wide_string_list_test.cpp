/*
 * Checks the wide string list: splitting text into lines, reading and writing bytes and files,
 * sorting and searching, name and value pairs, comma text, events and growth. Loading goes from
 * bytes, decoded by their byte-order mark or as 8-bit text, to the line splitter, and saving
 * writes UTF-16 with a mark, so the two are tested as a pair. Case sensitivity, sorting and the
 * duplicate rule are settings of the list that change what Add, IndexOf and Values do, so the
 * order in which a test sets them matters. Indexes outside the list are tolerated throughout
 * rather than raising.
 */
#include "vector/graphics/kp_wide_string_list.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Copies the strings out, so that a whole list can be compared and printed in one expectation.
std::vector<WideString> Lines(const TkpWideStrings &list) {
  std::vector<WideString> lines;
  for (int i = 0; i < list.Count(); ++i)
    lines.push_back(list.Strings(i));
  return lines;
}

// Counts the events a list fires.
struct EventCounter {
  // The handlers hold this counter's address, so it must not be copied or moved, and must exist as
  // long as the list may fire.
  explicit EventCounter(TkpWideStringList &list) {
    list.OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changed; });
    list.OnChanging = TNotifyEvent::FromFunction([this](TObject *) { ++changing; });
  }
  int changed = 0, changing = 0;
};

TEST(WideStringText, SplitsAtEveryLineBreak) {
  TkpWideStringList list;
  // A lone "\r" ends a line and "\r\n" counts as one break. The first "\r" therefore ends "x" and
  // the pair ends an empty line, giving three lines and not four.
  list.SetTextStr(u"x\r\r\ny");
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"x", u"", u"y"}));
  // The closing "\r\n" ends "f" and does not start another, empty line.
  list.SetTextStr(u"a\nb\vc\fd\u2028e\u2029f\r\n");
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"a", u"b", u"c", u"d", u"e", u"f"}));
  list.SetTextStr(u"");
  EXPECT_EQ(list.Count(), 0);
  // A single break is one empty line, whereas empty text is no line at all.
  list.SetTextStr(u"\n");
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u""}));
  // Text puts a break after the last line too, even where the input had none.
  list.SetTextStr(u"one");
  EXPECT_EQ(list.Text(), u"one\r\n");
}

TEST(WideStringStreams, ReadFromThePositionToTheEnd) {
  TStringStream stream(std::string("skip", 4) + "a\nb");
  // Reading starts at the current position, so "skip" is left out, and the check for a byte-order
  // mark sees "a" as the first byte.
  stream.SetPosition(4);
  TkpWideStringList list;
  list.LoadFromStream(stream);
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"a", u"b"}));
  TMemoryStream out;
  ASSERT_TRUE(list.SaveToStream(out));
  // The mark takes 2 bytes, and "a\r\nb\r\n" is 6 units of 2 bytes: 14 in all.
  EXPECT_EQ(out.Size(), 2 + 2 * 6);
}

TEST(WideStringStreams, WriteUtf16WithByteOrderMark) {
  TkpWideStringList list;
  list.Add(u"a");
  list.Add(u"b");
  const std::string bytes = list.SaveToBytes();
  // The literal is split after the mark because "a" is a hex digit and would otherwise be read as
  // part of "\xFE". The length is given because of the zero bytes.
  EXPECT_EQ(bytes, std::string("\xFF\xFE"
                               "a\0\r\0\n\0b\0\r\0\n\0",
                               14));
  TkpWideStringList back;
  back.LoadFromBytes(bytes);
  EXPECT_EQ(Lines(back), (std::vector<WideString>{u"a", u"b"}));
}

struct StreamCase {
  std::string bytes;
  std::vector<WideString> lines;
};

class WideStringLoad : public testing::TestWithParam<StreamCase> {};

TEST_P(WideStringLoad, ReadsByTheByteOrderMark) {
  TkpWideStringList list;
  // Loading must replace this line, which matters most for the empty input, where an empty list is
  // expected.
  list.Add(u"old");
  list.LoadFromBytes(GetParam().bytes);
  EXPECT_EQ(Lines(list), GetParam().lines);
}

// The first and third cases hold the same text in both byte orders: U+0416 is 16 04 after FF FE
// and 04 16 after FE FF. Without either mark the bytes are taken as 8-bit text.
INSTANTIATE_TEST_SUITE_P(
    Forms, WideStringLoad,
    testing::Values(StreamCase{std::string("\xFF\xFE"
                                           "a\0\n\0\x16\x04",
                                           8),
                               {u"a", u"\u0416"}},
                    StreamCase{std::string("\xFF\xFE"
                                           "a\0b",
                                           5),
                               {u"a"}}, // a final odd byte is ignored
                    StreamCase{std::string("\xFE\xFF\0a\0\n\x04\x16", 8), {u"a", u"\u0416"}},
                    StreamCase{"plain\r\ntext", {u"plain", u"text"}},
                    StreamCase{"\xC3\xA4pfel", {u"\u00E4pfel"}}, // 8-bit text is UTF-8 here
                    StreamCase{"\xEF\xBB\xBFx", {u"x"}}, // so its byte-order mark is skipped
                    StreamCase{"\xFF", {u"\uFFFD"}},     // too short for a mark: 8-bit text
                    StreamCase{"", {}}));

TEST(WideStringFiles, LoadSaveAndSurviveErrors) {
  TempDir dir;
  const WideString path = Utf8ToWide((dir / "lines.txt").string());
  TkpWideStringList list;
  list.SetTextStr(u"one\ntwo");
  ASSERT_TRUE(list.SaveToFile(path));
  EXPECT_EQ(ReadFile(dir / "lines.txt").substr(0, 2), "\xFF\xFE");
  TkpWideStringList back;
  EXPECT_TRUE(back.LoadFromFile(path));
  EXPECT_TRUE(back.Equals(list));

  EXPECT_FALSE(back.LoadFromFile(Utf8ToWide((dir / "missing.txt").string())));
  EXPECT_EQ(back.Count(), 2); // unchanged
  // The parent directories do not exist and are not created; the save just returns false.
  EXPECT_FALSE(list.SaveToFile(Utf8ToWide((dir / "no" / "such" / "dir.txt").string())));

  // The ANSI form has no mark, so the 8-bit path reads such a file back.
  ASSERT_TRUE(list.SaveToAnsiFile(Utf8ToWide((dir / "ansi.txt").string())));
  EXPECT_EQ(ReadFile(dir / "ansi.txt"), "one\r\ntwo\r\n");
  WriteFile(dir / "ansi.txt", "first line\nzweite \xC3\xBC");
  EXPECT_TRUE(back.LoadFromFile(Utf8ToWide((dir / "ansi.txt").string())));
  EXPECT_EQ(Lines(back), (std::vector<WideString>{u"first line", u"zweite \u00FC"}));
}

TEST(SortedList, DuplicatesFollowTheRule) {
  TkpWideStringList list;
  list.SetSorted(true);
  list.Add(u"Apple");
  // The default rule ignores duplicates. Add returns the index of the equal string already there,
  // and the first spelling, "Apple", stays.
  EXPECT_EQ(list.Add(u"apple"), 0);
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"Apple"}));

  TkpWideStringList accept;
  accept.SetDuplicates(dupAccept);
  accept.SetSorted(true);
  accept.Add(u"Apple");
  accept.Add(u"banana");
  // With dupAccept an equal string goes in before those already there, so "apple" lands at 0,
  // ahead of "Apple".
  EXPECT_EQ(accept.Add(u"apple"), 0);
  EXPECT_EQ(Lines(accept), (std::vector<WideString>{u"apple", u"Apple", u"banana"}));

  TkpWideStringList error; // behaves like dupAccept, never raises
  error.SetDuplicates(dupError);
  error.SetSorted(true);
  error.Add(u"a");
  error.Add(u"a");
  EXPECT_EQ(error.Count(), 2);
}

TEST(SortedList, FindsWithTheComparisonItSortsBy) {
  for (bool case_sensitive : {false, true}) {
    TkpWideStringList list;
    list.SetCaseSensitive(case_sensitive);
    // Mixes case, an umlaut and a leading underscore, where a comparison by language and one by
    // character code can disagree. A binary search only works if it compares just as the sort did.
    for (const char16_t *s : {u"pear", u"Zebra", u"apple", u"Äpfel", u"_x", u"Apple", u"b"})
      list.Add(s);
    list.SetSorted(true);
    for (int i = 1; i < list.Count(); ++i)
      EXPECT_LE(list.CompareStrings(list.Strings(i - 1), list.Strings(i)), 0);
    for (int i = 0; i < list.Count(); ++i) {
      // Ignoring case, "apple" and "Apple" are equal and the search may land on either, so the
      // strings are compared and not the indexes.
      const int found = list.IndexOf(list.Strings(i));
      ASSERT_GE(found, 0);
      EXPECT_EQ(list.CompareStrings(list.Strings(found), list.Strings(i)), 0);
      EXPECT_TRUE(!case_sensitive || found == i); // case-sensitive, every string is distinct
    }
    int index;
    EXPECT_FALSE(list.Find(u"kiwi", index));
    EXPECT_EQ(list.IndexOf(u"kiwi"), -1);
    EXPECT_EQ(list.IndexOf(u"ZEBRA") >= 0, !case_sensitive);
  }
}

TEST(SortedList, CaseSensitivityResorts) {
  TkpWideStringList list;
  list.SetDuplicates(dupAccept);
  list.SetSorted(true);
  list.Add(u"B");
  list.Add(u"b");
  list.Add(u"a");
  // Changing the setting on a sorted list must leave it in the order of the new comparison, or
  // later searches would miss. In that order "b" comes before "B", unlike in character code order.
  list.SetCaseSensitive(true);
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"a", u"b", u"B"}));
  EXPECT_TRUE(list.Sorted());
}

TEST(UnsortedList, AddsAtTheEndAndSortsOnRequest) {
  TkpWideStringList list;
  list.SetCommaText(u"c,a,B");
  EXPECT_EQ(list.Add(u"a"), 3);
  // Sorts once and ignores case, so "B" falls between "a" and "c". The list does not become a
  // sorted one, which is why Insert still works afterwards.
  list.Sort();
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"a", u"a", u"B", u"c"}));
  list.Insert(9, u"x"); // outside 0..Count: nothing
  // An index equal to Count is allowed and appends.
  list.Insert(4, u"x");
  EXPECT_EQ(list.Strings(4), u"x");
  EXPECT_EQ(list.Strings(-1), u"");
  EXPECT_EQ(list.Strings(5), u"");
}

TEST(ListObjects, TravelWithTheirStrings) {
  // Made-up addresses: the list only stores and compares object pointers here, so nothing may
  // follow them.
  TObject *const one = reinterpret_cast<TObject *>(0x1000);
  TObject *const two = reinterpret_cast<TObject *>(0x2000);
  TkpWideStringList list;
  list.AddObject(u"one", one);
  list.AddObject(u"two", two);
  list.Exchange(0, 1);
  EXPECT_EQ(list.Objects(0), two);
  // The exchange left "two" first; moving it to place 1 restores the first order, with each object
  // still beside its string.
  list.Move(0, 1);
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"one", u"two"}));
  EXPECT_EQ(list.Objects(1), two);
  EXPECT_EQ(list.IndexOfObject(two), 1);
  list.Move(0, 7); // no such place: nothing is lost
  EXPECT_EQ(list.Count(), 2);
  // Put replaces the text only; the object at that place stays.
  list.Put(0, u"uno");
  EXPECT_EQ(list.Objects(0), one);
  EXPECT_EQ(list.Objects(9), nullptr);

  list.SetSortByObject(true);
  list.Sort();
  EXPECT_EQ(list.Objects(0), two); // descending object values
  int index;
  // The search relies on the order that the sort by object has just made: 0x2000 before 0x1000, so
  // one is at 1.
  EXPECT_TRUE(list.FindByObject(one, index));
  EXPECT_EQ(index, 1);

  TkpWideStringList copy;
  copy.Assign(&list);
  EXPECT_TRUE(copy.Equals(list));
  EXPECT_EQ(copy.Objects(0), two);
}

TEST(NamesAndValues, FirstMatchWins) {
  TkpWideStringList list;
  list.SetTextStr(u"Size=10\nsize=20\nplain\nName=a=b");
  EXPECT_EQ(list.Values(u"Size"), u"10");
  // Ignoring case, both "Size=10" and "size=20" match, and the first one in the list answers.
  EXPECT_EQ(list.Values(u"SIZE"), u"10");
  EXPECT_EQ(list.Values(u"Name"), u"a=b");
  EXPECT_EQ(list.Names(3), u"Name");
  EXPECT_EQ(list.Names(2), u"");
  EXPECT_EQ(list.ValueFromIndex(2), u"");
  EXPECT_EQ(list.ValueFromIndex(-1), u"");
  EXPECT_EQ(list.IndexOfValue(u"a=b"), 3);
  list.SetCaseSensitive(true);
  // Now only the second line matches, so the answer changes from 10 to 20.
  EXPECT_EQ(list.Values(u"size"), u"20");

  list.SetValues(u"New", u"1");
  EXPECT_EQ(list.Strings(list.Count() - 1), u"New=1");
  // An empty value deletes the line instead of leaving "Size=". "size=20" moves up to index 0,
  // which the next call relies on.
  list.SetValues(u"Size", u"");
  EXPECT_EQ(list.IndexOfName(u"Size"), -1);
  list.SetValueFromIndex(0, u"30");
  EXPECT_EQ(list.Strings(0), u"size=30");
  // Index -1 appends a new line, here with an empty name.
  list.SetValueFromIndex(-1, u"v");
  EXPECT_EQ(list.Strings(list.Count() - 1), u"=v");
}

TEST(CommaText, JoinsWithoutQuotingAndSplitsAtBlanks) {
  TkpWideStringList list;
  list.Add(u"a b");
  list.Add(u"c");
  EXPECT_EQ(list.CommaText(), u"a b,c");
  // Not a round trip: nothing is quoted, and blanks separate as commas do, so "a b" comes back as
  // two strings.
  list.SetCommaText(u"a b,c");
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"a", u"b", u"c"}));
  // Blanks around a comma are dropped, but nothing between two commas is still an empty string.
  list.SetCommaText(u"  x ,, y\t");
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"x", u"", u"y"}));
  // Reading stops at the zero character; the explicit length is what gets it into the string at
  // all.
  list.SetCommaText(WideString(u"p\0q", 3));
  EXPECT_EQ(Lines(list), (std::vector<WideString>{u"p"}));
  list.Clear();
  list.Add(u"");
  // One empty string and an empty list give the same comma text, so the count cannot be told from
  // it.
  EXPECT_EQ(list.CommaText(), u"");
}

TEST(ListEvents, FireAroundChangesAndOncePerUpdate) {
  TkpWideStringList list;
  EventCounter events(list);
  list.Add(u"a");
  EXPECT_EQ(events.changing, 1);
  EXPECT_EQ(events.changed, 1);
  // Replacing the text clears the list and adds three lines, yet fires just one pair of events.
  list.SetTextStr(u"a\nb\nc");
  EXPECT_EQ(events.changing, 2);
  EXPECT_EQ(events.changed, 2);
  list.BeginUpdate();
  list.Add(u"d");
  list.Delete(0);
  // Updates nest: the inner EndUpdate must stay silent, and the outer one reports both the Add and
  // the Delete as a single change.
  list.BeginUpdate();
  list.EndUpdate();
  EXPECT_EQ(events.changed, 2);
  list.EndUpdate();
  EXPECT_EQ(events.changed, 3);
  list.Delete(99); // nothing
  list.Put(99, u"x");
  list.Exchange(0, 99);
  EXPECT_EQ(events.changed, 3);
  list.Clear();
  list.Clear(); // already empty: no events
  EXPECT_EQ(events.changed, 4);
}

TEST(ListCapacity, GrowsInSteps) {
  TkpWideStringList list;
  std::vector<int> capacities;
  for (int i = 0; i < 100; ++i) {
    list.Add(u"x");
    if (capacities.empty() || capacities.back() != list.Capacity())
      capacities.push_back(list.Capacity());
  }
  // Capacity grows by 4 up to 12, then by 16 up to 76, then by a quarter rounded down: 76 + 19 =
  // 95 and 95 + 23 = 118.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  list.SetCapacity(10); // below the count: nothing
  EXPECT_EQ(list.Capacity(), 118);
  list.Clear();
  EXPECT_EQ(list.Capacity(), 0);
}

} // namespace
