/*
 * Gives the scene tests a shape and a form that can be streamed, a base fixture, and helpers that
 * turn component trees into text and back. The published table makes the shape's state reachable
 * by name, for streams as well as for animations and triggers. CoreTest registers the classes,
 * which has to happen before ReadText can create objects from the class names in a text. WriteText
 * and ReadText both pass through the binary stream format, in opposite directions.
 */
#include "tests/vector/core/core_fixture.h"

#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_position.h"

TTestShape::TTestShape(TComponent *owner)
    : TkpObject(owner, true), m_position(MakeOwned<TkpPosition>()),
      m_margins(MakeOwned<TkpBounds>()), m_fill(MakeOwned<TkpBrush>()),
      m_gradient(MakeOwned<TkpGradient>()), m_picture(MakeOwned<TkpBitmap>()) {}

TTestShape::~TTestShape() = default;

// The object setters copy into the object the shape already owns, so a pointer obtained from a
// getter stays valid after a set.
void TTestShape::SetPosition(const TkpPosition *value) { m_position->Assign(value); }
void TTestShape::SetMargins(const TkpBounds *value) { m_margins->Assign(value); }
void TTestShape::SetFill(const TkpBrush *value) { m_fill->Assign(value); }
void TTestShape::SetGradient(const TkpGradient *value) { m_gradient->Assign(value); }
void TTestShape::SetPicture(const TkpBitmap *value) { m_picture->Assign(value); }

// The Default values repeat the member initialisers in the header, for example 1.0 for Opacity and
// true for HitTest. Change both together.
TAMSEL_PUBLISH(TTestShape, b) {
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
  b.Float("RotateAngle", &Self::RotateAngle, &Self::SetRotateAngle);
  b.String("Caption", &Self::Caption, &Self::SetCaption);
  b.String("ColorText", &Self::ColorText, &Self::SetColorText);
  b.WideText("WideColor", &Self::WideColor, &Self::SetWideColor);
  b.Integer("IntColor", &Self::IntColor, &Self::SetIntColor).Default(0);
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(true);
  b.Bool("IsMouseOver", &Self::IsMouseOver, &Self::SetIsMouseOver).Stored(false);
  b.Bool("IsPressed", &Self::IsPressed, &Self::SetIsPressed).Stored(false);
  b.Enum("Mood", &Self::Mood, &Self::SetMood).Default(tmCalm);
  b.Bool("Locked", &Self::Locked, &Self::SetLocked).Default(false);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(true);
  b.Object("Position", &Self::Position, &Self::SetPosition);
  b.Object("Margins", &Self::Margins, &Self::SetMargins);
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Object("Gradient", &Self::Gradient, &Self::SetGradient);
  b.Object("Picture", &Self::Picture, &Self::SetPicture);
}

void TTestForm::GetChildren(const TGetChildProc &proc, TComponent *) {
  for (int i = 0; i < ComponentCount(); ++i)
    proc(Components(i));
}

TAMSEL_PUBLISH(TTestForm, b) {}

namespace core_testing {

CoreTest::CoreTest() : scene(MakeOwned<TkpOffscreenScene>(nullptr, 100, 80)) {
  RegisterCoreClasses();
  RegisterClass(TTestShape::StaticClassInfo());
  RegisterClass(TTestForm::StaticClassInfo());
}

CoreTest::~CoreTest() {
  // Members are destroyed after this body, so without the reset the scene would outlive the
  // animation clock freed on the next line.
  scene.reset();
  FreeAniThread();
}

std::string WriteText(TComponent *root) {
  TMemoryStream stream;
  {
    // The inner scope destroys the writer before the stream's bytes are read.
    TWriter writer(stream);
    writer.WriteRootComponent(root);
  }
  std::string text;
  ObjectBinaryToText(stream.Bytes(), text);
  return text;
}

bool ReadText(const std::string &text, TComponent *root) {
  TBytes binary;
  if (!ObjectTextToBinary(text, binary))
    return false;
  TBytesStream stream(binary);
  TReader reader(stream);
  // Marking errors as handled lets reading go on, so a true result does not prove that the whole
  // text was applied.
  reader.OnError = [](TReader &, const std::string &, bool &handled) { handled = true; };
  return reader.ReadRootComponent(root) == root;
}

bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

} // namespace core_testing
