/*
 * Builds a path as a flat list of tagged points, transforms it, stores it in binary and links it
 * to a shared path resource. The building methods end in Append, and the relative ones first add
 * LastPoint to their arguments. MoveTo records the subpath start that ClosePath later stores in
 * its own record. Building and transforming do not notify, so a caller that edits the points this
 * way has to announce the change itself; Clear, a successful load, linking a different resource
 * and Assign from a path do notify.
 */
#include "vector/graphics/kp_path_data.h"

#include "rtl/class_builder.h"

#include "rtl/filer.h"
#include "vector/graphics/kp_matrix.h"
#include "vector/graphics/kp_registry.h"

#include <algorithm>
#include <bit>

namespace {

TkpPoint Add(const TkpPoint &a, const TkpPoint &b) { return {a.X + b.X, a.Y + b.Y}; }

// Lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
void PutWord(std::string &out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The caller must make sure that four bytes exist at the offset. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended over the higher bits.
uint32_t GetWord(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

} // namespace

void TkpPathData::Append(TkpPathPointKind kind, const TkpPoint &p) {
  m_points.push_back({kind, p});
}

void TkpPathData::MoveTo(const TkpPoint &p) {
  Append(plPathPointMoveTo, p);
  m_start = p;
}

void TkpPathData::MoveToRel(const TkpPoint &delta) { MoveTo(Add(LastPoint(), delta)); }

void TkpPathData::LineTo(const TkpPoint &p) { Append(plPathPointLineTo, p); }

void TkpPathData::LineToRel(const TkpPoint &delta) { LineTo(Add(LastPoint(), delta)); }

void TkpPathData::HLineTo(float x) { LineTo({x, LastPoint().Y}); }

void TkpPathData::HLineToRel(float dist_x) { LineTo(Add(LastPoint(), {dist_x, 0})); }

void TkpPathData::VLineTo(float y) { LineTo({LastPoint().X, y}); }

void TkpPathData::VLineToRel(float dist_y) { LineTo(Add(LastPoint(), {0, dist_y})); }

void TkpPathData::CurveTo(const TkpPoint &control1, const TkpPoint &control2, const TkpPoint &end) {
  Append(plPathPointCurveTo, control1);
  Append(plPathPointCurveTo, control2);
  Append(plPathPointCurveTo, end);
}

void TkpPathData::CurveToRel(const TkpPoint &control1, const TkpPoint &control2,
                             const TkpPoint &end) {
  // Read once before CurveTo appends, because all three offsets count from the same point.
  const TkpPoint last = LastPoint();
  CurveTo(Add(last, control1), Add(last, control2), Add(last, end));
}

void TkpPathData::SmoothCurveTo(const TkpPoint &control2, const TkpPoint &end) {
  TkpPoint control1 = control2;
  if (m_points.size() >= 3) {
    const TkpPoint last = LastPoint(), before = m_points[m_points.size() - 2].Point;
    // Mirroring is last + (last - before): with last (10, 0) and before (8, 3) the control point
    // is (12, -3), which continues the incoming direction.
    control1 = {2 * last.X - before.X, 2 * last.Y - before.Y};
  }
  CurveTo(control1, control2, end);
}

void TkpPathData::SmoothCurveToRel(const TkpPoint &control2, const TkpPoint &end) {
  // The offsets are made absolute here and the mirrored control already is, so this ends in
  // CurveTo and not CurveToRel.
  const TkpPoint last = LastPoint();
  const TkpPoint absolute2 = Add(last, control2);
  TkpPoint control1 = absolute2;
  if (m_points.size() >= 3) {
    const TkpPoint before = m_points[m_points.size() - 2].Point;
    control1 = {2 * last.X - before.X, 2 * last.Y - before.Y};
  }
  CurveTo(control1, absolute2, Add(last, end));
}

// The close carries the subpath start, so LastPoint returns that start afterwards and a following
// relative command counts from there.
void TkpPathData::ClosePath() { Append(plPathPointClose, m_start); }

void TkpPathData::Clear() {
  m_points.clear();
  Changed();
}

TkpPoint TkpPathData::LastPoint() const {
  return m_points.empty() ? TkpPoint{} : m_points.back().Point;
}

void TkpPathData::Scale(float sx, float sy) {
  for (TkpPathPoint &p : m_points)
    if (p.Kind != plPathPointClose)
      p.Point = {p.Point.X * sx, p.Point.Y * sy};
}

void TkpPathData::Offset(float dist_x, float dist_y) {
  for (TkpPathPoint &p : m_points)
    if (p.Kind != plPathPointClose)
      p.Point = {p.Point.X + dist_x, p.Point.Y + dist_y};
}

void TkpPathData::ApplyMatrix(const TkpMatrix &m) {
  for (TkpPathPoint &p : m_points)
    if (p.Kind != plPathPointClose) {
      const TkpVector v = plVectorTransform(plVectorFromPoint(p.Point, 1), m);
      p.Point = {v.X, v.Y};
    }
}

std::string TkpPathData::SaveBinary() const {
  std::string out;
  out.reserve(4 + m_points.size() * 12);
  PutWord(out, static_cast<uint32_t>(m_points.size()));
  for (const TkpPathPoint &p : m_points) {
    PutWord(out, static_cast<uint32_t>(p.Kind));
    // The float's bits are stored as they are, so coordinates come back exactly, without rounding
    // through text.
    PutWord(out, std::bit_cast<uint32_t>(p.Point.X));
    PutWord(out, std::bit_cast<uint32_t>(p.Point.Y));
  }
  return out;
}

bool TkpPathData::LoadBinary(std::string_view bytes) {
  if (bytes.size() < 4)
    return false;
  // Read as signed, so a count with the top bit set is negative and empties the path like 0 does.
  const auto count = static_cast<int32_t>(GetWord(bytes, 0));
  if (count < 1) {
    m_points.clear();
    Changed();
    return true;
  }
  // The count is at least 1 here, so the division is valid. With 2 records, 18 payload bytes mean
  // the packed form and 24 the current one; 19 also divide to 9 but fail the exact size check
  // below.
  const size_t n = static_cast<size_t>(count), payload = bytes.size() - 4;
  // The older packed form is told apart by its 9 bytes per record.
  const bool packed = payload / n == 9;
  const size_t record = packed ? 9 : 12;
  if (payload != n * record)
    return false;
  // Records are decoded into a separate list, after the size check has tied the count to the bytes
  // present, so an unknown kind halfway through leaves the current points untouched.
  std::vector<TkpPathPoint> points(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 4 + i * record;
    const uint32_t kind = packed ? static_cast<unsigned char>(bytes[at]) : GetWord(bytes, at);
    if (kind > plPathPointClose)
      return false;
    const size_t xy = at + (packed ? 1 : 4);
    points[i] = {
        static_cast<TkpPathPointKind>(kind),
        {std::bit_cast<float>(GetWord(bytes, xy)), std::bit_cast<float>(GetWord(bytes, xy + 4))}};
  }
  m_points = std::move(points);
  // Leaves the start of the last move in m_start, so that a ClosePath called after loading closes
  // the last subpath.
  for (const TkpPathPoint &p : m_points)
    if (p.Kind == plPathPointMoveTo)
      m_start = p.Point;
  Changed();
  return true;
}

void TkpPathData::DefineProperties(TFiler &filer) {
  filer.DefineBinaryProperty(
      "Path",
      [this](TStream &stream) {
        // A negative stream size is treated as 0; the buffer has to have its full length before
        // ReadBuffer fills it.
        std::string bytes(static_cast<size_t>(std::max<int64_t>(stream.Size(), 0)), '\0');
        stream.SetPosition(0);
        if (stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size())))
          LoadBinary(bytes);
      },
      [this](TStream &stream) {
        const std::string bytes = SaveBinary();
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      },
      PathStored());
}

void TkpPathData::SetResource(TComponent *value) {
  // Setting the object already linked neither notifies nor takes its name again.
  if (value == m_resource.Get())
    return;
  m_resource = TWeakRef<TComponent>(value);
  const auto *live = dynamic_cast<const IkpLiveObject *>(value);
  // An object that is not an IkpLiveObject is still linked, but with an empty name.
  m_resource_name = live ? live->ResourceName() : std::string();
  Changed();
}

TkpPathData *TkpPathData::ResourcePath() const {
  // m_resource is mutable so that this const method can keep a link found by name.
  return ResolveResource(m_resource, m_resource_name, &IkpLiveObject::ResourcePath);
}

void TkpPathData::SetResourceName(const std::string &value) { Store(m_resource_name, value); }

bool TkpPathData::Assign(const TPersistent *source) {
  const auto *path = dynamic_cast<const TkpPathData *>(source);
  if (!path)
    return TPersistent::Assign(source);
  // Assigning a path to itself copies nothing but still notifies.
  if (path != this) {
    // ResourcePath may first link the source by name, so it has to run before the link is copied.
    // When it resolves, this path's own points stay as they were.
    if (path->ResourcePath()) {
      m_resource = path->m_resource;
      m_resource_name = path->m_resource_name;
    } else {
      m_points = path->m_points;
      m_start = path->m_start;
    }
  }
  Changed();
  return true;
}

// Data is only the text view of the points, which streams carry in binary as "Path".
TAMSEL_PUBLISH(TkpPathData, b) {
  b.String("Data", &Self::Data, &Self::SetData).Stored(false);
  // The object link is not streamed; the name below is, and ResourcePath finds the object from it
  // after loading.
  b.Object("Resource", &Self::Resource, &Self::SetResource).Stored(false);
  b.String("ResourceName", &Self::ResourceName, &Self::SetResourceName);
}
