/*
 * Exercises TkpPathData, which holds a path as a flat list of records, a kind and a point each.
 * Paths are filled from text, by building calls, from bytes or by Assign, then the records are
 * compared, often as a whole list. A curve takes three records, two control points and its end,
 * and a close carries a point too, so records outnumber commands. Counters on OnChange separate
 * calls that notify from building calls that stay quiet. The last tests link paths to named
 * resources in a shared registry, which is emptied after each of them.
 */
#include "vector/graphics/kp_path_data.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Records = std::vector<TkpPathPoint>;

constexpr TkpPathPointKind M = plPathPointMoveTo, L = plPathPointLineTo, C = plPathPointCurveTo,
                           Z = plPathPointClose;

// Returns a copy, so a test can keep the records and compare them after the path has changed.
Records RecordsOf(const TkpPathData &path) {
  return Records(path.Points().begin(), path.Points().end());
}

Records Parse(std::string_view text) {
  TkpPathData path;
  path.SetData(text);
  return RecordsOf(path);
}

// For text that goes wrong part way, the expected list holds the records read before the fault,
// not an empty list.
struct PathTextCase {
  const char *text;
  Records records;
};

class PathText : public testing::TestWithParam<PathTextCase> {};

TEST_P(PathText, Reads) { EXPECT_EQ(Parse(GetParam().text), GetParam().records); }

// A close record repeats the start of its figure. Extra pairs after a move become lines, relative
// ones after "m": 5,5 then 5,0 ends at (10, 5). For S, the first control point mirrors the
// previous curve's second one about the current point: 2 x 3 - 2 = 4. Without a curve before it,
// both control points are the same. Q and T are skipped together with their numbers, and reading
// goes on. In the overflow case 3e38 + 3e38 exceeds a float, so that move is left out but the line
// after it is kept.
INSTANTIATE_TEST_SUITE_P(
    Commands, PathText,
    testing::Values(
        PathTextCase{"M 10,20 L 30,40 Z", {{M, {10, 20}}, {L, {30, 40}}, {Z, {10, 20}}}},
        PathTextCase{"M10 20L30 40", {{M, {10, 20}}, {L, {30, 40}}}},
        PathTextCase{"M 0,0 10,0 10,10", {{M, {0, 0}}, {L, {10, 0}}, {L, {10, 10}}}},
        PathTextCase{"m 5,5 5,0", {{M, {5, 5}}, {L, {10, 5}}}},
        PathTextCase{"M1-2", {{M, {1, -2}}}}, PathTextCase{"M 1e-2,3", {{M, {0.01f, 3}}}},
        PathTextCase{"M 1,2 +3,4 L 5,6", {{M, {1, 2}}}}, // "+" ends the parsing
        PathTextCase{"M 0,0 Q 5,5 10,10 L 20,20", {{M, {0, 0}}, {L, {20, 20}}}},
        PathTextCase{"M 0,0 T 5,5 L 1,1", {{M, {0, 0}}, {L, {1, 1}}}},
        PathTextCase{"M 10,10 c 1,1 2,2 3,3 1,1 2,2 3,3",
                     {{M, {10, 10}},
                      {C, {11, 11}},
                      {C, {12, 12}},
                      {C, {13, 13}},
                      {C, {14, 14}},
                      {C, {15, 15}},
                      {C, {16, 16}}}},
        PathTextCase{"M 0,0 H 5 V 7 h -1 v -2",
                     {{M, {0, 0}}, {L, {5, 0}}, {L, {5, 7}}, {L, {4, 7}}, {L, {4, 5}}}},
        PathTextCase{"M 0,0 H 5 6", {{M, {0, 0}}, {L, {5, 0}}}}, // one number only
        PathTextCase{"M\t1,\r\n2", {{M, {1, 2}}}},
        PathTextCase{"M 1,1 .5,.5", {{M, {1, 1}}}}, // "." does not continue a sequence
        PathTextCase{"M 1,1 L .5,.5", {{M, {1, 1}}, {L, {0.5f, 0.5f}}}},
        PathTextCase{"ML 3,4", {{M, {3, 4}}, {L, {0, 0}}}}, // a run of letters reads in turn
        PathTextCase{"zz", {{Z, {0, 0}}, {Z, {0, 0}}}},
        PathTextCase{"M 1,2 L 3", {{M, {1, 2}}, {L, {3, 0}}}},
        PathTextCase{"M 1.2.3,4", {{M, {0, 4}}}}, // a malformed number reads as 0
        PathTextCase{"M 0,0 S 4,4 6,6", {{M, {0, 0}}, {C, {4, 4}}, {C, {4, 4}}, {C, {6, 6}}}},
        PathTextCase{"M 0,0 C 1,0 2,0 3,0 S 5,1 6,0",
                     {{M, {0, 0}},
                      {C, {1, 0}},
                      {C, {2, 0}},
                      {C, {3, 0}},
                      {C, {4, 0}},
                      {C, {5, 1}},
                      {C, {6, 0}}}},
        PathTextCase{"M 1,1 s 1,1 2,0", {{M, {1, 1}}, {C, {2, 2}}, {C, {2, 2}}, {C, {3, 1}}}},
        PathTextCase{"hello", {{L, {0, 0}}, {L, {0, 0}}, {L, {0, 0}}}}, // h, l, l without numbers
        PathTextCase{"#?!", {}},
        PathTextCase{"M 3e38,0 m 3e38,0 L 1,1",
                     {{M, {3e38f, 0}}, {L, {1, 1}}}}, // overflow: dropped
        PathTextCase{"", {}}, PathTextCase{"   ", {}}));

TEST(PathText, WritesEveryRecordWithATrailingSpace) {
  TkpPathData path;
  path.SetData("M 0,0 L 1,0 L 1,1 L 0,1 Z");
  EXPECT_EQ(path.Data(), "M 0,0 L 1,0 L 1,1 L 0,1 Z ");
  path.SetData("M 10,20 L 30,40 Z");
  EXPECT_EQ(path.Data(), "M 10,20 L 30,40 Z ");
  // The letter C is written once for its three points, and fractions get three decimals. These
  // values fit in three decimals, so reading the text back gives equal records.
  path.SetData("M 0.5,-1.25 C 1,2 3,4 5.125,6");
  EXPECT_EQ(path.Data(), "M 0.500,-1.250 C 1,2 3,4 5.125,6 ");
  TkpPathData back;
  back.SetData(path.Data());
  EXPECT_EQ(RecordsOf(back), RecordsOf(path));
}

TEST(PathText, SettingNotifiesOnceEvenForBadText) {
  TkpPathData path;
  int changes = 0;
  path.OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  // The records before the fault are kept, the line after it is not, and listeners are still told
  // once.
  path.SetData("M 1,1 ?? L 2,2");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(RecordsOf(path), (Records{{M, {1, 1}}}));
  path.MoveTo({3, 3}); // building does not notify
  EXPECT_EQ(changes, 1);
  path.Clear();
  EXPECT_EQ(changes, 2);
}

TEST(PathArcs, SvgArcEndsAtItsEndPoint) {
  TkpPathData path;
  // The chord of 20 is twice the radius, so the centre is (10, 0). Record 3 is the end of the
  // first quarter curve and thus the middle of the arc.
  path.SetData("M 0,0 A 10,10 0 0 1 20,0");
  const Records r = RecordsOf(path);
  ASSERT_EQ(r.size(), 1u + 6u); // a half turn: two quarter curves
  EXPECT_NEAR(r.back().Point.X, 20, 1e-4);
  EXPECT_NEAR(r.back().Point.Y, 0, 1e-4);
  // Sweep on and y growing downward: the arc passes above the chord's middle, at (10, -10).
  EXPECT_NEAR(r[3].Point.X, 10, 1e-4);
  EXPECT_NEAR(r[3].Point.Y, -10, 1e-4);

  // A chord of 20 needs a radius of at least 10, so 5 is doubled. With the sweep flag off the arc
  // passes on the other side, through (10, 10).
  path.SetData("M 0,0 a 5,5 0 1 0 20,0"); // radii too small: scaled up to fit
  EXPECT_NEAR(path.LastPoint().X, 20, 1e-4);
  EXPECT_NEAR(RecordsOf(path)[3].Point.Y, 10, 1e-4);

  path.SetData("M 0,0 A 0,5 0 0 1 20,0"); // a flat ellipse is a line
  EXPECT_EQ(RecordsOf(path), (Records{{M, {0, 0}}, {L, {20, 0}}}));
  path.SetData("M 3,3 A 5,5 0 0 1 3,3"); // no arc between equal points
  EXPECT_EQ(RecordsOf(path), (Records{{M, {3, 3}}}));
}

// The sweep is in degrees and may be negative; curves is the number of curves expected, each worth
// three records after the opening move.
struct ArcCase {
  float sweep;
  size_t curves;
};

class PathAddArc : public testing::TestWithParam<ArcCase> {};

TEST_P(PathAddArc, SplitsIntoQuarterTurns) {
  TkpPathData path;
  path.AddArc({0, 0}, {10, 10}, 0, GetParam().sweep);
  const Records r = RecordsOf(path);
  ASSERT_EQ(r.size(), 1 + 3 * GetParam().curves);
  if (r.empty())
    return;
  EXPECT_EQ(r[0].Kind, M);
  // The centre is the origin and the start angle is 0, so the end is simply radius times cosine
  // and sine of the sweep.
  const float end = GetParam().sweep * std::numbers::pi_v<float> / 180;
  EXPECT_NEAR(r.back().Point.X, 10 * std::cos(end), 1e-4);
  EXPECT_NEAR(r.back().Point.Y, 10 * std::sin(end), 1e-4);
}

// 100 degrees need a second curve, but the half degree left over in 90.5 does not get one of its
// own. 720 is held to one full turn of four curves.
INSTANTIATE_TEST_SUITE_P(Sweeps, PathAddArc,
                         testing::Values(ArcCase{360, 4}, ArcCase{100, 2}, ArcCase{90.5f, 1},
                                         ArcCase{-100, 2}, ArcCase{720, 4}, ArcCase{45, 1}));

TEST(PathAddArc, JoinsAnExistingPathWithALine) {
  TkpPathData path;
  path.AddArc({0, 0}, {10, 10}, 0, 1e-12f); // too small: nothing
  EXPECT_TRUE(path.IsEmpty());
  // On a path that already has points, the arc's start is reached by a line instead of a move: one
  // move, one line and three curve records make five. The arc runs from (0, 5) at 90 degrees to
  // (-10, 0) at 180.
  path.MoveTo({-5, -5});
  path.AddArc({0, 0}, {10, 5}, 90, 90);
  const Records r = RecordsOf(path);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[1].Kind, L);
  EXPECT_NEAR(r[1].Point.X, 0, 1e-5);
  EXPECT_NEAR(r[1].Point.Y, 5, 1e-5);
  EXPECT_NEAR(r[4].Point.X, -10, 1e-5);
}

TEST(PathShapes, EllipseHasFourCurvesAndNoClose) {
  TkpPathData path;
  path.AddEllipse({0, 0, 20, 10});
  const Records r = RecordsOf(path);
  // One move and four curves of three records. The outline starts at the middle of the left side
  // and goes over the top first.
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(r[0], (TkpPathPoint{M, {0, 5}}));
  EXPECT_EQ(r[3], (TkpPathPoint{C, {10, 0}}));
  EXPECT_EQ(r[12], (TkpPathPoint{C, {0, 5}}));
  // The first control point lies above the start by 0.5523 of the vertical radius: 5 - 2.76 =
  // 2.24.
  EXPECT_NEAR(r[1].Point.Y, 5 - 5 * 0.5522847498f, 1e-5);
}

TEST(PathShapes, RectangleRadiiAreLimitedAndCornersShaped) {
  TkpPathData path;
  // A radius of 8 is cut to half the side, 5. Neighbouring corners then meet in the middle of a
  // side, and the lines of no length between them stay in the list as repeated points.
  path.AddRectangle({0, 0, 10, 10}, 8, 8, AllCorners, plCornerBevel);
  EXPECT_EQ(RecordsOf(path), (Records{{M, {0, 5}},
                                      {L, {5, 0}},
                                      {L, {5, 0}},
                                      {L, {10, 5}},
                                      {L, {10, 5}},
                                      {L, {5, 10}},
                                      {L, {5, 10}},
                                      {L, {0, 5}},
                                      {Z, {0, 5}}}));
  TkpPathData square;
  // A is the corner's start (0, 2), B its end (2, 0) and K the sharp corner (0, 0) that the curve
  // replaces.
  square.AddRectangle({0, 0, 10, 10}, 2, 2, CornerBit(plCornerTopLeft), plCornerRound);
  const Records r = RecordsOf(square);
  EXPECT_EQ(r[1], (TkpPathPoint{C, {0, 1}})); // middle of A-K
  EXPECT_EQ(r[2], (TkpPathPoint{C, {1, 0}})); // middle of B-K
  EXPECT_EQ(r[3], (TkpPathPoint{C, {2, 0}}));
  EXPECT_EQ(r[5], (TkpPathPoint{L, {10, 0}})); // the top-right corner is square
  TkpPathData inner;
  // The inner line goes inwards by half the radius to (1, 2), cuts across to (2, 1) and comes back
  // to the edge at (2, 0).
  inner.AddRectangle({0, 0, 10, 10}, 2, 2, CornerBit(plCornerTopLeft), plCornerInnerLine);
  const Records ri = RecordsOf(inner);
  EXPECT_EQ(ri[1], (TkpPathPoint{L, {1, 2}}));
  EXPECT_EQ(ri[2], (TkpPathPoint{L, {2, 1}}));
  EXPECT_EQ(ri[3], (TkpPathPoint{L, {2, 0}}));
}

TEST(PathBounds, WidenByEveryPointButCloses) {
  TkpPathData path;
  EXPECT_EQ(path.GetBounds(), TkpRect{});
  path.MoveTo({5, 5});
  // A single point would give a box without size, so the far sides are moved out by 0.001.
  EXPECT_EQ(path.GetBounds(), (TkpRect{5, 5, 5.001f, 5.001f}));
  path.LineTo({-1, 8});
  path.ClosePath();
  // The points move to (6, 6) and (0, 9). The close keeps (5, 5); if it counted, the top of the
  // box would be 5 instead of 6.
  path.Offset(1, 1);
  EXPECT_EQ(path.GetBounds(), (TkpRect{0, 6, 6, 9}));
  EXPECT_EQ(path.Points()[2].Point, (TkpPoint{5, 5})); // closes are not moved
  // A negative factor flips the points, and the bounds still come out ordered, with -9 above -6.
  path.Scale(2, -1);
  EXPECT_EQ(path.GetBounds(), (TkpRect{0, -9, 12, -6}));
  TkpMatrix m;
  m.m31 = 10;
  path.ApplyMatrix(m);
  // The last record is the close, which matrices leave alone as well, so LastPoint still reports
  // the old start.
  EXPECT_EQ(path.LastPoint(), (TkpPoint{5, 5}));
  EXPECT_EQ(path.Points()[1].Point, (TkpPoint{10, -9}));
}

struct FlattenCase {
  float flatness;
  size_t samples; // per curve
};

class PathFlatten : public testing::TestWithParam<FlattenCase> {};

// A curve from (0,0) to (100,0) in a 100 x 50 box, |P1 - P3| = sqrt(100² + 50²) = 111.8.
TEST_P(PathFlatten, SamplesFollowTheTolerance) {
  TkpPathData path;
  path.MoveTo({0, 0});
  path.CurveTo({0, 50}, {100, 50}, {100, 0});
  const Records before = RecordsOf(path);
  int changes = 0;
  path.OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  path.Flatten(GetParam().flatness);
  EXPECT_EQ(changes, 1);
  const Records r = RecordsOf(path);
  // Flatness 40 gives f = 20 and 111.8 / 20 = 5.59, so six samples after the move. Flatness 1000
  // gives 0.22 and is held at two; 0 and -5 both use the smallest f, 0.05, and give 2236.
  ASSERT_EQ(r.size(), 1 + GetParam().samples);
  EXPECT_EQ(r[1], (TkpPathPoint{L, {0, 0}}));    // the first sample is the start itself
  EXPECT_EQ(r.back().Point, (TkpPoint{100, 0})); // the last sample is the end itself
  for (size_t i = 1; i < r.size(); ++i) {
    EXPECT_EQ(r[i].Kind, L);
    // At the middle of the curve the two control points at height 50 weigh 3/8 each: 2 x 3/8 x 50
    // = 37.5.
    EXPECT_LE(r[i].Point.Y, 37.5f + 1e-3f); // the curve's highest point
  }
}

// f = Flatness x 50 / 100, at least 0.05; n = round(111.8 / f), at least 2.
INSTANTIATE_TEST_SUITE_P(Tolerances, PathFlatten,
                         testing::Values(FlattenCase{100, 2}, FlattenCase{40, 6},
                                         FlattenCase{10, 22}, FlattenCase{1, 224},
                                         FlattenCase{0, 2236}, FlattenCase{-5, 2236},
                                         FlattenCase{1000, 2}));

TEST(PathFlatten, KeepsMovesLinesAndClosesAndLeavesEmptyPathsAlone) {
  TkpPathData path;
  int changes = 0;
  path.OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  // Nothing to flatten means nothing changed, so listeners are not called.
  path.Flatten(1);
  EXPECT_EQ(changes, 0);
  path.SetData("M 0,0 L 10,0 C 10,5 5,10 0,10 Z M 20,20 L 30,30");
  path.Flatten(50);
  const Records r = RecordsOf(path);
  EXPECT_EQ(r.front(), (TkpPathPoint{M, {0, 0}}));
  EXPECT_EQ(r[1], (TkpPathPoint{L, {10, 0}}));
  // Guards the indexes counted from the end below; size() - 3 would wrap around on a shorter list.
  // Counting from the end avoids depending on the number of samples.
  ASSERT_GE(r.size(), 6u);
  EXPECT_EQ(r[r.size() - 3], (TkpPathPoint{Z, {0, 0}}));
  EXPECT_EQ(r[r.size() - 2], (TkpPathPoint{M, {20, 20}}));
  for (const TkpPathPoint &p : r)
    EXPECT_NE(p.Kind, C);
}

TEST(PathPolygon, BreaksAfterClosedFigures) {
  TkpPathData path;
  // Starts non-zero to show that an empty path resets the size as well as returning no points.
  TkpPoint size = {1, 1};
  EXPECT_TRUE(path.MakePolygon(1, size).empty());
  EXPECT_EQ(size, TkpPoint{});
  path.SetData("M 0,0 L 10,0 L 10,5 Z M 20,20 C 20,25 25,25 25,20");
  const TkpPolygon polygon = path.MakePolygon(100, size);
  // The height of 25 comes from the curve's control points; the curve itself rises just to 20 +
  // 0.75 x 5 = 23.75. The break marker does not widen the size either.
  EXPECT_EQ(size, (TkpPoint{25, 25}));
  // Three corners, the closing point and a break make five, then come the second figure's start
  // and two samples of its curve.
  ASSERT_EQ(polygon.size(), 5u + 1u + 2u);
  EXPECT_EQ(polygon[3], (TkpPoint{0, 0}));
  EXPECT_EQ(polygon[4], (TkpPoint{kpPolygonBreak, kpPolygonBreak}));
  EXPECT_EQ(polygon[5], (TkpPoint{20, 20}));
  EXPECT_EQ(polygon[6], (TkpPoint{20, 20})); // the curve's first sample
  EXPECT_EQ(polygon[7], (TkpPoint{25, 20}));
}

TEST(PathBinary, StreamsTwelveByteRecords) {
  TkpPathData path;
  EXPECT_FALSE(path.PathStored());
  path.SetData("M 1,2 L 3,4 L 5,6 L 7,8");
  EXPECT_TRUE(path.PathStored());
  const std::string bytes = path.SaveBinary();
  // A four-byte count and four records of twelve bytes: 4 + 4 x 12 = 52. A close is stored like
  // the others and adds twelve more.
  EXPECT_EQ(bytes.size(), 52u);
  // The count 4 with its low byte first, then kind 0 of the first record in four bytes. The length
  // is passed because the literal contains zero bytes.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x04\0\0\0\0\0\0\0", 8));
  TkpPathData back;
  int changes = 0;
  back.OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  ASSERT_TRUE(back.LoadBinary(bytes));
  EXPECT_EQ(RecordsOf(back), RecordsOf(path));
  EXPECT_EQ(changes, 1);
  path.ClosePath();
  EXPECT_EQ(path.SaveBinary().size(), 64u);
}

TEST(PathBinary, ReadsThePackedForm) {
  std::string bytes("\x02\0\0\0", 4);
  // Here the kind takes one byte, so a record has nine: 4 + 2 x 9 = 22, where the wide form would
  // need 28. The bytes carry no mark for the form, so the total length has to tell them apart.
  auto put = [&](char kind, float x, float y) {
    bytes.push_back(kind);
    bytes.append(reinterpret_cast<const char *>(&x), 4);
    bytes.append(reinterpret_cast<const char *>(&y), 4);
  };
  put(0, 1.5f, 2);
  put(1, -3, 4);
  ASSERT_EQ(bytes.size(), 22u);
  TkpPathData path;
  ASSERT_TRUE(path.LoadBinary(bytes));
  EXPECT_EQ(RecordsOf(path), (Records{{M, {1.5f, 2}}, {L, {-3, 4}}}));
}

TEST(PathBinary, RefusesCountsThatDoNotMatchTheBytes) {
  TkpPathData path;
  path.SetData("M 1,1");
  const Records kept = RecordsOf(path);
  const std::string good = path.SaveBinary();
  // Covers no bytes, a cut count, one byte too few, one too many, a huge count and an unknown
  // kind. A refused load must leave the old records as they were, so the bytes have to be checked
  // before the path is touched.
  for (const std::string &bad :
       {std::string(), std::string("\x01\0\0", 3), good.substr(0, good.size() - 1), good + "x",
        std::string("\xFF\xFF\xFF\x7F", 4) + good.substr(4),
        std::string("\x01\0\0\0\x07\0\0\0", 8) + good.substr(8)}) { // an unknown kind
    EXPECT_FALSE(path.LoadBinary(bad));
    EXPECT_EQ(RecordsOf(path), kept);
  }
  // A count of zero is valid and empties the path, in contrast to the refused loads above.
  EXPECT_TRUE(path.LoadBinary(std::string("\0\0\0\0", 4)));
  EXPECT_TRUE(path.IsEmpty());
  path.SetData("M 1,1");
  EXPECT_TRUE(path.LoadBinary(std::string("\xFF\xFF\xFF\xFF", 4))); // a count below 1
  EXPECT_TRUE(path.IsEmpty());
}

TEST(PathForeignData, ATruncatedCurveCountsAsLines) {
  std::string bytes("\x02\0\0\0", 4);
  // A move and a lone curve record, where a curve needs three. The length and kinds are valid, so
  // loading succeeds, and the functions that walk the records must not read past the end looking
  // for the other two.
  for (int kind : {0, 2}) {
    const float xy[2] = {1, 1};
    bytes.append(reinterpret_cast<const char *>(&kind), 4);
    bytes.append(reinterpret_cast<const char *>(xy), 8);
  }
  TkpPathData path;
  ASSERT_TRUE(path.LoadBinary(bytes));
  EXPECT_EQ(path.Data(), "M 1,1 L 1,1 ");
  path.Flatten(1);
  TkpPoint size;
  EXPECT_EQ(path.MakePolygon(1, size).size(), 2u);
}

TEST(PathBuilding, RelativeAndSmoothForms) {
  TkpPathData path;
  path.HLineTo(4); // on an empty path the last point is (0, 0)
  path.VLineToRel(3);
  path.LineToRel({1, 1});
  // The three points are relative to the point before the curve, (5, 4), not to one another: 6, 7
  // and 8 in X.
  path.CurveToRel({1, 0}, {2, 0}, {3, 0});
  // The mirrored control point is 2 x 8 - 7 = 9 in X; the two given points are again relative to
  // (8, 4).
  path.SmoothCurveToRel({1, 1}, {2, 0});
  EXPECT_EQ(RecordsOf(path), (Records{{L, {4, 0}},
                                      {L, {4, 3}},
                                      {L, {5, 4}},
                                      {C, {6, 4}},
                                      {C, {7, 4}},
                                      {C, {8, 4}},
                                      {C, {9, 4}},
                                      {C, {9, 5}},
                                      {C, {10, 4}}}));
  TkpPathData copy;
  int changes = 0;
  copy.OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  copy.Assign(&path);
  EXPECT_EQ(RecordsOf(copy), RecordsOf(path));
  EXPECT_EQ(changes, 1);
  copy.SetResourceName("Check");
  // Setting the same name again is silent, so these two calls add one notification.
  copy.SetResourceName("Check");
  EXPECT_EQ(changes, 2);
}

} // namespace

namespace {

// A named path resource as the scene layer has them: a live object that holds a path.
class TPathResource : public TComponent, public IkpLiveObject {
  TAMSEL_CLASS(TPathResource, TComponent)
public:
  // Registers itself, so it can be found by name as long as it lives. The name is already set when
  // the registry receives the object.
  TPathResource(const std::string &name, const char *data) : TComponent(nullptr), m_name(name) {
    AddResource(this);
    m_path.SetData(data);
  }
  // Runs before the members are destroyed, so the name and path still exist while the registry
  // drops the object.
  ~TPathResource() override { RemoveResource(this); }
  bool Stored() const override { return true; }
  const std::string &ResourceName() const override { return m_name; }
  TkpPathData *ResourcePath() override { return &m_path; }
  TkpPathData &Path() { return m_path; }

private:
  std::string m_name;
  TkpPathData m_path;
};

TAMSEL_PUBLISH(TPathResource, b) {}

class PathResources : public testing::Test {
protected:
  // The registry is shared between tests. Resources local to a test body are gone by now, having
  // removed themselves.
  void TearDown() override { FreeObjectRegistries(); }
};

TEST_F(PathResources, ResolveByNameNewestFirstAndLink) {
  // The two names differ only in letter case and the lookup ignores case, so the one registered
  // last must win.
  TPathResource older("Check", "M 0,0 L 1,1");
  TPathResource newer("check", "M 5,5 L 6,6");
  TkpPathData path;
  EXPECT_EQ(path.ResourcePath(), nullptr);
  path.SetResourceName("CHECK");
  EXPECT_EQ(path.ResourcePath(), &newer.Path());
  EXPECT_EQ(path.Resource(), &newer);
  path.SetResourceName("nothing"); // the link stays until the resource goes
  EXPECT_EQ(path.ResourcePath(), &newer.Path());
}

TEST_F(PathResources, ALinkDiesWithItsResource) {
  TkpPathData path;
  int changes = 0;
  path.OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  {
    TPathResource glyph("Glyph", "M 1,1");
    // Linking also takes over the resource's name. Linking the same object again changes nothing
    // and is not reported.
    path.SetResource(&glyph);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(path.ResourceName(), "Glyph");
    path.SetResource(&glyph);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(path.ResourcePath(), &glyph.Path());
  }
  // The path outlives the resource, so the link must have been cleared when the resource was
  // destroyed; otherwise it would point to a dead object.
  EXPECT_EQ(path.Resource(), nullptr);
  EXPECT_EQ(path.ResourcePath(), nullptr); // its name no longer resolves either
  path.SetResource(nullptr);
  EXPECT_EQ(path.ResourceName(), "Glyph"); // unchanged: the link was already gone
}

TEST_F(PathResources, AssignTakesTheResourceOrThePoints) {
  TPathResource glyph("Glyph", "M 1,1 L 2,2");
  TkpPathData linked, copy;
  copy.SetData("M 9,9");
  linked.SetResource(&glyph);
  // A linked source hands over its link and name but not its points. A source without a link does
  // the opposite below, so after both calls the copy holds points from one and a link from the
  // other.
  copy.Assign(&linked);
  EXPECT_EQ(copy.Resource(), &glyph);
  EXPECT_EQ(copy.ResourceName(), "Glyph");
  EXPECT_EQ(copy.Data(), "M 9,9 "); // its own points stay
  TkpPathData plain;
  plain.SetData("M 3,3");
  copy.Assign(&plain);
  EXPECT_EQ(copy.Data(), "M 3,3 ");
  EXPECT_EQ(copy.Resource(), &glyph); // the link stays too
}

} // namespace
