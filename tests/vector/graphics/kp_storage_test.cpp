/*
 * Checks that a TkpStorage, a set of named values, survives being saved and loaded, as a binary
 * stream and as a text file. Values asks for an entry by name without regard to case and creates
 * it if needed; loading merges into the entries already there. A text file that does not parse
 * changes nothing, whereas a cut-off binary stream keeps the items read before the cut.
 */
#include "vector/graphics/kp_storage.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Returns the saved stream as a byte array, for comparing it or cutting it short.
TBytes Bytes(const TkpStorage &store) {
  TMemoryStream stream;
  EXPECT_TRUE(store.SaveToStream(stream));
  return TBytes(stream.Bytes().begin(), stream.Bytes().end());
}

TEST(Storage, WritesTheExampleStreamByteForByte) {
  TkpStorage store;
  store.Values(u"a")->SetAsInteger(5);
  store.Values(u"b")->SetAsString(u"x");
  store.Values(u"c")->SetAsBool(true);
  // Items follow in the order in which they were set. The 5 takes a single byte, the text two
  // bytes per character after its length, and the bool is told by its kind byte alone.
  const TBytes expected = {'T', 'P', 'F', '0', 4, 'R', 'o', 'o', 't', 0, 1,   'a', 2, 5,
                           1,   'b', 18,  1,   0, 0,   0,   'x', 0,   1, 'c', 9,   0, 0};
  EXPECT_EQ(Bytes(store), expected);
  EXPECT_EQ(expected.size(), 28u);
}

TEST(Storage, ReadsKindsBackAsTheStreamHoldsThem) {
  TkpStorage store;
  store.Values(u"f")->SetAsFloat(0.75f);
  // Too large for 16 bits, so it has to come back as a 32-bit integer.
  store.Values(u"Count")->SetAsInteger(-40000);
  // Longer than 255 characters, which a one-byte length could not hold.
  store.Values(u"big")->SetAsString(WideString(300, u'w'));
  store.Values(u"flag")->SetAsBool(false);
  store.Values(u"blob")->AsStream()->WriteBuffer("\x01\x02\x03", 3);
  store.Values(u"unset"); // no value: left out
  TBytesStream stream(Bytes(store));
  TkpStorage copy;
  copy.Values(u"kept")->SetAsInteger(1);
  // Set in advance under the other case, to show that loading a float into the same entry leaves
  // its text field alone.
  copy.Values(u"F")->SetAsString(u"keeps its text");
  ASSERT_TRUE(copy.LoadFromStream(stream));
  EXPECT_EQ(copy.Values(u"F")->ValueKind(), TValueType::vaExtended); // floats load as code 5
  EXPECT_EQ(copy.Values(u"f")->AsFloat(), 0.75f);
  EXPECT_EQ(copy.Values(u"f")->AsString(), u"keeps its text"); // other fields stay
  EXPECT_EQ(copy.Values(u"COUNT")->AsInteger(), -40000);
  EXPECT_EQ(copy.Values(u"count")->ValueKind(), TValueType::vaInt32);
  EXPECT_EQ(copy.Values(u"big")->AsString().size(), 300u);
  EXPECT_FALSE(copy.Values(u"flag")->AsBool());
  EXPECT_EQ(copy.Values(u"flag")->ValueKind(), TValueType::vaFalse);
  EXPECT_EQ(copy.Values(u"blob")->AsStream()->Size(), 3);
  EXPECT_EQ(copy.Values(u"kept")->AsInteger(), 1); // not in the stream: untouched
  EXPECT_EQ(copy.Values(u"unset")->ValueKind(), TValueType::vaNull);
  EXPECT_EQ(copy.Values(u"big")->AsInteger(), 0); // reads do not convert
}

TEST(Storage, FilesHoldTheTextFormAndBadFilesFailWhole) {
  testing_support::TempDir dir;
  TkpStorage store;
  store.Values(u"name")->SetAsString(u"caf\u00E9");
  store.Values(u"size")->SetAsInteger(12);
  const WideString path = Utf8ToWide((dir / "store.txt").string());
  ASSERT_TRUE(store.SaveToFile(path));
  const std::string text = testing_support::ReadFile(dir / "store.txt");
  EXPECT_TRUE(text.starts_with("object TRoot") || text.starts_with("object Root")) << text;
  EXPECT_NE(text.find("size = 12"), std::string::npos) << text;
  TkpStorage copy;
  ASSERT_TRUE(copy.LoadFromFile(path));
  EXPECT_EQ(copy.Values(u"name")->AsString(), u"caf\u00E9");
  testing_support::WriteFile(dir / "bad.txt", "object Root\n  size = \n");
  TkpStorage untouched;
  // The old value has to outlive the failed load, which shows that nothing is applied before the
  // whole text has parsed.
  untouched.Values(u"size")->SetAsInteger(3);
  EXPECT_FALSE(untouched.LoadFromFile(Utf8ToWide((dir / "bad.txt").string())));
  EXPECT_EQ(untouched.Values(u"size")->AsInteger(), 3);
}

TEST(Storage, TruncatedStreamsKeepWhatWasRead) {
  TkpStorage store;
  store.Values(u"a")->SetAsInteger(1);
  store.Values(u"b")->SetAsInteger(2);
  const TBytes bytes = Bytes(store);
  // Each possible cut is loaded, the empty stream included. The result is ignored, since the point
  // is that loading returns; a value is checked from 17 bytes on.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    TBytesStream stream(TBytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut)));
    TkpStorage copy;
    copy.LoadFromStream(stream);
    if (cut >= 17) { // past the first item
      EXPECT_EQ(copy.Values(u"a")->AsInteger(), 1) << cut;
    }
  }
}

} // namespace
