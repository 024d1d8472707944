/*
 * Checks the converter between the binary component stream and its text form, mostly by going one
 * way, comparing, and coming back. ToText and ToBinary wrap the two directions and report a failed
 * conversion as a test failure, so the tests can chain them. Tables give the exact bytes of single
 * values and the exact position of errors. The remaining tests cover nesting limits, encodings and
 * stream positions, and check that a failed conversion leaves its output as it was.
 */
#include "rtl/object_text.h"
#include "rtl/stream_format_tree.h"
#include "rtl/stream_format_writer.h"
#include "tests/rtl/stream_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using stream_fixtures::Bytes;

// Uses EXPECT because ASSERT cannot leave a function that returns a value. After a failure the
// caller still gets whatever is in text, so its own comparison may fail as well.
std::string ToText(const TBytes &binary) {
  std::string text;
  TStreamError error;
  EXPECT_TRUE(ObjectBinaryToText(binary, text, &error)) << error.Message;
  return text;
}

TBytes ToBinary(std::string_view text) {
  TBytes binary;
  TStreamError error;
  EXPECT_TRUE(ObjectTextToBinary(text, binary, &error))
      << error.Message << " at " << error.Line << ":" << error.Column;
  return binary;
}

// Binds to the static inside StorageStream, which is built on the first call, so the bytes exist
// whatever the order in which globals are initialised.
const TBytes &kStorageStream = stream_fixtures::StorageStream();
constexpr std::string_view kStorageText = "object Root\n"
                                          "  a = 5\n"
                                          "  b = W'x'\n"
                                          "  c = True\n"
                                          "end\n";

TEST(ObjectText, TypedStorageStreamAndItsTextConvertBothWays) {
  EXPECT_EQ(ToText(kStorageStream), kStorageText);
  EXPECT_EQ(ToBinary(kStorageText), kStorageStream);
}

// A style-shaped stream holding every kind, in the text the converter writes.
constexpr std::string_view kEveryKindText = R"(inherited Root: TkpLayout
  Null = Null
  Int = -70000
  Big = 1099511627776
  Ext = 0.10000000000000000555
  Huge = 1.0000000000000000525E300
  MinusZero = -0.0
  Hundred = 100.0
  Single = 0.6s
  Currency = -1234.5678c
  Date = 45000.25d
  Infinite = -INF
  NotANumber = +NANs
  Fill.Color = '#FF303030'
  Long =
    'LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL' +
    'LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL'#13#10'''''''''''''''''''' +
    '''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''' +
    ''''''''''''''''''''
  Utf8 = U'caf'#195#169
  Wide = #20013#25991' '#55357#56832
  Ascii = W'x'
  Latin = W'caf'#233
  Empty = ''
  EmptyWide = W''
  Ident = vaCenter
  Reference = Form1.Button1
  F = False
  Nil = nil
  Corners = [plCornerTopLeft, plCornerBottomLeft]
  NoCorners = []
  Data.Path = {
    00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9
    E0E7EEF5FC030A11}
  PNG = {}
  Items = (
    1
    (
      'inner')
    ())
  Fill.Gradient.Points = <
    item
      Offset = 0.5
    end
    item [3]
    end>
  NoItems = <>
  object TkpRectangle [2]
  end
  inline Frame1: TkpFrame
    Tag = 7
    object Inner: TkpText
    end
  end
  inherited inline Frame2: TkpFrame [-1]
  end
end
)";

// Compares the text first, then the bytes, and at last loads the bytes as a tree. The tree is
// needed because a text that comes back unchanged does not show which kind was stored: a value
// could be written and read consistently as the wrong one.
TEST(ObjectText, EveryKindRoundTripsThroughBinaryUnchanged) {
  const TBytes binary = ToBinary(kEveryKindText);
  EXPECT_EQ(ToText(binary), kEveryKindText);
  EXPECT_EQ(ToBinary(ToText(binary)), binary);

  TStreamComponent root;
  ASSERT_TRUE(LoadStreamTree(binary, root));
  // A missing property yields vaNull. None of the checks below expects that kind, so a lost
  // property fails them instead of passing unnoticed.
  auto kind = [&](std::string_view name) {
    const TStreamProperty *p = FindStreamProperty(root.Properties, name);
    return p ? p->Value.Kind : TValueType::vaNull;
  };
  // Integers take the narrowest kind that holds them: -70000 is below the 16-bit range, and
  // 1099511627776 is 2 to the power 40, beyond 32 bits.
  EXPECT_EQ(kind("Int"), TValueType::vaInt32);
  EXPECT_EQ(kind("Big"), TValueType::vaInt64);
  EXPECT_EQ(kind("Hundred"), TValueType::vaExtended);
  EXPECT_EQ(kind("Single"), TValueType::vaSingle);
  EXPECT_EQ(kind("Currency"), TValueType::vaCurrency);
  EXPECT_EQ(kind("Date"), TValueType::vaDate);
  EXPECT_EQ(kind("Fill.Color"), TValueType::vaString);
  EXPECT_EQ(kind("Long"), TValueType::vaString);
  EXPECT_EQ(kind("Utf8"), TValueType::vaUTF8String);
  EXPECT_EQ(kind("Wide"), TValueType::vaWString);
  EXPECT_EQ(kind("Ascii"), TValueType::vaWString);
  EXPECT_EQ(kind("Reference"), TValueType::vaIdent);
  // The last character lies above U+FFFF, so it is held as two UTF-16 units, which the text writes
  // as #55357#56832.
  EXPECT_EQ(FindStreamProperty(root.Properties, "Wide")->Value.Wide, u"\u4E2D\u6587 \U0001F600");
  // 100 letters, a line break of two bytes and 50 quotes make 152 bytes, which still fits the
  // one-byte length of vaString. In the text each of the quotes is doubled and the value is split
  // over lines joined by a plus sign.
  EXPECT_EQ(FindStreamProperty(root.Properties, "Long")->Value.Bytes,
            std::string(100, 'L') + "\r\n" + std::string(50, '\''));
  EXPECT_EQ(root.Flags, ffInherited);
  ASSERT_EQ(root.Children.size(), 3u);
  EXPECT_EQ(root.Children[0].ChildPos, 2);
  EXPECT_EQ(root.Children[1].Children[0].Name, "Inner");
  EXPECT_EQ(root.Children[2].Flags, ffInherited | ffInline | ffChildPos);
}

struct ValueCase {
  const char *text;       // the value as written in the text form
  std::string_view bytes; // its binary form (kind and payload)
  const char *canonical;  // how it is written back (nullptr: unchanged)
};
class TextValue : public testing::TestWithParam<ValueCase> {};
// Places the value in the smallest possible object, so that the whole stream can be compared byte
// for byte. The way back uses the canonical spelling, since several spellings share one binary
// form: 15E-1 and 1.5 give the same bytes and both are written as 1.5.
TEST_P(TextValue, ReadsAsTheKindAndWritesCanonically) {
  const ValueCase &c = GetParam();
  const std::string text = std::string("object X\n  P = ") + c.text + "\nend\n";
  const TBytes binary = ToBinary(text);
  // The nine leading bytes are the signature (4), the class X with its length (2), an empty object
  // name (1) and the property name P with its length (2). The two closing zeros end the property
  // list and the child list. Explicit lengths keep the zero bytes, at which a plain C string would
  // stop.
  const std::string expected =
      std::string("TPF0\x01X\x00\x01P", 9) + std::string(c.bytes) + std::string("\x00\x00", 2);
  EXPECT_EQ(binary, Bytes(expected)) << c.text;
  const std::string back =
      std::string("object X\n  P = ") + (c.canonical ? c.canonical : c.text) + "\nend\n";
  EXPECT_EQ(ToText(binary), back);
}
INSTANTIATE_TEST_SUITE_P(
    Table, TextValue,
    testing::Values(
        ValueCase{"5", std::string_view("\x02\x05", 2), nullptr},
        ValueCase{"-129", "\x03\x7F\xFF", nullptr}, ValueCase{"+7", "\x02\x07", "7"},
        ValueCase{"$FF", std::string_view("\x03\xFF\x00", 3), "255"},
        ValueCase{"-$10", "\x02\xF0", "-16"},
        ValueCase{"1.5", std::string_view("\x05\0\0\0\0\0\0\0\xC0\xFF\x3F", 11), nullptr},
        ValueCase{"15E-1", std::string_view("\x05\0\0\0\0\0\0\0\xC0\xFF\x3F", 11), "1.5"},
        ValueCase{"0.1", "\x05\xCD\xCC\xCC\xCC\xCC\xCC\xCC\xCC\xFB\x3F", nullptr},
        ValueCase{"1E-310", "\x05\xA3\x7E\x58\x31\x87\x5B\x44\x93\xF9\x3B", nullptr},
        ValueCase{"1E4933", std::string_view("\x05\0\0\0\0\0\0\0\x80\xFF\x7F", 11), "+INF"},
        ValueCase{"0.00001", "\x05\x23\x84\x47\x1B\x47\xAC\xC5\xA7\xEE\x3F", "0.00001"},
        ValueCase{"1.5s", std::string_view("\x0F\0\0\xC0\x3F", 5), nullptr},
        ValueCase{"0.1s", "\x0F\xCD\xCC\xCC\x3D", nullptr},
        ValueCase{"1.5d", std::string_view("\x11\0\0\0\0\0\0\xF8\x3F", 9), nullptr},
        ValueCase{"2c", std::string_view("\x10\x20\x4E\0\0\0\0\0\0", 9), "2.0c"},
        ValueCase{"0.00005c", std::string_view("\x10\0\0\0\0\0\0\0\0", 9), "0.0c"},
        ValueCase{"0.00015c", std::string_view("\x10\x02\0\0\0\0\0\0\0", 9), "0.0002c"},
        ValueCase{"-NAN", std::string_view("\x05\0\0\0\0\0\0\0\xC0\xFF\xFF", 11), nullptr},
        ValueCase{"+infd", std::string_view("\x11\0\0\0\0\0\0\xF0\x7F", 9), "+INFd"},
        ValueCase{"'it''s'", "\x06\x04it's", nullptr},
        ValueCase{"'a'#9'b'",
                  "\x06\x03"
                  "a\tb",
                  nullptr},
        ValueCase{"#$41",
                  "\x06\x01"
                  "A",
                  "'A'"},
        ValueCase{"'a' + 'b'",
                  "\x06\x02"
                  "ab",
                  "'ab'"},
        ValueCase{"'\xC3\xA9'", "\x06\x02\xC3\xA9", "#195#169"},
        ValueCase{"W'\xC3\xA9'", std::string_view("\x12\x01\0\0\0\xE9\0", 7), "W#233"},
        ValueCase{"#300'a'",
                  std::string_view("\x12\x02\0\0\0\x2C\x01"
                                   "a\0",
                                   9),
                  nullptr},
        ValueCase{"#128512", std::string_view("\x12\x02\0\0\0\x3D\xD8\x00\xDE", 9), "#55357#56832"},
        ValueCase{"U'a'",
                  std::string_view("\x14\x01\0\0\0"
                                   "a",
                                   6),
                  nullptr},
        ValueCase{"TRUE", "\x09", "True"}, ValueCase{"false", "\x08", "False"},
        ValueCase{"NIL", "\x0D", "nil"}, ValueCase{"null", std::string_view("\x00", 1), "Null"},
        ValueCase{"alClient",
                  "\x07\x08"
                  "alClient",
                  nullptr},
        ValueCase{"[ a,b ]",
                  std::string_view("\x0B\x01"
                                   "a\x01"
                                   "b\x00",
                                   6),
                  "[a, b]"},
        ValueCase{"{ 0a 0B\n  ff }", std::string_view("\x0A\x03\0\0\0\x0A\x0B\xFF", 8),
                  "{\n    0A0BFF}"},
        ValueCase{"(1 'x')", std::string_view("\x01\x02\x01\x06\x01x\x00", 7),
                  "(\n    1\n    'x')"},
        ValueCase{"<item [300] A = 1 end>",
                  std::string_view("\x0E\x03\x2C\x01\x01\x01"
                                   "A\x02\x01\x00\x00",
                                   11),
                  "<\n    item [300]\n      A = 1\n    end>"}));

// A keyword followed by an equals sign is a property name, so "end = 1" must not close the object.
// The 300 letters exceed the 255 that a one-byte length can hold, hence vaLString.
TEST(ObjectText, KeywordsCanNamePropertiesAndLongStringsGoLong) {
  const std::string text =
      "object X\n  end = 1\n  object = W'x'\n  item = '" + std::string(300, 'a') + "'\nend\n";
  TStreamComponent root;
  ASSERT_TRUE(LoadStreamTree(ToBinary(text), root));
  ASSERT_EQ(root.Properties.size(), 3u);
  EXPECT_EQ(root.Properties[0].Name, "end");
  EXPECT_EQ(root.Properties[1].Name, "object");
  EXPECT_EQ(root.Properties[2].Value.Kind, TValueType::vaLString);
  EXPECT_EQ(ToBinary(ToText(ToBinary(text))), ToBinary(text));
}

// Starts from binary, written directly, so the digits come from the converter and not from the
// test. Reading the text must restore identical bytes, for the extended value P as well as for the
// single S, which needs fewer digits.
TEST(ObjectText, FloatsUseTheFewestDigitsThatReadBack) {
  for (double d : {0.0, 1.0, -2.5, 0.1, 1.0 / 3, 6.02214076e23, 5e-324, 1.7976931348623157e308,
                   123456789.125, 1e21, 1e-5, 1e-6}) {
    TStreamFormatWriter w;
    w.WriteSignature();
    w.WriteComponentHeader({0, 0, "X", ""});
    w.WritePropName("P");
    w.WriteFloat(d);
    w.WritePropName("S");
    w.WriteSingle(static_cast<float>(d));
    // The first end closes the properties, the second the children; a component needs both even
    // when it has no child.
    w.WriteListEnd();
    w.WriteListEnd();
    const std::string text = ToText(w.Bytes());
    EXPECT_EQ(ToBinary(text), w.Bytes()) << text;
  }
}

// The binary form can hold names that the text form cannot express: one with a blank, one that
// starts with a digit, an empty one and one with an empty part between dots. The converter must
// refuse them, because its text could not be read back.
TEST(ObjectText, TextNeedsIdentifiersForNames) {
  for (std::string_view name : {std::string_view("my name"), std::string_view("1st"),
                                std::string_view(""), std::string_view("a..b")}) {
    TStreamFormatWriter w;
    w.WriteSignature();
    w.WriteComponentHeader({0, 0, "Root", ""});
    // A name of length zero would read as the end of the property list. The empty case therefore
    // calls the property x, and only the identifier value is empty.
    w.WritePropName(name.empty() ? "x" : name);
    w.WriteIdent(name);
    w.WriteListEnd();
    w.WriteListEnd();
    std::string text = "untouched";
    TStreamError error;
    EXPECT_FALSE(ObjectBinaryToText(w.Bytes(), text, &error)) << name;
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(error.Message.empty());
  }
}

struct BadText {
  const char *text;
  int line, column;
};
// The output starts with three bytes so that the test can tell an untouched buffer from a cleared
// one. Lines and columns count from 1.
class MalformedText : public testing::TestWithParam<BadText> {};
TEST_P(MalformedText, FailsWithThePosition) {
  TBytes binary = {1, 2, 3};
  TStreamError error;
  EXPECT_FALSE(ObjectTextToBinary(GetParam().text, binary, &error));
  EXPECT_EQ(binary, (TBytes{1, 2, 3}));
  EXPECT_FALSE(error.Message.empty());
  EXPECT_EQ(error.Line, GetParam().line) << error.Message;
  EXPECT_EQ(error.Column, GetParam().column) << error.Message;
}
// The position is where reading could not go on, which may come after the actual slip. In "P = "
// followed by "end" on the next line, end is taken as the value, and the error appears at 3:4,
// where the text runs out. Values that are well formed but do not fit are reported at their start:
// 1E20c at column 7. An odd hex digit is noticed at the closing brace, so {0A0} fails at column
// 11.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedText,
    testing::Values(
        BadText{"", 1, 1}, BadText{"thing X\nend", 1, 1}, BadText{"object\nend", 2, 4},
        BadText{"object X:\nend", 2, 4}, BadText{"object X\n  P = \nend", 3, 4},
        BadText{"object X\n  P = 'abc\nend", 2, 11}, BadText{"object X\n  P = 12ab\nend", 2, 9},
        BadText{"object X\n  P = 99999999999999999999\nend", 2, 7},
        BadText{"object X\n  P = [a b]\nend", 2, 10}, BadText{"object X\n  P = {0A0}\nend", 2, 11},
        BadText{"object X\n  P = {0G}\nend", 2, 9}, BadText{"object X\n  P = (1\nend", 3, 4},
        BadText{"object X\n  P = <thing>\nend", 2, 8},
        BadText{"object X\n  P = 'a' + 5\nend", 2, 11},
        BadText{"object X\n  P = U'a'#300\nend", 2, 7}, BadText{"object X\n  P = 1E20c\nend", 2, 7},
        BadText{"object X\n  P = ?\nend", 2, 7}, BadText{"object X\n  Font. = 1\nend", 2, 7},
        BadText{"object X\n  object Y\n  end\n  P = 1\nend", 4, 3},
        BadText{"object X\n  P = 1\n", 3, 1}, BadText{"object X [99999999999]\nend", 1, 11}));

TEST(ObjectText, EveryTruncationFailsCleanly) {
  // The text closes with "end" and a newline, four characters. The bound keeps them out of every
  // prefix, so the outermost object is always left open.
  for (size_t size = 0; size + 4 < kEveryKindText.size(); ++size) {
    TBytes binary;
    TStreamError error;
    EXPECT_FALSE(ObjectTextToBinary(kEveryKindText.substr(0, size), binary, &error)) << size;
    // An error may point at the end of the input but not beyond it.
    EXPECT_LE(error.Offset, size);
  }
}

std::string NestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += "object X\n";
  for (int i = 0; i < depth; ++i)
    text += "end\n";
  return text;
}

// Wraps the number 1 from the inside out: depth 2 gives ((1)), or with collections <item P = <item
// P = 1 end> end>.
std::string NestedValues(int depth, bool collections) {
  std::string value = "1";
  for (int i = 0; i < depth; ++i)
    value = collections ? "<item P = " + value + " end>" : "(" + value + ")";
  return "object X\n  P = " + value + "\nend\n";
}

// Tests each limit from both sides, the last depth that is accepted and the first that is refused.
// Lists and collections share the value limit; objects have their own.
TEST(ObjectText, NestingIsCappedAtSixtyFourLevels) {
  TBytes binary;
  EXPECT_TRUE(ObjectTextToBinary(NestedObjects(kMaxComponentDepth), binary));
  EXPECT_FALSE(ObjectTextToBinary(NestedObjects(kMaxComponentDepth + 1), binary));
  EXPECT_TRUE(ObjectTextToBinary(NestedValues(kMaxValueDepth, false), binary));
  EXPECT_FALSE(ObjectTextToBinary(NestedValues(kMaxValueDepth + 1, false), binary));
  EXPECT_TRUE(ObjectTextToBinary(NestedValues(kMaxValueDepth, true), binary));
  EXPECT_FALSE(ObjectTextToBinary(NestedValues(kMaxValueDepth + 1, true), binary));
  // The depth check has to stop this one early. A reader that called itself once for each
  // parenthesis could use up the stack.
  EXPECT_FALSE(ObjectTextToBinary("object X\n  P = " + std::string(200000, '(') + "\nend", binary));
}

TEST(ObjectText, AcceptsByteOrderMarksAndWindowsLineEnds) {
  const TBytes expected = ToBinary(kStorageText);
  EXPECT_EQ(ToBinary("\xEF\xBB\xBF" + std::string(kStorageText)), expected);
  std::string crlf;
  for (char c : kStorageText) {
    if (c == '\n')
      crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(ToBinary(crlf), expected);
  // FF FE marks little-endian UTF-16. The text is plain ASCII, so a zero byte after each character
  // is enough to encode it.
  std::string utf16 = "\xFF\xFE";
  for (char c : kStorageText) {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_EQ(ToBinary(utf16), expected);
}

// Surrounds the text with other data on both sides and puts a byte in the output beforehand, to
// show that conversion starts at the current position of each stream.
TEST(ObjectText, StreamFormsConvertFromThePositionAndLeaveTheRest) {
  TStringStream input("garbage" + std::string(kStorageText) + "trailer");
  input.SetPosition(7);
  TMemoryStream output;
  output.WriteBuffer("X", 1);
  TStreamError error;
  ASSERT_TRUE(ObjectTextToBinary(input, output, &error)) << error.Message;
  // The final newline stays unread: 7 bytes of garbage and 46 of text, less one, give position 52.
  EXPECT_EQ(input.Position(), static_cast<int64_t>(7 + kStorageText.size() - 1)); // after "end"
  // The X written earlier is kept, so the size is 1 + 28 = 29.
  EXPECT_EQ(output.Size(), 1 + static_cast<int64_t>(kStorageStream.size()));

  output.SetPosition(1);
  TStringStream text;
  ASSERT_TRUE(ObjectBinaryToText(output, text, &error));
  EXPECT_EQ(text.DataString(), kStorageText);
  EXPECT_EQ(output.Position(), output.Size());

  // Failure leaves both streams where they were.
  TStringStream bad("object X\n  P = \nend");
  TMemoryStream untouched;
  EXPECT_FALSE(ObjectTextToBinary(bad, untouched, &error));
  EXPECT_EQ(bad.Position(), 0);
  EXPECT_EQ(untouched.Size(), 0);
}

} // namespace
