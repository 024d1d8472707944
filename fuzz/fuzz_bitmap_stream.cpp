// Component streams holding pictures and fills: the sizes, the "PNG" payload (any picture data),
// brushes and fonts must read without crashing, and a bitmap must always hold exactly
// Width x Height pixels or none.

#include "rtl/filer.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class TPictureHolder : public TComponent {
  TAMSEL_CLASS(TPictureHolder, TComponent)
public:
  TPictureHolder()
      : TComponent(nullptr), m_picture(MakeOwned<TkpBitmap>(0, 0)), m_fill(MakeOwned<TkpBrush>()),
        m_font(MakeOwned<TkpFont>()) {}
  TkpBitmap *Picture() const { return m_picture.get(); }
  TkpBrush *Fill() const { return m_fill.get(); }
  TkpFont *Font() const { return m_font.get(); }

private:
  TOwned<TkpBitmap> m_picture;
  TOwned<TkpBrush> m_fill;
  TOwned<TkpFont> m_font;
};

TAMSEL_PUBLISH(TPictureHolder, b) {
  b.Object("Picture", &Self::Picture);
  b.Object("Fill", &Self::Fill);
  b.Object("Font", &Self::Font);
}

void CheckBitmap(const TkpBitmap &bitmap) {
  const bool has_pixels = bitmap.Bits() != nullptr;
  if (has_pixels != (bitmap.Width() > 0 && bitmap.Height() > 0))
    std::abort();
  if (has_pixels && bitmap.View().empty())
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TBytesStream stream(std::span<const uint8_t>(data, size));
  TPictureHolder holder;
  TReader reader(stream);
  reader.OnError = [](TReader &, const std::string &, bool &handled) { handled = true; };
  reader.ReadRootComponent(&holder);
  CheckBitmap(*holder.Picture());
  CheckBitmap(*holder.Fill()->Bitmap()->Bitmap());
  CheckBitmap(*holder.Font()->Fill()->Texture()->Bitmap());
  return 0;
}
