// The source tree keeps its layering (layering_rules.h): every include of every layer is checked
// against each rule, and each rule is shown to catch what it forbids.
#include "tests/architecture/layering_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using layering::Include;

// The tree is scanned on the first call and the result is shared by the tests in this program,
// since walking and parsing the sources is the costly part.
const std::vector<Include> &TreeIncludes() {
  static const std::vector<Include> includes = layering::ScanIncludes(TAMSEL_SOURCE_DIR);
  return includes;
}

using Rule = std::optional<std::string> (*)(const Include &);

// Collects the messages for the whole tree instead of stopping at the first, so that one run shows
// everything there is to mend under a rule.
std::string Violations(Rule rule) {
  std::string text;
  for (const Include &include : TreeIncludes())
    if (std::optional<std::string> violation = rule(include))
      text += *violation + "\n";
  return text;
}

// Applies the layer graph to the real sources. Besides upward includes it reports siblings that do
// not build on each other, such as forms including util, and targets that lie in no layer.
TEST(Layering, NoLayerIncludesAHigherOne) {
  const std::string violations = Violations(layering::LayerViolation);
  EXPECT_TRUE(violations.empty()) << violations;
}

// Here the includer's folder is compared with the home of the library, so files of platform/ are
// reported too when they use Xlib outside platform/x11/.
TEST(Layering, OsLibraryHeadersStayInTheirFolders) {
  const std::string violations = Violations(layering::OsHeaderViolation);
  EXPECT_TRUE(violations.empty()) << violations;
}

// Relies on the scan having filled in target_internal_to; an include without it passes this rule.
TEST(Layering, InternalHeadersStayInTheirFolders) {
  const std::string violations = Violations(layering::InternalHeaderViolation);
  EXPECT_TRUE(violations.empty()) << violations;
}

// The scan sees what the rules need: OS headers by name, repository headers by path, and which
// of those are internal.
TEST(Layering, ScanSeesOsHeadersAndInternalOnes) {
  // The three tests above pass when the scan returns nothing, so this one demands includes that
  // must be there. Four fields are compared but not the line number, so moving an include within
  // its file does not break the test.
  const auto &all = TreeIncludes();
  auto has = [&](std::string_view includer, std::string_view target, std::string_view system,
                 std::string_view internal_to) {
    return std::any_of(all.begin(), all.end(), [&](const Include &i) {
      return i.includer == includer && i.target == target && i.system == system &&
             i.target_internal_to == internal_to;
    });
  };
  EXPECT_TRUE(has("platform/x11/x11_internal.h", "", "X11/Xlib.h", ""));
  // This header is internal by its name.
  EXPECT_TRUE(
      has("platform/x11/x11_desktop.cpp", "platform/x11/x11_internal.h", "", "platform/x11/"));
  // The name cairo_surface.h does not end in "_internal.h", so it has to be recognised by its
  // content: the opening comment or an OS library include.
  EXPECT_TRUE(has("platform/gfx/cairo/cairo_painter.cpp", "platform/gfx/cairo/cairo_surface.h", "",
                  "platform/gfx/cairo/"));
  // A public header in the same layer shows that the scan does not mark everything under platform/
  // as internal.
  EXPECT_TRUE(has("platform/gfx/painter.cpp", "platform/gfx/painter.h", "", ""));
}

// A case names at most one rule, so its include must be acceptable to the other two.
enum class Broken { None, Layer, OsHeader, Internal };

// The strings are copied into an Include, whose std::string members cannot be built from a null
// pointer; a field that does not apply still needs a string.
struct RuleCase {
  const char *includer;
  const char *target;      // a repository header, or
  const char *system;      // a header between < >
  // Stated by hand, because the rules do not look at the header themselves; in the real tree
  // InternalTo supplies it.
  const char *internal_to; // the folder the target is private to
  Broken broken;
};

class LayeringRule : public testing::TestWithParam<RuleCase> {};

// Each case goes through all three rules, so it fails both when the expected rule stays silent and
// when another one speaks up.
TEST_P(LayeringRule, FlagsExactlyTheBrokenRule) {
  const RuleCase &c = GetParam();
  // The line number goes only into the message text, which is not compared here, so its value has
  // no effect on the result.
  const Include include{c.includer, 7, c.target, c.system, c.internal_to};
  EXPECT_EQ(layering::LayerViolation(include).has_value(), c.broken == Broken::Layer);
  EXPECT_EQ(layering::OsHeaderViolation(include).has_value(), c.broken == Broken::OsHeader);
  EXPECT_EQ(layering::InternalHeaderViolation(include).has_value(), c.broken == Broken::Internal);
}

// The files need not exist, since the rules judge the strings alone. Many cases come in pairs
// around a border: launcher may include scripting but not the reverse, and platform/gpu/ may use
// epoxy, whose home is platform/, but not Xlib, whose home is platform/x11/. Includers under
// tests/ show that files outside the layers are left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayeringRule,
    testing::Values(
        // Layers.
        RuleCase{"util/a.cpp", "vector/graphics/kp_color.h", "", "", Broken::Layer},
        RuleCase{"rtl/a.cpp", "platform/clock.h", "", "", Broken::Layer},
        RuleCase{"vector/graphics/a.cpp", "util/file_utils.h", "", "", Broken::None},
        RuleCase{"vector/graphics/a.cpp", "forms/form.h", "", "", Broken::None},
        RuleCase{"vector/core/a.h", "vector/controls/b.h", "", "", Broken::Layer},
        RuleCase{"forms/a.cpp", "util/settings.h", "", "", Broken::Layer},
        RuleCase{"forms/a.cpp", "platform/window.h", "", "", Broken::None},
        RuleCase{"starter/main.cpp", "util/settings.h", "", "", Broken::Layer},
        RuleCase{"starter/main.cpp", "platform/ipc/frame.h", "", "", Broken::None},
        RuleCase{"scripting/a.cpp", "launcher/main_form.h", "", "", Broken::Layer},
        RuleCase{"scripting/a.cpp", "widgets/a.h", "", "", Broken::None},
        RuleCase{"launcher/a.cpp", "scripting/a.h", "", "", Broken::None},
        RuleCase{"platform/a.cpp", "bench/ratio.h", "", "", Broken::Layer},
        RuleCase{"tests/util/a_test.cpp", "launcher/a.h", "", "", Broken::None},
        // OS-facing libraries.
        RuleCase{"vector/graphics/a.cpp", "", "cairo.h", "", Broken::OsHeader},
        RuleCase{"util/a.cpp", "", "gio/gio.h", "", Broken::OsHeader},
        RuleCase{"util/a.cpp", "", "pugixml.hpp", "", Broken::None},
        RuleCase{"platform/shell/a.cpp", "", "gio/gio.h", "", Broken::None},
        RuleCase{"platform/gfx/painter.cpp", "", "pango/pango.h", "", Broken::OsHeader},
        RuleCase{"platform/gfx/cairo/font.cpp", "", "fontconfig/fontconfig.h", "", Broken::None},
        RuleCase{"platform/gfx/cairo/bench/a.cpp", "", "cairo.h", "", Broken::None},
        RuleCase{"platform/gpu/a.cpp", "", "X11/Xlib.h", "", Broken::OsHeader},
        RuleCase{"platform/gpu/a.cpp", "", "epoxy/gl.h", "", Broken::None},
        RuleCase{"platform/x11/a.cpp", "", "X11/Xlib.h", "", Broken::None},
        RuleCase{"tests/platform/a_x11_test.cpp", "", "X11/Xlib.h", "", Broken::None},
        RuleCase{"scene3d/a.cpp", "", "btBulletDynamicsCommon.h", "", Broken::OsHeader},
        RuleCase{"platform/gpu/a.cpp", "", "LinearMath/btScalar.h", "", Broken::OsHeader},
        RuleCase{"platform/physics/bullet/a.cpp", "", "BulletCollision/a.h", "", Broken::None},
        // Internal headers.
        RuleCase{"platform/dialogs/a.cpp", "platform/x11/x11_internal.h", "", "platform/x11/",
                 Broken::Internal},
        RuleCase{"platform/gfx/painter.cpp", "platform/gfx/cairo/cairo_surface.h", "",
                 "platform/gfx/cairo/", Broken::Internal},
        RuleCase{"platform/gfx/cairo/bench/a.cpp", "platform/gfx/cairo/cairo_surface.h", "",
                 "platform/gfx/cairo/", Broken::None},
        RuleCase{"tests/platform/a_test.cpp", "platform/gfx/cairo/pango_text.h", "",
                 "platform/gfx/cairo/", Broken::None}));

} // namespace
