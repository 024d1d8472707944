#pragma once
// TkpPathData: the toolkit's vector path, an ordered list of points tagged as moves, line ends,
// cubic-curve points (three in a row: two controls and the end) and closes (carrying the start
// of their subpath). It reads and writes an SVG-like path text and a binary form, measures,
// transforms and flattens itself, and builds ellipses, shaped rectangles and arcs.

#include "rtl/component.h"
#include "rtl/value_object.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum TkpPathPointKind : int32_t {
  plPathPointMoveTo = 0,
  plPathPointLineTo = 1,
  plPathPointCurveTo = 2,
  plPathPointClose = 3,
};

struct TkpPathPoint {
  TkpPathPointKind Kind = plPathPointMoveTo;
  TkpPoint Point;
  friend bool operator==(const TkpPathPoint &, const TkpPathPoint &) = default;
};

enum TkpCorner : int32_t {
  plCornerTopLeft = 0,
  plCornerTopRight = 1,
  plCornerBottomLeft = 2,
  plCornerBottomRight = 3,
};
// A set of TkpCorner: bit N stands for the corner of value N.
using TkpCorners = uint32_t;
inline constexpr TkpCorners AllCorners = 0xF;
constexpr TkpCorners CornerBit(TkpCorner corner) { return 1u << corner; }

enum TkpCornerType : int32_t {
  plCornerRound = 0,
  plCornerBevel = 1,
  plCornerInnerRound = 2,
  plCornerInnerLine = 3,
};

class TkpPathData : public TValueObject {
  TAMSEL_CLASS(TkpPathData, TValueObject)
public:
  // Building. None of these notifies; the last point of an empty path counts as (0, 0).
  void MoveTo(const TkpPoint &p);
  void MoveToRel(const TkpPoint &delta);
  void LineTo(const TkpPoint &p);
  void LineToRel(const TkpPoint &delta);
  void HLineTo(float x);
  void HLineToRel(float dist_x);
  void VLineTo(float y);
  void VLineToRel(float dist_y);
  void CurveTo(const TkpPoint &control1, const TkpPoint &control2, const TkpPoint &end);
  // All three relative to the last point before the call.
  void CurveToRel(const TkpPoint &control1, const TkpPoint &control2, const TkpPoint &end);
  // The first control point mirrors the second-to-last point about the last one; with fewer
  // than three points it is Control2.
  void SmoothCurveTo(const TkpPoint &control2, const TkpPoint &end);
  void SmoothCurveToRel(const TkpPoint &control2, const TkpPoint &end);
  void ClosePath();
  // A move and four curves around the ellipse inscribed in R, without a close.
  void AddEllipse(const TkpRect &r);
  // A closed outline, clockwise on screen, with the corners in Corners shaped by CornerType and
  // the others square. Radii are limited to half the width and height.
  void AddRectangle(const TkpRect &r, float x_radius, float y_radius, TkpCorners corners,
                    TkpCornerType corner_type);
  // An elliptic arc, angles in degrees, in curves of at most a quarter turn. Its first point is
  // joined with a line, or moved to on an empty path.
  void AddArc(const TkpPoint &center, const TkpPoint &radius, float start_angle, float sweep_angle);
  // Removes every point and notifies.
  void Clear();

  bool IsEmpty() const { return m_points.empty(); }
  int Count() const { return static_cast<int>(m_points.size()); }
  std::span<const TkpPathPoint> Points() const { return m_points; }
  TkpPoint LastPoint() const;
  // The box of every point but closes; (0, 0, 0, 0) for an empty path, and a width or height
  // of exactly 0 becomes 0.001.
  TkpRect GetBounds() const;
  // These three move every point but closes and do not notify.
  void Scale(float sx, float sy);
  void Offset(float dist_x, float dist_y);
  void ApplyMatrix(const TkpMatrix &m);
  // Replaces every curve by line points and notifies (an empty path stays as it is). Flatness
  // is a percentage of the smaller side of the bounds (at least 0.05 units between samples).
  void Flatten(float flatness);
  // The path as one polygon with breaks after closed figures, and the size of its bounds.
  TkpPolygon MakePolygon(float flatness, TkpPoint &size) const;

  // The path text: "M x,y ", "L x,y ", "C x1,y1 x2,y2 x3,y3 ", "Z " per record.
  std::string Data() const;
  // Replaces the points by those of a path text (commands MmLlHhVvCcSsQqTtAaZz; Q and T are
  // read and ignored) and notifies. Parsing stops quietly at text it cannot read, keeping the
  // points read up to there.
  void SetData(std::string_view text);

  // The binary form: a 32-bit count, then 12-byte records (kind, x, y), little-endian.
  std::string SaveBinary() const;
  // Reads the binary form, also the older one of 9-byte records (a one-byte kind). A count
  // below 1 empties the path. False, with the path unchanged, when the count does not match
  // the bytes or a kind is unknown. Notifies after a successful read.
  bool LoadBinary(std::string_view bytes);
  // The binary form is written for a path with points, and also for an empty one when its
  // owner starts it with points (SetStoredEmpty), so that emptying it survives a stream.
  bool PathStored() const { return m_stored_empty || !m_points.empty(); }
  void SetStoredEmpty(bool value) { m_stored_empty = value; }
  // "Path": the binary form.
  void DefineProperties(TFiler &filer) override;

  // A named path resource (an object of the scene layer) whose path is drawn instead of the
  // own points. Held weakly: the link is gone once the resource is freed.
  TComponent *Resource() const { return m_resource.Get(); }
  // Links the object and takes its resource name (none for no object); notifies.
  void SetResource(TComponent *value);
  const std::string &ResourceName() const { return m_resource_name; }
  void SetResourceName(const std::string &value);
  // The linked resource's path (IkpLiveObject::ResourcePath); without a link, the path of the
  // newest live resource named ResourceName, which is then linked; nullptr when neither
  // resolves.
  TkpPathData *ResourcePath() const;

  // From another path: its resource link and name when its ResourcePath resolves, else a
  // private copy of its points; notified once either way.
  bool Assign(const TPersistent *source) override;

private:
  void Append(TkpPathPointKind kind, const TkpPoint &p);
  void AppendCurveSamples(const TkpPoint &p0, const TkpPoint &p1, const TkpPoint &p2,
                          const TkpPoint &p3, float step, std::vector<TkpPoint> &out) const;
  float SampleStep(float flatness) const;
  void AddEllipticArc(const TkpPoint &radii, float rotation, bool large_arc, bool sweep,
                      const TkpPoint &end);

  friend class TkpPathTextReader;

  mutable TWeakRef<TComponent> m_resource;
  std::string m_resource_name;
  bool m_stored_empty = false;
  TkpPoint m_start; // start of the current subpath, set by every move
  std::vector<TkpPathPoint> m_points;
};

// Walks the records in order, calling Visit(kind, records) with one record for a move, a line or
// a close, and the three records of a curve. A curve record without two more after it (only
// foreign binary data holds one) is visited as a line.
template <typename Visit>
void ForEachPathSegment(std::span<const TkpPathPoint> points, Visit visit) {
  for (size_t i = 0; i < points.size(); ++i) {
    const TkpPathPointKind kind = points[i].Kind;
    if (kind == plPathPointCurveTo && i + 2 < points.size() &&
        points[i + 1].Kind == plPathPointCurveTo && points[i + 2].Kind == plPathPointCurveTo) {
      visit(plPathPointCurveTo, &points[i]);
      i += 2;
    } else {
      visit(kind == plPathPointCurveTo ? plPathPointLineTo : kind, &points[i]);
    }
  }
}

// The cubic curves of an arc of Radius around Center from Start over Sweep (radians): the
// first point, then three points per curve. Nothing for a sweep below 1e-10 in magnitude.
std::vector<TkpPoint> ArcCurvePoints(const TkpPoint &center, const TkpPoint &radius, double start,
                                     double sweep);
