/*
 * Checks attribute access that keeps defaults out of the XML. A read removes an attribute equal to
 * its default and leaves the document unmarked, while a write stores only values that differ from
 * the default and marks the document as modified. The tests compare the serialized item to see
 * which attributes are left.
 */
#include "util/xml_attributes.h"

#include "util/settings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class XmlAttributes : public testing::Test {
protected:
  TXmlItemDocument doc;
  pugi::xml_node item;

  void SetUp() override {
    ASSERT_TRUE(doc.load_string(
        "<shortcuts><item text='A' page='0' index='3' isFolder='TRUE' showCmd='1' bad='x'/>"
        "</shortcuts>"));
    item = doc.child("shortcuts").child("item");
  }
  std::string Xml() const {
    std::ostringstream out;
    item.print(out, "", pugi::format_raw);
    return out.str();
  }
};

TEST_F(XmlAttributes, ReadsRemoveDefaultsWithoutMarkingTheDocument) {
  EXPECT_EQ(ReadXmlAttrStr(item, u"text", u""), u"A");
  EXPECT_EQ(ReadXmlAttrInt(item, u"showCmd", 1), 1);
  EXPECT_EQ(ReadXmlAttrInt(item, u"index", 0), 3);
  // With kAlwaysStore as the default, even a 0 is kept.
  EXPECT_EQ(ReadXmlAttrInt(item, u"page", kAlwaysStore), 0);
  // "x" is no number, so the default is returned and the attribute is removed.
  EXPECT_EQ(ReadXmlAttrInt(item, u"bad", 7), 7);
  EXPECT_TRUE(ReadXmlAttrBool(item, u"isFolder", false, true));
  EXPECT_EQ(Xml(), "<item text=\"A\" page=\"0\" index=\"3\" isFolder=\"TRUE\"/>");
  EXPECT_FALSE(doc.Modified());
  // The last argument decides whether an attribute equal to the default is removed.
  EXPECT_TRUE(ReadXmlAttrBool(item, u"isFolder", true, false)); // equal, but kept
  EXPECT_EQ(Xml(), "<item text=\"A\" page=\"0\" index=\"3\" isFolder=\"TRUE\"/>");
  EXPECT_TRUE(ReadXmlAttrBool(item, u"isFolder", true, true));
  EXPECT_EQ(Xml(), "<item text=\"A\" page=\"0\" index=\"3\"/>");
}

TEST_F(XmlAttributes, WritesStoreDifferencesAndMarkTheDocument) {
  // Index is 3 already; writing the same value still marks the document.
  WriteXmlAttrInt(item, u"index", 3, 0);
  EXPECT_TRUE(doc.Modified());
  doc.SetModified(false);
  WriteXmlAttrStr(item, u"text", u"", u""); // the default: removed, no mark
  WriteXmlAttrInt(item, u"showCmd", 1, 1);
  WriteXmlAttrBool(item, u"isFolder", false, false);
  WriteXmlAttrStr(item, u"bad", u"x", u"x");
  EXPECT_FALSE(doc.Modified());
  WriteXmlAttrBool(item, u"isFolder", true, false);
  WriteXmlAttrStr(item, u"args", u"\u00E9 <&>", u"");
  EXPECT_TRUE(doc.Modified());
  // isFolder was removed above and added again, so it now follows index.
  EXPECT_EQ(Xml(), "<item page=\"0\" index=\"3\" isFolder=\"true\" args=\"\xC3\xA9 &lt;&amp;>\"/>");
}

TEST_F(XmlAttributes, NullNodesAndEmptyNamesDoNothing) {
  const pugi::xml_node none;
  EXPECT_EQ(ReadXmlAttrStr(none, u"text", u"d"), u"d");
  EXPECT_EQ(ReadXmlAttrStr(item, u"", u"d"), u"d");
  WriteXmlAttrStr(none, u"text", u"v", u"");
  WriteXmlAttrStr(item, u"", u"v", u"");
  EXPECT_FALSE(doc.Modified());
  pugi::xml_document plain; // not an item document: written, but there is nothing to mark
  WriteXmlAttrInt(plain.append_child("item"), u"page", 2, 0);
  EXPECT_EQ(plain.child("item").attribute("page").as_int(), 2);
}

} // namespace
