/*
 * Gives each test a root as large as its scene and paints images pixel by pixel, so a test knows
 * the exact colour at a given position.
 */
#include "tests/widgets/picture_fixture.h"

#include "vector/graphics/kp_bitmap.h"
#include "widgets/kp_widget_classes.h"

namespace widget_test {

PictureTest::PictureTest() {
  RegisterWidgetClasses();
  root = Root(0, 0, static_cast<float>(scene->Width()), static_cast<float>(scene->Height()), 0);
}

WideString PictureTest::WritePicture(const std::string &name, int w, int h,
                                     const std::function<TkpColor(int, int)> &color) {
  TLocal<TkpBitmap> bitmap(w, h);
  // Pixel (x, y) is the unit square starting there: color(2, 0) fills x 2 to 3, y 0 to 1.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bitmap.ClearRect({static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                        static_cast<float>(y + 1)},
                       color(x, y));
  const WideString path = Utf8ToWide((dir / name).string());
  bitmap.SaveToFile(path);
  return path;
}

} // namespace widget_test
