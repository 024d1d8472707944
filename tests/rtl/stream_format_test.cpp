/*
 * Checks the binary component stream from three sides: the writer against literal bytes, the typed
 * reader against those same bytes, and the tree loader and saver against a round trip. Builder
 * helpers produce whole streams with the writer, and the tests then reload, truncate, damage or
 * over-nest them. A component in these streams is a header, a property list and a child list, each
 * list closed by its own end mark, so the builders must balance every opening call with
 * WriteListEnd. The last tests run the reader and writer over memory and file streams and check
 * where the position ends up.
 */
#include "rtl/file_stream.h"
#include "rtl/stream_format_reader.h"
#include "rtl/stream_format_tree.h"
#include "rtl/stream_format_writer.h"
#include "tests/rtl/stream_fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using stream_fixtures::Bytes;

// The write test and the read test share these bytes, so a mistake made the same way in writer and
// reader still shows up.
const TBytes &kStorageStream = stream_fixtures::StorageStream();

TEST(StreamFormat, WritesTheTypedStorageStreamByteForByte) {
  TStreamFormatWriter w;
  w.WriteSignature();
  // The header is written by hand as two short strings, class then name. With no prefix in front
  // of them, the reader reports Flags as 0.
  w.WriteStr("Root");
  w.WriteStr("");
  w.WritePropName("a");
  w.WriteInteger(5);
  w.WritePropName("b");
  w.WriteWideString(u"x");
  w.WritePropName("c");
  w.WriteBoolean(true);
  // The first end closes the properties and the second closes the empty child list.
  w.WriteListEnd();
  w.WriteListEnd();
  EXPECT_TRUE(w.Ok());
  EXPECT_EQ(w.Bytes(), kStorageStream);
}

TEST(StreamFormat, ReadsTheTypedStorageStreamField) {
  TStreamFormatReader r(kStorageStream);
  TComponentHeader header;
  ASSERT_TRUE(r.ReadSignature());
  ASSERT_TRUE(r.ReadComponentHeader(header));
  EXPECT_EQ(header.ClassName, "Root");
  EXPECT_EQ(header.Name, "");
  EXPECT_EQ(header.Flags, 0);
  std::string name;
  int32_t a = 0;
  WideString b;
  bool c = false;
  // The && chain reads the value only after the expected name was seen, and ASSERT ends the test
  // there, because later reads would start at the wrong place.
  ASSERT_TRUE(r.ReadPropName(name) && name == "a" && r.ReadInteger(a));
  ASSERT_TRUE(r.ReadPropName(name) && name == "b" && r.ReadWideString(b));
  ASSERT_TRUE(r.ReadPropName(name) && name == "c" && r.ReadBoolean(c));
  // EndOfList only looks at the next byte. ReadListEnd is what consumes the end mark, so both are
  // needed for each list.
  EXPECT_TRUE(r.EndOfList());
  EXPECT_TRUE(r.ReadListEnd());
  EXPECT_TRUE(r.EndOfList());
  EXPECT_TRUE(r.ReadListEnd());
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, u"x");
  EXPECT_TRUE(c);
}

// The expected bytes are a kind byte followed by the value in little-endian order. Entries that
// contain a zero byte give their length, since a string_view made from a bare literal stops at the
// first zero.
struct IntegerCase {
  int64_t value;
  std::string_view bytes;
};
class SmallestInteger : public testing::TestWithParam<IntegerCase> {};
TEST_P(SmallestInteger, UsesTheSmallestKindAndReadsBack) {
  TStreamFormatWriter w;
  w.WriteInteger(GetParam().value);
  EXPECT_EQ(w.Bytes(), Bytes(GetParam().bytes));
  TStreamFormatReader r(w.Bytes());
  int64_t back = 0;
  EXPECT_TRUE(r.ReadInt64(back));
  EXPECT_EQ(back, GetParam().value);
}
// The values sit at the edges of each width: 127 fits one byte (02 7F), 128 needs two (03 80 00),
// 32768 needs four, and 2^32 needs eight. The negative limits -128, -32768 and INT32_MIN still fit
// the narrower kind.
INSTANTIATE_TEST_SUITE_P(
    Table, SmallestInteger,
    testing::Values(IntegerCase{0, std::string_view("\x02\x00", 2)}, IntegerCase{-128, "\x02\x80"},
                    IntegerCase{127, "\x02\x7F"},
                    IntegerCase{128, std::string_view("\x03\x80\x00", 3)},
                    IntegerCase{-32768, std::string_view("\x03\x00\x80", 3)},
                    IntegerCase{32768, std::string_view("\x04\x00\x80\x00\x00", 5)},
                    IntegerCase{INT32_MIN, std::string_view("\x04\x00\x00\x00\x80", 5)},
                    IntegerCase{int64_t{1} << 32, std::string_view("\x13\0\0\0\0\1\0\0\0", 9)},
                    IntegerCase{INT64_MIN, std::string_view("\x13\0\0\0\0\0\0\0\x80", 9)}));

// One stream with every value kind, nested lists, a set, a collection with and without item
// indexes, a prefix with a child position, and children.
TBytes EveryKindStream() {
  TStreamFormatWriter w;
  w.WriteSignature();
  w.WriteComponentHeader({ffInherited, 0, "TkpLayout", "Root"});
  w.WritePropName("Null");
  w.WriteNull();
  w.WritePropName("Int");
  // -70000 lies below -32768, so it needs the four-byte kind; 2^40 below needs the eight-byte one.
  w.WriteInteger(-70000);
  w.WritePropName("Big");
  w.WriteInteger(int64_t{1} << 40);
  w.WritePropName("Ext");
  w.WriteFloat(0.1);
  w.WritePropName("Single");
  w.WriteSingle(0.6f);
  w.WritePropName("Currency");
  w.WriteCurrency(-12345678);
  w.WritePropName("Date");
  w.WriteDate(45000.25);
  w.WritePropName("Str");
  w.WriteString("#FF303030");
  w.WritePropName("Long");
  // 300 characters exceed what a one-byte length can hold, which forces the long string kind; the
  // nine characters of Str keep the short one.
  w.WriteString(std::string(300, 'L'));
  w.WritePropName("Utf8");
  w.WriteUTF8String("caf\xC3\xA9");
  w.WritePropName("Wide");
  // The last character lies outside the 16-bit range and takes two code units, so the text is five
  // units long, not four.
  w.WriteWideString(u"\u4E2D\u6587 \U0001F600");
  w.WritePropName("Ident");
  w.WriteIdent("vaCenter");
  w.WritePropName("F");
  w.WriteBoolean(false);
  w.WritePropName("Nil");
  w.WriteNil();
  w.WritePropName("Corners");
  w.WriteSetBegin();
  w.WriteStr("plCornerTopLeft");
  w.WriteStr("plCornerBottomLeft");
  w.WriteListEnd();
  w.WritePropName("Data.Path");
  // The zero in the middle shows that binary data is carried by length and not cut at a
  // terminator.
  const uint8_t blob[] = {0x89, 'P', 'N', 'G', 0, 1, 2};
  w.WriteBinary(blob);
  w.WritePropName("Items");
  w.WriteListBegin();
  w.WriteInteger(1);
  w.WriteListBegin();
  w.WriteString("inner");
  w.WriteListEnd();
  w.WriteListEnd();
  w.WritePropName("Fill.Gradient.Points");
  w.WriteCollectionBegin();
  // The first item carries no index and the second carries 3, so both item forms pass through
  // every test that uses this stream.
  w.WriteCollectionItemBegin(std::nullopt);
  w.WritePropName("Offset");
  w.WriteFloat(0.5);
  // Ends the first item's properties. The next end closes the empty second item and the one after
  // it the collection.
  w.WriteListEnd();
  w.WriteCollectionItemBegin(3);
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteListEnd(); // properties
  // This child has neither properties nor children, yet it still needs both end marks.
  w.WriteComponentHeader({ffChildPos, 2, "TkpRectangle", ""});
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteComponentHeader({ffInline, 0, "TkpFrame", "Frame1"});
  w.WritePropName("Tag");
  w.WriteInteger(7);
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteListEnd(); // children
  EXPECT_TRUE(w.Ok());
  return w.TakeBytes();
}

// The field checks show that each value landed in the right member with the right kind; the final
// byte comparison catches whatever they don't look at.
TEST(StreamTree, HoldsEveryKindAndWritesTheSameBytes) {
  const TBytes bytes = EveryKindStream();
  TStreamComponent root;
  TStreamError error;
  ASSERT_TRUE(LoadStreamTree(bytes, root, &error)) << error.Message;
  EXPECT_EQ(root.Flags, ffInherited);
  EXPECT_EQ(root.ClassName, "TkpLayout");
  EXPECT_EQ(root.Name, "Root");
  ASSERT_EQ(root.Properties.size(), 18u);
  // A missing name yields a static empty value, so a failed lookup shows as a failed expectation
  // instead of a null dereference.
  auto value = [&](std::string_view name) -> const TStreamValue & {
    static const TStreamValue none;
    const TStreamProperty *p = FindStreamProperty(root.Properties, name);
    return p ? p->Value : none;
  };
  // The lower-case name finds "Null", so lookup ignores case; "fill.gradient.points" below relies
  // on the same rule.
  EXPECT_EQ(value("null").Kind, TValueType::vaNull);
  EXPECT_EQ(value("Int").Kind, TValueType::vaInt32);
  EXPECT_EQ(value("Int").Integer, -70000);
  EXPECT_EQ(value("Big").Kind, TValueType::vaInt64);
  // Every double fits exactly in the extended format, so 0.1 must come back equal and not merely
  // close.
  EXPECT_EQ(ExtendedToDouble(value("Ext").Extended), 0.1);
  EXPECT_EQ(value("Single").Single, 0.6f);
  // Currency stays a scaled integer in units of 1/10000: -12345678 stands for -1234.5678.
  EXPECT_EQ(value("Currency").Integer, -12345678);
  EXPECT_EQ(value("Date").Double, 45000.25);
  EXPECT_EQ(value("Str").Kind, TValueType::vaString);
  EXPECT_EQ(value("Long").Kind, TValueType::vaLString);
  EXPECT_EQ(value("Long").Bytes.size(), 300u);
  EXPECT_EQ(value("Utf8").Bytes, "caf\xC3\xA9");
  EXPECT_EQ(value("Wide").Wide, u"\u4E2D\u6587 \U0001F600");
  EXPECT_EQ(value("Ident").Bytes, "vaCenter");
  EXPECT_EQ(value("F").Kind, TValueType::vaFalse);
  EXPECT_EQ(value("Nil").Kind, TValueType::vaNil);
  EXPECT_EQ(value("Corners").Set,
            (std::vector<std::string>{"plCornerTopLeft", "plCornerBottomLeft"}));
  EXPECT_EQ(value("Data.Path").Bytes, std::string("\x89PNG\0\1\2", 7));
  ASSERT_EQ(value("Items").List.size(), 2u);
  EXPECT_EQ(value("Items").List[1].List[0].Bytes, "inner");
  const auto &items = value("fill.gradient.points").Items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].Index.has_value());
  EXPECT_EQ(items[0].Properties[0].Name, "Offset");
  EXPECT_EQ(items[1].Index, 3);
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0].Flags, ffChildPos);
  EXPECT_EQ(root.Children[0].ChildPos, 2);
  EXPECT_EQ(root.Children[1].Flags, ffInline);
  EXPECT_EQ(root.Children[1].Name, "Frame1");

  EXPECT_EQ(SaveStreamTree(root), bytes);
}

// WriteInteger would store this 5 as 02 05, so the bytes match only if the tree saves each value
// by its stored kind. The literal is split before "a" and "b" because a hex escape would otherwise
// swallow them as further digits.
TEST(StreamTree, KeepsNonCanonicalKindsAsStored) {
  // vaInt32 holding 5, a vaLString of three bytes: not what the writer picks, kept anyway.
  const TBytes bytes = Bytes(std::string_view("TPF0\x01X\x00\x01"
                                              "a\x04\x05\x00\x00\x00"
                                              "\x01"
                                              "b\x0C\x03\x00\x00\x00xyz\x00\x00",
                                              26));
  TStreamComponent root;
  ASSERT_TRUE(LoadStreamTree(bytes, root));
  EXPECT_EQ(SaveStreamTree(root), bytes);
}

// The last byte is the end mark of the root's child list, so even a stream one byte short is
// incomplete. The loop therefore stops before the full size, the one length that loads.
TEST(StreamReader, EveryTruncationFailsCleanly) {
  const TBytes bytes = EveryKindStream();
  for (size_t size = 0; size < bytes.size(); ++size) {
    TStreamComponent root;
    TStreamError error;
    EXPECT_FALSE(LoadStreamTree(std::span(bytes).first(size), root, &error)) << size;
    EXPECT_FALSE(error.Message.empty());
    EXPECT_LE(error.Offset, size);
  }
}

TEST(StreamReader, CorruptBytesNeverCrash) {
  const TBytes good = EveryKindStream();
  // Starting at 4 keeps the signature intact; otherwise the load would be turned away before it
  // reached the damaged part.
  for (size_t i = 4; i < good.size(); ++i) {
    for (uint8_t b : {0x00, 0x01, 0x0E, 0x15, 0x7F, 0xF2, 0xFF}) {
      TBytes bad = good;
      bad[i] = b;
      TStreamComponent root;
      // Damage may still give a readable stream, so either result is accepted. The test fails only
      // if loading or saving crashes.
      if (LoadStreamTree(bad, root))
        LoadStreamTree(SaveStreamTree(root), root); // whatever was read writes and reads
    }
  }
}

TEST(StreamReader, LengthsPastTheEndFailWithoutAllocating) {
  // Two entries claim huge lengths with no data behind them, one promises five characters and
  // holds two, and one ends right after its kind byte. The fifth stops inside the header, and the
  // last is a complete empty component apart from its signature.
  for (std::string_view bad :
       {std::string_view("TPF0\x01X\x00\x01p\x0A\xFF\xFF\xFF\xFF", 14),
        std::string_view("TPF0\x01X\x00\x01p\x12\xFF\xFF\xFF\x7F", 14),
        std::string_view("TPF0\x01X\x00\x01p\x06\x05"
                         "ab",
                         13),
        std::string_view("TPF0\x01X\x00\x01p\x16", 10), std::string_view("TPF0\xF2\x06", 6),
        std::string_view("TPF1\x01X\x00\x00\x00", 9)}) {
    TStreamComponent root;
    TStreamError error;
    EXPECT_FALSE(LoadStreamTree(Bytes(bad), root, &error));
    EXPECT_FALSE(error.Message.empty());
  }
}

// The end after each header closes only that component's properties, leaving its child list open,
// so the next header becomes its child. The second loop closes the child lists: depth 2 gives
// header, end, header, end, end, end.
TBytes NestedComponents(int depth) {
  TStreamFormatWriter w;
  w.WriteSignature();
  for (int i = 0; i < depth; ++i) {
    w.WriteComponentHeader({0, 0, "TkpLayout", ""});
    w.WriteListEnd();
  }
  for (int i = 0; i < depth; ++i)
    w.WriteListEnd();
  return w.TakeBytes();
}

// Builds one property whose value is nested to the given depth. A plain level is a list inside a
// list, the innermost one empty. A collection level is a collection, an item and a property P,
// whose value is the next level.
TBytes NestedLists(int depth, bool collections) {
  TStreamFormatWriter w;
  w.WriteSignature();
  w.WriteComponentHeader({0, 0, "T", ""});
  w.WritePropName("P");
  for (int i = 0; i < depth; ++i) {
    if (collections) {
      w.WriteCollectionBegin();
      w.WriteCollectionItemBegin(std::nullopt);
      w.WritePropName("P");
    } else {
      w.WriteListBegin();
    }
  }
  // The innermost P still needs a value before its item can end.
  if (collections)
    w.WriteInteger(1);
  for (int i = 0; i < depth; ++i) {
    // A collection level opened two lists, the item and the collection, so it takes two ends where
    // a plain list takes one.
    if (collections)
      w.WriteListEnd();
    w.WriteListEnd();
  }
  // These two ends close the component's properties and its child list.
  w.WriteListEnd();
  w.WriteListEnd();
  return w.TakeBytes();
}

// Each limit is tried exactly at the cap and one past it. A collection and its item count as one
// level together, since kMaxValueDepth nested pairs still load.
TEST(StreamReader, NestingIsCappedAtSixtyFourLevels) {
  TStreamComponent root;
  EXPECT_TRUE(LoadStreamTree(NestedComponents(kMaxComponentDepth), root));
  EXPECT_FALSE(LoadStreamTree(NestedComponents(kMaxComponentDepth + 1), root));
  EXPECT_TRUE(LoadStreamTree(NestedLists(kMaxValueDepth, false), root));
  EXPECT_FALSE(LoadStreamTree(NestedLists(kMaxValueDepth + 1, false), root));
  EXPECT_TRUE(LoadStreamTree(NestedLists(kMaxValueDepth, true), root));
  EXPECT_FALSE(LoadStreamTree(NestedLists(kMaxValueDepth + 1, true), root));
  // Skipping is bounded the same way, and a hostile depth of 100000 is no problem.
  const TBytes deep = NestedLists(100000, false);
  TStreamFormatReader r(deep);
  TComponentHeader header;
  std::string name;
  // The calls must run in this order to leave the reader at the value of P, where the skip starts.
  ASSERT_TRUE(r.ReadSignature() && r.ReadComponentHeader(header) && r.ReadPropName(name));
  EXPECT_FALSE(r.SkipValue());
  // Unlike a read of the wrong kind, passing the depth limit puts the reader in a failed state.
  EXPECT_FALSE(r.Ok());
}

// A mismatch returns false but leaves both the position and Ok as they were, so a caller can try
// one type after another on the same value.
TEST(StreamReader, TypedReadOfAnotherKindConsumesNothing) {
  TStreamFormatWriter w;
  w.WriteString("text");
  w.WriteInteger(int64_t{1} << 40);
  w.WriteFloat(1.5);
  TStreamFormatReader r(w.Bytes());
  int32_t i = 0;
  bool b;
  EXPECT_FALSE(r.ReadInteger(i));
  EXPECT_FALSE(r.ReadBoolean(b));
  EXPECT_FALSE(r.ReadListBegin());
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Position(), 0u);
  // Steps over "text", which the three failed reads left in place, and arrives at the 2^40.
  EXPECT_TRUE(r.SkipValue());
  EXPECT_FALSE(r.ReadInteger(i)); // 2^40 does not fit
  int64_t wide = 0;
  EXPECT_TRUE(r.ReadInt64(wide));
  EXPECT_EQ(wide, int64_t{1} << 40);
  double d = 0;
  EXPECT_TRUE(r.ReadFloat(d));
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(r.Ok());
}

TEST(StreamReader, NumbersConvertBetweenKinds) {
  TStreamFormatWriter w;
  // 1 + 2^-24 + 2^-60 as extended: the nearest single is 1 + 2^-23.
  w.WriteExtended({0x8000000000000000 | (uint64_t{1} << 39) | 8, 0x3FFF});
  w.WriteInteger(3);
  // 25000 is 2.5 in units of 1/10000, which is what ReadFloat returns below. ReadCurrency goes the
  // other way and turns 1.25 into 12500.
  w.WriteCurrency(25000);
  w.WriteFloat(1.25);
  w.WriteSingle(0.5f);
  TStreamFormatReader r(w.Bytes());
  float f = 0;
  EXPECT_TRUE(r.ReadSingle(f));
  // The value must be rounded once, straight to single. Going through a double would drop the
  // 2^-60 and leave an exact tie, which rounds to even and gives 1.0.
  EXPECT_EQ(f, 1.0f + std::numeric_limits<float>::epsilon());
  double d = 0;
  EXPECT_TRUE(r.ReadFloat(d));
  EXPECT_EQ(d, 3.0);
  EXPECT_TRUE(r.ReadFloat(d));
  EXPECT_EQ(d, 2.5);
  int64_t c = 0;
  EXPECT_TRUE(r.ReadCurrency(c));
  EXPECT_EQ(c, 12500);
  EXPECT_TRUE(r.ReadDate(d));
  EXPECT_EQ(d, 0.5);
}

TEST(StreamReader, TextsOfEveryStringKind) {
  TStreamFormatWriter w;
  w.WriteString("caf\xE9"); // Latin-1 from an old code-page stream
  w.WriteUTF8String("caf\xC3\xA9");
  w.WriteWideString(u"caf\u00E9");
  w.WriteString("Item\t1"); // ASCII, the common case
  w.WriteIdent("True");
  w.WriteIdent("alLeft");
  TStreamFormatReader r(w.Bytes());
  std::string s;
  WideString ws;
  // The lone E9 byte is not valid UTF-8, so it is taken as Latin-1 and comes back as the two bytes
  // C3 A9.
  EXPECT_TRUE(r.ReadString(s));
  EXPECT_EQ(s, "caf\xC3\xA9");
  EXPECT_TRUE(r.ReadWideString(ws));
  EXPECT_EQ(ws, u"caf\u00E9");
  EXPECT_TRUE(r.ReadString(s));
  EXPECT_EQ(s, "caf\xC3\xA9");
  EXPECT_TRUE(r.ReadWideString(ws));
  EXPECT_EQ(ws, u"Item\t1");
  EXPECT_FALSE(r.ReadString(s)); // True is no string
  // The refused ReadString consumed nothing, so the same value is still there to be read as an
  // identifier.
  EXPECT_TRUE(r.ReadIdent(s));
  EXPECT_EQ(s, "True");
  EXPECT_TRUE(r.ReadIdent(s));
  EXPECT_EQ(s, "alLeft");
}

TEST(StreamReader, CollectionItemsReadTheSameWithOrWithoutIndex) {
  TStreamComponent root;
  ASSERT_TRUE(LoadStreamTree(EveryKindStream(), root));
  // The reference points into root, so root has to stay alive and unchanged while it is used. The
  // lookup is dereferenced directly because EveryKindStream writes this property.
  const TStreamValue &points = FindStreamProperty(root.Properties, "Fill.Gradient.Points")->Value;
  TStreamFormatWriter w;
  // Writes the bare value without signature or name, so the reader can start at the collection
  // itself.
  WriteStreamValue(w, points);
  TStreamFormatReader r(w.Bytes());
  ASSERT_TRUE(r.ReadCollectionBegin());
  std::optional<int32_t> index;
  int items = 0;
  while (!r.EndOfList()) {
    ASSERT_TRUE(r.ReadCollectionItemBegin(index));
    // Runs once for the first item, which holds Offset, and not at all for the empty second one.
    while (!r.EndOfList())
      ASSERT_TRUE(r.SkipProperty());
    ASSERT_TRUE(r.ReadListEnd());
    ++items;
  }
  EXPECT_TRUE(r.ReadListEnd());
  EXPECT_EQ(items, 2);
  // The variable keeps what the last item set, so 3 shows that the second item's index was read.
  EXPECT_EQ(index, 3);
}

TEST(StreamReader, OverAStreamLeavesItAfterTheComponent) {
  const TBytes component = EveryKindStream();
  TMemoryStream stream;
  stream.WriteBuffer("junk", 4);
  stream.WriteBuffer(component.data(), static_cast<int64_t>(component.size()));
  stream.WriteBuffer("tail", 4);
  stream.SetPosition(4);
  {
    // The reader lives in its own scope, so the position is checked only once it has been
    // destroyed. It must then stand on the first byte of "tail".
    TStreamFormatReader r(stream);
    ASSERT_TRUE(r.ReadSignature());
    ASSERT_TRUE(r.SkipComponent());
    EXPECT_EQ(r.ComponentDepth(), 0);
  }
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(4 + component.size()));

  // A file is read through a buffer and left at the same place.
  testing_support::TempDir dir;
  const std::string path = (dir / "stream.bin").string();
  ASSERT_TRUE(stream.SaveToFile(path));
  TFileStream file(path, fmOpenRead);
  // Skips "junk" again: the save wrote the stream from its first byte, although its position stood
  // at the tail.
  file.SetPosition(4);
  {
    TStreamFormatReader r(file);
    TStreamComponent root;
    // ReadStreamComponent expects the signature to have been consumed already.
    ASSERT_TRUE(r.ReadSignature() && ReadStreamComponent(r, root));
    EXPECT_EQ(root.Children.size(), 2u);
  }
  EXPECT_EQ(file.Position(), static_cast<int64_t>(4 + component.size()));
}

TEST(StreamWriter, WritesThroughToATargetStream) {
  TMemoryStream target;
  target.WriteBuffer("xx", 2);
  {
    TStreamFormatWriter w(target);
    w.WriteSignature();
    w.WriteBinary(TBytes(200000, 7)); // more than one buffer's worth
    EXPECT_TRUE(w.Flush());
  }
  // Two bytes were there before, then come four of signature, five for the kind byte and 32-bit
  // length, and the data. The T at offset 2 shows that writing began at the target's current
  // position.
  EXPECT_EQ(target.Size(), 2 + 4 + 5 + 200000);
  EXPECT_EQ(target.Memory()[2], 'T');
}

// A short string holds at most 255 bytes. The text has 256, and cutting at 255 would split the
// last character, so all of it goes: a length byte of 254 plus 254 letters makes 255 bytes.
TEST(StreamWriter, CutsShortStringsAtACharacterBoundary) {
  std::string name(254, 'a');
  name += "\xC3\xA9"; // the two-byte character would end at byte 256
  TStreamFormatWriter w;
  w.WriteStr(name);
  EXPECT_EQ(w.Bytes()[0], 254);
  EXPECT_EQ(w.Bytes().size(), 255u);
}

} // namespace
