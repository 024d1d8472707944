/*
 * Streams a component that owns vector value objects and checks what is written and what is read
 * back. TVectorHolder publishes each object under a name, which becomes the first part of dotted
 * names such as Position.Point. Values equal to their defaults are left out, so a fresh holder
 * gives an empty body and the constructor's starting values matter to the tests. Some tests go
 * through the text form, converting it to or from the binary form that the writer and reader work
 * on.
 */
#include "rtl/filer.h"

#include "rtl/class_builder.h"
#include "rtl/object_text.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_size_constraints.h"
#include "vector/graphics/kp_transform.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A component that owns one value object of each kind, as shapes and controls do.
class TVectorHolder : public TComponent {
  TAMSEL_CLASS(TVectorHolder, TComponent)
public:
  // The points and rectangles given here are the defaults the objects measure themselves against:
  // margins of 2 on each side write nothing, though they are not zero.
  explicit TVectorHolder(TComponent *owner)
      : TComponent(owner), m_position(MakeOwned<TkpPosition>(TkpPoint{0.5f, 0.5f})),
        m_margins(MakeOwned<TkpBounds>(TkpRect{2, 2, 2, 2})),
        m_transform(MakeOwned<TkpTransform>()), m_path(MakeOwned<TkpPathData>()),
        m_lines(MakeOwned<TkpWideStringList>()), m_pen(MakeOwned<XPen>()),
        m_constraints(MakeOwned<TkpSizeConstraints>()) {}

  TkpPosition *Position() const { return m_position.get(); }
  // Like the other setters here, copies the contents into the object the holder already owns. The
  // pointer itself is not kept, so the caller still owns what it passes.
  void SetPosition(const TkpPosition *v) { m_position->Assign(v); }
  TkpBounds *Margins() const { return m_margins.get(); }
  void SetMargins(const TkpBounds *v) { m_margins->Assign(v); }
  TkpTransform *Transform() const { return m_transform.get(); }
  void SetTransform(const TkpTransform *v) { m_transform->Assign(v); }
  TkpPathData *Path() const { return m_path.get(); }
  void SetPath(const TkpPathData *v) { m_path->Assign(v); }
  TkpWideStringList *Lines() const { return m_lines.get(); }
  void SetLines(const TkpWideStringList *v) { m_lines->Assign(v); }
  XPen *Pen() const { return m_pen.get(); }
  void SetPen(const XPen *v) { m_pen->Assign(v); }
  TkpSizeConstraints *Constraints() const { return m_constraints.get(); }
  void SetConstraints(const TkpSizeConstraints *v) { m_constraints->Assign(v); }

private:
  TOwned<TkpPosition> m_position;
  TOwned<TkpBounds> m_margins;
  TOwned<TkpTransform> m_transform;
  TOwned<TkpPathData> m_path;
  TOwned<TkpWideStringList> m_lines;
  TOwned<XPen> m_pen;
  TOwned<TkpSizeConstraints> m_constraints;
};

// The writer and reader find the objects through this table, so an object missing here would be
// neither saved nor loaded.
TAMSEL_PUBLISH(TVectorHolder, b) {
  b.Object("Position", &Self::Position, &Self::SetPosition);
  b.Object("Margins", &Self::Margins, &Self::SetMargins);
  b.Object("Transform", &Self::Transform, &Self::SetTransform);
  b.Object("Path", &Self::Path, &Self::SetPath);
  b.Object("Lines", &Self::Lines, &Self::SetLines);
  b.Object("Pen", &Self::Pen, &Self::SetPen);
  b.Object("Constraints", &Self::Constraints, &Self::SetConstraints);
}

// Writes the holder in binary and turns that into text, so that the tests can compare readable
// lines.
std::string StreamText(TVectorHolder &holder) {
  TMemoryStream stream;
  TWriter writer(stream);
  EXPECT_TRUE(writer.WriteRootComponent(&holder));
  std::string text;
  EXPECT_TRUE(ObjectBinaryToText(stream.Bytes(), text));
  return text;
}

TEST(ValueStreaming, DefaultsWriteNothing) {
  TVectorHolder holder(nullptr);
  // Just the class line and the end: none of the seven objects adds a line while it is at its
  // defaults.
  EXPECT_EQ(StreamText(holder), "object TVectorHolder\nend\n");
}

TEST(ValueStreaming, ChangedValuesWriteTheirTextForms) {
  TVectorHolder holder(nullptr);
  // Changing X alone still writes the whole point, with the untouched 0.5 for Y, because the point
  // is stored as one string.
  holder.Position()->SetX(0.25f);
  holder.Margins()->SetRect({2, 2, 2, 3});
  holder.Transform()->Scale()->SetPoint({2, 3});
  holder.Transform()->SetRotateAngle(45);
  holder.Path()->SetData("M 1,2 Z");
  holder.Lines()->SetTextStr(u"one\ntwo");
  holder.Pen()->SetStyle(plDashDash);
  holder.Constraints()->SetMaxWidth(100);
  const std::string text = StreamText(holder);
  for (const char *line :
       {"Position.Point = '(0.250,0.500)'", "Margins.Rect = '(2,2,2,3)'",
        "Transform.Scale.Point = '(2,3)'", "Transform.RotateAngle = 45.0", "Lines.strings = (",
        "Pen.Style = plDashDash", "Constraints.MaxWidth = 100", "Path.Path = {"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // Defaults are judged per object even inside a transform: its scale and angle are written, its
  // position is not.
  EXPECT_EQ(text.find("Transform.Position"), std::string::npos); // still at its default
  // The path goes out once, as the binary block Path.Path, and not a second time as readable data.
  EXPECT_EQ(text.find("Path.Data"), std::string::npos);
}

TEST(ValueStreaming, ReadsBackWhatItWrote) {
  TVectorHolder holder(nullptr);
  holder.Position()->SetPoint({10, 20});
  holder.Margins()->SetRect({-1.5f, 0, 4, 8});
  holder.Transform()->Position()->SetPoint({5, 6});
  holder.Path()->SetData("M 0,0 C 1,2 3,4 5,6 Z");
  // A letter outside ASCII and an empty line in the middle are the parts a careless text round
  // trip would lose.
  holder.Lines()->SetTextStr(u"\u00E4 first\n\nthird");
  holder.Pen()->SetColor(0xFFFF0000);
  holder.Pen()->SetEnabled(true);
  holder.Constraints()->SetMinHeight(7);
  TMemoryStream stream;
  ASSERT_TRUE(TWriter(stream).WriteRootComponent(&holder));

  // Writing leaves the position at the end, so without this the reader would find nothing.
  stream.SetPosition(0);
  TVectorHolder copy(nullptr);
  TReader reader(stream);
  // The reader fills the given component and returns that same one, not a new object.
  ASSERT_EQ(reader.ReadRootComponent(&copy), &copy);
  EXPECT_TRUE(reader.Ok());
  EXPECT_EQ(copy.Position()->Point(), (TkpPoint{10, 20}));
  EXPECT_EQ(copy.Margins()->Rect(), (TkpRect{-1.5f, 0, 4, 8}));
  // Comparing matrices shows that the transform is worked out again after its position has been
  // loaded.
  EXPECT_EQ(copy.Transform()->Matrix(), holder.Transform()->Matrix());
  // The path is written out again from its points, which is why a space follows the last command.
  EXPECT_EQ(copy.Path()->Data(), "M 0,0 C 1,2 3,4 5,6 Z ");
  EXPECT_TRUE(copy.Lines()->Equals(*holder.Lines()));
  EXPECT_EQ(copy.Pen()->Color(), 0xFFFF0000u);
  EXPECT_TRUE(copy.Pen()->Enabled());
  EXPECT_EQ(copy.Constraints()->MinHeight(), 7);
}

TEST(ValueStreaming, ReadsTextFormStreams) {
  // Input as someone might type it by hand, with spaces inside the brackets, a rectangle of two
  // numbers and both plain and wide strings.
  const std::string text = "object TVectorHolder\n"
                           "  Position.Point = '(1.5,-2)'\n"
                           "  Margins.Rect = '(5,6)'\n"
                           "  Lines.strings = ( 'a' W'b' )\n"
                           "  Path.Path = { 0100000000000000000080400000A040 }\n"
                           "end\n";
  TBytes binary;
  ASSERT_TRUE(ObjectTextToBinary(text, binary));
  TBytesStream stream(binary);
  TVectorHolder holder(nullptr);
  TReader reader(stream);
  ASSERT_EQ(reader.ReadRootComponent(&holder), &holder);
  EXPECT_EQ(holder.Position()->Point(), (TkpPoint{1.5f, -2}));
  // Numbers missing from the text become 0 and do not fall back to the default margin of 2.
  EXPECT_EQ(holder.Margins()->Rect(), (TkpRect{5, 6, 0, 0}));
  // The plain 'a' and the wide W'b' end up as two ordinary lines of one list.
  EXPECT_EQ(holder.Lines()->CommaText(), u"a,b");
  EXPECT_EQ(holder.Path()->Data(), "M 4,5 ");
}

TEST(ValueStreaming, ABadPathStreamLeavesThePathAlone) {
  const std::string text = "object TVectorHolder\n"
                           "  Path.Path = { 05000000 }\n" // five points announced, none there
                           "  Position.Point = '(3,4)'\n"
                           "end\n";
  TBytes binary;
  ASSERT_TRUE(ObjectTextToBinary(text, binary));
  TBytesStream stream(binary);
  TVectorHolder holder(nullptr);
  // Set beforehand, so that a reader that cleared the path before checking the block's length
  // would be caught.
  holder.Path()->SetData("M 9,9");
  TReader reader(stream);
  // The short block does not fail the read as a whole: the root still comes back, and the property
  // after it is applied.
  ASSERT_EQ(reader.ReadRootComponent(&holder), &holder);
  EXPECT_EQ(holder.Path()->Data(), "M 9,9 ");
  EXPECT_EQ(holder.Position()->Point(), (TkpPoint{3, 4})); // reading went on
}

} // namespace
