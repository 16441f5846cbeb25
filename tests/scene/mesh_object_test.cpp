// SPDX-License-Identifier: GPL-2.0-or-later
// Mesh objects: object space, normals, mapping, morphing, drawing.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "core/alloc_tracker.h"
#include "gfx/material.h"
#include "scene/mesh_object.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

// Rows one to three of the 3x3 part come first, and the translation sits in elements 9 to 11, so
// this matrix leaves the vertices where they are.
const float kIdentityFile[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// A unit cube's eight corners and twelve faces, wound outwards.
const std::vector<float> kCubeVertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
// Each line of three pairs covers three sides: z=0, z=1, y=0, then y=1, x=1, x=0. The choice of
// diagonals matters as well as the winding, because the normal expected at corner 6 depends on how
// many triangles of each side touch it.
const std::vector<uint16_t> kCubeFaces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                          2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7};

class GlObjectTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  Material material;
  // Counts come from the vector sizes: 9 floats make 3 vertices and 3 indices make 1 face. The
  // mesh gets the address of the fixture's material, and the caller must destroy what is returned.
  GlObject* mesh(const std::vector<float>& vertices, const std::vector<uint16_t>& faces, const float* texels = nullptr,
                 const float* fileMatrix = kIdentityFile, Vector3 pivot = {}) {
    return GlObject::createMesh("m", static_cast<int>(vertices.size() / 3), vertices.data(), texels,
                                static_cast<int>(faces.size() / 3), faces.data(), &material, fileMatrix, pivot);
  }
};

TEST_F(GlObjectTest, MeshMatrixAndPivotAreTakenOutOfTheVertices) {
  // Against what the process held before: a fatal case that ran earlier in
  // the same process leaves its half-built object behind.
  const int before = memoryWasted();
  struct Case {
    float file[12];
    Vector3 pivot;
    float in[3];
    float out[3];
  };
  // File vertices are in world space, so the translation and then the pivot come off: (6,1,0) -
  // (5,0,0) - (1,0,0) = (0,1,0). In the last case (0,2,3) - (0,0,3) = (0,2,0), whose dot products
  // with the rows (0,1,0) and (-1,0,0) give 2 and 0.
  const Case cases[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0}, {1, 0, 0}, {6, 1, 0}, {0, 1, 0}},
      {{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}},  // rows divided by their squared length
      {{0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 3}, {0, 0, 0}, {0, 2, 3}, {2, 0, 0}},  // a quarter turn about z
  };
  for (const Case& c : cases) {
    // Only the first vertex is checked; the other two are there to complete the single triangle.
    const std::vector<float> v = {c.in[0], c.in[1], c.in[2], 0, 0, 0, 1, 1, 1};
    GlObject* o = mesh(v, {0, 1, 2}, nullptr, c.file, c.pivot);
    EXPECT_NEAR(o->vertices[0], c.out[0], 1e-5);
    EXPECT_NEAR(o->vertices[1], c.out[1], 1e-5);
    EXPECT_NEAR(o->vertices[2], c.out[2], 1e-5);
    // Vertices are stored four floats apart with w = 1, unlike the three floats per vertex passed
    // in.
    EXPECT_EQ(o->vertices[3], 1.0f);
    // The world matrix is three rows of four, so the x translation is at index 3, while the file
    // keeps it at index 9.
    EXPECT_EQ(o->worldMatrix.m[3], c.file[9]);  // the world matrix starts as the mesh matrix
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o->vertices) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o->normals) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o->indices) % 16, 0u);
    GlObject::destroy(o);
  }
  // Creating and destroying must balance exactly in the allocation tracker, for each of the cases
  // together.
  EXPECT_EQ(memoryWasted(), before);
}

TEST_F(GlObjectTest, CornerNormalsAreAreaWeightedFaceSums) {
  GlObject* o = mesh(kCubeVertices, kCubeFaces);
  for (int i = 0; i < 8; ++i) {
    const float* n = o->normals + 4 * i;
    // The squared length is enough here, since it is 1 exactly when the length is 1.
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5) << i;
    EXPECT_EQ(n[3], 0.0f);
    // Every corner normal points away from the cube's centre.
    const float* v = o->vertices + 4 * i;
    EXPECT_GT(n[0] * (v[0] - 0.5f) + n[1] * (v[1] - 0.5f) + n[2] * (v[2] - 0.5f), 0.0f) << i;
  }
  const float* n6 = o->normals + 4 * 6;
  // +z faces using 6: (4,5,6), (4,6,7) -> 2 * (0,0,1); +y: (2,7,6) -> (0,1,0); +x: (1,2,6), (1,6,5) -> 2 * (1,0,0)
  const float len = std::sqrt(4.0f + 1.0f + 4.0f);
  // The face sum at corner 6 is (2,1,2) with length 3, so the normal is about (0.667, 0.333,
  // 0.667). An average that counted each side once would give three equal components instead.
  EXPECT_NEAR(n6[0], 2 / len, 1e-5);
  EXPECT_NEAR(n6[1], 1 / len, 1e-5);
  EXPECT_NEAR(n6[2], 2 / len, 1e-5);
  // Without mapping, texels are the normal's x and y.
  EXPECT_EQ(o->texCoords[12], n6[0]);
  // Texture coordinates take two floats per vertex, so corner 6 starts at index 12.
  EXPECT_EQ(o->texCoords[13], n6[1]);
  // The box is padded by 0.001 on each side of the 0 to 1 cube.
  EXPECT_NEAR(o->boxMin.x, -0.001f, 1e-6);
  EXPECT_NEAR(o->boxMax.z, 1.001f, 1e-6);
  GlObject::destroy(o);
}

TEST_F(GlObjectTest, MappingFlipsV) {
  // V is negated, not subtracted from one: 0.75 must become -0.75, where 1 - v would give 0.25.
  const float texels[6] = {0.25f, 0.75f, 0, 0, 1, 1};
  GlObject* o = mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, texels);
  EXPECT_EQ(o->texCoords[0], 0.25f);
  EXPECT_EQ(o->texCoords[1], -0.75f);
  GlObject::destroy(o);
}

TEST_F(GlObjectTest, BadGeometryIsFatal) {
  FatalTrap trap;
  const std::vector<float> v = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // With three vertices the valid indices are 0 to 2, so index 3 is out of range; the second list
  // gives a face count of zero. Both must end in the same fatal message.
  for (const auto& faces : {std::vector<uint16_t>{0, 1, 3}, std::vector<uint16_t>{}}) {
    try {
      GlObject* o = GlObject::createMesh("m", 3, v.data(), nullptr, static_cast<int>(faces.size() / 3), faces.data(),
                                         &material, kIdentityFile, Vector3{});
      GlObject::destroy(o);
      ADD_FAILURE();
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, "Bad value !");
    }
  }
  // The case without faces must still leave its counts in the log, although creation ended in a
  // fatal.
  EXPECT_NE(readWholeFile("program.log").find("\n DEBUG: Object m has 3 vertexes and 0 faces "), std::string::npos);
}

TEST_F(GlObjectTest, MorphBlendsBetweenSavedShapes) {
  GlObject* a = mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
  GlObject* b = mesh({0, 0, 2, 3, 0, 2, 0, 3, 2}, {0, 1, 2});
  GlObject* c = mesh(kCubeVertices, kCubeFaces);
  // Morphing reads from saved copies, so the object being morphed needs them first; b and c serve
  // here without a call of their own.
  a->saveMorphCopies();
  a->morph(a, b, 0.0f);
  // Index 4 is the x of the second vertex, because of the four-float stride; it runs from 1 in a
  // to 3 in b.
  EXPECT_EQ(a->vertices[4], 1.0f);
  a->morph(a, b, 1.0f);
  EXPECT_EQ(a->vertices[4], 3.0f);
  EXPECT_EQ(a->vertices[2], 2.0f);
  // From the saved 1 the halfway value is 1 + (3 - 1) * 0.5 = 2; starting from the already morphed
  // 3 it would stay at 3.
  a->morph(a, b, 0.5f);  // the source is a's saved shape, not its morphed one
  EXPECT_EQ(a->vertices[4], 2.0f);
  EXPECT_NEAR(a->boxMax.x, 2.001f, 1e-6);
  // The shapes have 3 and 8 vertices, yet no fatal is raised: an object without copies is left
  // alone even when the counts differ.
  b->morph(a, c, 0.5f);  // b has no copies: nothing happens
  EXPECT_EQ(b->vertices[2], 2.0f);
  FatalTrap trap;
  try {
    // Here a does have copies, so the mismatch of 3 against 8 vertices is fatal.
    a->morph(a, c, 0.5f);
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Morpher error !");
  }
}

// The test compares this with exact totals, so no other test may run the callback before it
// without resetting the count.
int g_callbackRuns = 0;
void countingCallback(GlObject*) { ++g_callbackRuns; }

TEST_F(GlObjectTest, HiddenObjectsDrawNothing) {
  GlTestContext gl(32, 32);
  Matrix34 world;
  identity34(&world);
  const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  GlObject* custom = GlObject::createCustom(&material, "fx", world, lo, hi, countingCallback);
  custom->draw(0, 0);
  EXPECT_EQ(g_callbackRuns, 1);
  custom->flags = OBJ_HIDDEN;
  custom->draw(0, 0);
  EXPECT_EQ(g_callbackRuns, 1);
  GLint depth = 0;
  // The modelview stack starts at depth 1, so a draw that pushed a matrix without popping it would
  // show up here as 2 or more.
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
  GlObject::destroy(custom);
  FatalTrap trap;
  // A custom object has nothing but its callback to draw with, so creating one without it is
  // refused.
  EXPECT_THROW(GlObject::createCustom(&material, "fx", world, lo, hi, nullptr), FatalExit);
}

}  // namespace
