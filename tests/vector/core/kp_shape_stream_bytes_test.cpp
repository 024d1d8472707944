// The binary stream of every shape class, plain and with its brushes and rarely used parts set,
// against the bytes recorded in tests/vector/core/data/shape_streams.txt: what shapes make on
// first use must never change what they write or read. Each stream also reads back into a fresh
// object that writes the same bytes again.
//
// TAMSEL_RECORD_SHAPE_STREAMS=1 writes the file anew from the running code instead of checking.

#include "tests/vector/core/core_fixture.h"

#include "rtl/streams.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_scroll_arrows.h"
#include "vector/core/kp_shapes.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_size_constraints.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using core_testing::CoreTest;

// The path is joined at compile time from the source directory macro, so a recording run and a
// checking run use one and the same file inside the source tree.
const char kRecordFile[] = TAMSEL_SOURCE_DIR "/tests/vector/core/data/shape_streams.txt";

using MakeShape = std::function<TkpVisualObject *()>;

// The name becomes the first half of each record's key, so changing it here makes the recorded
// lines of that class unfindable. When checking, the factory is called twice per variant: once for
// the object that writes and once for the one that reads back.
struct ShapeClass {
  const char *name;
  MakeShape make;
};

// The object gets nullptr as its only argument and is released by the test through Free. The cast
// to the base class lets one function type serve every entry of the table.
template <class T> MakeShape Maker() {
  return [] { return static_cast<TkpVisualObject *>(new T(nullptr)); };
}

std::vector<ShapeClass> ShapeClasses() {
  return {{"TkpVisualObject", Maker<TkpVisualObject>()},
          {"TkpLine", Maker<TkpLine>()},
          {"TkpRectangle", Maker<TkpRectangle>()},
          {"TkpRoundRect", Maker<TkpRoundRect>()},
          {"TkpBlurRoundRect", Maker<TkpBlurRoundRect>()},
          {"TkpPath", Maker<TkpPath>()},
          {"TkpPaintBox", Maker<TkpPaintBox>()},
          {"TkpScrollArrowLeft", Maker<TkpScrollArrowLeft>()},
          {"TkpScrollArrowRight", Maker<TkpScrollArrowRight>()},
          {"TkpText", Maker<TkpText>()},
          {"TkpImage", Maker<TkpImage>()}};
}

// The settings a variant applies to a fresh object.
using Variant_ = std::function<void(TkpVisualObject &)>;

// The four pixels all differ: 0xFF102030, 0xFF213141, 0xFF324252 and 0xFF435363. Swapped rows,
// columns or colour channels would therefore change the bytes, and the alpha stays 0xFF because no
// sum carries into it.
void SmallPicture(TkpBitmap &bitmap) {
  bitmap.SetSize(2, 2);
  for (int i = 0; i < 4; ++i)
    bitmap.Bits()[i] = 0xFF102030u + 0x00111111u * static_cast<uint32_t>(i);
}

// Parts of the visual object a plain one never touches.
void RareParts(TkpVisualObject &object) {
  object.SetHint(u"tip");
  object.SetShowHint(true);
  object.SetClickSound(u"click.wav");
  object.SetFindTag(u"found");
  object.SetHandlerName(TkpHandler::OnClick_, "Clicked");
  // The numbers within each setting differ from one another, so a side or an axis streamed in the
  // wrong order alters the bytes. Four equal margins would hide that.
  object.Margins()->SetRect({1, 2, 3, 4});
  object.Padding()->SetRect({4, 3, 2, 1});
  object.Scale()->SetPoint({2, 0.5f});
  object.RotateCenter()->SetPoint({0.25f, 0.75f});
  object.Constraints()->SetMaxWidth(300);
  object.SetRotateAngle(30);
  object.SetOpacity(0.5f);
  object.SetBounds(3, 4, 120, 40);
}

// Every variant is applied to every class. Where no cast in it matches, as with "bitmap" on a bare
// TkpVisualObject, the object keeps its initial settings and the pair is still recorded under its
// own key.
std::vector<std::pair<const char *, Variant_>> Variants() {
  return {
      {"plain", [](TkpVisualObject &) {}},
      {"rare", RareParts},
      {"gradient",
       [](TkpVisualObject &object) {
         if (auto *shape = dynamic_cast<TkpShape *>(&object)) {
           // Fill and stroke get different styles, so one stream covers two kinds of brush. No
           // resource called "Accent" is created in this test; what the record pins is the name.
           shape->Fill()->SetStyle(plBrushGradient);
           shape->Fill()->Gradient()->SetStopColor(0xFF00FF00u);
           shape->Stroke()->SetStyle(plBrushResource);
           shape->Stroke()->Resource()->SetResourceName("Accent");
           shape->SetStrokeThickness(3);
         }
         if (auto *image = dynamic_cast<TkpImage *>(&object)) {
           SmallPicture(*image->Bitmap());
           image->BitmapMargins()->SetRect({1, 1, 1, 1});
           image->SetWrapMode(plImageStretch);
         }
       }},
      {"bitmap",
       [](TkpVisualObject &object) {
         if (auto *shape = dynamic_cast<TkpShape *>(&object)) {
           shape->Fill()->SetStyle(plBrushBitmap);
           SmallPicture(*shape->Fill()->Bitmap()->Bitmap());
           shape->Fill()->Bitmap()->SetWrapMode(plWrapTileFlipX);
           shape->Stroke()->SetStyle(plBrushVisual);
           // The colour is set while the style is plBrushVisual and not solid, so the record also
           // pins how that pair is streamed.
           shape->Stroke()->SetSolidColor(0xFF123456u);
         }
         if (auto *text = dynamic_cast<TkpText *>(&object)) {
           // The last letter lies outside ASCII, so the record pins the encoding of such text too.
           text->SetText(u"Caption \u00e9");
           text->Font()->SetSize(17);
           text->SetWordWrap(false);
         }
       }},
  };
}

// Gives two digits per byte, the high half first: 0x1F becomes "1f". There are no separators, so a
// whole stream is one word for the reader in Recorded.
std::string Hex(const std::vector<uint8_t> &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Returns a copy of the bytes, because the stream is local and gone once the function returns.
std::vector<uint8_t> Written(TkpVisualObject &object) {
  TMemoryStream stream;
  object.SaveToBinStream(stream);
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

// Reads pairs of words separated by white space. If the file cannot be opened the map stays empty,
// and the first lookup in the test then fails. Of two lines with the same key the later one
// counts.
std::map<std::string, std::string> Recorded() {
  std::map<std::string, std::string> recorded;
  std::ifstream file(kRecordFile);
  std::string key, hex;
  while (file >> key >> hex)
    recorded[key] = hex;
  return recorded;
}

class ShapeStreamBytes : public CoreTest {};

TEST_F(ShapeStreamBytes, EveryShapeWritesAndReadsTheRecordedBytes) {
  // Only the presence of the variable counts: a value of 0 switches to recording as well.
  const bool record = std::getenv("TAMSEL_RECORD_SHAPE_STREAMS") != nullptr;
  // The decltype names the map's type without calling Recorded, so a recording run starts from an
  // empty map and carries nothing over from the old file.
  const std::map<std::string, std::string> recorded = record ? decltype(Recorded()){} : Recorded();
  std::ostringstream out;
  for (const ShapeClass &cls : ShapeClasses())
    for (const auto &[variant, apply] : Variants()) {
      // A key looks like "TkpLine/rare". It must hold no white space, or Recorded would split it.
      const std::string key = std::string(cls.name) + "/" + variant;
      SCOPED_TRACE(key);
      TkpVisualObject *object = cls.make();
      // The copy made further down is not given this name, so whatever its stream says of the name
      // must have come from reading.
      object->SetName("Shape1");
      apply(*object);
      const std::vector<uint8_t> bytes = Written(*object);
      // Freed before the checks: the bytes are already copied, and a failing ASSERT leaves the
      // test at once.
      object->Free();
      out << key << ' ' << Hex(bytes) << '\n';
      if (record)
        continue;
      const auto found = recorded.find(key);
      // Must be an ASSERT, since the next line dereferences the iterator. It also ends the whole
      // test, so the classes and variants after a missing key go unchecked.
      ASSERT_NE(found, recorded.end());
      EXPECT_EQ(Hex(bytes), found->second);

      TkpVisualObject *copy = cls.make();
      TMemoryStream stream;
      stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
      // Writing leaves the position at the end, so the stream is rewound for the reader to start
      // at the first byte.
      stream.SetPosition(0);
      ASSERT_TRUE(copy->LoadFromBinStream(stream));
      EXPECT_EQ(Hex(Written(*copy)), found->second);
      copy->Free();
    }
  // The file is opened only after the loop and is truncated on opening, so the new records replace
  // the old ones as a whole.
  if (record)
    std::ofstream(kRecordFile) << out.str();
}

} // namespace
