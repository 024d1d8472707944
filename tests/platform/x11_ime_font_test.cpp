// The input method's font patterns: a family from a document or a style cannot change what the
// pattern names, and the face and size land in their fields.

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) clash with it

#include "platform/x11/x11_ime_font.h"

#include <string>

namespace {

using plat::ImeFont;
using plat::x11::ime_font_pattern;
using plat::x11::xlfd_family;

struct FamilyCase {
  std::string given;
  std::string safe;
};
class XlfdFamilyTable : public testing::TestWithParam<FamilyCase> {};
TEST_P(XlfdFamilyTable, KeepsOnlyWhatCannotChangeThePattern) {
  EXPECT_EQ(xlfd_family(GetParam().given), GetParam().safe);
}
INSTANTIATE_TEST_SUITE_P(
    Table, XlfdFamilyTable,
    testing::Values(FamilyCase{"DejaVu Sans", "DejaVu Sans"},
                    FamilyCase{"  new  century\tschoolbook ", "new century schoolbook"},
                    FamilyCase{"a-b*c?d,e", "a b c d e"}, FamilyCase{"*-*,fixed", "fixed"},
                    FamilyCase{"x\ny\x7Fz", "x y z"}, FamilyCase{std::string("a\0b", 3), "a b"},
                    FamilyCase{"-*?,", ""},
                    FamilyCase{"Microsoft YaHei \xE5\xBE\xAE", ""}, // outside ASCII
                    FamilyCase{std::string(101, 'a'), ""},
                    FamilyCase{std::string(100, 'a'), std::string(100, 'a')}));

TEST(ime_font_pattern, NamesTheFamilyInItsFaceAndSizeThenFallsBackWithinTheSize) {
  EXPECT_EQ(ime_font_pattern({"Deja-Vu", 16, true, true}),
            "-*-Deja Vu-bold-i-*--16-*-*-*-*-*-*-*,-*-Deja Vu-*-*-*--16-*-*-*-*-*-*-*,"
            "-*-*-bold-i-*--16-*-*-*-*-*-*-*");
  EXPECT_EQ(ime_font_pattern({"fixed", 0, false, false}),
            "-*-fixed-medium-r-*--*-*-*-*-*-*-*-*,-*-fixed-*-*-*--*-*-*-*-*-*-*-*,"
            "-*-*-medium-r-*--*-*-*-*-*-*-*-*");
  EXPECT_EQ(ime_font_pattern({"fixed", 100000, false, true}).substr(0, 31),
            "-*-fixed-medium-i-*--1000-*-*-*");
  // Nothing left of the family: the default font set, no pattern.
  EXPECT_EQ(ime_font_pattern({}), "");
  EXPECT_EQ(ime_font_pattern({"*", 12, true, false}), "");
}

} // namespace
