// The input method's font sets on a real server (Xvfb's built-in "fixed" font): one set per
// font, kept; the default for families the server lacks, and once the cache is full.

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) clash with it

#include "platform/x11/x11_ime_font.h"

#include <X11/Xlib.h>

#include <clocale>
#include <string>

namespace {

using plat::ImeFont;
using plat::x11::ImeFontSets;

class X11ImeFonts : public testing::Test {
protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display; run under xvfb-run";
  }
  void TearDown() override {
    if (display)
      XCloseDisplay(display);
  }
  Display *display = nullptr;
};

TEST_F(X11ImeFonts, AFontGetsOneSetOfItsFamilyAndMissingFamiliesTheDefault) {
  ImeFontSets sets(display);
  XFontSet fallback = sets.default_set();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(sets.get(ImeFont{}), fallback);

  const ImeFont fixed{"fixed", 13, false, false};
  XFontSet made = sets.get(fixed);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, fallback);
  EXPECT_EQ(sets.get(fixed), made); // kept, not made again
  XFontStruct **fonts = nullptr;
  char **names = nullptr;
  ASSERT_GT(XFontsOfFontSet(made, &fonts, &names), 0);
  EXPECT_NE(std::string(names[0]).find("-fixed-"), std::string::npos) << names[0];
  // The family in a face the server lacks (no bold "fixed" built in) still gives the family.
  EXPECT_NE(sets.get({"fixed", 13, true, true}), fallback);

  EXPECT_EQ(sets.get({"No Such Family", 13, false, false}), fallback);
  EXPECT_EQ(sets.get({"-*-", 13, false, false}), fallback);
  EXPECT_EQ(sets.size(), 3u); // the two of "fixed" and the missing family's failure

  // A full cache makes no more sets; those made stay.
  for (int height = 1; sets.size() < ImeFontSets::kMaxSets; ++height)
    sets.get({"No Such Family", height, false, false});
  EXPECT_EQ(sets.get({"fixed", 14, false, false}), fallback);
  EXPECT_EQ(sets.get(fixed), made);
}

} // namespace
