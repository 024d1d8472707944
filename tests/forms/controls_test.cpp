/*
 * Builds small trees of probe controls on forms and checks how the form finds, shows, parents and
 * lays out its children. A probe is placed relative to its parent, and the showing test reads the
 * notices that probes append to the fixture's shared log, so the order of calls there is the order
 * expected in it. The alignment test runs once per table row: it docks three bars, then a
 * constrained probe, and compares rectangles. Extreme coordinates are tested last.
 */
#include "forms/size_constraints.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

#include <cmath>

namespace {

using forms_testing::FormsTest;

class ControlsTest : public FormsTest {
protected:
};

TEST_F(ControlsTest, ChildrenAreHitTopmostFirstAndReorderable) {
  TForm *form = ShowForm(Bounds(100, 100, 400, 300));
  TProbe *a = MakeProbe(form, "A", Bounds(10, 10, 100, 100), &log);
  TProbe *b = MakeProbe(form, "B", Bounds(50, 50, 100, 100), &log);
  TProbe *inner = MakeProbe(b, "Inner", Bounds(10, 10, 20, 20), &log);
  // In form coordinates A covers 10 to 110, B 50 to 150 and Inner 60 to 80, so (60, 60) lies in
  // all three. The plain call stops at direct children; the fourth argument lets the search
  // descend to Inner.
  EXPECT_EQ(form->ControlAtPos({60, 60}, false), b); // added last: on top
  EXPECT_EQ(form->ControlAtPos({60, 60}, false, true, true), inner);
  a->BringToFront();
  EXPECT_EQ(form->ControlAtPos({60, 60}, false), a);
  // The front is the end of the child list: with two children, index 1 is the topmost.
  EXPECT_EQ(form->Controls(1), a);
  a->SendToBack();
  EXPECT_EQ(form->ControlAtPos({60, 60}, false), b);
  EXPECT_EQ(inner->ClientToScreen({0, 0}), (TPoint{100 + 50 + 10, 100 + 50 + 10}));
  EXPECT_EQ(inner->ScreenToClient({165, 170}), (TPoint{5, 10}));
}

TEST_F(ControlsTest, HiddenOrDisabledControlsHideTheirChildrenFromTheMouse) {
  TForm *form = ShowForm(Bounds(0, 0, 300, 300));
  TProbe *outer = MakeProbe(form, "Outer", Bounds(0, 0, 200, 200), &log);
  TProbe *inner = MakeProbe(outer, "Inner", Bounds(10, 10, 50, 50), &log);
  EXPECT_EQ(form->ControlAtPos({20, 20}, false, true, true), inner);
  outer->SetEnabled(false);
  // Inner itself is still enabled; its disabled parent is what blocks the search. Passing true as
  // the second argument lets disabled controls be found, but hidden ones stay out of reach, as the
  // check after Hide shows.
  EXPECT_EQ(form->ControlAtPos({20, 20}, false, true, true), nullptr);
  EXPECT_EQ(form->ControlAtPos({20, 20}, true, true, true), inner);
  outer->SetEnabled(true);
  outer->Hide();
  EXPECT_EQ(form->ControlAtPos({20, 20}, true, true, true), nullptr);
  EXPECT_FALSE(inner->Showing());
}

TEST_F(ControlsTest, ShowingFollowsTheWholeChainAndIsAnnounced) {
  // Created without being shown, so the probes exist before the first showing notice.
  TForm *form = CreateNew<TForm>(&app);
  TProbe *outer = MakeProbe(form, "Outer", Bounds(0, 0, 100, 100), &log);
  TProbe *inner = MakeProbe(outer, "Inner", Bounds(0, 0, 10, 10), &log);
  EXPECT_FALSE(inner->Showing()); // the form is not shown
  form->Show();
  EXPECT_TRUE(inner->Showing());
  outer->Hide();
  inner->Hide(); // already hidden through its parent: no notice
  outer->Show();
  form->Hide();
  // Inner's own Hide logs nothing but still counts: when Outer shows again, Inner stays hidden and
  // gets no notice, nor does it when the form hides.
  EXPECT_EQ(log, (std::vector<std::string>{"Outer:showing", "Inner:showing", "Outer:hidden",
                                           "Inner:hidden", "Outer:showing", "Outer:hidden"}));
}

TEST_F(ControlsTest, AControlCannotBecomeItsOwnAncestor) {
  TForm *form = ShowForm(Bounds(0, 0, 100, 100));
  TProbe *outer = MakeProbe(form, "Outer", Bounds(0, 0, 50, 50), &log);
  TProbe *inner = MakeProbe(outer, "Inner", Bounds(0, 0, 10, 10), &log);
  // Both calls must leave the tree as it was, without throwing; a cycle would make any walk up the
  // parents endless.
  outer->SetParent(inner);
  outer->SetParent(outer);
  EXPECT_EQ(outer->Parent(), form);
  EXPECT_EQ(inner->Parent(), outer);
}

struct AlignCase {
  const char *name;
  TAlign align;
  // Zero means no limit on that side.
  int min_w, max_w, min_h, max_h;
  TRect expected;
};

class AlignTest : public ControlsTest, public testing::WithParamInterface<AlignCase> {};

// One aligned control with constraints among a top bar, a left bar and a bottom bar.
TEST_P(AlignTest, TakesItsSideWithinItsConstraints) {
  const AlignCase &c = GetParam();
  TForm *form = ShowForm(Bounds(0, 0, 400, 300));
  TProbe *top = MakeProbe(form, "Top", Bounds(0, 0, 10, 30), &log);
  TProbe *left = MakeProbe(form, "Left", Bounds(0, 0, 40, 10), &log);
  TProbe *bottom = MakeProbe(form, "Bottom", Bounds(0, 0, 10, 20), &log);
  TProbe *probe = MakeProbe(form, "Probe", Bounds(0, 0, 60, 50), &log);
  top->SetAlign(alTop);
  left->SetAlign(alLeft);
  bottom->SetAlign(alBottom);
  // Limits are in place before the probe is aligned, so its first layout already has to respect
  // them.
  probe->Constraints()->SetMinWidth(c.min_w);
  probe->Constraints()->SetMaxWidth(c.max_w);
  probe->Constraints()->SetMinHeight(c.min_h);
  probe->Constraints()->SetMaxHeight(c.max_h);
  probe->SetAlign(c.align);
  EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 400, 30));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 280, 400, 20));
  EXPECT_EQ(probe->BoundsRect(), c.expected) << c.name;
  // The bottom bar keeps its height of 20, so its top moves to 400 - 20 = 380.
  form->SetBounds(0, 0, 500, 400); // realigned on resize
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 380, 500, 20));
}

// With the form at 400 x 300, the bars of 30, 40 and 20 leave 400 - 40 = 360 by 300 - 30 - 20 =
// 250 for the client. Top and bottom rows span the full 400 because those sides are laid out
// before left and right.
INSTANTIATE_TEST_SUITE_P(
    Sides, AlignTest,
    testing::Values(
        // alLeft lies right of the left bar, between the top and bottom bars.
        AlignCase{"client", alClient, 0, 0, 0, 0, Bounds(40, 30, 360, 250)},
        AlignCase{"client max", alClient, 0, 200, 0, 100, Bounds(40, 30, 200, 100)},
        AlignCase{"left", alLeft, 0, 0, 0, 0, Bounds(40, 30, 60, 250)},
        AlignCase{"left min width", alLeft, 90, 0, 0, 0, Bounds(40, 30, 90, 250)},
        AlignCase{"right max height", alRight, 0, 0, 0, 120, Bounds(340, 30, 60, 120)},
        AlignCase{"top", alTop, 0, 0, 0, 0, Bounds(0, 30, 400, 50)},
        AlignCase{"bottom min height", alBottom, 0, 0, 80, 0, Bounds(0, 200, 400, 80)}),
    [](const auto &case_info) {
      // GoogleTest accepts only letters, digits and underscores here, so "client max" becomes
      // "client_max".
      std::string name = case_info.param.name;
      for (char &ch : name)
        if (ch == ' ')
          ch = '_';
      return name;
    });

TEST_F(ControlsTest, BoundsBeyondTheRangeAndNaNAreClampedBeforeLayout) {
  TForm *form = ShowForm(Bounds(0, 0, 200, 200));
  TProbe *probe = MakeProbe(form, "P", Bounds(0, 0, 10, 10), &log);
  probe->SetBounds(INT32_MIN, INT32_MAX, -5, INT32_MAX);
  // The negative width becomes 0, so right equals left. The bottom is the sum of two clamped
  // values, so kMaxCoord must stay small enough for its double to fit an int.
  EXPECT_EQ(probe->BoundsRect(), (TRect{kMinCoord, kMaxCoord, kMinCoord, kMaxCoord + kMaxCoord}));
  EXPECT_EQ(probe->Width(), 0);
  EXPECT_EQ(probe->Height(), kMaxCoord);
  EXPECT_EQ(ClampCoord(std::nan("")), 0);
  EXPECT_EQ(ClampCoord(1e300), kMaxCoord);
  EXPECT_EQ(ClampCoord(-HUGE_VAL), kMinCoord);
  TForm *hidden = CreateNew<TForm>(&app);
  TProbe *filling = MakeProbe(hidden, "F", Bounds(0, 0, 10, 10), &log);
  hidden->SetBounds(0, 0, INT32_MAX, INT32_MAX); // a window is never made larger than this
  EXPECT_EQ(hidden->Width(), kMaxFormExtent);
  filling->SetAlign(alClient); // layout with the clamped values stays in range
  EXPECT_EQ(filling->BoundsRect(), Bounds(0, 0, kMaxFormExtent, kMaxFormExtent));
}

} // namespace
