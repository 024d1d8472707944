/*
 * Exercises TdvMeshData through its three ways in: text properties, direct access to the index
 * list, and the binary block. Text setters change the vertex count and notify, while reading a
 * block replaces the whole mesh and notifies nothing. One hand-written block serves as the
 * reference: it must load, be written back byte for byte, pass through a component stream and
 * survive refused input. Normals are computed only when CalcNormals is called, after points and
 * indices are in place.
 */
#include "rtl/streams.h"
#include "tests/scene3d/value_holder.h"
#include "tests/vector/graphics/component_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using test_support::Contains;
using test_support::CopyThroughStream;
using test_support::CountChanges;
using test_support::StreamText;

namespace {

float Length(const TdvMeshVertex &v) { return std::sqrt(v.NX * v.NX + v.NY * v.NY + v.NZ * v.NZ); }

void SetPoints(TdvMeshData &mesh, const char *text) { mesh.SetPoints(Utf8ToWide(text)); }

// --- normals
// ----------------------------------------------------------------------------------------

TEST(MeshNormals, OneTriangleGivesEachCornerItsUnitNormal) {
  TdvMeshData mesh;
  SetPoints(mesh, "0 0 0  1 0 0  0 1 0");
  // The edges from corner 0 to 2 and then to 1 have the cross product -Z, yet the normal expected
  // is +Z: a triangle faces the side from which its corners run clockwise.
  mesh.SetTriangleIndices(u"0 2 1");
  mesh.CalcNormals();
  for (const TdvMeshVertex &v : mesh.Vertices()) {
    EXPECT_FLOAT_EQ(v.NZ, 1); // corners 0, 2, 1 run clockwise seen from +Z
    EXPECT_FLOAT_EQ(Length(v), 1);
  }
}

TEST(MeshNormals, ASharedVertexSumsItsTrianglesNormals) {
  TdvMeshData mesh;
  SetPoints(mesh, "0 0 0  1 0 0  0 1 0  0 0 1");
  // The first triangle contributes +Z and the second +Y, so vertex 0 ends with 0, 1, 1, of length
  // sqrt 2. Vertex 2 belongs to the first triangle alone and keeps length 1.
  mesh.SetTriangleIndices(u"0 2 1  0 1 3");
  mesh.CalcNormals();
  const TdvMeshVertex &shared = mesh.Vertices()[0];
  EXPECT_FLOAT_EQ(shared.NZ, 1);
  EXPECT_FLOAT_EQ(shared.NY, 1);
  EXPECT_NEAR(Length(shared), std::sqrt(2.0f), 1e-6f); // not normalised again
  EXPECT_FLOAT_EQ(Length(mesh.Vertices()[2]), 1);
}

TEST(MeshNormals, TrianglesNamingMissingVerticesAreSkipped) {
  TdvMeshData mesh;
  SetPoints(mesh, "0 0 0  1 0 0  0 1 0");
  // Written straight into the index list. Only 0 2 1 is whole and valid: the next two triples name
  // vertices 65535 and 7 of a mesh with three. Vertices 0 and 1 occur in those triples too and
  // must gain nothing from them.
  mesh.Indices() = {0, 2, 1, 0, 2, 65535, 7, 1, 2, 0}; // the last, incomplete one is ignored too
  mesh.CalcNormals();
  EXPECT_FLOAT_EQ(mesh.Vertices()[0].NZ, 1);
  EXPECT_FLOAT_EQ(mesh.Vertices()[1].NZ, 1);
}

// --- text views
// -------------------------------------------------------------------------------------

TEST(MeshText, EachPropertyDecidesTheVertexCount) {
  TdvMeshData mesh;
  const auto changes = CountChanges(mesh);
  // Commas and blanks both separate, in any mix: nine numbers make three vertices. On the way out,
  // numbers are parted by one space and each vertex ends with two.
  SetPoints(mesh, "1 2 3, 4,5,6 7 8 9");
  ASSERT_EQ(mesh.Vertices().size(), 3u);
  EXPECT_EQ(mesh.Points(), u"1 2 3  4 5 6  7 8 9  ");
  mesh.SetNormals(u"0 0 1  0 1 0"); // two triples cut the mesh to two vertices
  ASSERT_EQ(mesh.Vertices().size(), 2u);
  EXPECT_EQ(mesh.Points(), u"1 2 3  4 5 6  ");
  EXPECT_EQ(mesh.Normals(), u"0 0 1  0 1 0  ");
  // Three pairs bring the count back to three. The vertex cut off before had the point 7 8 9, but
  // the one that takes its place starts from zero.
  mesh.SetTexCoordinates(u"0.5 1  1 0.25  0 0");
  EXPECT_EQ(mesh.Vertices().size(), 3u);
  EXPECT_EQ(mesh.Vertices()[2], (TdvMeshVertex{0, 0, 0, 0, 0, 0, 0, 0})); // new ones are zero
  EXPECT_EQ(mesh.TexCoordinates(), u"0.5 1  1 0.25  0 0  ");
  SetPoints(mesh, "");
  EXPECT_TRUE(mesh.Vertices().empty());
  // One notification for each of the four setter calls, however many vertices it added or removed.
  EXPECT_EQ(*changes, 4);
  EXPECT_TRUE(mesh.NeedUpdate());
}

TEST(MeshText, ANumberThatDoesNotReadEndsItsVertex) {
  TdvMeshData mesh;
  SetPoints(mesh, "1 x 3 4 5 6");
  // Vertex 0 keeps X and stops at "x"; reading goes on with "3" for vertex 1.
  EXPECT_EQ(mesh.Points(), u"1 0 0  3 4 5  6 0 0  ");
  // Tokens that only look like numbers, and blanks other than separators around them.
  TdvMeshData other;
  // "1e" ends vertex 0 after -0.5, and "-inf" ends vertex 1 after 100000, which reads despite the
  // tab behind it. A lone "." gives vertex 2 nothing, and "+2" starts vertex 3.
  SetPoints(other, "-.5 1e 1e5\t,-inf .  +2");
  EXPECT_EQ(other.Points(), u"-0.5 0 0  100000 0 0  0 0 0  2 0 0  ");
  // A unit beyond ASCII does not read either; a field not read keeps its value.
  SetPoints(mesh, "1 2 3  4 5 \u00e9");
  // The second vertex held 3 4 5 from the first text. X and Y become 4 and 5, the last token does
  // not read, and so Z keeps its old 5.
  EXPECT_EQ(mesh.Points(), u"1 2 3  4 5 5  ");
}

TEST(MeshText, TriangleIndicesKeepTheLastOneCharacterToken) {
  TdvMeshData mesh;
  mesh.SetTriangleIndices(u"0 1 2");
  EXPECT_EQ(mesh.Indices(), (TdvMeshIndices{0, 1, 2}));
  // A token that is no number from 0 to 65535 gives index 0 and still takes its place, so later
  // indices do not shift. The comma does not separate here, unlike in points: "3,4" is one
  // unreadable token.
  mesh.SetTriangleIndices(u"5 70000 -1 x 65535 3,4");
  EXPECT_EQ(mesh.Indices(), (TdvMeshIndices{5, 0, 0, 0, 65535, 0}));
  EXPECT_EQ(mesh.TriangleIndices(), u"5 0 0  0 65535 0  ");
}

// --- the binary "Mesh"
// ------------------------------------------------------------------------------

// Three vertices and one triangle, byte for byte as the stream holds them.
const std::vector<uint8_t> kMeshBlock = {
    0x03, 0x00, 0x00, 0x00,                                                 // N = 3
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 0 0 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, // 0 0 1
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         // 0 0
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 1 0 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, // 0 0 1
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00,                         // 1 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF, // 0 .5 -1
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, // 0 0 1
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,                         // 0 1
    0x03, 0x00, 0x00, 0x00,                                                 // M = 3
    0x00, 0x00, 0x02, 0x00, 0x01, 0x00,                                     // 0 2 1
};

std::vector<uint8_t> Written(const TdvMeshData &mesh) {
  TMemoryStream stream;
  mesh.WriteMesh(stream);
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

TEST(MeshBlock, AByteExactBlockLoadsAndIsWrittenBackTheSame) {
  TdvMeshData mesh;
  TBytesStream stream(kMeshBlock);
  ASSERT_TRUE(mesh.ReadMesh(stream));
  ASSERT_EQ(mesh.Vertices().size(), 3u);
  // The fields run position, normal, texture coordinates: eight singles, or 32 bytes a vertex. The
  // whole block is 4 + 3 x 32 + 4 + 3 x 2 = 110 bytes.
  EXPECT_EQ(mesh.Vertices()[2], (TdvMeshVertex{0, 0.5f, -1, 0, 0, 1, 0, 1}));
  EXPECT_EQ(mesh.Indices(), (TdvMeshIndices{0, 2, 1}));
  EXPECT_EQ(Written(mesh), kMeshBlock);
}

TEST(MeshBlock, TravelsInComponentStreamsWhenTheMeshHasVertices) {
  TdvValueHolder holder;
  // A mesh without vertices leaves the property out of the stream altogether.
  EXPECT_FALSE(Contains(StreamText(holder), "Mesh.Mesh"));
  TBytesStream stream(kMeshBlock);
  ASSERT_TRUE(holder.Mesh()->ReadMesh(stream));
  // The text form shows the block as hex, starting with the count 3, low byte first.
  EXPECT_TRUE(Contains(StreamText(holder), "Mesh.Mesh = {\n    03000000"));
  TdvValueHolder copy;
  const auto changes = CountChanges(*copy.Mesh());
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  EXPECT_EQ(Written(*copy.Mesh()), kMeshBlock);
  EXPECT_EQ(*changes, 0); // reading notifies nothing
}

struct HostileCase {
  const char *name;
  std::vector<uint8_t> bytes;
};
class MeshBlockHostile : public testing::TestWithParam<HostileCase> {};
// A good mesh is loaded first, so a block that was half taken in before being refused would show.
// The stream must also be back at its start.
TEST_P(MeshBlockHostile, IsRefusedAndTheMeshStaysAsItWas) {
  TdvMeshData mesh;
  TBytesStream good(kMeshBlock);
  ASSERT_TRUE(mesh.ReadMesh(good));
  TBytesStream stream(GetParam().bytes);
  EXPECT_FALSE(mesh.ReadMesh(stream)) << GetParam().name;
  EXPECT_EQ(Written(mesh), kMeshBlock) << GetParam().name;
  EXPECT_EQ(stream.Position(), 0) << GetParam().name;
}

// Counts and byte lengths are given separately, so a block can claim more than it holds. The
// vertex and index bytes themselves are all zero.
std::vector<uint8_t> Block(int32_t n, int vertex_bytes, int32_t m, int index_bytes) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &n, 4);
  bytes.resize(bytes.size() + static_cast<size_t>(vertex_bytes));
  // Kept as an offset, not a pointer, because the resize that follows may move the storage.
  const size_t at = bytes.size();
  bytes.resize(at + 4);
  std::memcpy(bytes.data() + at, &m, 4);
  bytes.resize(bytes.size() + static_cast<size_t>(index_bytes));
  return bytes;
}

// An honest block has 32 bytes a vertex and 2 an index. 0x7FFFFFFF x 32 and 0x40000000 x 2 both
// overflow a signed 32-bit size, so a length check done in 32 bits could let them through. "Just
// beyond" claims two vertices, 64 bytes, where only 36 follow the count.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MeshBlockHostile,
    testing::Values(HostileCase{"negative vertex count", Block(-1, 32, 0, 0)},
                    HostileCase{"negative index count", Block(1, 32, -3, 6)},
                    HostileCase{"vertex count beyond the bytes", Block(0x7FFFFFFF, 32, 0, 0)},
                    HostileCase{"vertex count just beyond", Block(2, 32, 0, 0)},
                    HostileCase{"index count beyond the bytes", Block(1, 32, 0x40000000, 2)},
                    HostileCase{"ends in the index count", {0, 0, 0, 0, 1, 0}},
                    HostileCase{"ends early", {3, 0, 0, 0, 0, 0, 0}}, HostileCase{"empty", {}}));

} // namespace
