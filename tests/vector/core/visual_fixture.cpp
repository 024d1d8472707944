/*
 * Provides the test doubles and the helpers that draw a scene and read back its pixels. The
 * VisualTest constructor installs the GDI+ canvas as the default class and registers the box, the
 * effect and the widget doubles. A test places boxes with Root or Box, calls DrawAll and compares
 * Pixel results through Near; Pixel reads the buffer as it stands, so drawing comes first. The
 * doubles keep public counts and lists of what they were asked.
 */
#include "tests/vector/core/visual_fixture.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_object_refs.h"

#include <algorithm>
#include <cstdlib>

void TTestBox::Paint() {
  // Counted before the canvas check, so a paint without a canvas counts too.
  ++paints;
  if (TkpCanvas *canvas = Canvas()) {
    canvas->Fill()->SetStyle(plBrushSolid);
    canvas->Fill()->SetSolidColor(m_color);
    canvas->FillRect(GetLocalRect(), 0, 0, AllCorners, GetAbsoluteOpacity());
  }
}

TAMSEL_PUBLISH(TTestBox, b) { b.Integer("Color", &Self::Color, &Self::SetColor); }

TkpRect TTestEffect::GetRect(const TkpRect &rect) {
  // Grows the rectangle on all four sides: with the initial spread of 4, {10, 10, 50, 30} becomes
  // {6, 6, 54, 34}.
  return {rect.Left - m_spread, rect.Top - m_spread, rect.Right + m_spread, rect.Bottom + m_spread};
}

void TTestEffect::ProcessEffect(TkpCanvas *, TkpBitmap *bitmap, float data) {
  ++processed;
  last_data = data;
  if (bitmap)
    bitmap->FillColor(m_color);
}

TAMSEL_PUBLISH(TTestEffect, b) { b.Float("Spread", &Self::Spread, &Self::SetSpread).Default(4.0f); }

void TRecordingRunner::RunRoutine(const std::string &name, const Variant::Array &args,
                                  Variant &result) {
  calls.push_back({name, args});
  // The result is 1 for any routine name, known or not.
  result = Variant(int32_t(1));
  // Both names move all point arguments to (7, 9); "keep" also holds a shared pointer to the last
  // of them, so a test can use the reference after the call has returned.
  if (name == "move" || name == "keep") {
    for (const Variant &arg : args)
      if (auto point = std::dynamic_pointer_cast<TkpPointRef>(arg.AsDispatch())) {
        point->SetX(7);
        point->SetY(9);
        if (name == "keep")
          kept_point = point;
      }
  } else if (name == "accept" && !args.empty()) {
    // Takes the sender from the last argument; when that is not a visual object the cast gives
    // null and nothing is set.
    if (auto *sender = dynamic_cast<TkpVisualObject *>(VariantToObject(args.back())))
      sender->SetAcceptFileDragDrop(true);
  }
}

TAMSEL_PUBLISH(TRecordingRunner, b) {}

void TTestCore::BindObject(TkpVisualObject *object) {
  // Binding an object twice leaves one entry, and unbinding one that is not in the list does
  // nothing.
  if (std::find(bound.begin(), bound.end(), object) == bound.end())
    bound.push_back(object);
}

void TTestCore::UnbindObject(TkpVisualObject *object) { std::erase(bound, object); }

TAMSEL_PUBLISH(TTestCore, b) {}
TAMSEL_PUBLISH(TTestWidget, b) {}
TAMSEL_PUBLISH(TTestModalPopup, b) {}
TAMSEL_PUBLISH(TTestPopupItem, b) {}
TAMSEL_PUBLISH(TTestComboListBox, b) {}
TAMSEL_PUBLISH(TTestScrollContent, b) {}

namespace core_testing {

VisualTest::VisualTest() {
  TkpCanvasClass cls;
  cls.CreateFromBitmap = [](TkpBitmap *b) -> TkpCanvas * {
    return TkpCanvasGdiPlus::CreateFromBitmap(b);
  };
  cls.Create = [](int w, int h) -> TkpCanvas * { return TkpCanvasGdiPlus::Create(w, h); };
  cls.Free = [](TkpCanvas *c) { TObject::Free(c); };
  SetDefaultCanvasClass(cls);
  for (const TClassInfo *cls_info :
       {&TTestBox::StaticClassInfo(), &TTestEffect::StaticClassInfo(),
        &TTestWidget::StaticClassInfo(), &TTestModalPopup::StaticClassInfo(),
        &TTestPopupItem::StaticClassInfo(), &TTestComboListBox::StaticClassInfo(),
        &TTestScrollContent::StaticClassInfo()})
    RegisterClass(*cls_info);
}

VisualTest::~VisualTest() = default;

TTestBox *VisualTest::Box(float x, float y, float w, float h, TkpColor color,
                          TkpVisualObject *parent) {
  // Made without an owner: unless a parent is given, the box is in no tree yet, and Root or the
  // caller has to place it.
  auto *box = new TTestBox(nullptr);
  box->SetColor(color);
  box->SetBounds(x, y, w, h);
  if (parent)
    parent->AddObject(box);
  return box;
}

TTestBox *VisualTest::Root(float x, float y, float w, float h, TkpColor color) {
  TTestBox *box = Box(x, y, w, h, color);
  scene->AddObject(box);
  return box;
}

void VisualTest::DrawAll() {
  scene->FullUpdate();
  scene->Draw(); // what the first pass asked for (matrices computed on the way)
}

TkpColor VisualTest::Pixel(int x, int y) {
  // No canvas, no buffer and a point outside the scene all read as 0, the same as a transparent
  // pixel.
  TkpCanvas *canvas = scene->GetCanvas();
  if (!canvas || !canvas->BufferBits() || x < 0 || y < 0 || x >= scene->Width() ||
      y >= scene->Height())
    return 0;
  return Unpremultiply(canvas->BufferBits()[y * scene->Width() + x]);
}

TkpColor Unpremultiply(uint32_t word) {
  const uint32_t a = word >> 24;
  if (a == 0)
    return 0;
  auto channel = [&](int shift) {
    // Adding a / 2 rounds to nearest. For 0x80800000 alpha is 128 and red gives (128 * 255 + 64) /
    // 128 = 255, so the result is 0x80FF0000. The cap keeps a channel larger than its alpha from
    // spilling into the next one.
    return std::min<uint32_t>(255, (((word >> shift) & 0xFF) * 255 + a / 2) / a);
  };
  return a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

bool Near(TkpColor a, TkpColor b, int tolerance) {
  // Compares all four bytes, alpha included; by default 0xFF and 0xFC still match, 0xFF and 0xFB
  // do not.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

} // namespace core_testing
