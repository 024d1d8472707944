#pragma once
// The shaders of the GL back end: the fixed-function pipeline of the device (transforms,
// per-vertex lighting in view space, texture stage 0, alpha test) and a copy of a picture onto
// the current target. Included only under platform/gpu/gl/.

#include <epoxy/gl.h>

namespace plat::gpu::gl {

// Attribute locations of the 36-byte vertex.
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kColor = 2, kTexCoord = 3 };

// Layout of the light array: six vec4 per light.
constexpr int kLightVec4s = 6;

struct MainProgram {
  GLuint program = 0;
  GLint world_view_projection = -1, world_view = -1, normal_matrix = -1, texture_matrix = -1;
  GLint pixel_offset = -1, vertex_flags = -1, sources = -1, ambient = -1, material = -1;
  GLint lights = -1, stage = -1, stage2 = -1, alpha_test = -1, texture = -1;
};
bool BuildMainProgram(MainProgram &out);

struct CopyProgram {
  GLuint program = 0;
  GLint source = -1, height = -1;
};
bool BuildCopyProgram(CopyProgram &out);

} // namespace plat::gpu::gl
