// The shapes and built-in meshes: their tables, colours, drawing, hit tests and bodies.

#include "scene3d/dv_math.h"
#include "scene3d/dv_mesh_shapes.h"
#include "scene3d/dv_mesh_shapes_tables.h"
#include "scene3d/dv_random.h"
#include "tests/scene3d/dv_scene_fixture.h"

#include <string>

namespace {

using Shapes = SceneTest;

// --- tables --------------------------------------------------------------------------------------

struct MeshCase {
  TdvBuiltInMesh kind;
  const char *name;
  size_t vertices, triangles;
  // Tells the solids from the flat plane: a closed shape must also span Z and is checked against
  // directions away from the origin, an open one against +Z.
  bool closed;
};

// The suite is instantiated under the prefix BuiltIn, so its generated tests cannot clash with the
// plain TEST of the same suite name further down.
class MeshTables : public testing::TestWithParam<MeshCase> {};

TdvVector At(const TdvMeshVertex &v) { return {v.X, v.Y, v.Z, 1}; }

TEST_P(MeshTables, CountsBoundsNormalsAndWinding) {
  const MeshCase &c = GetParam();
  const TdvMeshTable mesh = dvBuiltInMeshTable(c.kind);
  EXPECT_EQ(mesh.vertices.size(), c.vertices);
  // A fatal check, like the one on each index below, because the winding loop reads indices in
  // threes and uses them to subscript the vertices without a further test.
  ASSERT_EQ(mesh.indices.size(), 3 * c.triangles);
  for (uint16_t i : mesh.indices)
    ASSERT_LT(i, mesh.vertices.size());
  // The unit box, reached on X and Y by every shape and on Z by the solids.
  float low[3] = {1, 1, 1}, high[3] = {-1, -1, -1};
  for (const TdvMeshVertex &v : mesh.vertices) {
    const float p[3] = {v.X, v.Y, v.Z};
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], p[a]);
      high[a] = std::max(high[a], p[a]);
    }
  }
  // Within the box everywhere; a sphere of 18 slices reaches 0.5 x sin 80 degrees on Y.
  for (int a = 0; a < 3; ++a) {
    EXPECT_GE(low[a], -0.5f - 1e-6f) << "axis " << a;
    EXPECT_LE(high[a], 0.5f + 1e-6f) << "axis " << a;
    if (a < 2 || c.closed) {
      // The sphere sets this bound: its Y extent is 2 x 0.5 x sin 80 degrees, about 0.985, so
      // asking for a full 1 would fail it. The plane's flat Z is exempt.
      EXPECT_GT(high[a] - low[a], 0.98f) << "axis " << a;
    }
  }
  for (const TdvMeshVertex &v : mesh.vertices) {
    // With W at 0 the normal is a direction, so the W of 1 that At gives a point adds nothing to
    // the dot product.
    const TdvVector n{v.NX, v.NY, v.NZ, 0};
    // Convex shapes around the origin: outward is away from it; the plane faces +Z.
    const TdvVector out = c.closed ? At(v) : TdvVector{0, 0, 1, 0};
    EXPECT_GT(dvVectorDotProduct(n, out), 0) << v.X << " " << v.Y << " " << v.Z;
  }
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const TdvMeshVertex &a = mesh.vertices[mesh.indices[t]],
                        &b = mesh.vertices[mesh.indices[t + 1]],
                        &d = mesh.vertices[mesh.indices[t + 2]];
    // Triangles run clockwise seen from outside, so this product points inward. For a face towards
    // +Z with corners (0,0), (0,1), (1,0) its Z is 0 x 0 - 1 x 1 = -1. The strict comparison below
    // also rejects a triangle without area, whose product is zero.
    const TdvVector cross =
        dvVectorCrossProduct(dvVectorSubtract(At(b), At(a)), dvVectorSubtract(At(d), At(a)));
    const TdvVector centre{(a.X + b.X + d.X) / 3, (a.Y + b.Y + d.Y) / 3, (a.Z + b.Z + d.Z) / 3, 0};
    const TdvVector out = c.closed ? centre : TdvVector{0, 0, 1, 0};
    EXPECT_LT(dvVectorDotProduct(cross, out), 0) << "triangle " << t / 3;
  }
}

INSTANTIATE_TEST_SUITE_P(
    BuiltIn, MeshTables,
    testing::Values(MeshCase{TdvBuiltInMesh::Plane, "Plane", 121, 200, false},
                    MeshCase{TdvBuiltInMesh::Cube, "Cube", 322, 480, true},
                    MeshCase{TdvBuiltInMesh::Sphere, "Sphere", 418, 720, true},
                    MeshCase{TdvBuiltInMesh::Cylinder, "Cylinder", 185, 216, true},
                    MeshCase{TdvBuiltInMesh::RoundCube, "RoundCube", 216, 300, true},
                    MeshCase{TdvBuiltInMesh::Cone, "Cone", 147, 200, true}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(MeshTables, TheRoundCubesFlatFacesReachTo042) {
  // The normal is compared as well as the position, so a vertex in the same place that carries a
  // different normal for the rounding is not counted.
  const TdvMeshTable &mesh = dvBuiltInMeshTable(TdvBuiltInMesh::RoundCube);
  int flat = 0;
  for (const TdvMeshVertex &v : mesh.vertices)
    if (Near(v.X, 0.5f) && Near(v.NX, 1) && Near(std::fabs(v.Y), 0.42f, 1e-5f))
      ++flat;
  EXPECT_EQ(flat, 4); // the corners of the +X face's flat part along Y
}

// --- colour, size, drawing -----------------------------------------------------------------------

TEST_F(Shapes, ANewShapeTakesTheNextRandomOpaqueColour) {
  // The colour is drawn when the shape is created, so the seed has to be set before the first Root
  // call. Seeding again with 7 restarts the sequence, and the next shape repeats the first colour.
  dvRandomSeed(7);
  const TdvColor first = Root<TdvCube>()->Material()->DiffuseColor();
  const TdvColor second = Root<TdvSphere>()->Material()->DiffuseColor();
  EXPECT_EQ(first >> 24, 0xFFu);
  EXPECT_EQ(second >> 24, 0xFFu);
  EXPECT_NE(first, second);
  dvRandomSeed(7);
  EXPECT_EQ(Root<TdvCube>()->Material()->DiffuseColor(), first);
}

TEST_F(Shapes, MaterialAndMeshChangesRepaint) {
  auto *mesh = Root<TdvMesh>();
  // Creating the mesh may already have asked for repaints, so counting starts from here.
  scene.invalidations = 0;
  mesh->Material()->SetDiffuse("#FF102030");
  EXPECT_EQ(scene.invalidations, 1);
  TLocal<TdvMeshData> data;
  // Filling data that no mesh holds yet adds no repaint: the count goes from 1 to 2 for SetPoints
  // and SetData together.
  data.SetPoints(u"0 0 0");
  mesh->SetData(&data);
  EXPECT_EQ(scene.invalidations, 2);
  EXPECT_EQ(mesh->Data()->Vertices().size(), 1u);
}

TEST_F(Shapes, APlaneStaysOneHundredthDeepAndAStrokeCubeIsUnlit) {
  auto *plane = Root<TdvPlane>();
  EXPECT_FLOAT_EQ(plane->Depth(), 0.01f);
  // The setter is called but the depth does not follow, so code that sizes a plane cannot rely on
  // reading back what it set.
  plane->SetDepth(3);
  EXPECT_FLOAT_EQ(plane->Depth(), 0.01f);
  EXPECT_FALSE(Root<TdvStrokeCube>()->Material()->Lighting());
  EXPECT_TRUE(Root<TdvCube>()->Material()->Lighting());
}

TEST_F(Shapes, AMeshDrawsItsTrianglesScaledAndSkipsThoseBeyondItsVertices) {
  auto *cube = Root<TdvCube>();
  // The table reaches 0.5 on X, so a width of 2 puts the farthest recorded vertex at 0.5 x 2 = 1.
  // The 480 primitives are the cube's triangle count from the table test.
  cube->SetWidth(2);
  scene.Draw();
  auto draws = driver.recording().all<plat::gpu::DrawRecord>();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->primitive_count, 480u);
  float high = 0;
  for (const auto &v : draws[0]->vertices)
    high = std::max(high, v.x);
  EXPECT_NEAR(high, 1, 1e-5f);

  // Hidden so that the next recording holds the mesh's draw alone.
  cube->SetVisible(false);
  auto *mesh = Root<TdvMesh>();
  mesh->Data()->SetPoints(u"0 0 0  1 0 0  0 1 0");
  // Index 9 is past the three points. That triangle is dropped by itself and the valid one before
  // it is still drawn.
  mesh->Data()->SetTriangleIndices(u"0 1 2  0 1 9");
  // The pointers in draws came from this recording, so they are fetched again after it is cleared
  // and refilled.
  driver.recording().clear();
  scene.Draw();
  draws = driver.recording().all<plat::gpu::DrawRecord>();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->primitive_count, 1u);
}

// --- hit tests -----------------------------------------------------------------------------------

constexpr TdvVector kDown{0, 0, -1, 0}; // from above the box, straight down

TEST_F(Shapes, ABoxIsHitOnItsFirstFaceAndMissedBesideIt) {
  auto *cube = Root<TdvCube>();
  // Size 2 puts the faces at -1 and 1 on each axis, which gives the expected Z of 1 from above and
  // -1 from below.
  cube->SetSizeNoChange(2, 2, 2);
  struct {
    TdvVector pos, dir;
    bool hit;
    TdvVector at;
  } const cases[] = {
      {{0.5f, 0.5f, 5, 1}, kDown, true, {0.5f, 0.5f, 1, 1}},
      {{0, 0, -5, 1}, {0, 0, 1, 0}, true, {0, 0, -1, 1}},
      {{1.5f, 0, 5, 1}, kDown, false, {}},     // beside the box
      {{0, 0, 5, 1}, {0, 0, 1, 0}, false, {}}, // pointing away
      {{0, 0, 0, 1}, kDown, false, {}},        // from inside: no face is entered
  };
  for (const auto &c : cases) {
    TdvVector hit;
    ASSERT_EQ(cube->RayCastIntersect(c.pos, c.dir, hit), c.hit) << c.pos.X << " " << c.pos.Z;
    // The point is compared on a hit alone; after a miss the test expects nothing of it.
    if (c.hit) {
      EXPECT_EQ(hit, c.at);
    }
  }
}

TEST_F(Shapes, AMeshMissedByItsBoxTestsNoTriangleAndAnEmptyMeshIsNeverHit) {
  auto *mesh = Root<TdvMesh>();
  mesh->Data()->SetPoints(u"-0.5 -0.5 0  0.5 -0.5 0  -0.5 0.5 0");
  mesh->Data()->SetTriangleIndices(u"0 1 2  0 1 7");
  TdvVector hit;
  // X = 3 lies outside the mesh's box, so the cheap box test ends the search before a triangle is
  // looked at.
  EXPECT_FALSE(mesh->RayCastIntersect({3, 0, 5, 1}, kDown, hit));
  EXPECT_EQ(mesh->TrianglesTested(), 0);
  EXPECT_TRUE(mesh->RayCastIntersect({-0.25f, -0.25f, 5, 1}, kDown, hit));
  EXPECT_EQ(mesh->TrianglesTested(), 1); // the one beyond the vertices is skipped
  EXPECT_NEAR(hit.Z, 0, 1e-6f);
  // The slanted edge is the line x + y = 0. Here the sum is 0.5, outside the triangle, while
  // (-0.25, -0.25) above gives -0.5 and is inside.
  EXPECT_FALSE(mesh->RayCastIntersect({0.25f, 0.25f, 5, 1}, kDown, hit)); // inside the box only
  EXPECT_FALSE(Root<TdvMesh>()->RayCastIntersect({0, 0, 5, 1}, kDown, hit));
}

TEST_F(Shapes, AClosedMeshIsHitOnTheSideTheRayMeetsFirst) {
  auto *round = Root<TdvRoundCube>();
  TdvVector hit;
  // The ray crosses the mesh at Z = 0.5 and again at -0.5; the nearer crossing has to win whatever
  // the order of the triangles.
  ASSERT_TRUE(round->RayCastIntersect({0, 0, 5, 1}, kDown, hit));
  EXPECT_NEAR(hit.Z, 0.5f, 1e-5f);
}

TEST_F(Shapes, AnEllipsoidIsHitOnItsSurface) {
  auto *sphere = Root<TdvSphere>();
  sphere->SetSizeNoChange(2, 1, 1);
  // The ray is given in the sphere's own space while the hit comes back in the scene's: a ray
  // meeting local x = -1 reports 10 - 1 = 9.
  sphere->Position()->SetPoint({10, 0, 0});
  TdvVector hit;
  // Along X from the left: the surface at local x = -1.
  ASSERT_TRUE(sphere->RayCastIntersect({-5, 0, 0, 1}, {1, 0, 0, 0}, hit));
  EXPECT_NEAR(hit.X, 9, 1e-4f);
  // A slanted ray: the point lies on the ellipsoid (x/1)^2 + (y/0.5)^2 + (z/0.5)^2 = 1.
  ASSERT_TRUE(sphere->RayCastIntersect({0.5f, 0.1f, 3, 1}, kDown, hit));
  // Taking off the position returns the hit to local space. At x = 0.5 and y = 0.1 the equation
  // leaves 4 x z x z = 0.71, so z is about 0.42 on the upper side.
  const float x = hit.X - 10, y = hit.Y, z = hit.Z;
  EXPECT_NEAR(x * x + 4 * y * y + 4 * z * z, 1, 1e-4f);
  EXPECT_GT(z, 0);
  EXPECT_FALSE(sphere->RayCastIntersect({1.1f, 0, 3, 1}, kDown, hit));
  // With no height there is no surface to meet, so even a ray through the centre must report a
  // miss.
  sphere->SetSizeNoChange(2, 0, 1);
  EXPECT_FALSE(sphere->RayCastIntersect({0, 0, 3, 1}, kDown, hit));
}

TEST_F(Shapes, ACapturedPlaneIsHitUpToTenTimesItsSizeAway) {
  auto *plane = Root<TdvPlane>();
  TdvVector hit;
  // A plane of size 1 reaches 0.5 from its centre, and ten times that, 5, while captured. So 4.9
  // is inside the enlarged area and 5.2 is outside it.
  const TdvVector far_pos{4.9f, -4.9f, 5, 1}, beyond{5.2f, 0, 5, 1};
  EXPECT_FALSE(plane->RayCastIntersect(far_pos, kDown, hit));
  scene.SetCaptured(plane);
  EXPECT_TRUE(plane->RayCastIntersect(far_pos, kDown, hit));
  EXPECT_NEAR(hit.X, 4.9f, 1e-5f);
  EXPECT_FALSE(plane->RayCastIntersect(beyond, kDown, hit));
  scene.SetCaptured(nullptr);
}

// --- bodies --------------------------------------------------------------------------------------

TEST_F(Shapes, RoundShapesAskForBodiesOfTheirOwnKind) {
  struct {
    TdvVisualObject *object;
    const char *call;
  } const cases[] = {{Root<TdvSphere>(), "CreateSphereBody"},
                     {Root<TdvCylinder>(), "CreateCylinderBody"},
                     {Root<TdvCone>(), "CreateConeBody"},
                     {Root<TdvRoundCube>(), "CreateBoxBody"}};
  for (const auto &c : cases) {
    // Turning the collider on is what creates the body. The four shapes share one physics object,
    // so the latest recorded call belongs to the shape of this turn. The round cube makes do with
    // a plain box.
    c.object->SetCollider(true);
    ASSERT_NE(scene.TestPhysics(), nullptr);
    EXPECT_EQ(scene.TestPhysics()->calls.back(), c.call);
    EXPECT_NE(c.object->Body(), 0);
  }
}

} // namespace
