/*
 * Holds one of each settings object and carries components to text and back. TextOf goes from
 * component to binary stream to text, ReadText the other way, so both directions exercise the
 * binary form too.
 */
#include "tests/widgets/widget_fixture.h"

#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

TSettingsHolder::TSettingsHolder(TComponent *owner)
    : TComponent(owner), m_background(MakeOwned<XBackGround>()), m_corner(MakeOwned<XCorner>()),
      m_border(MakeOwned<XBorder>()), m_highlight(MakeOwned<XHighlight>()),
      m_grid(MakeOwned<TkpGridSettings>()), m_animation(MakeOwned<TkpControlAnimation>()),
      m_colorize(MakeOwned<TkpColorize>()), m_mask(MakeOwned<TkpMask>()),
      m_outline(MakeOwned<XOutline>()), m_text_frame(MakeOwned<XTextFrame>()),
      m_flat_style(MakeOwned<TkpTextFlatStyle>()) {}

TSettingsHolder::~TSettingsHolder() = default;

// The quoted names identify the objects in the stream, so renaming one breaks text already
// written. The accessors have no setters; reading relies on the objects the constructor made.
TAMSEL_PUBLISH(TSettingsHolder, b) {
  b.Object("Background", &Self::Background);
  b.Object("Corner", &Self::Corner);
  b.Object("Border", &Self::Border);
  b.Object("Highlight", &Self::Highlight);
  b.Object("Grid", &Self::Grid);
  b.Object("Animation", &Self::Animation);
  b.Object("Colorize", &Self::Colorize);
  b.Object("Mask", &Self::Mask);
  b.Object("Outline", &Self::Outline);
  b.Object("TextFrame", &Self::TextFrame);
  b.Object("FlatStyle", &Self::FlatStyle);
}

namespace widget_test {

std::string TextOf(TComponent &root) {
  TMemoryStream stream;
  TWriter writer(stream);
  EXPECT_TRUE(writer.WriteRootComponent(&root));
  std::string text;
  EXPECT_TRUE(ObjectBinaryToText(stream.Bytes(), text));
  return text;
}

bool ReadText(const std::string &text, TComponent &root) {
  TBytes binary;
  if (!ObjectTextToBinary(text, binary))
    return false;
  TMemoryStream stream;
  stream.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
  // Writing leaves the position at the end; the reader has to start at the first byte.
  stream.SetPosition(0);
  TReader reader(stream);
  bool clean = true;
  // A reported error fails the test and also makes the result false.
  reader.OnError = [&clean](TReader &, const std::string &message, bool &) {
    ADD_FAILURE() << message;
    clean = false;
  };
  return reader.ReadRootComponent(&root) == &root && reader.Ok() && clean;
}

} // namespace widget_test
